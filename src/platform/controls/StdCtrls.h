/*
 * Declares the standard controls, each built on TQtControl<QtWidget, Base> so that one object is
 * both the Qt widget and the framework control. Each TCustomX holds the state and accessors, and
 * each TX only inherits its constructors. Many properties read and write Qt widget state directly,
 * such as read-only, frame, tristate and wrap mode. Others are kept in fields of their own. The
 * combo box, list box and radio group each keep their entries in their own TStringList member
 * rather than in the Qt widget, and the combo box refills its Qt list from that member through
 * itemsChanged.
 */
#pragma once
// The standard controls: TLabel, TEdit, TMemo, TButton, TCheckBox,
// TRadioButton, TGroupBox, TRadioGroup, TComboBox, TListBox. Each TCustomX
// holds the behaviour; TX publishes the platform's properties. Classes of
// the program that derive from a platform control derive from TCustomX and
// publish what they need.

#include "platform/classlib/StringList.h"
#include "platform/controls/QtControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- labels

class TCustomLabel : public TQtControl<QWidget, TGraphicControl> {
    QV_CLASS(TCustomLabel)
public:
    explicit TCustomLabel(TComponent* owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout l);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool on);
    TWinControl* FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl* control);

    // The Qt text flags of the label's alignment, layout and wrapping.
    int textFlags() const;
    // Resizes to the caption when AutoSize is on.
    void adjustBounds();

protected:
    bool captionFollowsName() const override { return true; }
    // A transparent label reports that it does not fill its background, so m_transparent is the
    // only switch for the fill.
    bool fillsBackground() const override { return !m_transparent; }
    void textChanged() override;
    void fontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TAlignment m_alignment = taLeftJustify;
    // AutoSize starts on, so adjustBounds fits a new label to its caption until
    // SetAutoSize(false).
    bool m_autoSize = true;
    TTextLayout m_layout = tlTop;
    bool m_transparent = false;
    bool m_wordWrap = false;
    bool m_showAccelChar = true;
    TWinControl* m_focusControl = nullptr;
};

class TLabel : public TCustomLabel {
    QV_CLASS(TLabel)
public:
    using TCustomLabel::TCustomLabel;
};

// ---------------------------------------------------------------- edits

class TCustomEdit : public TQtControl<QLineEdit, TWinControl> {
    QV_CLASS(TCustomEdit)
public:
    explicit TCustomEdit(TComponent* owner = nullptr);

    QString GetText() const override { return QLineEdit::text(); }
    void SetText(const QString& s) override;
    // QLineEdit's default limit of 32767 is shown as 0, meaning no limit. SetMaxLength(-5) stores
    // 32767 and MaxLength() then reads 0. So does SetMaxLength(32767), so that exact limit cannot
    // be read back.
    int MaxLength() const { return QLineEdit::maxLength() == 32767 ? 0 : QLineEdit::maxLength(); }
    void SetMaxLength(int n) { QLineEdit::setMaxLength(n <= 0 ? 32767 : n); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    QString PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(const QString& c);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase c);
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    // The style comes from the QLineEdit frame flag. Any style other than bsNone turns the frame
    // on, so reading back only ever gives bsSingle or bsNone.
    TBorderStyle BorderStyle() const { return hasFrame() ? bsSingle : bsNone; }
    void SetBorderStyle(TBorderStyle s) { setFrame(s != bsNone); }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool on) { m_hideSelection = on; }
    int SelStart() const;
    void SetSelStart(int pos) { setCursorPosition(pos); }
    // Counts the characters of Qt's selected text, so it is 0 when nothing is selected. Its unit
    // is the QString length, not bytes.
    int SelLength() const { return selectedText().size(); }
    void SelectAll() { selectAll(); }

    TNotifyEvent OnChange;
    // Virtual so that subclasses can act on a change before or instead of raising OnChange.
    virtual void Change() { OnChange(this); }

