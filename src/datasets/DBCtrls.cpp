/*
 * Registers the published properties of five data-aware controls and implements how each shows its
 * field and sends edits back. Each control points its field link's OnDataChange at a DataChange
 * that fills the widget from the field; the editing controls also point OnUpdateData at an
 * UpdateData that writes the widget's value into the field. A user edit first calls the binding's
 * BeginChange. If that refuses, DataChange puts the record's value back; otherwise the user's
 * value is applied again, because entering edit state redisplays the record. The m_showing flag
 * marks updates made from code, so the widget's change signals do not come back as user edits.
 */
#include "datasets/DBCtrls.h"

#include "platform/controls/ControlProps.h"
#include "platform/dbengine/DataSet.h"

namespace {

constexpr quint16 kKeyReturn = 0x0D;
constexpr quint16 kKeyEscape = 0x1B;

// Publishes DataField and DataSource; T is the builder's class and C the class whose accessors are
// taken, the same class at every call here.
template <class T, class C>
void publishDataLink(TClassBuilder<T>& b)
{
    b.string(QStringLiteral("DataField"), &C::GetDataField, &C::SetDataField);
    b.component(QStringLiteral("DataSource"), &C::GetDataSource, &C::SetDataSource);
}

// These are the properties every control here publishes; `color` is the default Color (clBtnFace
// for text and check box, clWindow for the editors), and ParentColor defaults to false.
template <class T>
void publishCommon(TClassBuilder<T>& b, TColor color)
{
    props::Anchors(b);
    props::Color(b, color);
    props::Enabled(b);
    props::Font(b);
    props::ParentColor(b, false);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::Visible(b);
}

// Adds the properties and events of focusable controls on top of publishCommon; TabStop defaults
// to true.
template <class T>
void publishWinCommon(TClassBuilder<T>& b, TColor color)
{
    publishCommon(b, color);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
}

// The value's text as an editor shows it; empty for none.
QString editText(const TField* field)
{
    return field ? field->Text() : QString();
}

// Writes typed text: an empty text is no value for any field but a text field.
void writeText(TField* field, const QString& text)
{
    if (!field)
        return;
    // For example, clearing an integer field's edit calls Clear and stores null instead of
    // converting an empty string; a string, memo, formatted memo or wide string field stores the
    // empty text.
    if (text.isEmpty() && field->DataType() != ftString && field->DataType() != ftMemo
        && field->DataType() != ftFmtMemo && field->DataType() != ftWideString)
        field->Clear();
    else
        field->SetAsString(text);
}

// True only when the dataset is open and can be modified and the bound field exists and can be
// modified; the editors' DataChange uses it to set their read-only state.
bool datasetEditable(TDBFieldBinding& binding)
{
    TDataSet* ds = binding.Link().DataSet();
    return ds && ds->Active() && ds->CanModify() && binding.Field() && binding.Field()->CanModify();
}

} // namespace

// ---------------------------------------------------------------- TDBText

QV_DEFINE_CLASS(TDBText, TCustomLabel, [](TClassBuilder<TDBText>& b) {
    props::Align(b);
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomLabel::Alignment,
                              &TCustomLabel::SetAlignment, taLeftJustify);
    b.boolean(QStringLiteral("AutoSize"), &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, false);
    publishCommon(b, clBtnFace);
    publishDataLink<TDBText, TDBText>(b);
    b.boolean(QStringLiteral("Transparent"), &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false);
    b.boolean(QStringLiteral("WordWrap"), &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false);
    props::OnClick(b);
    props::OnDblClick(b);
})

TDBText::TDBText(TComponent* owner) : TDBBoundControl(owner)
{
    // The field's text is shown as it is: no auto-sizing, and no accelerator character, so an
    // ampersand in a value appears literally.
    SetAutoSize(false);
    SetShowAccelChar(false);
    SetBounds(0, 0, 65, 17);
    // Only OnDataChange is wired, so this label never writes back to the field.
    m_binding.Link().OnDataChange = [this] { DataChange(); };
}

void TDBText::DataChange()
{
    TField* f = m_binding.Field();
    // No field gives an empty caption; the label shows DisplayText, while the editors show Text.
    SetCaption(f ? f->DisplayText() : QString());
}

// ---------------------------------------------------------------- TDBEdit

