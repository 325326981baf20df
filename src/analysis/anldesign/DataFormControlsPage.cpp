/*
 * Fills and edits the inspector page for one data control of a data form. Fill reads the selected
 * component into the widgets: a component that is not a data control clears the page, and only the
 * panel of the control's own kind is shown. Each widget's signal runs one handler, which writes
 * the value back to the component and marks the design modified, but only while Writable() holds
 * and the component has the right class. Field lists come from the chosen source's dataset, which
 * is opened if closed, and they are refilled with signals blocked so that a refill never writes a
 * field back.
 */
#include "analysis/anldesign/DataFormControlsPage.h"

#include "analysis/anldesign/DataControlBinding.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "analysis/anldesign/DesignerLists.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/EnhDBCtr.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Control.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name and returns the same widget, so a widget can be made, named and stored
// in one expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Makes an empty panel, named `name`, for one control kind's own settings and returns its form
// layout through `form`; the zero margins keep its rows in line with the page's common rows.
QWidget* kindPanel(const char* name, QWidget* parent, QFormLayout*& form)
{
    auto* panel = named(new QWidget(parent), name);
    form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// Same order as m_anchors and the check boxes made in buildCommon, so index i links a box to its
// side: 0 left, 1 top, 2 right, 3 bottom.
const TAnchorKind kAnchorKinds[4] = {akLeft, akTop, akRight, akBottom};

} // namespace

// A null source, or a source without a dataset, gives an empty list before anything is opened.
QStringList FieldNamesOpening(TDataSource* source)
{
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet)
        return {};
    // Opening changes the designed dataset, which stays open after the names are read.
    if (!dataSet->Active()) {
        try {
            dataSet->Open();
        } catch (const Exception&) {
        }
    }
    // Active() is checked again because Open may have thrown or left the dataset closed; in that
    // case the list is empty rather than partial.
    return dataSet->Active() ? dataSet->FieldNames() : QStringList{};
}

TDataFormControlsPage::TDataFormControlsPage(IInspectorHost& host, QWidget* parent)
    : TInspectorPage(host, QStringLiteral("TabSDBCtrls"), parent)
{
    buildCommon();
    buildKindPanels();
}

void TDataFormControlsPage::buildCommon()
{
    // This is the page's single column layout; buildKindPanels gets it back through layout() and
    // appends to it, so buildCommon must run first.
    auto* column = new QVBoxLayout(this);
    m_labelClass = named(new QLabel(this), "LabelCtrlsClass");
    column->addWidget(m_labelClass);

    auto* form = new QFormLayout;
    m_editName = named(new QLineEdit(this), "EditCtrlsName");
    m_cbDataS = named(new QComboBox(this), "CBCtrlsDataS");
    m_cbField = named(new QComboBox(this), "CBCtrlsField");
    form->addRow(QStringLiteral("Name"), m_editName);
    form->addRow(QStringLiteral("Source"), m_cbDataS);
    form->addRow(QStringLiteral("Field"), m_cbField);
    column->addLayout(form);

    auto* anchors = named(new QGroupBox(QStringLiteral("Ancoraggio"), this), "GBCtrlsAnchors");
    auto* grid = new QGridLayout(anchors);
    const char* names[4] = {"CBCtrlsAncLeft", "CBCtrlsAncTop", "CBCtrlsAncRight", "CBCtrlsAncBott"};
    const char* captions[4] = {"A Sinistra", "In Alto", "A Destra", "In Basso"};
    // The boxes form two columns: left and top in the first row, right and bottom in the second (i
    // / 2 is the row, i % 2 the column).
    for (int i = 0; i < 4; ++i) {
        m_anchors[i] = named(new QCheckBox(QString::fromUtf8(captions[i]), anchors), names[i]);
        grid->addWidget(m_anchors[i], i / 2, i % 2);
        QCheckBox* box = m_anchors[i];
        // The box is captured so that one handler serves all four boxes and can tell which side
        // was clicked.
        connect(box, &QCheckBox::clicked, this, [this, box] { CBCtrlsAncClick(box); });
    }
    column->addWidget(anchors);

    m_btnFont = named(new QPushButton(QStringLiteral("Font"), this), "CBCtrlsFont");
    m_btnFont->setAutoDefault(false);
    column->addWidget(m_btnFont, 0, Qt::AlignLeft);

    // Each keystroke renames the component through the host, but only while the page is writable.
    connect(m_editName, &QLineEdit::textChanged, this, [this] {
        if (Writable())
            Host().RenameFromEdit(Component(), m_editName);
    });
    connect(m_cbDataS, &QComboBox::currentIndexChanged, this, [this] { CBCtrlsDataSChange(); });
    connect(m_cbField, &QComboBox::currentIndexChanged, this, [this] { CBCtrlsFieldChange(); });
    connect(m_btnFont, &QPushButton::clicked, this, [this] { CBCtrlsFontClick(); });
}

