/*
 * Publishes the stream properties of the standard controls (labels, edits, memos, buttons, check
 * and radio buttons, group boxes, combo and list boxes) and implements them on Qt widgets. Each
 * control is itself its Qt widget. Setters store the class library's value and adjust the widget,
 * while Qt signals are turned into Click, Change or OnChange, in most controls only outside
 * loading. Item lists held in a TStringList reach the widget through the list's OnChange callback,
 * with m_syncing or m_updating flags stopping the mirror from echoing back. Item indexes streamed
 * before the items are held until Loaded re-applies them. The label paints itself and, with
 * AutoSize, sizes itself to its caption.
 */
#include "platform/controls/StdCtrls.h"

#include "platform/controls/GroupBoxProps.h"
#include "platform/controls/Form.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

const TEnumInfo kComboBoxStyleInfo{QStringLiteral("TComboBoxStyle"),
                                   {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                    "csOwnerDrawVariable"}};

// ---------------------------------------------------------------- class tables

QV_DEFINE_CLASS_NOPROPS(TCustomLabel, TGraphicControl)
QV_DEFINE_CLASS(TLabel, TCustomLabel, [](TClassBuilder<TLabel>& b) {
    props::Align(b);
    // TLabel's properties are TCustomLabel's members.
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomLabel::Alignment,
                              &TCustomLabel::SetAlignment, taLeftJustify);
    props::Anchors(b);
    // With AutoSize on by default, a label resizes to its caption whenever its text, font or
    // wrapping changes.
    b.boolean(QStringLiteral("AutoSize"), &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true);
    props::BiDiMode(b);
    props::Caption(b);
    props::Color(b, clBtnFace);
    props::Constraints(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    b.component<TWinControl>(QStringLiteral("FocusControl"), &TCustomLabel::FocusControl,
                             &TCustomLabel::SetFocusControl);
    props::Font(b);
    props::ParentBiDiMode(b);
    // Labels take their parent's colour by default. Edits, memos, combo and list boxes set
    // ParentColor false, as their constructors do.
    props::ParentColor(b, true);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ShowAccelChar"), &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Transparent"), &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false);
    b.enumeration<TTextLayout>(QStringLiteral("Layout"), kTextLayoutInfo, &TCustomLabel::Layout,
                               &TCustomLabel::SetLayout, tlTop);
    props::Visible(b);
    b.boolean(QStringLiteral("WordWrap"), &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS_NOPROPS(TCustomEdit, TWinControl)
QV_DEFINE_CLASS(TEdit, TCustomEdit, [](TClassBuilder<TEdit>& b) {
    props::Anchors(b);
    b.boolean(QStringLiteral("AutoSelect"), &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true);
    b.boolean(QStringLiteral("AutoSize"), &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize, true);
    props::BiDiMode(b);
    b.enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo, &TCustomEdit::BorderStyle,
                                &TCustomEdit::SetBorderStyle, bsSingle);
    b.enumeration<TEditCharCase>(QStringLiteral("CharCase"), kEditCharCaseInfo, &TCustomEdit::CharCase,
                                 &TCustomEdit::SetCharCase, ecNormal);
    props::Color(b, clWindow);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    b.boolean(QStringLiteral("HideSelection"), &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection, true);
    b.integer(QStringLiteral("MaxLength"), &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    b.string(QStringLiteral("PasswordChar"), &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ReadOnly"), &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Text(b);
    props::Visible(b);
    // OnChange is declared on TCustomEdit, and props::as passes it to the TEdit builder.
    b.event(QStringLiteral("OnChange"), props::as<TEdit>(&TCustomEdit::OnChange));
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS_NOPROPS(TCustomMemo, TWinControl)
QV_DEFINE_CLASS(TMemo, TCustomMemo, [](TClassBuilder<TMemo>& b) {
    props::Align(b);
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomMemo::Alignment,
                              &TCustomMemo::SetAlignment, taLeftJustify);
    props::Anchors(b);
    props::BiDiMode(b);
    b.enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo, &TCustomMemo::BorderStyle,
                                &TCustomMemo::SetBorderStyle, bsSingle);
    props::Color(b, clWindow);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    b.strings(QStringLiteral("Lines"), &TCustomMemo::Lines);
    b.integer(QStringLiteral("MaxLength"), &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength, 0);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ReadOnly"), &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly, false);
    b.enumeration<TScrollStyle>(QStringLiteral("ScrollBars"), kScrollStyleInfo, &TCustomMemo::ScrollBars,
                                &TCustomMemo::SetScrollBars, ssNone);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    b.boolean(QStringLiteral("WantReturns"), &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true);
    b.boolean(QStringLiteral("WantTabs"), &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, false);
    b.boolean(QStringLiteral("WordWrap"), &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true);
    b.event(QStringLiteral("OnChange"), props::as<TMemo>(&TCustomMemo::OnChange));
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS(TButton, TWinControl, [](TClassBuilder<TButton>& b) {
    props::Anchors(b);
    props::BiDiMode(b);
    b.boolean(QStringLiteral("Cancel"), &TButton::Cancel, &TButton::SetCancel, false);
    props::Caption(b);
    props::Constraints(b);
    b.boolean(QStringLiteral("Default"), &TButton::Default, &TButton::SetDefault, false);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    // ModalResult is streamed as an identifier from kModalResultIdents. The default 0 is the value
    // TButton::Click ignores.
    b.intIdent(QStringLiteral("ModalResult"), kModalResultIdents, &TButton::ModalResult, &TButton::SetModalResult, 0);
    props::ParentBiDiMode(b);
    props::ParentShowHint(b);
    props::ParentFont(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS_NOPROPS(TCustomCheckBox, TWinControl)

template <class T>
static void publishCheckBox(TClassBuilder<T>& b)
{
    // The `template` keyword is required because b's type depends on T.
    b.template enumeration<TLeftRight>(QStringLiteral("Alignment"), kLeftRightInfo, &TCustomCheckBox::Alignment,
                                       &TCustomCheckBox::SetAlignment, lrRightJustify);
    b.boolean(QStringLiteral("AllowGrayed"), &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, false);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Caption(b);
    b.boolean(QStringLiteral("Checked"), &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, false);
    props::Color(b, clBtnFace);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    props::ParentBiDiMode(b);
    props::ParentColor(b, true);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.template enumeration<TCheckBoxState>(QStringLiteral("State"), kCheckBoxStateInfo, &TCustomCheckBox::State,
                                           &TCustomCheckBox::SetState, cbUnchecked);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
}

// TCheckBox publishes the same set as publishCheckBox lists.
QV_DEFINE_CLASS(TCheckBox, TCustomCheckBox, [](TClassBuilder<TCheckBox>& b) { publishCheckBox(b); })

QV_DEFINE_CLASS(TRadioButton, TWinControl, [](TClassBuilder<TRadioButton>& b) {
    b.enumeration<TLeftRight>(QStringLiteral("Alignment"), kLeftRightInfo, &TRadioButton::Alignment,
                              &TRadioButton::SetAlignment, lrRightJustify);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Caption(b);
    b.boolean(QStringLiteral("Checked"), &TRadioButton::Checked, &TRadioButton::SetChecked, false);
    props::Color(b, clBtnFace);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    props::ParentBiDiMode(b);
    props::ParentColor(b, true);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, false);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS_NOPROPS(TCustomGroupBox, TWinControl)

QV_DEFINE_CLASS(TGroupBox, TCustomGroupBox, [](TClassBuilder<TGroupBox>& b) { publishGroupBoxProperties(b); })

QV_DEFINE_CLASS(TRadioGroup, TCustomGroupBox, [](TClassBuilder<TRadioGroup>& b) {
    props::Align(b);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Caption(b);
    props::Color(b, clBtnFace);
    b.integer(QStringLiteral("Columns"), &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    // The default -1 means no button is checked.
    b.integer(QStringLiteral("ItemIndex"), &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1);
    b.strings(QStringLiteral("Items"), &TRadioGroup::Items);
    props::ParentBiDiMode(b);
    props::ParentColor(b, true);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnEnter(b);
    props::OnExit(b);
})

QV_DEFINE_CLASS_NOPROPS(TCustomComboBox, TWinControl)

template <class T>
void publishComboBoxProperties(TClassBuilder<T>& b)
{
    // This is a template so TComboBox can pass its own builder type. The members still come from
    // TCustomComboBox.
    b.template enumeration<TComboBoxStyle>(QStringLiteral("Style"), kComboBoxStyleInfo, &TCustomComboBox::Style,
                                           &TCustomComboBox::SetStyle, csDropDown);
    props::Anchors(b);
    props::BiDiMode(b);
    b.template enumeration<TEditCharCase>(QStringLiteral("CharCase"), kEditCharCaseInfo, &TCustomComboBox::CharCase,
                                          &TCustomComboBox::SetCharCase, ecNormal);
    props::Color(b, clWindow);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    b.integer(QStringLiteral("DropDownCount"), &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, 8);
    props::Enabled(b);
    props::Font(b);
    b.integer(QStringLiteral("ItemHeight"), &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight, 16);
    b.integer(QStringLiteral("ItemIndex"), &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex, -1);
    b.integer(QStringLiteral("MaxLength"), &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength, 0);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Sorted"), &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, false);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Text(b);
    props::Visible(b);
    b.event(QStringLiteral("OnChange"), props::as<T>(&TCustomComboBox::OnChange));
    props::OnClick(b);
    props::OnDblClick(b);
    b.event(QStringLiteral("OnDropDown"), props::as<T>(&TCustomComboBox::OnDropDown));
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    // Items is listed after ItemIndex; SetItemIndex copes with that order by holding the index
    // while loading.
    b.strings(QStringLiteral("Items"), &TCustomComboBox::Items);
}

QV_DEFINE_CLASS(TComboBox, TCustomComboBox, [](TClassBuilder<TComboBox>& b) { publishComboBoxProperties(b); })

QV_DEFINE_CLASS_NOPROPS(TCustomListBox, TWinControl)
QV_DEFINE_CLASS(TListBox, TCustomListBox, [](TClassBuilder<TListBox>& b) {
    props::Align(b);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Color(b, clWindow);
    b.integer(QStringLiteral("Columns"), &TCustomListBox::Columns, &TCustomListBox::SetColumns, 0);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    b.boolean(QStringLiteral("ExtendedSelect"), &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect,
              true);
    props::Font(b);
    b.boolean(QStringLiteral("IntegralHeight"), &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight,
              false);
    b.integer(QStringLiteral("ItemHeight"), &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight, 13);
    b.integer(QStringLiteral("ItemIndex"), &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex, -1);
    b.strings(QStringLiteral("Items"), &TCustomListBox::Items);
    b.boolean(QStringLiteral("MultiSelect"), &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, false);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Sorted"), &TCustomListBox::Sorted, &TCustomListBox::SetSorted, false);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
})

// ---------------------------------------------------------------- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TQtControl<QWidget, TGraphicControl>(owner)
{
    // Labels never take keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 65, 17);
    setAutoFillBackground(fillsBackground()); // the colour comes with SetParent
}

// Builds the Qt text flags used both for measuring in adjustBounds and for drawing in paintEvent.
// For example, centred, vertically centred, unwrapped text with accelerator characters gives
// TextExpandTabs, TextShowMnemonic, TextSingleLine, AlignHCenter and AlignVCenter.
int TCustomLabel::textFlags() const
{
    // TextShowMnemonic draws an ampersand as an underline under the next character.
    int flags = Qt::TextExpandTabs | (m_showAccelChar ? Qt::TextShowMnemonic : 0);
    flags |= m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    switch (m_alignment) {
    case taRightJustify: flags |= Qt::AlignRight; break;
    case taCenter: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    switch (m_layout) {
    case tlCenter: flags |= Qt::AlignVCenter; break;
    case tlBottom: flags |= Qt::AlignBottom; break;
    default: flags |= Qt::AlignTop; break;
    }
    return flags;
}

void TCustomLabel::adjustBounds()
{
    // No resizing happens when AutoSize is off or during loading. It is also skipped for alClient,
    // where the parent sets the bounds.
    if (!m_autoSize || isLoading() || Align() == alClient)
        return;
    QString text = Caption();
    // An empty caption is measured as a space, so the label keeps one line of height.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const QFontMetrics fm(font());
    // Unwrapped text is measured on an effectively unlimited width. Wrapped text is limited to the
    // current width, so only the height changes.
    const QRect maxRect(0, 0, m_wordWrap ? Width() : 100000, 100000);
    // Text is measured with left and top alignment, so r gives the text's own width and height.
    const QRect r = fm.boundingRect(maxRect, textFlags() & ~(Qt::AlignRight | Qt::AlignHCenter | Qt::AlignBottom
                                                             | Qt::AlignVCenter),
                                    text);
    int left = Left();
    // For example, a right-aligned label 100 wide whose text now needs 60 moves its left edge by
    // 40. A centred one moves by 20.
    const int newWidth = m_wordWrap ? Width() : r.width();
    // A right-aligned label keeps its right edge, a centred one its centre.
    if (!m_wordWrap && m_alignment == taRightJustify)
        left += Width() - newWidth;
    else if (!m_wordWrap && m_alignment == taCenter)
        left += (Width() - newWidth) / 2;
    SetBounds(left, Top(), newWidth, r.height());
}

// Alignment and Layout only move text inside the current bounds, so they repaint without resizing.
void TCustomLabel::SetAlignment(TAlignment a) { m_alignment = a; update(); }
// Switching AutoSize on resizes at once. Switching it off keeps the current bounds.
void TCustomLabel::SetAutoSize(bool on) { m_autoSize = on; adjustBounds(); }
void TCustomLabel::SetLayout(TTextLayout l) { m_layout = l; update(); }
void TCustomLabel::SetTransparent(bool on) { m_transparent = on; applyBackground(); update(); }
// Wrapping and accelerator display change the measured text, so these setters resize as well as
// repaint.
void TCustomLabel::SetWordWrap(bool on) { m_wordWrap = on; adjustBounds(); update(); }
void TCustomLabel::SetShowAccelChar(bool on) { m_showAccelChar = on; adjustBounds(); update(); }

void TCustomLabel::SetFocusControl(TWinControl* control)
{
    setReference(m_focusControl, control);
}

// The base handler runs first. A removed focus control is then forgotten.
void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_focusControl)
        m_focusControl = nullptr;
}

// Resizes to the new text before repainting.
void TCustomLabel::textChanged()
{
    adjustBounds();
    update();
}

void TCustomLabel::fontChanged()
{
    // The base handler runs first. adjustBounds then measures with font().
    TGraphicControl::fontChanged();
    adjustBounds();
}

void TCustomLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRect r = rect();
    // Enabled text uses the Font's colour. Disabled text is drawn twice: a highlight copy shifted
    // by one pixel, then a shadow copy on top, giving an embossed look.
    if (isEnabled()) {
        painter.setPen(qColorOf(Font()->Color()));
        painter.drawText(r, textFlags(), Caption());
    } else {
        painter.setPen(qColorOf(clBtnHighlight));
        painter.drawText(r.translated(1, 1), textFlags(), Caption());
        painter.setPen(qColorOf(clBtnShadow));
        painter.drawText(r, textFlags(), Caption());
    }
}

// ---------------------------------------------------------------- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TQtControl<QLineEdit, TWinControl>(owner)
{
    // An edit keeps its own window colour instead of taking the parent's.
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
    // textChanged comes from both user typing and setText, so Change follows either, except while
    // loading.
    QObject::connect(this, &QLineEdit::textChanged, [this] {
        if (!isLoading())
            Change();
    });
    // textEdited comes only from user typing. The text is re-cased there and the cursor restored,
    // because QLineEdit::setText moves the cursor to the end. For example, typing "a" into "AB"
    // with ecUpperCase gives "ABA" with the cursor after the new letter.
    QObject::connect(this, &QLineEdit::textEdited, [this](const QString& text) {
        if (m_charCase == ecNormal)
            return;
        const QString cased = m_charCase == ecUpperCase ? text.toUpper() : text.toLower();
        if (cased != text) {
            const int pos = cursorPosition();
            QLineEdit::setText(cased);
            setCursorPosition(pos);
        }
    });
}

void TCustomEdit::SetText(const QString& s)
{
    // Only text that differs is written to the widget.
    if (s != QLineEdit::text())
        QLineEdit::setText(s);
}

void TCustomEdit::SetPasswordChar(const QString& c)
{
    // Only the first character is kept. The widget receives only an echo mode, not the character
    // itself.
    m_passwordChar = c.left(1);
    // An empty string or a NUL character shows plain text. Anything else switches to Password
    // echo.
    setEchoMode(m_passwordChar.isEmpty() || m_passwordChar == QChar(0) ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SetCharCase(TEditCharCase c)
{
    // Existing text is converted at once. ecNormal leaves the text as it is.
    m_charCase = c;
    if (c == ecUpperCase)
        SetText(GetText().toUpper());
    else if (c == ecLowerCase)
        SetText(GetText().toLower());
}

int TCustomEdit::SelStart() const
{
    // Without a selection this returns the cursor position. For example, a cursor after the fifth
    // character with nothing selected gives 5.
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TCustomEdit::applyBackground()
{
    applyBaseColor();
}

void TCustomEdit::focusInEvent(QFocusEvent* e)
{
    TQtControl<QLineEdit, TWinControl>::focusInEvent(e);
    // AutoSelect selects everything when focus arrives by keyboard or code. A mouse click keeps
    // its caret placement.
    if (m_autoSelect && e->reason() != Qt::MouseFocusReason)
        selectAll();
}

// ---------------------------------------------------------------- TCustomMemo

TCustomMemo::TCustomMemo(TComponent* owner) : TQtControl<QPlainTextEdit, TWinControl>(owner)
{
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    // These calls put the widget in the state the defaults describe: no scroll bars, and Tab left
    // for focus movement.
    SetWantTabs(false);
    SetScrollBars(ssNone);
    SetBounds(0, 0, 185, 89);
    // This mirrors the lines into the widget. m_syncing keeps the resulting textChanged from
    // copying the text back. For example, lines a and b stored as "a\r\nb\r\n" reach the widget as
    // "a\nb".
    m_lines.OnChange = [this](TStringList*) {
        if (m_syncing)
            return;
        m_syncing = true;
        // The stored lines end with a line break; the widget shows them without the last one.
        QString text = m_lines.Text();
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
        m_syncing = false;
    };
    // User edits are copied into m_lines under m_syncing, so its OnChange does not rewrite the
    // widget. OnChange fires in both directions, outside loading, because the check below is not
    // inside the guard.
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] {
        if (!m_syncing) {
            m_syncing = true;
            m_lines.SetText(toPlainText());
            m_syncing = false;
        }
        if (!isLoading())
            OnChange(this);
    });
}

// The text goes through m_lines so the list and the widget stay in step.
void TCustomMemo::SetText(const QString& s)
{
    m_lines.SetText(s);
}

// Each scroll bar is either always shown or always hidden, never shown only as needed.
void TCustomMemo::SetScrollBars(TScrollStyle s)
{
    m_scrollBars = s;
    const bool h = s == ssHorizontal || s == ssBoth, v = s == ssVertical || s == ssBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::applyBackground()
{
    applyBaseColor();
}

void TCustomMemo::keyPressEvent(QKeyEvent* e)
{
    const bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // When WantReturns is off, Return or Enter without Ctrl is ignored, so Qt passes the key on to
    // the parent widget.
    if (isReturn && !m_wantReturns && !(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    // Once MaxLength characters are present, a printable key is swallowed unless a selection is
    // about to be replaced. A MaxLength of 0 means no limit.
    if (m_maxLength > 0 && !e->text().isEmpty() && e->text().at(0).isPrint()
        && toPlainText().size() >= m_maxLength && !textCursor().hasSelection()) {
        e->accept();
        return;
    }
    TQtControl<QPlainTextEdit, TWinControl>::keyPressEvent(e);
}

// ---------------------------------------------------------------- buttons

TButton::TButton(TComponent* owner) : TQtControl<QPushButton, TWinControl>(owner)
{
    setClickOnRelease(false);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    QObject::connect(this, &QPushButton::clicked, [this] { Click(); });
}

void TButton::Click()
{
    // A non-zero ModalResult is handed to the parent form before TWinControl::Click runs. A button
    // with no parent form only clicks.
    if (m_modalResult != 0)
        if (TCustomForm* form = ParentForm())
            form->SetModalResult(m_modalResult);
    TWinControl::Click();
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TQtControl<QCheckBox, TWinControl>(owner)
{
    setClickOnRelease(false);
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
    // The platform clicks whenever the state changes, by hand or in code.
    QObject::connect(this, &QCheckBox::stateChanged, [this] {
        if (!isLoading())
            Click();
    });
}

void TCustomCheckBox::SetAlignment(TLeftRight a)
{
    m_alignment = a;
    // lrLeftJustify uses a right-to-left layout, which puts the caption to the left of the box.
    setLayoutDirection(a == lrLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// Maps Qt's three check states onto TCheckBoxState.
TCheckBoxState TCustomCheckBox::State() const
{
    switch (checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCustomCheckBox::SetState(TCheckBoxState s)
{
    // Grayed needs a tristate box. Other states leave the tristate setting as it was.
    if (s == cbGrayed)
        setTristate(true);
    setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

TRadioButton::TRadioButton(TComponent* owner) : TQtControl<QRadioButton, TWinControl>(owner)
{
    setClickOnRelease(false);
    SetBounds(0, 0, 113, 17);
    // toggled fires for both checking and unchecking. Only becoming checked counts as a click.
    QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
        if (on && !isLoading())
            Click();
    });
}

void TRadioButton::SetAlignment(TLeftRight a)
{
    m_alignment = a;
    setLayoutDirection(a == lrLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------- group boxes

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TQtControl<QGroupBox, TWinControl>(owner)
{
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::SetText(const QString& s)
{
    // The caption is the QGroupBox title.
    setTitle(s);
    update();
}

// The rectangle children are aligned in. For example, with a font height of 13 and Ctl3D on, a w x
// h box gives x 2, y 15, width w-4 and height h-17.
QRect TCustomGroupBox::AlignRect() const
{
    // Inside the frame, below the caption line.
    const int top = QFontMetrics(font()).height();
    const int inset = Ctl3D() ? 2 : 1;
    return QRect(0, 0, width(), height()).adjusted(inset, top + inset, -inset, -inset);
}

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomGroupBox(owner)
{
    SetTabStop(true);
    // Every change to Items rebuilds the radio buttons.
    m_items.OnChange = [this](TStringList*) { rebuildButtons(); };
}

TRadioGroup::~TRadioGroup()
{
    // This is detached first, so m_items no longer calls back into this group while its members
    // are torn down.
    m_items.OnChange = nullptr;
}

// Fits the button list to the item count, relabels every button and re-applies the checked index.
// m_updating keeps the toggled handlers from treating that as a user choice.
void TRadioGroup::rebuildButtons()
{
    m_updating = true;
    // Buttons are removed and added only at the end. Each handler's captured index therefore still
    // matches its button's position.
    while (int(m_buttons.size()) > m_items.Count()) {
        delete m_buttons.back();
        m_buttons.pop_back();
    }
    while (int(m_buttons.size()) < m_items.Count()) {
        auto* button = new QRadioButton(this);
        const int index = int(m_buttons.size());
        // A user choice stores the button's index and clicks, unless the control is loading.
        QObject::connect(button, &QRadioButton::toggled, [this, index](bool on) {
            if (on && !m_updating) {
                m_itemIndex = index;
                if (!isLoading())
                    Click();
            }
        });
        // Children created after the parent is shown stay hidden until shown explicitly.
        button->show();
        m_buttons.push_back(button);
    }
    for (int i = 0; i < m_items.Count(); ++i)
        m_buttons[std::size_t(i)]->setText(m_items[i]);
    // For example, with three items, ItemIndex 2, and Items cut to one, ItemIndex becomes -1.
    // During loading the index is kept for Loaded.
    if (m_itemIndex >= m_items.Count() && !isLoading())
        m_itemIndex = -1;
    for (int i = 0; i < int(m_buttons.size()); ++i)
        m_buttons[std::size_t(i)]->setChecked(i == m_itemIndex);
    m_updating = false;
    arrangeButtons();
}

// Lays out buttons column by column. The area is the group's AlignRect narrowed by 6 pixels on the
// left and 2 on the right.
void TRadioGroup::arrangeButtons()
{
    if (m_buttons.empty())
        return;
    const QRect area = AlignRect().adjusted(6, 0, -2, 0);
    const int count = int(m_buttons.size());
    const int columns = std::max(1, m_columns);
    // The row count is the rounded-up division. Five buttons in two columns give three rows.
    const int rows = (count + columns - 1) / columns;
    const int colWidth = area.width() / columns;
    const int rowHeight = std::max(1, area.height() / std::max(1, rows));
    for (int i = 0; i < count; ++i) {
        // Buttons fill a column from top to bottom before the next column starts. With three rows,
        // button 3 lands in column 1, row 0.
        const int col = i / rows, row = i % rows;
        m_buttons[std::size_t(i)]->setGeometry(area.x() + col * colWidth, area.y() + row * rowHeight, colWidth,
                                               rowHeight);
    }
}

void TRadioGroup::SetItemIndex(int index)
{
    if (isLoading()) {
        m_itemIndex = index; // applied when the items are there
        return;
    }
    // Anything below -1 or past the last item becomes -1, which leaves no button checked.
    if (index < -1 || index >= m_items.Count())
        index = -1;
    m_itemIndex = index;
    // m_updating keeps the toggled handlers from storing an index or clicking while the buttons
    // are updated.
    m_updating = true;
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        // Qt refuses to uncheck the checked button of an auto-exclusive set. Exclusivity is
        // therefore switched off around each setChecked, which lets index -1 clear the group.
        m_buttons[std::size_t(i)]->setAutoExclusive(false);
        m_buttons[std::size_t(i)]->setChecked(i == index);
        m_buttons[std::size_t(i)]->setAutoExclusive(true);
    }
    m_updating = false;
}

void TRadioGroup::SetColumns(int n)
{
    // Column counts outside 1..16 are clamped into that range.
    m_columns = std::clamp(n, 1, 16);
    arrangeButtons();
}

void TRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    // Re-applies the index held during loading through the non-loading path, now that the items
    // exist.
    SetItemIndex(m_itemIndex);
}

void TRadioGroup::widgetResized()
{
    TCustomGroupBox::widgetResized();
    // Buttons follow the new size.
    arrangeButtons();
}

// ---------------------------------------------------------------- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner) : TQtControl<QComboBox, TWinControl>(owner)
{
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    // With NoInsert, pressing Enter in the edit does not add its text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Calling SetStyle here creates the line edit and connects its textEdited to Change.
    SetStyle(csDropDown);
    SetBounds(0, 0, 145, 21);
    setClickOnRelease(false);
    m_items.OnChange = [this](TStringList*) { itemsChanged(); };
    // activated comes only from a user choice in the list. It fires Click and then Change.
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int) {
        Click();
        Change();
    });
}

// Rebuilds Qt's list from m_items. A drop-down list keeps its index while that index is still
// valid. Editable styles keep the typed text with no item selected. For example, a csDropDownList
// at index 4 whose items drop to three ends at -1.
void TCustomComboBox::itemsChanged()
{
    // This guard stops re-entry while the widget's list is being rebuilt.
    if (m_syncing)
        return;
    m_syncing = true;
    const QString text = currentText();
    const int index = currentIndex();
    QComboBox::clear();
    QComboBox::addItems(m_items.toQStringList());
    if (m_style == csDropDownList)
        setCurrentIndex(index < count() ? index : -1);
    else {
        setCurrentIndex(-1);
        setEditText(text);
    }
    m_syncing = false;
}

void TCustomComboBox::SetStyle(TComboBoxStyle s)
{
    m_style = s;
    const QString text = currentText();
    // Only csDropDownList has no line edit. The current text is carried over to the new edit.
    setEditable(s != csDropDownList);
    if (lineEdit()) {
        lineEdit()->setText(text);
        // A MaxLength of 0 means no limit and maps to QLineEdit's default of 32767.
        lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
        // User typing in the edit fires Change.
        QObject::connect(lineEdit(), &QLineEdit::textEdited, [this] { Change(); });
    }
}

void TCustomComboBox::SetMaxLength(int n)
{
    // Negative lengths are stored as 0.
    m_maxLength = std::max(0, n);
    if (lineEdit())
        lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomComboBox::SetItemIndex(int index)
{
    if (isLoading()) {
        m_pendingIndex = index; // the items are read after the index
        return;
    }
    // Anything below -1 or past the last item becomes -1, which also clears the edit text.
    if (index < -1 || index >= count())
        index = -1;
    setCurrentIndex(index);
    if (index < 0 && lineEdit())
        lineEdit()->clear();
}

void TCustomComboBox::SetText(const QString& s)
{
    if (m_style == csDropDownList) {
        // In list style the text selects the item matching it without regard to case. A text with
        // no match leaves nothing selected.
        setCurrentIndex(findText(s, Qt::MatchFixedString));
        return;
    }
    setEditText(s);
}

void TCustomComboBox::Loaded()
{
    TWinControl::Loaded();
    // -2 means no index arrived while loading. -1 is a real value that clears the selection.
    if (m_pendingIndex != -2)
        SetItemIndex(m_pendingIndex);
    m_pendingIndex = -2;
}

void TCustomComboBox::applyBackground()
{
    applyBaseColor();
}

void TCustomComboBox::showPopup()
{
    // OnDropDown runs before the list opens, so a handler can still change Items.
    OnDropDown(this);
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner) : TQtControl<QListWidget, TWinControl>(owner)
{
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    // Item changes rebuild the list. applySelectionMode puts the widget in the mode the
    // MultiSelect and ExtendedSelect fields describe.
    m_items.OnChange = [this](TStringList*) { itemsChanged(); };
    applySelectionMode();
}

// Rebuilds from m_items and keeps the current row while it still exists. Otherwise nothing is
// current.
void TCustomListBox::itemsChanged()
{
    const int index = currentRow();
    QListWidget::clear();
    QListWidget::addItems(m_items.toQStringList());
    if (index >= 0 && index < count())
        setCurrentRow(index);
}

// During loading the index is held for Loaded, because the items may not be read yet. Afterwards,
// anything out of range becomes -1.
void TCustomListBox::SetItemIndex(int index)
{
    if (isLoading()) {
        m_pendingIndex = index;
        return;
    }
    if (index < -1 || index >= count())
        index = -1;
    setCurrentRow(index);
}

void TCustomListBox::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    applySelectionMode();
}

void TCustomListBox::SetExtendedSelect(bool on)
{
    m_extendedSelect = on;
    applySelectionMode();
}

// Without MultiSelect one row is selectable. With it, ExtendedSelect picks Qt's shift and ctrl
// extended mode; otherwise each click toggles a row.
void TCustomListBox::applySelectionMode()
{
    if (!m_multiSelect)
        setSelectionMode(QAbstractItemView::SingleSelection);
    else
        setSelectionMode(m_extendedSelect ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::MultiSelection);
}

// An index outside the list has no item, so it reads as not selected.
bool TCustomListBox::Selected(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->isSelected();
}

void TCustomListBox::SetSelected(int index, bool on)
{
    // An index outside the list is ignored.
    if (QListWidgetItem* it = item(index))
        it->setSelected(on);
}

void TCustomListBox::Loaded()
{
    TWinControl::Loaded();
    // -2 means no index arrived while loading. -1 is a real value meaning no current row.
    if (m_pendingIndex != -2)
        SetItemIndex(m_pendingIndex);
    m_pendingIndex = -2;
}

void TCustomListBox::applyBackground()
{
    applyBaseColor();
}