QV_DEFINE_CLASS(TDBEdit, TCustomEdit, [](TClassBuilder<TDBEdit>& b) {
    b.boolean(QStringLiteral("AutoSelect"), &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true);
    b.enumeration<TEditCharCase>(QStringLiteral("CharCase"), kEditCharCaseInfo, &TCustomEdit::CharCase,
                                 &TCustomEdit::SetCharCase, ecNormal);
    publishWinCommon(b, clWindow);
    publishDataLink<TDBEdit, TDBEdit>(b);
    b.integer(QStringLiteral("MaxLength"), &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0);
    b.boolean(QStringLiteral("ReadOnly"), &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly, false);
    b.event(QStringLiteral("OnChange"), props::as<TDBEdit>(&TCustomEdit::OnChange));
})

TDBEdit::TDBEdit(TComponent* owner) : TDBBoundControl(owner)
{
    m_binding.Link().OnDataChange = [this] { DataChange(); };
    m_binding.Link().OnUpdateData = [this] { UpdateData(); };
    // textEdited fires only for typing, not for SetText, so the widget refilling itself does not
    // come here.
    QObject::connect(this, &QLineEdit::textEdited, [this] { userEdited(); });
}

void TDBEdit::DataChange()
{
    // m_showing stays true while the widget is refilled, so nothing set here counts as a user
    // edit.
    m_showing = true;
    TField* f = m_binding.Field();
    // Read-only is worked out again on every data change, from both the control's ReadOnly and
    // whether the dataset and field can be edited.
    setReadOnly(m_binding.Link().ReadOnly() || !datasetEditable(m_binding));
    // Only a sized string field limits typing; for example, a string field of Size 20 caps input
    // at 20 characters. Any other field leaves the maximum unchanged.
    if (f && f->DataType() == ftString && f->Size() > 0)
        QLineEdit::setMaxLength(f->Size());
    SetText(editText(f));
    m_showing = false;
}

void TDBEdit::UpdateData()
{
    writeText(m_binding.Field(), text());
}

void TDBEdit::userEdited()
{
    if (m_showing)
        return;
    // Kept before BeginChange, because putting the dataset into edit state redisplays the record
    // through DataChange and overwrites the text.
    const QString typed = text();
    if (!m_binding.BeginChange()) {
        DataChange(); // the record's value comes back
        return;
    }
    // Starting the edit shows the record again: the typed text stays.
    if (text() != typed) {
        m_showing = true;
        SetText(typed);
        m_showing = false;
        // The restored text is marked modified on the link, so UpdateData writes it on exit, on
        // Enter or when the record is posted.
        m_binding.Link().Modified();
    }
    // OnChange runs only after an edit is accepted; a refused edit returns earlier.
    Change();
}

bool TDBEdit::KeyDown(quint16& key, TShiftState shift)
{
    // Escape undoes only while the link is editing: Reset brings the record's value back and the
    // text is selected; setting key to 0 stops any further handling.
    if (key == kKeyEscape && m_binding.Link().Editing()) {
        m_binding.Link().Reset();
        selectAll();
        key = 0;
        return false;
    }
    // Enter writes the value at once; if the field refuses it, WritePending shows the error and
    // the focus stays here.
    if (key == kKeyReturn) {
        UpdateRecord();
        key = 0;
        return false;
    }
    return TCustomEdit::KeyDown(key, shift);
}

void TDBEdit::DoExit()
{
    // The pending value is written before the base exit handling runs.
    UpdateRecord();
    TCustomEdit::DoExit();
}

// ---------------------------------------------------------------- TDBMemo

QV_DEFINE_CLASS(TDBMemo, TCustomMemo, [](TClassBuilder<TDBMemo>& b) {
    props::Align(b);
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomMemo::Alignment,
                              &TCustomMemo::SetAlignment, taLeftJustify);
    publishWinCommon(b, clWindow);
    publishDataLink<TDBMemo, TDBMemo>(b);
    b.integer(QStringLiteral("MaxLength"), &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength, 0);
    b.boolean(QStringLiteral("ReadOnly"), &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly, false);
    b.enumeration<TScrollStyle>(QStringLiteral("ScrollBars"), kScrollStyleInfo, &TCustomMemo::ScrollBars,
                                &TCustomMemo::SetScrollBars, ssNone);
    b.boolean(QStringLiteral("WordWrap"), &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true);
    b.event(QStringLiteral("OnChange"), props::as<TDBMemo>(&TCustomMemo::OnChange));
})

TDBMemo::TDBMemo(TComponent* owner) : TDBBoundControl(owner)
{
    m_binding.Link().OnDataChange = [this] { DataChange(); };
    m_binding.Link().OnUpdateData = [this] { UpdateData(); };
    // textChanged also fires for changes made from code, so userEdited checks m_showing and
    // isLoading.
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] { userEdited(); });
}