protected:
    bool captionFollowsName() const override { return true; }
    // Reports no self-filled background; the background is applied through the applyBackground
    // override instead.
    bool fillsBackground() const override { return false; }
    void applyBackground() override;
    void focusInEvent(QFocusEvent* e) override;

private:
    QString m_passwordChar;
    TEditCharCase m_charCase = ecNormal;
    // AutoSelect starts on; focusInEvent is overridden alongside it.
    bool m_autoSelect = true;
    bool m_autoSize = true;
    bool m_hideSelection = true;
};

class TEdit : public TCustomEdit {
    QV_CLASS(TEdit)
public:
    using TCustomEdit::TCustomEdit;
};

class TCustomMemo : public TQtControl<QPlainTextEdit, TWinControl> {
    QV_CLASS(TCustomMemo)
public:
    explicit TCustomMemo(TComponent* owner = nullptr);

    // Hands out the address of the member list, so the pointer is valid only as long as the memo
    // itself.
    TStringList* Lines() { return &m_lines; }
    QString GetText() const override { return toPlainText(); }
    void SetText(const QString& s) override;
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a) { m_alignment = a; }
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle s);
    // Any Qt wrap mode other than NoWrap reads as true, while turning wrap on always picks
    // WidgetWidth. A memo set to another wrap mode through Qt therefore reads true but is switched
    // to WidgetWidth on the next SetWordWrap(true).
    bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    void SetWordWrap(bool on) { setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    int MaxLength() const { return m_maxLength; }
    // Negative lengths are clamped to 0, which is also the default. Example: SetMaxLength(-3)
    // leaves MaxLength() at 0.
    void SetMaxLength(int n) { m_maxLength = std::max(0, n); }
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool on) { m_wantReturns = on; }
    bool WantTabs() const { return m_wantTabs; }
    // Qt's tabChangesFocus is set to the opposite of WantTabs. With WantTabs off, Tab moves focus
    // away instead of inserting a tab character.
    void SetWantTabs(bool on) { m_wantTabs = on; setTabChangesFocus(!on); }
    TBorderStyle BorderStyle() const { return frameShape() == QFrame::NoFrame ? bsNone : bsSingle; }
    // bsSingle maps to StyledPanel. Reading back treats any frame shape other than NoFrame as
    // bsSingle.
    void SetBorderStyle(TBorderStyle s) { setFrameShape(s == bsNone ? QFrame::NoFrame : QFrame::StyledPanel); }

    TNotifyEvent OnChange;

protected:
    bool captionFollowsName() const override { return true; }
    bool fillsBackground() const override { return false; }
    void applyBackground() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TStringList m_lines;
    // Kept beside m_lines so that text and line changes made by the memo itself can be told apart
    // from outside edits.
    bool m_syncing = false;
    TAlignment m_alignment = taLeftJustify;
    TScrollStyle m_scrollBars = ssNone;
    int m_maxLength = 0;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
};

class TMemo : public TCustomMemo {
    QV_CLASS(TMemo)
public:
    using TCustomMemo::TCustomMemo;
};

// ---------------------------------------------------------------- buttons

class TButton : public TQtControl<QPushButton, TWinControl> {
    QV_CLASS(TButton)
public:
    explicit TButton(TComponent* owner = nullptr);
    QString GetText() const override { return QPushButton::text(); }
    void SetText(const QString& s) override { QPushButton::setText(s); }
    bool Cancel() const { return m_cancel; }
    // Only stored here. Unlike Default, it is not passed to any QPushButton setting.
    void SetCancel(bool on) { m_cancel = on; }
    bool Default() const { return isDefault(); }
    // Maps straight to QPushButton's default-button flag.
    void SetDefault(bool on) { setDefault(on); }
    int ModalResult() const { return m_modalResult; }
    // Any int is accepted; 0 is the starting value.
    void SetModalResult(int r) { m_modalResult = r; }
    // Fires OnClick and hands ModalResult to the form.
    void Click() override;

protected:
    bool captionFollowsName() const override { return true; }

private:
    bool m_cancel = false;
    int m_modalResult = 0;
};

