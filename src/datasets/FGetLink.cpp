/*
 * Lets a dataset window choose another open dataset window and the key fields that link the two.
 * GetLinkDef drives the whole run: FillDataSources collects the open child windows that hold a
 * QueryMaster, then exec shows the dialog. Choosing a window makes CBDataSrcChange list that
 * window's query fields as checkable items, and BtnOkClick checks the choice before accepting.
 * ReadLinkDef then builds "CAPTION=FIELD;FIELD" from the combo and the checked items. The combo
 * items and m_queries stay parallel, and ChosenQuery reads both through the same index.
 */
#include "datasets/FGetLink.h"

#include "components/pattern/PatPanel.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/MainServices.h"
#include "datasets/DlgParts.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The class name passed to IsKindOf; only windows that pass this test are searched for a component
// named kQueryMasterName.
const QString kDataSetWindowClass = QStringLiteral("TFormNVXChildDataSet");
const QString kQueryMasterName = QStringLiteral("QueryMaster");
// The first character of `text` the window's code-page-1252 definition
// cannot hold; a null QChar when there is none.
QChar unstorable(const QString& text)
{
    // Each character is tested alone so that the messages can name the exact character that fails,
    // not just reject the whole text.
    for (QChar c : text)
        if (!cp1252::canEncode(QString(c)))
            return c;
    return QChar();
}

} // namespace

TFormGetLink::TFormGetLink(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormGetLink"));
    setWindowTitle(QStringLiteral("Link Definition"));
    m_panel = AddPatternPanel(new QVBoxLayout(this), QStringLiteral("PanelClient"));
    auto* column = new QVBoxLayout(m_panel);

    auto* moduleLabel = new QLabel(QStringLiteral("Module"), m_panel);
    m_cbDataSrc = new QComboBox(m_panel);
    m_cbDataSrc->setObjectName(QStringLiteral("CBDataSrc"));
    moduleLabel->setBuddy(m_cbDataSrc);
    auto* fieldsLabel = new QLabel(QStringLiteral("Key Fields"), m_panel);
    m_clbFields = new QListWidget(m_panel);
    m_clbFields->setObjectName(QStringLiteral("CLBFields"));
    fieldsLabel->setBuddy(m_clbFields);
    column->addWidget(moduleLabel);
    column->addWidget(m_cbDataSrc);
    column->addWidget(fieldsLabel);
    column->addWidget(m_clbFields, 1);

    const TOkCancelButtons buttons = AddOkCancelRow(this, column, m_panel, QStringLiteral("BtnOk"),
                                                    QStringLiteral("OK"), QStringLiteral("BtnCancel"),
                                                    QStringLiteral("Cancel"));
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;

    // The lambda drops the new index; CBDataSrcChange reads the current index again through
    // ChosenQuery.
    connect(m_cbDataSrc, &QComboBox::currentIndexChanged, this, [this] { CBDataSrcChange(); });
    connect(m_btnOk, &QPushButton::clicked, this, &TFormGetLink::BtnOkClick);
    // The size is fixed, so the field list is the only part that grows, through its stretch factor
    // of 1.
    setFixedSize(300, 320);
}

QList<TFormNVXChildVoid*> TFormGetLink::OpenChildWindows()
{
    QList<TFormNVXChildVoid*> windows;
    IMainServices* services = MainServices();
    QMdiArea* area = services ? services->MdiArea() : nullptr;
    if (!area)
        return windows;
    // The main window keeps its children most recently active first.
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    // In activation history order the most recently activated window comes last, so walking
    // backwards puts it first. Sub-windows whose widget is not a TFormNVXChildVoid are skipped.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (auto* child = dynamic_cast<TFormNVXChildVoid*>((*it)->widget()))
            windows << child;
    return windows;
}

TEnhQuery* TFormGetLink::QueryMasterOf(TFormNVXChildVoid* window)
{
    // A null window and a window of another class both give nullptr, and so does a found component
    // that is not a TEnhQuery.
    if (!window || !window->IsKindOf(kDataSetWindowClass))
        return nullptr;
    return dynamic_cast<TEnhQuery*>(window->FindComponent(kQueryMasterName));
}

void TFormGetLink::FillDataSources(TFormNVXChildVoid* asking, const QList<TFormNVXChildVoid*>& windows)
{
    // Without a pattern on the asking window, the panel keeps the holder it already had.
    if (asking && asking->ChildPattern())
        m_panel->SetPatternHolder(asking->ChildPattern());
    // Signals stay blocked while the combo is refilled, so CBDataSrcChange never runs while the
    // combo and m_queries are out of step.
    m_cbDataSrc->blockSignals(true);
    m_cbDataSrc->clear();
    m_queries.clear();
    // A window whose QueryMaster is missing is left out of both lists, so combo item i always
    // matches m_queries[i].
    for (TFormNVXChildVoid* window : windows) {
        if (window == asking || window->Closing)
            continue;
        if (TEnhQuery* query = QueryMasterOf(window)) {
            m_cbDataSrc->addItem(window->Caption());
            m_queries.push_back(query);
        }
    }
    // Nothing is chosen until the user chooses.
    m_cbDataSrc->setCurrentIndex(-1);
    m_cbDataSrc->blockSignals(false);
    // This is cleared by hand because the blocked setCurrentIndex(-1) never reached
    // CBDataSrcChange.
    m_clbFields->clear();
}