void TDataFormControlsPage::buildKindPanels()
{
    // The cast holds because buildCommon put a QVBoxLayout on the page. The kind panels go below
    // the common rows, and the final stretch keeps them at the top.
    auto* column = static_cast<QVBoxLayout*>(layout());
    QFormLayout* form = nullptr;

    m_panelCmbList = kindPanel("PanelCmbList", this, form);
    m_memoCmbList = named(new QPlainTextEdit(m_panelCmbList), "MemoCmbList");
    form->addRow(QStringLiteral("Lista dei Valori"), m_memoCmbList);
    column->addWidget(m_panelCmbList);
    connect(m_memoCmbList, &QPlainTextEdit::textChanged, this, [this] { MemoCmbListChange(); });

    m_panelLookDS = kindPanel("PanelLookDS", this, form);
    m_cbLookDataS = named(new QComboBox(m_panelLookDS), "CBLookDataS");
    m_cbLookKey = named(new QComboBox(m_panelLookDS), "CBLookKey");
    m_editLookFields = named(new QLineEdit(m_panelLookDS), "EditLookFields");
    form->addRow(QStringLiteral("Values Source"), m_cbLookDataS);
    form->addRow(QStringLiteral("Key Field"), m_cbLookKey);
    form->addRow(QStringLiteral("List Fields"), m_editLookFields);
    column->addWidget(m_panelLookDS);
    connect(m_cbLookDataS, &QComboBox::currentIndexChanged, this, [this] { CBLookDataSChange(); });
    connect(m_cbLookKey, &QComboBox::currentIndexChanged, this, [this] { CBLookKeyChange(); });
    connect(m_editLookFields, &QLineEdit::editingFinished, this, [this] { EditLookFieldsExit(); });

    m_panelDTPick = kindPanel("PanelDTPick", this, form);
    auto* kind = named(new QGroupBox(QStringLiteral("Tipo"), m_panelDTPick), "RGDTPickType");
    auto* kindRow = new QHBoxLayout(kind);
    m_rbDate = new QRadioButton(QStringLiteral("Data"), kind);
    m_rbTime = new QRadioButton(QStringLiteral("Ora"), kind);
    kindRow->addWidget(m_rbDate);
    kindRow->addWidget(m_rbTime);
    m_dtPickMin = named(new QDateEdit(m_panelDTPick), "DTPickMin");
    m_dtPickMax = named(new QDateEdit(m_panelDTPick), "DTPickMax");
    // Both range edits pick from a calendar and allow no date before 30 December 1899.
    for (QDateEdit* edit : {m_dtPickMin, m_dtPickMax}) {
        edit->setCalendarPopup(true);
        edit->setMinimumDate(QDate(1899, 12, 30));
    }
    form->addRow(kind);
    form->addRow(QStringLiteral("Data Minima"), m_dtPickMin);
    form->addRow(QStringLiteral("Data Massima"), m_dtPickMax);
    column->addWidget(m_panelDTPick);
    connect(m_rbDate, &QRadioButton::clicked, this, [this] { RGDTPickTypeClick(); });
    connect(m_rbTime, &QRadioButton::clicked, this, [this] { RGDTPickTypeClick(); });
    connect(m_dtPickMin, &QDateEdit::dateChanged, this, [this] { DTPickMinChange(); });
    connect(m_dtPickMax, &QDateEdit::dateChanged, this, [this] { DTPickMaxChange(); });

    m_panelImage = kindPanel("PanelImage", this, form);
    m_cbImageCenter = named(new QCheckBox(QStringLiteral("Center"), m_panelImage), "CBImageCenter");
    m_cbImageStretch = named(new QCheckBox(QStringLiteral("Stretch"), m_panelImage), "CBImageStretch");
    form->addRow(m_cbImageCenter);
    form->addRow(m_cbImageStretch);
    column->addWidget(m_panelImage);
    connect(m_cbImageCenter, &QCheckBox::clicked, this, [this] { CBImageCenterClick(); });
    connect(m_cbImageStretch, &QCheckBox::clicked, this, [this] { CBImageStretchClick(); });

    column->addStretch(1);
}

