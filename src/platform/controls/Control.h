#pragma once
// TControl and TWinControl: what every stand-in control shares.
//
// A stand-in control is a Qt widget that is also a component with the
// platform's published properties (see QtControl.h for the template that
// joins the two). TControl holds the platform state (bounds, alignment,
// anchors, colour, font, hint, cursor, popup menu, events) and drives the
// widget; TWinControl adds child controls, the docking layout of aligned
// children, tab order and keyboard events.
//
// Parent is the platform's notion: the TWinControl a control lies in. In
// streams, children are written under their parent (GetChildren) and
// reading places each child through SetParentComponent.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Font.h"
#include "platform/controls/ControlTypes.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QPalette;
class QWidget;
class QMouseEvent;
class QKeyEvent;
class TWinControl;
class TPopupMenu;
class TCustomForm;

// Minimum and maximum size of a control (0: no limit).
class TSizeConstraints : public TPersistent {
    QV_CLASS(TSizeConstraints)
public:
    int MaxHeight() const { return m_maxHeight; }
    int MaxWidth() const { return m_maxWidth; }
    int MinHeight() const { return m_minHeight; }
    int MinWidth() const { return m_minWidth; }
    void SetMaxHeight(int v) { setValue(m_maxHeight, v); }
    void SetMaxWidth(int v) { setValue(m_maxWidth, v); }
    void SetMinHeight(int v) { setValue(m_minHeight, v); }
    void SetMinWidth(int v) { setValue(m_minWidth, v); }
    void Assign(const TPersistent& source) override;

    // The size clamped to the limits.
    int constrainWidth(int w) const;
    int constrainHeight(int h) const;

    std::function<void()> OnChange;

private:
    void setValue(int& field, int value);
    int m_maxHeight = 0, m_maxWidth = 0, m_minHeight = 0, m_minWidth = 0;
};

class TControl : public TComponent {
    QV_CLASS(TControl)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // The widget this control is (set once by the joining template).
    QWidget* widget() const { return m_widget; }

    // --- Bounds, in the parent's client coordinates ---
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    virtual void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }
    void SetBoundsRect(const QRect& r) { SetBounds(r.x(), r.y(), r.width(), r.height()); }
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    QRect ClientRect() const { return QRect(0, 0, ClientWidth(), ClientHeight()); }
    QPoint ClientToScreen(const QPoint& p) const;
    QPoint ScreenToClient(const QPoint& p) const;

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors);
    TSizeConstraints* Constraints() { return &m_constraints; }

    // --- Parent ---
    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    // The form the control lies on (walking parents), or nullptr.
    TCustomForm* ParentForm() const;

    // --- Text: Caption and Text are the same value, as on the platform ---
    QString Caption() const { return GetText(); }
    void SetCaption(const QString& s) { SetText(s); }
    virtual QString GetText() const { return m_text; }
    virtual void SetText(const QString& s);

    // --- Colour and font ---
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool on);
    TFont* Font() { return m_font.get(); }
    const TFont* Font() const { return m_font.get(); }
    void SetFont(const TFont& font) { m_font->Assign(font); }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool on);
    // The colour painted, resolved to RGB.
    QColor paintColor() const;

    // --- State ---
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool on);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible itself and every parent up to the form visible.
    bool Showing() const;

    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool on);
    int Cursor() const { return m_cursor; }
    void SetCursor(int cursor);
    TPopupMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu* menu);

    // Kept for stored streams; the widgets have no use for them.
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on) { m_ctl3D = on; m_parentCtl3D = false; Invalidate(); }
    bool ParentCtl3D() const { return m_parentCtl3D; }
    void SetParentCtl3D(bool on) { m_parentCtl3D = on; }
    int DragCursor() const { return m_dragCursor; }
    void SetDragCursor(int c) { m_dragCursor = c; }
    int DragKind() const { return m_dragKind; }
    void SetDragKind(int k) { m_dragKind = k; }
    int DragMode() const { return m_dragMode; }
    void SetDragMode(int m) { m_dragMode = m; }
    int BiDiMode() const { return m_biDiMode; }
    void SetBiDiMode(int m) { m_biDiMode = m; m_parentBiDiMode = false; }
    bool ParentBiDiMode() const { return m_parentBiDiMode; }
    void SetParentBiDiMode(bool on) { m_parentBiDiMode = on; }

    // --- Z-order and painting ---
    void BringToFront();
    void SendToBack();
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();

    // --- Events ---
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;

    // Fire the events (the widget side calls these; code may too).
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void Resize();

    // --- Widget side (called by the joining template) ---
    // The widget's size may have changed (SetBounds, or the window system):
    // realigns children and fires OnResize once per new size.
    void sizeMaybeChanged();
    virtual void widgetResized();
    // The widget is being destroyed: leave the parent while both exist.
    virtual void widgetDestroying();
    // Context menu request at a client point; true when a popup was shown.
    bool popupAt(const QPoint& clientPos);

    void Loaded() override;

    // Whether Caption follows Name while they are equal (panels, buttons,
    // labels and the like show their name until given a caption).
    virtual bool captionFollowsName() const { return false; }
    // Whether Left, Top, Width and Height are written (a page control's
    // sheets take their bounds from it).
    virtual bool boundsStored() const { return true; }

