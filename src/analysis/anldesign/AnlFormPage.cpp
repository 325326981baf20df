/*
 * Builds and drives the module inspector's Form page. The constructor lays out the name and
 * description edits, a read-only caption, the two selector check boxes and a read-only information
 * memo, then wires the name edit and both boxes to their handlers. Fill copies a
 * TFormNVXChildCustom's caption, selector states and information lines into the controls. The two
 * click handlers write a box's state back to the module only when the page is writable, then mark
 * the host modified. registerAnlFormPage adds the page as "TabSForm" of "TFormANLObjInspect".
 */
#include "analysis/anldesign/AnlFormPage.h"

#include "analysis/custom/FChlCust.h"
#include "analysis/anldesign/FANLInsp.h"
#include "components/pattern/PatPanel.h"
#include "core/Stringhl.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The date panel's widths with the pickers shown and hidden.
constexpr int kDatePanelOpen = 230;
constexpr int kDatePanelClosed = 44;

QLabel* buddyLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TAnlFormPage::TAnlFormPage(IInspectorHost& host, QWidget* parent)
    : TInspectorPage(host, QStringLiteral("TabSForm"), parent)
{
    auto* layout = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("EditDesc"));
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("EditFormCaption"));
    // The caption is only shown; nothing on this page writes it back to the module.
    m_caption->setReadOnly(true);
    m_showDates = new QCheckBox(QStringLiteral("Show &Date Interval Selector"), this);
    m_showDates->setObjectName(QStringLiteral("CBShowDTPick"));
    m_showExtern = new QCheckBox(QStringLiteral("Show &Extern Data Sources Selector"), this);
    m_showExtern->setObjectName(QStringLiteral("CBSelExtSrc"));
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("MemoFormInfo"));
    m_info->setReadOnly(true);

    layout->addRow(buddyLabel(QStringLiteral("&Name"), m_name, this), m_name);
    layout->addRow(buddyLabel(QStringLiteral("Descri&p."), m_desc, this), m_desc);
    layout->addRow(buddyLabel(QStringLiteral("&Title"), m_caption, this), m_caption);
    layout->addRow(m_showDates);
    layout->addRow(m_showExtern);
    layout->addRow(buddyLabel(QStringLiteral("&Informations"), m_info, this));
    layout->addRow(m_info);

    connect(m_name, &QLineEdit::textChanged, this, [this] { EditNameChange(); });
    connect(m_showDates, &QCheckBox::clicked, this, [this] { CBShowDTPickClick(); });
    connect(m_showExtern, &QCheckBox::clicked, this, [this] { CBSelExtSrcClick(); });
}

// Any component that is not a TFormNVXChildCustom leaves every control empty, unchecked and
// disabled. The name and description edits are not touched here.
void TAnlFormPage::Fill(TComponent* component)
{
    SetComponent(component);
    auto* module = dynamic_cast<TFormNVXChildCustom*>(component);
    m_caption->setText(module ? module->Caption() : QString());
    m_showDates->setChecked(module && module->DateRangeInUse());
    // Checked only when the module has the source list and that list is visible, so a module
    // without one shows the box cleared.
    m_showExtern->setChecked(module && module->CBExternDataSrc() && module->CBExternDataSrc()->Visible());
    // Enabled under the same condition CBShowDTPickClick checks, so a click never reaches a module
    // without a date panel.
    m_showDates->setEnabled(module && module->PatPanelDTPick());
    m_showExtern->setEnabled(module && module->CBExternDataSrc());
    m_info->setPlainText(module && module->SHInfo() ? module->SHInfo()->StringsList().Text() : QString());
}

void TAnlFormPage::EditNameChange()
{
    // The name edit also changes while the host is loading; only changes made after loading count
    // as a rename.
    if (!Host().Loading())
        Host().ObjectNameEdited();
}

void TAnlFormPage::CBShowDTPickClick()
{
    auto* module = dynamic_cast<TFormNVXChildCustom*>(Component());
    if (!Writable() || !module || !module->PatPanelDTPick())
        return;
    // For example, checking the box widens the date panel to 230, which shows the pickers;
    // clearing it narrows the panel to 44.
    module->PatPanelDTPick()->SetWidth(m_showDates->isChecked() ? kDatePanelOpen : kDatePanelClosed);
    // The module enables the pickers when it is prepared.
    for (TDateTimePicker* picker : {module->DTPickBeg(), module->DTPickEnd()})
        if (picker)
            picker->SetEnabled(false);
    Host().MarkModified();
}

void TAnlFormPage::CBSelExtSrcClick()
{
    auto* module = dynamic_cast<TFormNVXChildCustom*>(Component());
    if (!Writable() || !module)
        return;
    // The label and the list always follow the same box state, so they are shown or hidden
    // together.
    const bool shown = m_showExtern->isChecked();
    if (module->LabelExternSrc())
        module->LabelExternSrc()->SetVisible(shown);
    if (module->CBExternDataSrc())
        module->CBExternDataSrc()->SetVisible(shown);
    Host().MarkModified();
}

void registerAnlFormPage()
{
    RegisterInspectorPage(QStringLiteral("TFormANLObjInspect"), QStringLiteral("TabSForm"),
                          [](IInspectorHost& host, QWidget* parent) { return new TAnlFormPage(host, parent); });
}