void TDataFormControlsPage::fillFieldList(QComboBox* list, TDataSource* source, const QString& current)
{
    // Blocks the combo's signals during the refill, so clearing and selecting do not run
    // CBCtrlsFieldChange or CBLookKeyChange and write a field back to the control.
    const QSignalBlocker quiet(list);
    list->clear();
    // The empty first item stands for no field and is where the selection falls back.
    list->addItem(QString());
    list->addItems(FieldNamesOpening(source));
    // Matching ignores case, so a current field "custno" selects "CustNo". A name the dataset
    // lacks gives -1, and then the empty item is shown while the control's own field stays as it
    // was.
    const int at = current.isEmpty() ? 0 : list->findText(current, Qt::MatchFixedString);
    list->setCurrentIndex(at < 0 ? 0 : at);
}

void TDataFormControlsPage::Fill(TComponent* component)
{
    // A component that is not one of the eight data controls leaves the page with no component, so
    // every widget below is filled empty and every handler returns at once.
    SetComponent(IsDataControl(component) ? component : nullptr);
    auto* control = dynamic_cast<TControl*>(Component());
    QString className = control ? control->ClassName() : QString();
    // Drops one leading T from the class name, so TDBEdit is shown as DBEdit.
    if (className.startsWith(QLatin1Char('T')))
        className.remove(0, 1);
    m_labelClass->setText(QStringLiteral("Propriet\u00e0 ") + className);
    m_editName->setText(control ? control->Name() : QString());

    // The source list offers the designed form's data sources and selects the control's own; the
    // field list then follows that source.
    FillComponentListOf<TDataSource>(m_cbDataS, Host().Designed(), ControlDataSource(control));
    fillFieldList(m_cbField, ControlDataSource(control), ControlDataField(control));

    // With no control, every anchor box is cleared.
    const TAnchors anchors = control ? control->Anchors() : 0;
    for (int i = 0; i < 4; ++i)
        m_anchors[i]->setChecked((anchors & anchorBit(kAnchorKinds[i])) != 0);

    auto* image = dynamic_cast<TDBImage*>(control);
    auto* combo = dynamic_cast<TDBComboBox*>(control);
    auto* lookup = dynamic_cast<TDBLookupComboBox*>(control);
    auto* picker = dynamic_cast<TDBDateTimePicker*>(control);
    // The font button is shown for every data control except images. Each kind panel is shown only
    // for its own class, so at most one is visible.
    m_btnFont->setVisible(control && !image);
    m_panelCmbList->setVisible(combo);
    m_panelLookDS->setVisible(lookup);
    m_panelDTPick->setVisible(picker);
    m_panelImage->setVisible(image);

    // The widgets of absent kinds are reset as well, so a hidden panel keeps no value from the
    // control shown before.
    m_memoCmbList->setPlainText(combo ? combo->Items()->Text() : QString());
    FillComponentListOf<TDataSource>(m_cbLookDataS, Host().Designed(), lookup ? lookup->ListSource() : nullptr);
    fillFieldList(m_cbLookKey, lookup ? lookup->ListSource() : nullptr, lookup ? lookup->KeyField() : QString());
    m_editLookFields->setText(lookup ? lookup->ListField() : QString());
    // Date is checked when there is no picker, so the pair never shows both buttons unchecked.
    m_rbDate->setChecked(!picker || picker->Kind() == dtkDate);
    m_rbTime->setChecked(picker && picker->Kind() == dtkTime);
    m_dtPickMin->setDate(toQDate(picker ? picker->MinDate() : 0));
    m_dtPickMax->setDate(toQDate(picker ? picker->MaxDate() : 0));
    m_cbImageCenter->setChecked(image && image->Center());
    m_cbImageStretch->setChecked(image && image->Stretch());
}

void TDataFormControlsPage::CBCtrlsDataSChange()
{
    if (!Writable())
        return;
    auto* source = dynamic_cast<TDataSource*>(SelectedComponent(m_cbDataS));
    SetControlDataSource(Component(), source);
    // Refills the field list for the new source and keeps the control's field selected if the new
    // dataset has it; signals are blocked, so the control's field itself is not rewritten here.
    fillFieldList(m_cbField, source, ControlDataField(Component()));
    Host().MarkModified();
}

void TDataFormControlsPage::CBCtrlsFieldChange()
{
    if (!Writable())
        return;
    // Choosing the empty first item writes an empty field name.
    SetControlDataField(Component(), m_cbField->currentText());
    Host().MarkModified();
}