TEnhQuery* TFormGetLink::ChosenQuery() const
{
    const int index = m_cbDataSrc->currentIndex();
    // This guards the unselected index -1 as well as any index past the vector.
    return index >= 0 && index < int(m_queries.size()) ? m_queries[size_t(index)] : nullptr;
}

void TFormGetLink::CBDataSrcChange()
{
    m_clbFields->clear();
    TEnhQuery* query = ChosenQuery();
    if (!query)
        return;
    try {
        // An inactive query is opened first so that it can report its field names.
        if (!query->Active())
            query->ApplySQL(true);
        QStringList names;
        query->GetFieldNames(names);
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name, m_clbFields);
            // Every field starts unchecked; OK is refused until at least one field is checked.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const Exception&) {
        // A query that cannot open offers the fields it listed so far.
    }
}

bool TFormGetLink::GetLinkDef(TFormNVXChildVoid* asking, QString& targetCaption, QString& linkLine)
{
    FillDataSources(asking);
    // ReadLinkDef checks the state again, so a cancelled dialog gives false even when a window and
    // fields were chosen.
    return ReadLinkDef(exec(), targetCaption, linkLine);
}

void TFormGetLink::BtnOkClick()
{
    // OK without a window or a key field would store nothing and say nothing.
    if (m_cbDataSrc->currentIndex() < 0) {
        // An empty combo means FillDataSources found no other dataset window, which is a different
        // case from items offered but none chosen.
        ShowMessage(m_cbDataSrc->count() == 0
                        ? QStringLiteral("No other table or query window is open: open the one to link to first.")
                        : QStringLiteral("Choose the module to link to."));
        return;
    }
    // The stored link line is "caption=fields": a caption holding "=" would
    // read back cut at it and never find its window.
    if (m_cbDataSrc->currentText().contains(QLatin1Char('='))) {
        ShowMessage(QStringLiteral("The window \"%1\" cannot be linked: its caption holds \"=\". "
                                   "Give it another caption first.")
                        .arg(m_cbDataSrc->currentText()));
        return;
    }
    // The link line is stored with the window's definition, in code page 1252.
    if (const QChar c = unstorable(m_cbDataSrc->currentText()); !c.isNull()) {
        ShowMessage(QStringLiteral("The window \"%1\" cannot be linked: the character \"%2\" of its caption cannot be "
                                   "stored. Give it another caption first.")
                        .arg(m_cbDataSrc->currentText(), c));
        return;
    }
    bool anyChecked = false;
    // Only checked fields are tested, because only they go into the link line; the first field
    // that cannot be stored stops the OK.
    for (int i = 0; i < m_clbFields->count(); ++i) {
        const QListWidgetItem* item = m_clbFields->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        anyChecked = true;
        if (const QChar c = unstorable(item->text()); !c.isNull()) {
            ShowMessage(QStringLiteral("The field \"%1\" cannot be a key of the link: the character \"%2\" of its "
                                       "name cannot be stored.")
                            .arg(item->text(), c));
            return;
        }
    }
    if (anyChecked) {
        accept();
        return;
    }
    ShowMessage(QStringLiteral("Check the key fields whose values the linked window follows."));
}

bool TFormGetLink::ReadLinkDef(int modalResult, QString& targetCaption, QString& linkLine) const
{
    const int index = m_cbDataSrc->currentIndex();
    // These are the same checks BtnOkClick makes, repeated so that no link line can come from a
    // rejected or unchecked state.
    if (modalResult != QDialog::Accepted || index < 0 || m_cbDataSrc->itemText(index).contains(QLatin1Char('=')))
        return false;
    targetCaption = m_cbDataSrc->itemText(index);
    linkLine = targetCaption + QLatin1Char('=');
    // For example, caption "Orders" with "ID" and "Date" checked builds "Orders=ID;Date;", and the
    // chop below leaves "Orders=ID;Date".
    for (int i = 0; i < m_clbFields->count(); ++i)
        if (m_clbFields->item(i)->checkState() == Qt::Checked)
            linkLine += m_clbFields->item(i)->text() + QLatin1Char(';');
    // A link without key fields, or that the definition cannot hold, is never stored.
    if (linkLine.endsWith(QLatin1Char('=')) || !unstorable(linkLine).isNull()) {
        // The caller gets an empty line, not a partial one, whenever the result is false.
        linkLine.clear();
        return false;
    }
    linkLine.chop(1);
    return true;
}
