/*
 * Builds the parts that the object dialogs share and, from them, the dialog that edits a name and
 * a description. MakeClientPanel, AddNameAndDescription and AddOkCancel lay out the panel, the two
 * length-limited edits and the button row, and the problem functions decide whether texts can be
 * written to the project file. When OK is pressed, accept checks the name first and the
 * description second, shows the first problem it finds and keeps the dialog open. Execute copies
 * the edited texts back only when OK got through.
 */
#include "core/mainwin/FRenObj.h"

#include "components/pattern/PatPanel.h"
#include "core/MessRes.h"
#include "core/mainwin/FMain.h"
#include "core/project/ObjectNames.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/UiService.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ObjectDialogParts {

TPatternPanel* MakeClientPanel(QDialog& dialog)
{
    // Zero margins on the outer layout let the panel fill the whole dialog. The panel is created
    // without a parent, and addWidget reparents it to the dialog.
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TPatternPanel(nullptr);
    panel->SetName(QStringLiteral("PanelClient"));
    panel->SetCaption(QString());
    // With no main window instance the panel gets no pattern holder and keeps its plain
    // background.
    if (TFormNorvexMain* main = TFormNorvexMain::instance())
        panel->SetPatternHolder(main->PatternHolderChild());
    outer->addWidget(panel);
    return panel;
}

void AddNameAndDescription(QFormLayout& form, QWidget* parent, QLineEdit*& name, QLineEdit*& description)
{
    name = new QLineEdit(parent);
    name->setObjectName(QStringLiteral("EditName"));
    // setMaxLength stops typing at 64 characters for the name and 255 for the description, so the
    // length is never one of the problems reported.
    name->setMaxLength(TFormRenObject::kMaxNameLength);
    description = new QLineEdit(parent);
    description->setObjectName(QStringLiteral("EditDesc"));
    description->setMaxLength(TFormRenObject::kMaxDescriptionLength);
    form.addRow(QStringLiteral("&Name"), name);
    form.addRow(QStringLiteral("&Description"), description);
}

void AddOkCancel(QDialog& dialog, QBoxLayout& column, QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    // The stretch goes in before the buttons so they sit at the right edge.
    buttons->addStretch();
    ok = new QPushButton(QStringLiteral("&OK"), parent);
    ok->setObjectName(QStringLiteral("BtnOk"));
    // The default button takes Enter, so pressing Enter in an edit runs accept and its checks as
    // well.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), parent);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column.addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QString UnstorableCharacters(const QString& text)
{
    return ProjectNames::UnstorableCharacters(text);
}

QString StartFolderFor(const QString& current)
{
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        // For a file such as "C:/Data/a.db" the folder is "C:/Data". If that folder no longer
        // exists, the documents folder is used instead.
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ObjectTextProblem(const QString& name, const QString& description,
                          const std::function<QString(const QString&)>& nameCheck, bool& inName)
{
    // inName stays true until the name has passed every check, so any early return blames the
    // name.
    inName = true;
    if (name.trimmed().isEmpty())
        return Msg::InvalidName;
    QString problem = TFormRenObject::NameProblem(name);
    // nameCheck is only asked about a name that can be stored. A blank name never reaches it.
    if (problem.isEmpty() && nameCheck)
        problem = nameCheck(name);
    if (!problem.isEmpty())
        return problem;
    inName = false;
    // The description is only checked once the name is acceptable, so at most one problem is
    // reported.
    return TFormRenObject::DescriptionProblem(description);
}

} // namespace ObjectDialogParts

using ObjectDialogParts::UnstorableCharacters;

TFormRenObject::TFormRenObject(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormRenObject"));
    setWindowTitle(Msg::TitleNewObject);
    m_panel = ObjectDialogParts::MakeClientPanel(*this);

    auto* column = new QVBoxLayout(m_panel);
    auto* form = new QFormLayout;
    ObjectDialogParts::AddNameAndDescription(*form, m_panel, m_name, m_desc);
    column->addLayout(form);
    column->addStretch();
    ObjectDialogParts::AddOkCancel(*this, *column, m_panel, m_ok, m_cancel);
    setFixedSize(kDesignedWidth, 150);
}

QString TFormRenObject::NameProblem(const QString& name)
{
    // A blank name is the caller's to refuse (Rename leaves the object).
    return name.trimmed().isEmpty() ? QString() : ProjectNames::TextProblem(name);
}

QString TFormRenObject::DescriptionProblem(const QString& description)
{
    // The message lists each character that code page 1252 cannot hold, so the user can see what
    // to remove.
    const QString bad = UnstorableCharacters(description);
    if (!bad.isEmpty())
        return QStringLiteral("The description holds characters that can not be stored: %1").arg(bad);
    return QString();
}

void TFormRenObject::accept()
{
    QString problem = NameProblem(m_name->text());
    QLineEdit* edit = m_name;
    // The caller's NameCheck only runs on a name that is not blank and has no storage problem. A
    // blank name passes this accept, unlike ObjectTextProblem, which refuses it.
    if (problem.isEmpty() && NameCheck && !m_name->text().trimmed().isEmpty())
        problem = NameCheck(m_name->text());
    if (problem.isEmpty()) {
        problem = DescriptionProblem(m_desc->text());
        // edit moves to the description only when the name passed, so focus lands on whichever
        // edit is at fault.
        edit = m_desc;
    }
    if (!problem.isEmpty()) {
        ShowError(problem);
        edit->setFocus();
        return;
    }
    TFormNVXDialogVoid::accept();
}

bool TFormRenObject::Execute(const QString& title, QString& name, QString& description)
{
    // No NameCheck is set on this dialog, so only the storage checks apply when it is opened
    // through Execute.
    TFormRenObject dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.EditName()->setText(name);
    dialog.EditDesc()->setText(description);
    // On Cancel the caller's name and description are left as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.EditName()->text();
    description = dialog.EditDesc()->text();
    return true;
}