protected:
    // Called once by the joining template, before anything else.
    void attachWidget(QWidget* widget);
    void nameChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

    // Hooks for subclasses.
    virtual void textChanged() { Invalidate(); }
    virtual void colorChanged();
    virtual void fontChanged();
    // The parent's colour or font changed (for Parent* properties).
    void parentColorChanged();
    void parentFontChanged();
    void parentShowHintChanged();
    virtual void enabledChanged() {}
    // Shows or hides the widget after Visible changed.
    virtual void visibilityChanged();
    void setVisibleFlag(bool on) { m_visible = on; }
    // Applies the anchor rules after the parent's client size changed.
    void applyAnchors(int parentWidth, int parentHeight);
    // Records the anchor distances from the current bounds.
    void updateAnchorRules();
    // The bounds as the platform counts them, and moving the widget without
    // any alignment or anchor bookkeeping (forms in a frame override both).
    virtual QRect widgetBounds() const;
    virtual void setWidgetGeometry(int left, int top, int width, int height);
    // Background: the palette's window colour is the control's colour and
    // the widget fills it unless fillsBackground() says otherwise.
    virtual bool fillsBackground() const { return true; }
    virtual void applyBackground();
    // For controls whose content is an edit or a view: the control's colour
    // becomes the palette's base colour instead.
    void applyBaseColor();
    // The font's colour becomes the palette's text colours.
    void applyFontColor();
    // The font colour / background colour put into a palette (the font's
    // only when it has a valid colour: false otherwise).
    bool addFontColor(QPalette& pal) const;
    void addBackground(QPalette& pal) const;
    // The colour / font colour the widget inherits changed (its parent's, or
    // its parent itself): follows the parent or shows its own again.
    void inheritedColorChanged();
    void inheritedFontChanged();
    void requestAlign();

    friend class TWinControl;

private:
    void applyHint();
    void applyCursor();
    void moveToAlignEnd();

    QWidget* m_widget = nullptr;
    TWinControl* m_parent = nullptr;
    QString m_text;
    TAlign m_align = alNone;
    TAnchors m_anchors = kDefaultAnchors;
    TSizeConstraints m_constraints;
    TColor m_color = clWindow;
    bool m_parentColor = true;
    std::unique_ptr<TFont> m_font;
    bool m_parentFont = true;
    bool m_enabled = true;
    bool m_visible = true;
    QString m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    int m_cursor = crDefault;
    TPopupMenu* m_popupMenu = nullptr;
    bool m_ctl3D = true;
    bool m_parentCtl3D = true;
    int m_dragCursor = crDrag;
    int m_dragKind = 0;
    int m_dragMode = 0;
    int m_biDiMode = 0;
    bool m_parentBiDiMode = true;

    // Anchor rules: the bounds and the parent's client size they refer to.
    QRect m_anchorBounds;
    QSize m_anchorParentSize;
    bool m_settingFromParent = false; // alignment or anchors are moving us
    bool m_syncingFont = false;
    QSize m_reportedSize{-1, -1};
};

// A control that draws itself inside its parent and holds no children
// (labels, images, bevels, speed buttons, splitters).
class TGraphicControl : public TControl {
    QV_CLASS(TGraphicControl)
public:
    using TControl::TControl;
};

// A control that can hold children, take the focus and receive keys.
class TWinControl : public TControl {
    QV_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // --- Child controls, in z-order (the last is in front) ---
    int ControlCount() const { return int(m_controls.size()); }
    TControl* Controls(int index) const;
    bool ContainsControl(const TControl* control) const;
    // The widget children are placed in (a scroll box's viewport ...).
    virtual QWidget* containerWidget() const { return widget(); }
    // The topmost visible child at a client point; disabled children count
    // when `allowDisabled`; windowed ones only when `allowWinControls`.
    TControl* ControlAtPos(const QPoint& pos, bool allowDisabled, bool allowWinControls = true) const;

    // --- Docking layout ---
    // The area aligned children share (the client area less borders).
    virtual QRect AlignRect() const;
    // Lays out the aligned children (and applies anchors of the others).
    // `changed` is the child whose bounds or alignment just changed.
    void AlignControls(TControl* changed = nullptr);
    void DisableAlign() { ++m_alignDisabled; }
    void EnableAlign();
    void Realign() { AlignControls(nullptr); }

    // --- Tab order among the parent's windowed children ---
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool on);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int v) { m_helpContext = v; }
    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();

    // --- Events ---
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    virtual void DoEnter() { OnEnter(this); }
    virtual void DoExit() { OnExit(this); }
    // Return false when a handler consumed the key (set it to 0).
    virtual bool KeyDown(quint16& key, TShiftState shift);
    virtual bool KeyPress(QChar& key);
    virtual bool KeyUp(quint16& key, TShiftState shift);

    // Streams: the children owned by `root`, in z-order.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;
    void widgetResized() override;
    void widgetDestroying() override;

protected:
    // Places the child's widget (override for page controls and the like).
    virtual void insertControl(TControl* control);
    virtual void removeControl(TControl* control);
    friend class TControl;

private:
    void applyTabChain();
    std::vector<TWinControl*> tabList() const;

    std::vector<TControl*> m_controls;
    std::vector<TWinControl*> m_tabOrder; // windowed children in tab order
    int m_requestedTabOrder = -1;         // read from a stream, fixed in Loaded
    bool m_tabStop = false;
    int m_helpContext = 0;
    int m_alignDisabled = 0;
    bool m_aligning = false;
    QSize m_alignedSize;
};

// Virtual-key code of a Qt key (VK_F1 = 0x70 ...), 0 when it has none.
quint16 virtualKeyOf(int qtKey);
// Shift state of Qt modifiers and mouse buttons.
TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