class TCustomCheckBox : public TQtControl<QCheckBox, TWinControl> {
    QV_CLASS(TCustomCheckBox)
public:
    explicit TCustomCheckBox(TComponent* owner = nullptr);
    QString GetText() const override { return QCheckBox::text(); }
    void SetText(const QString& s) override { QCheckBox::setText(s); }
    // Where the caption lies: taRightJustify (right of the box) or taLeftJustify.
    TLeftRight Alignment() const { return m_alignment; }
    void SetAlignment(TLeftRight a);
    // AllowGrayed is Qt's tristate flag on the check box, so the third, partial state is only
    // reachable while it is on.
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool on) { setTristate(on); }
    // Only Qt::Checked reads as true, so a grayed (partially checked) box reads false.
    // SetChecked(false) on a grayed box moves it to Unchecked.
    bool Checked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool on) { setCheckState(on ? Qt::Checked : Qt::Unchecked); }
    TCheckBoxState State() const;
    void SetState(TCheckBoxState s);

protected:
    bool captionFollowsName() const override { return true; }

private:
    // The caption starts on the right of the box.
    TLeftRight m_alignment = lrRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    QV_CLASS(TCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TRadioButton : public TQtControl<QRadioButton, TWinControl> {
    QV_CLASS(TRadioButton)
public:
    explicit TRadioButton(TComponent* owner = nullptr);
    QString GetText() const override { return QRadioButton::text(); }
    void SetText(const QString& s) override { QRadioButton::setText(s); }
    TLeftRight Alignment() const { return m_alignment; }
    void SetAlignment(TLeftRight a);
    bool Checked() const { return isChecked(); }
    // QRadioButton is auto-exclusive by default, so checking one radio button unchecks its checked
    // siblings under the same parent widget.
    void SetChecked(bool on) { setChecked(on); }

protected:
    bool captionFollowsName() const override { return true; }

private:
    TLeftRight m_alignment = lrRightJustify;
};

// ---------------------------------------------------------------- group boxes

class TCustomGroupBox : public TQtControl<QGroupBox, TWinControl> {
    QV_CLASS(TCustomGroupBox)
public:
    explicit TCustomGroupBox(TComponent* owner = nullptr);
    // The caption is the Qt group box title, so reading it returns whatever the title currently
    // holds.
    QString GetText() const override { return title(); }
    void SetText(const QString& s) override;
    QRect AlignRect() const override;

protected:
    bool captionFollowsName() const override { return true; }
};

class TGroupBox : public TCustomGroupBox {
    QV_CLASS(TGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
};

class TRadioGroup : public TCustomGroupBox {
    QV_CLASS(TRadioGroup)
public:
    explicit TRadioGroup(TComponent* owner = nullptr);
    ~TRadioGroup() override;
    // As with the other lists, the entries live in the member TStringList and the address stays
    // valid only while the group exists.
    TStringList* Items() { return &m_items; }
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int n);
    void Loaded() override;

protected:
    void widgetResized() override;

private:
    void rebuildButtons();
    void arrangeButtons();
    TStringList m_items;
    // Holds the Qt radio buttons made for the items, in item order, as raw pointers; the class
    // declares its own destructor alongside them.
    std::vector<QRadioButton*> m_buttons;
    // Starts at -1, below any valid index.
    int m_itemIndex = -1;
    // Starts at one column; widgetResized and arrangeButtons are the places that lay the buttons
    // out.
    int m_columns = 1;
    // Guard flag, kept so that changes the group makes to its own buttons can be told apart from
    // user clicks.
    bool m_updating = false;
};

// ---------------------------------------------------------------- lists

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
extern const TEnumInfo kComboBoxStyleInfo;

class TCustomComboBox : public TQtControl<QComboBox, TWinControl> {
    QV_CLASS(TCustomComboBox)
public:
    explicit TCustomComboBox(TComponent* owner = nullptr);

    TStringList* Items() { return &m_items; }
    // Read straight from Qt's current index, which is -1 when the list is empty or nothing is
    // current.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    QString GetText() const override { return currentText(); }
    void SetText(const QString& s) override;
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle s);
    bool Sorted() const { return m_items.Sorted(); }
    // Sorting is done by the member string list, not by QComboBox, so the Qt order follows m_items
    // after each refill.
    void SetSorted(bool on) { m_items.SetSorted(on); }
    int DropDownCount() const { return maxVisibleItems(); }
    // Clamped to at least 1. Example: SetDropDownCount(0) makes the popup show one row, and
    // DropDownCount() then reads 1.
    void SetDropDownCount(int n) { setMaxVisibleItems(std::max(1, n)); }
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);
    int ItemHeight() const { return m_itemHeight; }
    // Only stored here, with a default of 16. It is not passed to the Qt view in the shown code.
    void SetItemHeight(int h) { m_itemHeight = h; }
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase c) { m_charCase = c; }

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    virtual void Change() { OnChange(this); }
    void Loaded() override;