void TDataFormControlsPage::CBCtrlsAncClick(QCheckBox* box)
{
    auto* control = dynamic_cast<TControl*>(Component());
    if (!Writable() || !control)
        return;
    // Finds the clicked box's side and sets or clears only that side's bit, leaving the other
    // anchors as they are.
    for (int i = 0; i < 4; ++i)
        if (m_anchors[i] == box) {
            const TAnchors bit = anchorBit(kAnchorKinds[i]);
            // Example: with left and top set, checking right gives left, top and right; unchecking
            // top then leaves left and right.
            control->SetAnchors(box->isChecked() ? (control->Anchors() | bit) : (control->Anchors() & ~bit));
        }
    Host().MarkModified();
}

void TDataFormControlsPage::CBCtrlsFontClick()
{
    auto* control = dynamic_cast<TControl*>(Component());
    if (!Writable() || !control)
        return;
    // The design is marked modified only when the font chooser reports a change.
    if (ChooseControlFont(Host(), *control))
        Host().MarkModified();
}

void TDataFormControlsPage::MemoCmbListChange()
{
    auto* combo = dynamic_cast<TDBComboBox*>(Component());
    if (!Writable() || !combo)
        return;
    // The combo's item text is replaced as a whole on every change in the memo.
    combo->Items()->SetText(m_memoCmbList->toPlainText());
    Host().MarkModified();
}

void TDataFormControlsPage::CBLookDataSChange()
{
    auto* lookup = dynamic_cast<TDBLookupComboBox*>(Component());
    if (!Writable() || !lookup)
        return;
    auto* source = dynamic_cast<TDataSource*>(SelectedComponent(m_cbLookDataS));
    lookup->SetListSource(source);
    // Keeps the lookup's key field selected in the refilled list if the new list source has it,
    // without writing the key.
    fillFieldList(m_cbLookKey, source, lookup->KeyField());
    Host().MarkModified();
}

void TDataFormControlsPage::CBLookKeyChange()
{
    auto* lookup = dynamic_cast<TDBLookupComboBox*>(Component());
    if (!Writable() || !lookup)
        return;
    // Choosing the empty first item writes an empty key field.
    lookup->SetKeyField(m_cbLookKey->currentText());
    Host().MarkModified();
}

void TDataFormControlsPage::EditLookFieldsExit()
{
    auto* lookup = dynamic_cast<TDBLookupComboBox*>(Component());
    // Leaving the edit without a change does nothing, so a mere loss of focus does not mark the
    // design modified.
    if (!Writable() || !lookup || lookup->ListField() == m_editLookFields->text())
        return;
    try {
        lookup->SetListField(m_editLookFields->text());
    } catch (const Exception&) {
        // A list field the list dataset lacks shows an empty list; the
        // user sees it there.
    }
    // Also reached when SetListField threw, so the design counts as modified even when the list
    // field was refused.
    Host().MarkModified();
}

void TDataFormControlsPage::RGDTPickTypeClick()
{
    auto* picker = dynamic_cast<TDBDateTimePicker*>(Component());
    if (!Writable() || !picker)
        return;
    // Time if the time button is checked, date otherwise; both radio buttons run this handler.
    picker->SetKind(m_rbTime->isChecked() ? dtkTime : dtkDate);
    Host().MarkModified();
}

void TDataFormControlsPage::DTPickMinChange()
{
    auto* picker = dynamic_cast<TDBDateTimePicker*>(Component());
    if (!Writable() || !picker)
        return;
    // Each change of the date is written at once, through fromQDate.
    picker->SetMinDate(fromQDate(m_dtPickMin->date()));
    Host().MarkModified();
}

void TDataFormControlsPage::DTPickMaxChange()
{
    auto* picker = dynamic_cast<TDBDateTimePicker*>(Component());
    if (!Writable() || !picker)
        return;
    picker->SetMaxDate(fromQDate(m_dtPickMax->date()));
    Host().MarkModified();
}

void TDataFormControlsPage::CBImageCenterClick()
{
    auto* image = dynamic_cast<TDBImage*>(Component());
    if (!Writable() || !image)
        return;
    image->SetCenter(m_cbImageCenter->isChecked());
    Host().MarkModified();
}

void TDataFormControlsPage::CBImageStretchClick()
{
    auto* image = dynamic_cast<TDBImage*>(Component());
    if (!Writable() || !image)
        return;
    image->SetStretch(m_cbImageStretch->isChecked());
    Host().MarkModified();
}
