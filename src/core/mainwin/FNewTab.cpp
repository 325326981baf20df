/*
 * Runs the table dialog. SelectTable fills the combo box from the database's catalog, preselects
 * the current table, shows the dialog modally and returns the choice. accept refuses OK until the
 * name, the description and a selected table pass. TableNamesOf reads the catalog through the main
 * services when they exist, otherwise directly through the session. SqlTableName and
 * ListedTableName convert between a catalog spelling and a query spelling, double-quoting any
 * schema or table part that would otherwise not reach the server as listed.
 */
#include "core/mainwin/FNewTab.h"

#include "components/pattern/PatPanel.h"
#include "core/MessRes.h"
#include "core/childwin/MainServices.h"
#include "core/mainwin/FRenObj.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TFormNewTable::TFormNewTable(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormNewTable"));
    setWindowTitle(QStringLiteral("New Table..."));
    m_panel = ObjectDialogParts::MakeClientPanel(*this);
    auto* column = new QVBoxLayout(m_panel);
    auto* form = new QFormLayout;
    m_tables = new QComboBox(m_panel);
    m_tables->setObjectName(QStringLiteral("CBDBTables"));
    m_tables->setMaxVisibleItems(20);
    form->addRow(QStringLiteral("Table"), m_tables);
    ObjectDialogParts::AddNameAndDescription(*form, m_panel, m_editName, m_editDesc);
    column->addLayout(form);
    column->addStretch();
    ObjectDialogParts::AddOkCancel(*this, *column, m_panel, m_ok, m_cancel);
    setFixedSize(kDesignedWidth, 170);
}

QStringList TFormNewTable::TableNamesOf(const QString& databaseName)
{
    TStringList list;
    // The main services are used when present; otherwise the session is asked directly.
    if (IMainServices* services = MainServices()) {
        services->GetTableNames(databaseName, QString(), false, false, list);
        return list.toQStringList();
    }
    QStringList names;
    Session().GetTableNames(databaseName, QString(), false, false, names);
    return names;
}

namespace {

QStringList splitOutsideQuotes(const QString& name)
{
    // Starts with one empty part so that a leading point or an empty name still has a part to
    // fill; for example, a."b.c" gives the parts a and "b.c", with the quotes kept.
    QStringList parts{QString()};
    bool quoted = false;
    for (QChar c : name) {
        // The quote flag toggles before the point test, and a doubled quote toggles twice, so
        // points inside a quoted part never split it.
        if (c == u'"')
            quoted = !quoted;
        if (c == u'.' && !quoted)
            parts << QString();
        else
            parts.last() += c;
    }
    return parts;
}

bool isPlainIdentifier(const QString& part, bool lowerOnly)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // With lowerOnly set, a name such as Sales fails the test and is quoted, because an unquoted
    // name would be folded to lower case.
    return plain.match(part).hasMatch() && (!lowerOnly || part == part.toLower());
}

} // namespace

QString TFormNewTable::SqlTableName(const QString& driver, const QString& listed)
{
    const bool foldsCase = driver.compare(QLatin1String("POSTGRESQL"), Qt::CaseInsensitive) == 0;
    QStringList parts = listed.split(QLatin1Char('.'));
    // Only a schema and a table are told apart: more points belong to the table.
    if (parts.size() > 2)
        parts = QStringList{parts.first(), listed.mid(parts.first().size() + 1)};
    for (QString& part : parts)
        if (!isPlainIdentifier(part, foldsCase))
            part = QLatin1Char('"') + QString(part).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

QString TFormNewTable::ListedTableName(const QString& sqlName)
{
    // Splits only at points outside quotes, and only a part that both starts and ends with a quote
    // is unquoted; for example, "a""b" becomes a"b.
    QStringList parts = splitOutsideQuotes(sqlName.trimmed());
    for (QString& part : parts)
        if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
            part = part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return parts.join(QLatin1Char('.'));
}

QString TFormNewTable::SelectTable(const QString& databaseName, const QString& currentTable)
{
    m_tables->clear();
    try {
        m_tables->addItems(TableNamesOf(databaseName));
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The tables of %1 can not be read: %2").arg(databaseName, e.message()));
        return QString();
    }
    // An exact, case-sensitive match is tried first; MatchFixedString without MatchCaseSensitive
    // then matches ignoring case. With no match, the index stays -1 and nothing is selected, so
    // accept refuses OK until a table is picked.
    int at = m_tables->findText(currentTable, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0)
        at = m_tables->findText(currentTable, Qt::MatchFixedString);
    m_tables->setCurrentIndex(at);
    if (exec() != QDialog::Accepted)
        return QString();
    // The text is returned exactly as the catalog listed it.
    return m_tables->currentText();
}

void TFormNewTable::accept()
{
    bool inName = true;
    QString problem = ObjectDialogParts::ObjectTextProblem(m_editName->text(), m_editDesc->text(), NameCheck, inName);
    QWidget* focus = inName ? m_editName : m_editDesc;
    // The table is checked only after the name and description pass, so their problems are
    // reported first.
    if (problem.isEmpty() && m_tables->currentIndex() < 0) {
        problem = Msg::SelectTable;
        focus = m_tables;
    }
    if (!problem.isEmpty()) {
        ShowError(problem);
        focus->setFocus();
        return;
    }
    TFormNVXDialogVoid::accept();
}