void TDBMemo::DataChange()
{
    m_showing = true;
    setReadOnly(m_binding.Link().ReadOnly() || !datasetEditable(m_binding));
    const QString value = editText(m_binding.Field());
    // The text is replaced only when it differs, so a redisplay that changes nothing leaves the
    // cursor and scroll position where they are.
    if (toPlainText() != value)
        SetText(value);
    m_showing = false;
}

void TDBMemo::UpdateData()
{
    writeText(m_binding.Field(), toPlainText());
}

void TDBMemo::userEdited()
{
    if (m_showing || isLoading())
        return;
    const QString typed = toPlainText();
    if (!m_binding.BeginChange()) {
        DataChange();
        return;
    }
    if (toPlainText() != typed) {
        m_showing = true;
        SetText(typed);
        m_showing = false;
        m_binding.Link().Modified();
    }
    // OnChange is called directly, with the memo as the sender.
    OnChange(this);
}

// Unlike TDBEdit, Enter is passed to the base here, so the memo keeps its normal handling of that
// key.
bool TDBMemo::KeyDown(quint16& key, TShiftState shift)
{
    if (key == kKeyEscape && m_binding.Link().Editing()) {
        m_binding.Link().Reset();
        key = 0;
        return false;
    }
    return TCustomMemo::KeyDown(key, shift);
}

void TDBMemo::DoExit()
{
    UpdateRecord();
    TCustomMemo::DoExit();
}

// ---------------------------------------------------------------- TDBCheckBox

QV_DEFINE_CLASS(TDBCheckBox, TCustomCheckBox, [](TClassBuilder<TDBCheckBox>& b) {
    b.enumeration<TLeftRight>(QStringLiteral("Alignment"), kLeftRightInfo, &TCustomCheckBox::Alignment,
                              &TCustomCheckBox::SetAlignment, lrRightJustify);
    b.boolean(QStringLiteral("AllowGrayed"), &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, false);
    props::Caption(b);
    publishWinCommon(b, clBtnFace);
    publishDataLink<TDBCheckBox, TDBCheckBox>(b);
    b.boolean(QStringLiteral("ReadOnly"), &TDBCheckBox::ReadOnly, &TDBCheckBox::SetReadOnly, false);
    b.string(QStringLiteral("ValueChecked"), &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked,
             QStringLiteral("True"));
    b.string(QStringLiteral("ValueUnchecked"), &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked,
             QStringLiteral("False"));
})

TDBCheckBox::TDBCheckBox(TComponent* owner) : TDBBoundControl(owner)
{
    m_binding.Link().OnDataChange = [this] { DataChange(); };
    m_binding.Link().OnUpdateData = [this] { UpdateData(); };
    // stateChanged also fires on SetState, so m_showing keeps DataChange's updates from being
    // taken as clicks.
    QObject::connect(this, &QCheckBox::stateChanged, [this] { userToggled(); });
}

void TDBCheckBox::SetValueChecked(const QString& v)
{
    // Changing either list of values redisplays the field at once.
    m_valueChecked = v;
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString& v)
{
    m_valueUnchecked = v;
    DataChange();
}