protected:
    bool captionFollowsName() const override { return true; }
    bool fillsBackground() const override { return false; }
    void applyBackground() override;
    // Overrides Qt's popup opening, the point where the drop-down list is shown.
    void showPopup() override;
    // Refills the Qt list from Items (the current text is kept when it is still there).
    virtual void itemsChanged();

private:
    TStringList m_items;
    TComboBoxStyle m_style = csDropDown;
    int m_maxLength = 0;
    int m_itemHeight = 16;
    TEditCharCase m_charCase = ecNormal;
    // Starts at -2, which is neither a valid index nor Qt's -1 for no current item, so it can be
    // told apart from both.
    int m_pendingIndex = -2;
    bool m_syncing = false;
};

class TComboBox : public TCustomComboBox {
    QV_CLASS(TComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};

class TCustomListBox : public TQtControl<QListWidget, TWinControl> {
    QV_CLASS(TCustomListBox)
public:
    explicit TCustomListBox(TComponent* owner = nullptr);

    TStringList* Items() { return &m_items; }
    // Uses Qt's current row, which can differ from the selection when MultiSelect is on. It is -1
    // with no current row.
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool ExtendedSelect() const { return m_extendedSelect; }
    void SetExtendedSelect(bool on);
    bool Sorted() const { return m_items.Sorted(); }
    void SetSorted(bool on) { m_items.SetSorted(on); }
    int Columns() const { return m_columns; }
    // Negative counts are clamped to 0, which is the default.
    void SetColumns(int n) { m_columns = std::max(0, n); }
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int h) { m_itemHeight = h; }
    bool IntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool on) { m_integralHeight = on; }
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    // Counts Qt's selected items, so it reflects the widget's state, not m_items.
    int SelCount() const { return int(selectedItems().size()); }
    void Loaded() override;

protected:
    bool fillsBackground() const override { return false; }
    void applyBackground() override;

private:
    void itemsChanged();
    // Selection mode depends on both MultiSelect and ExtendedSelect, so both setters are declared
    // out of line next to this helper.
    void applySelectionMode();
    TStringList m_items;
    bool m_multiSelect = false;
    bool m_extendedSelect = true;
    int m_columns = 0;
    // Only stored here, with a default of 13, like ItemHeight on the combo box.
    int m_itemHeight = 13;
    bool m_integralHeight = false;
    // Same -2 starting value as the combo box, distinct from -1 and from every row index.
    int m_pendingIndex = -2;
};

class TListBox : public TCustomListBox {
    QV_CLASS(TListBox)
public:
    using TCustomListBox::TCustomListBox;
};