// For example, the values "Y; Yes" match "yes" and "Y": each piece is trimmed and compared with
// letter case ignored. An empty list still splits into one empty piece, so an empty text matches
// it.
static bool textIsOneOf(const QString& text, const QString& values)
{
    for (const QString& v : values.split(QLatin1Char(';')))
        if (text.compare(v.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TCheckBoxState TDBCheckBox::stateOfField() const
{
    // A missing or null field shows grayed if AllowGrayed, else unchecked.
    TField* f = m_binding.Field();
    if (!f || f->IsNull())
        return AllowGrayed() ? cbGrayed : cbUnchecked;
    // A Boolean field ignores both lists of values.
    if (f->DataType() == ftBoolean)
        return f->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = f->AsString();
    // The checked values are tested first, so a text found in both lists shows checked; a text
    // found in neither is treated like null.
    if (textIsOneOf(text, m_valueChecked))
        return cbChecked;
    if (textIsOneOf(text, m_valueUnchecked))
        return cbUnchecked;
    return AllowGrayed() ? cbGrayed : cbUnchecked;
}

void TDBCheckBox::DataChange()
{
    m_showing = true;
    SetState(stateOfField());
    m_showing = false;
}

void TDBCheckBox::UpdateData()
{
    TField* f = m_binding.Field();
    if (!f)
        return;
    const TCheckBoxState s = State();
    // Grayed writes null. Otherwise a non-Boolean field gets the first piece of the matching list,
    // trimmed: ValueChecked "Y; Yes" stores "Y".
    if (s == cbGrayed)
        f->Clear();
    else if (f->DataType() == ftBoolean)
        f->SetAsBoolean(s == cbChecked);
    else
        f->SetAsString((s == cbChecked ? m_valueChecked : m_valueUnchecked).section(QLatin1Char(';'), 0, 0).trimmed());
}

void TDBCheckBox::userToggled()
{
    if (m_showing || isLoading())
        return;
    const TCheckBoxState chosen = State();
    if (!m_binding.BeginChange()) {
        DataChange();
        return;
    }
    if (State() != chosen) {
        m_showing = true;
        SetState(chosen);
        m_showing = false;
        m_binding.Link().Modified();
    }
    // A click is a whole change: the record takes it at once.
    m_binding.WritePending(this);
}

// ---------------------------------------------------------------- TDBComboBox

QV_DEFINE_CLASS(TDBComboBox, TCustomComboBox, [](TClassBuilder<TDBComboBox>& b) {
    b.enumeration<TComboBoxStyle>(QStringLiteral("Style"), kComboBoxStyleInfo, &TCustomComboBox::Style,
                                  &TCustomComboBox::SetStyle, csDropDown);
    publishWinCommon(b, clWindow);
    publishDataLink<TDBComboBox, TDBComboBox>(b);
    b.integer(QStringLiteral("DropDownCount"), &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, 8);
    b.strings(QStringLiteral("Items"), &TCustomComboBox::Items);
    b.boolean(QStringLiteral("ReadOnly"), &TDBComboBox::ReadOnly, &TDBComboBox::SetReadOnly, false);
    b.boolean(QStringLiteral("Sorted"), &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, false);
    b.event(QStringLiteral("OnChange"), props::as<TDBComboBox>(&TCustomComboBox::OnChange));
})

TDBComboBox::TDBComboBox(TComponent* owner) : TDBBoundControl(owner)
{
    m_binding.Link().OnDataChange = [this] { DataChange(); };
    m_binding.Link().OnUpdateData = [this] { UpdateData(); };
    // activated fires only when the user picks from the list; editTextChanged also fires on
    // setEditText, hence the m_showing checks.
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int) { userChose(); });
    QObject::connect(this, &QComboBox::editTextChanged, [this] { userTyped(); });
}

// Refilling the items can move the current index, so the base runs under m_showing, and afterwards
// the field's value is matched against the new list.
void TDBComboBox::itemsChanged()
{
    m_showing = true;
    TCustomComboBox::itemsChanged();
    m_showing = false;
    DataChange();
}

void TDBComboBox::DataChange()
{
    m_showing = true;
    const QString value = editText(m_binding.Field());
    // A whole-text match with letter case ignored; no match gives -1, which clears the selection,
    // while an editable box still shows the value as its text.
    const int index = findText(value, Qt::MatchFixedString);
    setCurrentIndex(index);
    if (isEditable())
        setEditText(value);
    m_showing = false;
}

void TDBComboBox::UpdateData()
{
    // For an editable box currentText is the typed text, otherwise the selected item.
    writeText(m_binding.Field(), currentText());
}

void TDBComboBox::userChose()
{
    if (m_showing || isLoading())
        return;
    const QString chosen = currentText();
    if (!m_binding.BeginChange()) {
        DataChange();
        return;
    }
    // Selects the chosen item again after BeginChange redisplayed the record.
    if (currentText() != chosen) {
        m_showing = true;
        setCurrentIndex(findText(chosen, Qt::MatchFixedString));
        if (isEditable())
            setEditText(chosen);
        m_showing = false;
        m_binding.Link().Modified();
    }
    m_binding.WritePending(this);
}

void TDBComboBox::userTyped()
{
    // Only an editable box takes typed text; the typed value is only marked pending here and is
    // written when the control is left.
    if (m_showing || isLoading() || !isEditable())
        return;
    const QString typed = currentText();
    if (!m_binding.BeginChange()) {
        DataChange();
        return;
    }
    if (currentText() != typed) {
        m_showing = true;
        setEditText(typed);
        m_showing = false;
        m_binding.Link().Modified();
    }
}

void TDBComboBox::DoExit()
{
    UpdateRecord();
    TCustomComboBox::DoExit();
}
