/*
 * Wraps Qt widgets in a tree of controls and keeps each widget in step with its control's bounds,
 * colour, font, hint, cursor and visibility. A TControl does nothing to a widget until
 * attachWidget has given it one, and most setters return early or only store a value before then.
 * A TWinControl keeps its children in two lists: one sets paint and hit order, the other the tab
 * order. It lays the children out along its edges first and then moves the anchored ones. A change
 * of colour, font or hint setting walks down the tree through the inherited*Changed and
 * parent*Changed methods. Palettes are cut down to the roles that differ from what is inherited,
 * so widgets can share the style's cached drawings. The file also registers the streamed
 * properties and turns Qt keys and modifiers into virtual keys and shift states.
 */
#include "platform/controls/Control.h"
#include "platform/classlib/Hint.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Form.h"
#include "platform/controls/GraphicsBridge.h"
#include "platform/controls/KeyboardPopup.h"
#include "platform/controls/Menus.h"

#include <QApplication>
#include <QCursor>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {

// The palette a widget shows while it gives no role of its own: its parent
// widget's, or the application's when it is a window. Empty where Qt mixes
// in more (a palette of the widget's class, style sheets): there every
// role given stays given.
std::optional<QPalette> inheritedPalette(const QWidget* widget)
{
    // QApplication::palette(widget) returns a palette registered for the widget's class where
    // there is one. Unless it shares the global palette's data, what the widget inherits cannot be
    // worked out here.
    if (!QApplication::palette(widget).isCopyOf(QGuiApplication::palette()))
        return std::nullopt;
    if (widget->testAttribute(Qt::WA_StyleSheet))
        return std::nullopt;
    // A window starts from the application palette. A parented window with WA_WindowPropagation
    // also takes in its parent's palette, which this function does not model.
    if (widget->isWindow()) {
        if (widget->parentWidget() && widget->testAttribute(Qt::WA_WindowPropagation))
            return std::nullopt;
        return QApplication::palette(widget);
    }
    const QWidget* parent = widget->parentWidget();
    // A child with no parent, or one whose parent has a style sheet, has no inherited palette that
    // can be known.
    if (!parent || parent->testAttribute(Qt::WA_StyleSheet))
        return std::nullopt;
    return parent->palette();
}

// Keeps of a wanted palette only the roles that differ from what the
// widget inherits. A widget that gives any role hands each child widget a
// palette copy of its own, and the style keys its cached drawings (button
// faces, frames) by palette: controls that show inherited colours give no
// palette, so all the buttons of a window, and of every window opened
// after it, share the application's palette and its cached drawings. A
// control re-applies its colours whenever what it inherits changes
// (SetParent, colorChanged, fontChanged), so a role left to inheritance
// never shows another control's colour.
QPalette ownRoles(const QWidget* widget, const QPalette& wanted)
{
    // A palette with no role marked as given has nothing to trim.
    if (wanted.resolveMask() == 0)
        return wanted;
    const std::optional<QPalette> inherited = inheritedPalette(widget);
    // When the inherited palette is unknown, every role of the wanted palette stays given.
    if (!inherited)
        return wanted;
    // A role counts as inherited when it is marked as given and its brush equals the one the
    // widget would inherit anyway.
    const auto givenAsInherited = [&](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return wanted.isBrushSet(group, role) && wanted.brush(group, role) == inherited->brush(group, role);
    };
    // Visits every colour group paired with every colour role except NoRole.
    const auto eachRole = [](auto&& visit) {
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r)
                if (r != QPalette::NoRole)
                    visit(QPalette::ColorGroup(g), QPalette::ColorRole(r));
    };
    bool anyAsInherited = false;
    // Fast path: if no given role matches the inherited one, `wanted` goes back untouched. It then
    // still shares data with the widget's palette, so setPaletteIfChanged can skip it.
    eachRole([&](QPalette::ColorGroup g, QPalette::ColorRole r) { anyAsInherited = anyAsInherited || givenAsInherited(g, r); });
    if (!anyAsInherited)
        return wanted;
    QPalette own;
    // Starting from a zero mask means that only the roles copied below count as given.
    own.setResolveMask(0);
    eachRole([&](QPalette::ColorGroup g, QPalette::ColorRole r) {
        if (wanted.isBrushSet(g, r) && !givenAsInherited(g, r))
            own.setBrush(g, r, wanted.brush(g, r));
    });
    // Example: wanted gives Window red and WindowText black, and the inherited palette has Window
    // grey and WindowText black. Only Window stays given. Resolving against the inherited palette
    // fills every other role while the mask still names Window alone.
    return own.resolveMask() == 0 ? own : own.resolve(*inherited);
}

// Setting a widget's palette resolves it against its parent's and the
// style's every time, even when nothing changes: controls re-apply their
// colours whenever their parent's colour or font changes (on every control
// a stream reads), so an unchanged palette is left alone. Equal colours
// with another set of own roles still count as a change.
void setPaletteIfChanged(QWidget* widget, const QPalette& wanted)
{
    const QPalette& current = widget->palette();
    // When putColor found every colour already in place, the palette was never detached and is
    // still a copy of the widget's palette, so there is nothing to do.
    if (wanted.isCopyOf(current))
        return;
    const QPalette pal = ownRoles(widget, wanted);
    // Same set of own roles and either no role given or the same brushes: setting the palette
    // would change nothing that shows.
    if (pal.resolveMask() == current.resolveMask() && (pal.resolveMask() == 0 || pal == current))
        return;
    widget->setPalette(pal);
}

// Setting a font resolves it against the parent's and the screen's every
// time; a control's font is re-applied whenever its parent's changes (each
// control a stream reads takes its parent's font), mostly unchanged.
void setFontIfChanged(QWidget* widget, const QFont& font)
{
    const QFont& current = widget->font();
    // The font is skipped only when both its attributes and the set of attributes it gives
    // explicitly are unchanged.
    if (font.resolveMask() == current.resolveMask() && font == current)
        return;
    widget->setFont(font);
}

// A role is given explicitly only where the widget shows another colour
// (inherited from its parent widget or the style): widgets that give none
// share their parent's palette, and the style's cached drawings of one
// palette serve them all. A control whose inherited colour changes later
// re-applies its own (colorChanged, fontChanged, SetParent).
// Colours are compared before a brush is made: they are re-applied far
// more often than they change.
void putColor(QPalette& pal, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& color)
{
    const QBrush& current = pal.brush(group, role);
    // Only a plain solid brush of the same colour with no transform counts as unchanged; a
    // gradient or textured brush is replaced. Leaving the palette untouched keeps it sharing data
    // with the widget's palette, which the isCopyOf shortcut in setPaletteIfChanged relies on.
    if (current.style() == Qt::SolidPattern && current.color() == color && current.transform().isIdentity())
        return;
    pal.setBrush(group, role, QBrush(color));
}

} // namespace

// ---------------------------------------------------------------- classes

QV_DEFINE_CLASS(TSizeConstraints, TPersistent, [](TClassBuilder<TSizeConstraints>& b) {
    // A zero maximum means no upper limit, and a zero minimum has no effect because sizes are
    // already clamped to zero.
    b.integer(QStringLiteral("MaxHeight"), &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0);
    b.integer(QStringLiteral("MaxWidth"), &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0);
    b.integer(QStringLiteral("MinHeight"), &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0);
    b.integer(QStringLiteral("MinWidth"), &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0);
})

QV_DEFINE_CLASS(TControl, TComponent, [](TClassBuilder<TControl>& b) {
    // The four bounds share one storedWhen test, boundsStored, and none of them has a default
    // value.
    auto bounds = [](const TControl& c) { return c.boundsStored(); };
    b.integer(QStringLiteral("Left"), &TControl::Left, &TControl::SetLeft, std::nullopt).storedWhen(bounds);
    b.integer(QStringLiteral("Top"), &TControl::Top, &TControl::SetTop, std::nullopt).storedWhen(bounds);
    b.integer(QStringLiteral("Width"), &TControl::Width, &TControl::SetWidth, std::nullopt).storedWhen(bounds);
    b.integer(QStringLiteral("Height"), &TControl::Height, &TControl::SetHeight, std::nullopt).storedWhen(bounds);
    // The cursor is streamed as an identifier from kCursorIdents, with crDefault as its default.
    b.intIdent(QStringLiteral("Cursor"), kCursorIdents, &TControl::Cursor, &TControl::SetCursor, int(crDefault));
    b.string(QStringLiteral("Hint"), &TControl::Hint, &TControl::SetHint);
})

QV_DEFINE_CLASS_NOPROPS(TGraphicControl, TControl)

QV_DEFINE_CLASS(TWinControl, TControl, [](TClassBuilder<TWinControl>& b) {
    b.integer(QStringLiteral("HelpContext"), &TWinControl::HelpContext, &TWinControl::SetHelpContext, 0);
})

// ---------------------------------------------------------------- constraints

void TSizeConstraints::setValue(int& field, int value)
{
    // Negative values are stored as 0. OnChange fires only when the stored value really changes,
    // so setting the same limit twice reapplies the bounds once.
    value = std::max(0, value);
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange();
}

// Copies all four limits without clamping or comparing them and fires OnChange exactly once.
// Sources of any other type go to the base Assign.
void TSizeConstraints::Assign(const TPersistent& source)
{
    if (const auto* c = dynamic_cast<const TSizeConstraints*>(&source)) {
        m_maxHeight = c->m_maxHeight;
        m_maxWidth = c->m_maxWidth;
        m_minHeight = c->m_minHeight;
        m_minWidth = c->m_minWidth;
        if (OnChange)
            OnChange();
        return;
    }
    TPersistent::Assign(source);
}

// The maximum is applied first, so the minimum wins when the two conflict. Example: max 100, min
// 150, w 200 gives min(200, 100) = 100, then max(100, 150) = 150.
int TSizeConstraints::constrainWidth(int w) const
{
    if (m_maxWidth > 0)
        w = std::min(w, m_maxWidth);
    return std::max(w, m_minWidth);
}

int TSizeConstraints::constrainHeight(int h) const
{
    if (m_maxHeight > 0)
        h = std::min(h, m_maxHeight);
    return std::max(h, m_minHeight);
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner), m_font(std::make_unique<TFont>())
{
    // A font change that parentFontChanged did not cause is the control's own font, so ParentFont
    // is turned off before the new font is applied.
    onFontChange(*m_font, [this] {
        if (!m_syncingFont)
            m_parentFont = false;
        fontChanged();
    });
    // Reapplying the current bounds through SetBounds clamps them to the new limits. Without a
    // widget there are no bounds yet.
    m_constraints.OnChange = [this] {
        if (m_widget)
            SetBounds(Left(), Top(), Width(), Height());
    };
}

TControl::~TControl()
{
    // The popup menu stops notifying this control once it is gone.
    if (m_popupMenu)
        RemoveFreeNotification(m_popupMenu);
}

void TControl::attachWidget(QWidget* widget)
{
    m_widget = widget;
    // A fresh widget takes the control's current font and font colour at once.
    setFontIfChanged(widget, qFontOf(*m_font));
    applyFontColor();
    // The background is not put here: the subclass sets its own colour
    // right after, and SetParent applies the colour the control shows
    // under its parent. Putting the base class's colour first would give
    // every new control two palette changes for nothing.
    widget->setAutoFillBackground(fillsBackground());
}

void TControl::widgetDestroying()
{
    // csDestroying is set first so that removeControl neither reparents this widget, which is
    // being destroyed, nor realigns for it.
    setStateFlag(csDestroying, true);
    DestroyComponents();
    if (m_parent) {
        TWinControl* parent = m_parent;
        parent->removeControl(this);
    }
}

// --- bounds

QRect TControl::widgetBounds() const { return m_widget ? m_widget->geometry() : QRect(); }
int TControl::Left() const { return widgetBounds().x(); }
int TControl::Top() const { return widgetBounds().y(); }
int TControl::Width() const { return widgetBounds().width(); }
int TControl::Height() const { return widgetBounds().height(); }
void TControl::SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
void TControl::SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
void TControl::SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
void TControl::SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
// Here the client size is the widget's own size. SetClientWidth adds the difference Width() -
// ClientWidth(): with Width 120 and ClientWidth 116, SetClientWidth(200) sets Width 204.
int TControl::ClientWidth() const { return m_widget ? m_widget->width() : 0; }
int TControl::ClientHeight() const { return m_widget ? m_widget->height() : 0; }
void TControl::SetClientWidth(int v) { SetWidth(v + Width() - ClientWidth()); }
void TControl::SetClientHeight(int v) { SetHeight(v + Height() - ClientHeight()); }

// Both mappings need an attached widget.
QPoint TControl::ClientToScreen(const QPoint& p) const { return m_widget->mapToGlobal(p); }
QPoint TControl::ScreenToClient(const QPoint& p) const { return m_widget->mapFromGlobal(p); }

// Writes geometry directly, without constraints, a new anchor baseline or a realign. SetAlign and
// moveToAlignEnd use it to place a control before the parent lays it out.
void TControl::setWidgetGeometry(int left, int top, int width, int height)
{
    m_widget->setGeometry(left, top, width, height);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (!m_widget)
        return;
    // Constraints may produce a negative size when a limit is negative through Assign, so the
    // result is clamped to zero again.
    width = std::max(0, m_constraints.constrainWidth(width));
    height = std::max(0, m_constraints.constrainHeight(height));
    const QRect old = BoundsRect();
    // An unchanged rectangle returns here, so no resize report and no realign follow.
    if (old == QRect(left, top, width, height))
        return;
    setWidgetGeometry(left, top, width, height);
    // Bounds set by the control's own code become the new anchor baseline and ask the parent to
    // realign. Bounds set by the parent's layout or by anchors keep the baseline and do not
    // recurse into AlignControls.
    if (!m_settingFromParent) {
        updateAnchorRules();
        requestAlign();
    }
    sizeMaybeChanged();
}

void TControl::sizeMaybeChanged()
{
    // OnResize fires only when the size differs from the last one reported; a move alone never
    // fires it.
    if (!m_widget || m_widget->size() == m_reportedSize)
        return;
    m_reportedSize = m_widget->size();
    widgetResized();
}

void TControl::widgetResized()
{
    // TWinControl overrides widgetResized so that it realigns its children before this runs.
    Resize();
}

void TControl::Resize()
{
    OnResize(this);
}

void TControl::requestAlign()
{
    // Only an aligned control affects its parent's layout, and it is passed so that it takes
    // precedence in its edge group.
    if (m_parent && m_align != alNone)
        m_parent->AlignControls(this);
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    const TAlign old = m_align;
    m_align = align;
    // The new alignment is stored even without a widget. Layout waits until there is one.
    if (!m_widget)
        return;
    // Swap the thickness when turning from a horizontal to a vertical edge,
    // as a splitter or a panel turned on its side expects.
    const bool wasVertical = old == alLeft || old == alRight;
    const bool wasHorizontal = old == alTop || old == alBottom;
    const bool nowVertical = align == alLeft || align == alRight;
    const bool nowHorizontal = align == alTop || align == alBottom;
    // Example: alLeft at 20 wide and 200 tall becomes alTop at 200 wide and 20 tall before the
    // parent stretches its width. This is not done while reading, because stored bounds are
    // already right.
    if (!isLoading() && ((wasVertical && nowHorizontal) || (wasHorizontal && nowVertical)))
        setWidgetGeometry(Left(), Top(), Height(), Width());
    if (!isLoading())
        moveToAlignEnd();
    if (m_parent) {
        // Leaving alignment records the current bounds as the anchor baseline. The parent then
        // relays all its children with none taking precedence.
        if (align == alNone)
            updateAnchorRules();
        m_parent->AlignControls(align == alNone ? nullptr : this);
    }
}

// A control aligned in code goes after the controls already aligned to the
// same edge: it gets a position beyond theirs, which the layout keeps.
void TControl::moveToAlignEnd()
{
    // A client-aligned control fills what is left, so it has no end to move to.
    if (!m_parent || m_align == alNone || m_align == alClient)
        return;
    bool any = false;
    int edge = 0;
    for (int i = 0; i < m_parent->ControlCount(); ++i) {
        TControl* c = m_parent->Controls(i);
        if (c == this || c->Align() != m_align || !c->Visible())
            continue;
        int value = 0;
        switch (m_align) {
        // max(1, height) puts the control beyond even a zero-height sibling. Example for alTop:
        // siblings at Top 0 with height 30 and at Top 30 with height 20 give 30 and 50, so the
        // control moves to Top 50.
        case alTop: value = c->Top() + std::max(1, c->Height()); break;
        // Bottom and right edges count inward. Example for alBottom with own height 25: siblings
        // at Top 400 and Top 370 give 375 and 345, and the minimum, 345, puts the control above
        // both.
        case alBottom: value = c->Top() - Height(); break;
        case alLeft: value = c->Left() + std::max(1, c->Width()); break;
        case alRight: value = c->Left() - Width(); break;
        default: break;
        }
        if (!any)
            edge = value;
        else if (m_align == alTop || m_align == alLeft)
            edge = std::max(edge, value);
        else
            edge = std::min(edge, value);
        any = true;
    }
    // With no visible sibling on the same edge the control keeps its position.
    if (!any)
        return;
    if (m_align == alTop || m_align == alBottom)
        setWidgetGeometry(Left(), edge, Width(), Height());
    else
        setWidgetGeometry(edge, Top(), Width(), Height());
}

void TControl::SetAnchors(TAnchors anchors)
{
    // Bits above the lowest four are dropped, so a value that differs only there counts as
    // unchanged.
    anchors &= 0xF;
    if (anchors == m_anchors)
        return;
    m_anchors = anchors;
    updateAnchorRules();
}

void TControl::updateAnchorRules()
{
    // The baseline is the control's bounds and its parent's client size at this moment.
    // applyAnchors always works from this baseline rather than from the current bounds, so
    // repeated resizes do not add up rounding errors. With no parent the size is invalid and
    // anchors do nothing.
    m_anchorBounds = BoundsRect();
    m_anchorParentSize = m_parent ? QSize(m_parent->ClientWidth(), m_parent->ClientHeight()) : QSize();
}

void TControl::applyAnchors(int parentWidth, int parentHeight)
{
    // Aligned controls, controls with the default anchors and controls with no baseline are left
    // where they are.
    if (m_align != alNone || m_anchors == kDefaultAnchors || !m_anchorParentSize.isValid())
        return;
    const QRect& b = m_anchorBounds;
    const int dw = parentWidth - m_anchorParentSize.width();
    const int dh = parentHeight - m_anchorParentSize.height();
    int left = b.x(), top = b.y(), width = b.width(), height = b.height();

    const bool l = m_anchors & anchorBit(akLeft), r = m_anchors & anchorBit(akRight);
    // Example: the baseline parent is 400 wide, the control is at x 50 with width 100, and the
    // parent is now 500 wide, so dw is 100. Right only gives x 150. Left and right give width 200.
    // Neither gives a centre of 100 * 500 / 400 = 125, so x becomes 75.
    if (l && r)
        width = std::max(0, b.width() + dw);
    else if (r)
        left = b.x() + dw;
    else if (!l && m_anchorParentSize.width() > 0) // neither: the centre moves in proportion
        left = (b.x() + b.width() / 2) * parentWidth / m_anchorParentSize.width() - b.width() / 2;

    const bool t = m_anchors & anchorBit(akTop), bo = m_anchors & anchorBit(akBottom);
    if (t && bo)
        height = std::max(0, b.height() + dh);
    else if (bo)
        top = b.y() + dh;
    else if (!t && m_anchorParentSize.height() > 0)
        top = (b.y() + b.height() / 2) * parentHeight / m_anchorParentSize.height() - b.height() / 2;

    // The flag keeps SetBounds from overwriting the baseline and from asking the parent to realign
    // again.
    m_settingFromParent = true;
    SetBounds(left, top, width, height);
    m_settingFromParent = false;
}

// --- parent

TComponent* TControl::GetParentComponent() const
{
    return m_parent;
}

void TControl::SetParentComponent(TComponent* parent)
{
    // Parents that are not windowed controls are ignored when streams set the parent.
    if (auto* win = dynamic_cast<TWinControl*>(parent))
        SetParent(win);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    // Walks up from the new parent. If this control appears there, the new parent is the control
    // itself or one of its descendants.
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this)
            throw EInvalidOperation(QStringLiteral("A control cannot have itself or a child as its parent"));
    // The control leaves its old parent's lists before it joins the new one. Passing null only
    // removes it.
    if (m_parent)
        m_parent->removeControl(this);
    if (parent) {
        parent->insertControl(this);
        // The new parent's colour, font and hint setting take effect at once, and the anchor
        // baseline uses the new parent's client size.
        inheritedColorChanged();
        inheritedFontChanged();
        parentShowHintChanged();
        updateAnchorRules();
        if (m_align != alNone) {
            if (!isLoading())
                moveToAlignEnd();
            parent->AlignControls(this);
        }
    }
}

TCustomForm* TControl::ParentForm() const
{
    // Starts at the control itself, so a form returns itself.
    const TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)))
            return form;
        c = c->Parent();
    }
    return nullptr;
}

// --- text

void TControl::SetText(const QString& s)
{
    // Equal text does not call textChanged.
    if (s == m_text)
        return;
    m_text = s;
    textChanged();
}

void TControl::nameChanged()
{
    // The old object name is kept to test whether the caption still equals it. Example: caption
    // "Button1" and name "Button1" renamed to "OkButton" makes the caption "OkButton", while a
    // caption "OK" stays.
    const QString oldName = m_widget ? m_widget->objectName() : QString();
    if (m_widget)
        m_widget->setObjectName(Name());
    // The caption follows the name while the two are equal, outside reading.
    const bool ownerLoading = Owner() && Owner()->isLoading();
    if (captionFollowsName() && !isLoading() && !ownerLoading && GetText() == oldName)
        SetText(Name());
}

// --- colour and font

void TControl::SetColor(TColor color)
{
    // An equal colour still goes through while ParentColor is on, because setting it turns
    // ParentColor off.
    if (color == m_color && !m_parentColor)
        return;
    m_color = color;
    m_parentColor = false;
    colorChanged();
}

void TControl::SetParentColor(bool on)
{
    if (on == m_parentColor)
        return;
    m_parentColor = on;
    parentColorChanged();
}

void TControl::parentColorChanged()
{
    if (!m_parentColor || !m_parent)
        return;
    // Copies the parent's colour; colorChanged then passes it on to this control's own children.
    m_color = m_parent->Color();
    colorChanged();
}

bool TControl::addFontColor(QPalette& pal) const
{
    // An invalid font colour gives no role, and the caller leaves the palette alone.
    const QColor c = qColorOf(m_font->Color());
    if (!c.isValid())
        return false;
    // The Disabled group is not touched, so disabled text keeps the colour the palette already
    // gives it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        for (auto group : {QPalette::Active, QPalette::Inactive})
            putColor(pal, group, role, c);
    return true;
}

void TControl::addBackground(QPalette& pal) const
{
    // The window colour is given in all three groups, so a disabled control keeps its background.
    const QColor color = paintColor();
    if (color.isValid())
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            putColor(pal, group, QPalette::Window, color);
}

void TControl::applyFontColor()
{
    if (!m_widget)
        return;
    // The widget's own palette is the starting point, so roles set elsewhere, such as the font
    // colour, stay as they are.
    QPalette pal = m_widget->palette();
    if (addFontColor(pal))
        setPaletteIfChanged(m_widget, pal);
}

void TControl::applyBackground()
{
    if (!m_widget)
        return;
    QPalette pal = m_widget->palette();
    addBackground(pal);
    setPaletteIfChanged(m_widget, pal);
    // Automatic filling is synced again each time the background is applied.
    m_widget->setAutoFillBackground(fillsBackground());
}

void TControl::applyBaseColor()
{
    const QColor color = paintColor();
    if (!m_widget || !color.isValid())
        return;
    // Base carries the control's colour here, and Window carries the system window colour.
    QPalette pal = m_widget->palette();
    // The style shades the frame around an edit or a view from the window
    // colour, which these controls always give as the system's window
    // colour, whatever their own.
    const QColor frameShade = qColorOf(clWindow);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        putColor(pal, group, QPalette::Base, color);
        putColor(pal, group, QPalette::Window, frameShade);
    }
    setPaletteIfChanged(m_widget, pal);
}

// Repaints, then lets each child either copy the new colour or reapply its own against the palette
// it now inherits.
void TControl::colorChanged()
{
    applyBackground();
    Invalidate();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < win->ControlCount(); ++i)
            win->Controls(i)->inheritedColorChanged();
}

// A child that keeps its own colour may have shown it by inheriting it.
void TControl::inheritedColorChanged()
{
    if (m_parentColor && m_parent)
        parentColorChanged();
    else
        applyBackground();
}

QColor TControl::paintColor() const
{
    // May be invalid, and callers check isValid before using it.
    return qColorOf(m_color);
}

void TControl::SetParentFont(bool on)
{
    if (on == m_parentFont)
        return;
    m_parentFont = on;
    parentFontChanged();
}

void TControl::parentFontChanged()
{
    if (!m_parentFont || !m_parent)
        return;
    // Any change callback the Assign raises reaches the handler set in the constructor. That
    // handler sees m_syncingFont, keeps ParentFont on and applies the font through fontChanged.
    m_syncingFont = true;
    m_font->Assign(*m_parent->Font());
    m_syncingFont = false;
    m_parentFont = true;
}

void TControl::fontChanged()
{
    // Without a widget, the font is only stored until attachWidget applies it.
    if (!m_widget)
        return;
    setFontIfChanged(m_widget, qFontOf(*m_font));
    applyFontColor();
    Invalidate();
    // Children that follow their parent's font copy it, and the others reapply their font colour.
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < win->ControlCount(); ++i)
            win->Controls(i)->inheritedFontChanged();
}

void TControl::inheritedFontChanged()
{
    parentFontChanged();
    // The font colour is reapplied even for a child that keeps its own font, because what it
    // inherits may now differ and ownRoles may keep or drop the text roles.
    applyFontColor();
}

// --- state

void TControl::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Calling setEnabled on the widget also disables its child widgets in Qt, while their own
    // Enabled flags stay as stored.
    if (m_widget)
        m_widget->setEnabled(on);
    enabledChanged();
}

void TControl::SetVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    visibilityChanged();
}

void TControl::visibilityChanged()
{
    // Only a parented widget is shown or hidden, because a widget without a parent would appear as
    // a window of its own.
    if (m_widget && m_parent)
        m_widget->setVisible(m_visible);
    // A hidden control leaves the layout, so the parent relays all its children with none taking
    // precedence.
    if (m_parent && m_align != alNone)
        m_parent->AlignControls(m_visible ? this : nullptr);
}

bool TControl::Showing() const
{
    if (!m_visible || !m_widget)
        return false;
    // A control shows only when each ancestor up to the top also shows. The top one asks its
    // widget.
    if (m_parent)
        return m_parent->Showing();
    return m_widget->isVisible();
}

void TControl::SetHint(const QString& hint)
{
    // The hint is applied again even when it is equal.
    m_hint = hint;
    applyHint();
}

void TControl::SetShowHint(bool on)
{
    m_showHint = on;
    // An explicit setting stops this control following its parent and is pushed to those children
    // that do follow.
    m_parentShowHint = false;
    applyHint();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < win->ControlCount(); ++i)
            win->Controls(i)->parentShowHintChanged();
}

void TControl::SetParentShowHint(bool on)
{
    if (on == m_parentShowHint)
        return;
    m_parentShowHint = on;
    parentShowHintChanged();
}

void TControl::parentShowHintChanged()
{
    // Only a control that follows its parent copies its setting and passes it down. The walk stops
    // at controls that keep their own.
    if (m_parentShowHint && m_parent) {
        m_showHint = m_parent->ShowHint();
        applyHint();
        if (auto* win = dynamic_cast<TWinControl*>(this))
            for (int i = 0; i < win->ControlCount(); ++i)
                win->Controls(i)->parentShowHintChanged();
    }
}

void TControl::applyHint()
{
    if (!m_widget)
        return;
    // The short part is the tool-tip only while hints are shown.
    const THintParts parts = SplitHint(m_hint);
    // The long part is always the status tip, whether hints are shown or not.
    m_widget->setToolTip(m_showHint ? parts.shortPart : QString());
    m_widget->setStatusTip(parts.longPart);
}

void TControl::SetCursor(int cursor)
{
    m_cursor = cursor;
    applyCursor();
}

void TControl::applyCursor()
{
    if (!m_widget)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (m_cursor) {
    // crDefault clears the widget's cursor so that it uses its parent's. Identifiers not listed
    // fall back to the arrow.
    case crDefault: m_widget->unsetCursor(); return;
    case crNone: shape = Qt::BlankCursor; break;
    case crCross: shape = Qt::CrossCursor; break;
    case crIBeam: shape = Qt::IBeamCursor; break;
    case crSizeNESW: shape = Qt::SizeBDiagCursor; break;
    case crSizeNS: case crVSplit: shape = Qt::SizeVerCursor; break;
    case crSizeNWSE: shape = Qt::SizeFDiagCursor; break;
    case crSizeWE: case crHSplit: shape = Qt::SizeHorCursor; break;
    case crUpArrow: shape = Qt::UpArrowCursor; break;
    case crHourGlass: case crSQLWait: shape = Qt::WaitCursor; break;
    case crDrag: case crMultiDrag: shape = Qt::DragCopyCursor; break;
    case crNoDrop: case crNo: shape = Qt::ForbiddenCursor; break;
    case crAppStart: shape = Qt::BusyCursor; break;
    case crHelp: shape = Qt::WhatsThisCursor; break;
    case crHandPoint: shape = Qt::PointingHandCursor; break;
    case crSizeAll: shape = Qt::SizeAllCursor; break;
    default: break;
    }
    m_widget->setCursor(QCursor(shape));
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    setReference(m_popupMenu, menu);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clears the reference when the popup menu is removed, so popupAt never uses a freed menu.
    if (operation == TOperation::Remove && component == m_popupMenu)
        m_popupMenu = nullptr;
}

bool TControl::popupAt(const QPoint& clientPos)
{
    // Returning false leaves the caller to handle the click or key some other way.
    if (!m_popupMenu || !m_popupMenu->AutoPopup())
        return false;
    // The menu is told which control opened it, and the client point is mapped to the screen.
    m_popupMenu->SetPopupComponent(this);
    const QPoint global = ClientToScreen(clientPos);
    m_popupMenu->Popup(global.x(), global.y());
    return true;
}

// --- z-order and painting

void TControl::BringToFront()
{
    if (m_parent) {
        // The parent's list order is the paint order and the hit-test order. The last control is
        // on top and ControlAtPos tries it first.
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.push_back(this);
    }
    if (m_widget)
        m_widget->raise();
}

void TControl::SendToBack()
{
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Putting the control first in the list makes it the lowest in z-order and the last to be
        // hit.
        list.insert(list.begin(), this);
    }
    if (m_widget)
        m_widget->lower();
}

void TControl::Invalidate()
{
    // Invalidate and Update both schedule a repaint, while Repaint paints at once.
    if (m_widget)
        m_widget->update();
}

void TControl::Repaint()
{
    if (m_widget)
        m_widget->repaint();
}

void TControl::Update()
{
    if (m_widget)
        m_widget->update();
}

// --- events

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

void TControl::Loaded()
{
    TComponent::Loaded();
    // After reading, the anchor baseline takes the bounds and the parent's client size as read.
    updateAnchorRules();
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() = default;

void TWinControl::widgetDestroying()
{
    setStateFlag(csDestroying, true);
    // Owned components go first. Then the children's widgets are deleted from the last one back.
    // The loop ends only because each deleted widget takes its control out of m_controls.
    DestroyComponents();
    // Child controls go with their parent, while both are whole.
    while (!m_controls.empty())
        delete m_controls.back()->widget();
    // Finally takes this control out of its own parent's lists.
    TControl::widgetDestroying();
}

TControl* TWinControl::Controls(int index) const
{
    // An index out of range throws EListError instead of reading past the list.
    if (index < 0 || index >= ControlCount())
        throw EListError(QStringLiteral("Control index out of bounds (%1)").arg(index));
    return m_controls[std::size_t(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    // True for the control itself as well as for any of its descendants.
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::insertControl(TControl* control)
{
    // Every child joins the paint list at the top. Windowed children also join the tab order at
    // its end.
    m_controls.push_back(control);
    control->m_parent = this;
    if (auto* win = dynamic_cast<TWinControl*>(control))
        m_tabOrder.push_back(win);
    QWidget* w = control->widget();
    // The widget moves into the container widget, and its visibility follows Visible.
    w->setParent(containerWidget());
    w->setVisible(control->Visible());
    // A window being read takes its whole tab chain once, in Loaded.
    if (!isLoading())
        applyTabChain();
}

void TWinControl::removeControl(TControl* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    m_tabOrder.erase(std::remove(m_tabOrder.begin(), m_tabOrder.end(), control), m_tabOrder.end());
    control->m_parent = nullptr;
    // Widgets being destroyed are not reparented. A removed aligned control leaves a gap, so the
    // layout is redone.
    if (!isDestroying() && !control->isDestroying())
        control->widget()->setParent(nullptr);
    if (!isDestroying() && control->Align() != alNone)
        AlignControls(nullptr);
}

TControl* TWinControl::ControlAtPos(const QPoint& pos, bool allowDisabled, bool allowWinControls) const
{
    // Searches from the topmost control down. pos is in the parent's client coordinates and is
    // tested against each control's bounds.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || (!c->Enabled() && !allowDisabled))
            continue;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c))
            continue;
        if (c->BoundsRect().contains(pos))
            return c;
    }
    return nullptr;
}

// --- docking layout

QRect TWinControl::AlignRect() const
{
    return ClientRect();
}

void TWinControl::EnableAlign()
{
    // Nested disabling is counted: only the call that brings the count to zero realigns, and a
    // zero count stays zero.
    if (m_alignDisabled > 0 && --m_alignDisabled == 0)
        AlignControls(nullptr);
}

namespace {
// Whether c1 goes before c2 in the stack of controls aligned to `align`:
// the one nearer to the edge first.
bool insertBefore(const TControl* c1, const TControl* c2, TAlign align)
{
    // Bottom and right compare far edges, and for them a tie puts c1 first. Example for alBottom:
    // a control ending at 300 goes before one ending at 280, so it ends up nearer the bottom.
    switch (align) {
    case alTop: return c1->Top() < c2->Top();
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
    }
}
} // namespace

void TWinControl::AlignControls(TControl* changed)
{
    // m_aligning stops a nested realign of this same parent. While reading or destroying nothing
    // is laid out.
    if (!widget() || m_aligning || m_alignDisabled > 0 || isLoading() || isDestroying())
        return;
    m_aligning = true;
    const QRect area = AlignRect();
    int left = area.x(), top = area.y();
    int right = area.x() + area.width(), bottom = area.y() + area.height();

    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        // The changed control goes into its group first. A sibling with an equal position is never
        // put before it, so the changed control wins ties.
        if (changed && changed->Align() == align && changed->Visible())
            list.push_back(changed);
        for (TControl* c : m_controls) {
            if (c == changed || c->Align() != align || !c->Visible())
                continue;
            std::size_t j = 0;
            while (j < list.size() && !insertBefore(c, list[j], align))
                ++j;
            list.insert(list.begin() + std::ptrdiff_t(j), c);
        }
        // Each edge takes its controls from the area still left. Example: with an area of
        // 0,0,400,300, a top panel 30 high gets 0,0,400,30 and a bottom bar 20 high gets
        // 0,280,400,20. A left tree 100 wide gets 0,30,100,250, and the client control gets
        // 100,30,300,250.
        for (TControl* c : list) {
            int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
            switch (align) {
            case alTop:
                l = left, t = top, w = right - left;
                h = c->Constraints()->constrainHeight(h);
                top += h;
                break;
            case alBottom:
                h = c->Constraints()->constrainHeight(h);
                bottom -= h;
                l = left, t = bottom, w = right - left;
                break;
            case alLeft:
                w = c->Constraints()->constrainWidth(w);
                l = left, t = top, h = bottom - top;
                left += w;
                break;
            case alRight:
                w = c->Constraints()->constrainWidth(w);
                right -= w;
                l = right, t = top, h = bottom - top;
                break;
            case alClient:
                l = left, t = top, w = right - left, h = bottom - top;
                break;
            default:
                break;
            }
            c->m_settingFromParent = true;
            // Sizes are clamped at zero when the area runs out.
            c->SetBounds(l, t, std::max(0, w), std::max(0, h));
            c->m_settingFromParent = false;
        }
    }
    // Anchors are applied after the edge layout, against the client size that results from it.
    for (TControl* c : m_controls)
        c->applyAnchors(ClientWidth(), ClientHeight());
    m_aligning = false;
}

void TWinControl::widgetResized()
{
    // Children are laid out before OnResize, so the handler sees their new bounds.
    AlignControls(nullptr);
    TControl::widgetResized();
}

// --- tab order

int TWinControl::TabOrder() const
{
    TWinControl* p = Parent();
    // -1 means no parent, or not in the parent's tab order.
    if (!p)
        return -1;
    auto it = std::find(p->m_tabOrder.begin(), p->m_tabOrder.end(), this);
    return it == p->m_tabOrder.end() ? -1 : int(it - p->m_tabOrder.begin());
}

void TWinControl::SetTabOrder(int order)
{
    // While reading, the requested order is kept for Loaded to sort by. The list is still updated
    // now.
    if (isLoading())
        m_requestedTabOrder = order;
    TWinControl* p = Parent();
    if (!p || order < 0)
        return;
    auto& list = p->m_tabOrder;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Orders past the end go last: with 3 other entries, an order of 10 becomes 3.
    order = std::min<int>(order, int(list.size()));
    list.insert(list.begin() + order, this);
    p->applyTabChain();
}

void TWinControl::applyTabChain()
{
    QWidget* previous = nullptr;
    for (TWinControl* c : m_tabOrder) {
        QWidget* w = c->widget();
        // Only widgets that take focus by Tab join the chain. The ones skipped do not break it.
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TWinControl::SetTabStop(bool on)
{
    m_tabStop = on;
    if (!widget())
        return;
    const Qt::FocusPolicy policy = widget()->focusPolicy();
    // Turning the tab stop off keeps click focus, and leaves a widget that never takes focus as it
    // is.
    if (on)
        widget()->setFocusPolicy(Qt::StrongFocus);
    else if (policy != Qt::NoFocus)
        widget()->setFocusPolicy(Qt::ClickFocus);
    // Tab focus may have changed, so the parent chains its widgets again.
    if (Parent() && !Parent()->isLoading())
        Parent()->applyTabChain();
}

bool TWinControl::Focused() const { return widget() && widget()->hasFocus(); }
// A control can take focus only when it shows and its widget is enabled.
bool TWinControl::CanFocus() const { return widget() && Showing() && widget()->isEnabled(); }
void TWinControl::SetFocus()
{
    if (widget())
        widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::KeyDown(quint16& key, TShiftState shift)
{
    // A handler consumes a key by setting it to 0. The return value tells whether the key still
    // goes on.
    OnKeyDown(this, key, shift);
    // The keyboard road to the popup menu, once the handlers let the key pass.
    if (key != 0 && IsPopupKey(key, shift) && RequestPopupFromKeyboard(widget()))
        key = 0;
    return key != 0;
}

bool TWinControl::KeyPress(QChar& key)
{
    OnKeyPress(this, key);
    return !key.isNull();
}

bool TWinControl::KeyUp(quint16& key, TShiftState shift)
{
    OnKeyUp(this, key, shift);
    return key != 0;
}

// --- streams

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Only children owned by the root are streamed through this parent. Others are streamed by
    // their own owner.
    for (TControl* c : m_controls)
        if (c->Owner() == root)
            proc(c);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // Windowed children take the tab order they were stored with.
    std::stable_sort(m_tabOrder.begin(), m_tabOrder.end(), [](TWinControl* a, TWinControl* b) {
        const int ra = a->m_requestedTabOrder < 0 ? INT_MAX : a->m_requestedTabOrder;
        const int rb = b->m_requestedTabOrder < 0 ? INT_MAX : b->m_requestedTabOrder;
        return ra < rb;
    });
    // Requests are cleared once used, so a later Loaded does not apply them again.
    for (TWinControl* c : m_tabOrder)
        c->m_requestedTabOrder = -1;
    applyTabChain();
    AlignControls(nullptr);
}

// ---------------------------------------------------------------- keys

quint16 virtualKeyOf(int qtKey)
{
    // Qt gives these keys their upper-case ASCII codes, which are kept as they are.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return quint16(qtKey); // the same codes
    // F1 to F24 are consecutive in both schemes: Key_F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(0x70 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Help: return 0x2F;
    case Qt::Key_Menu: return kVkApps;
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Slash: return 0x6F;
    // Keys not listed give 0, which the key handlers treat as no key.
    default: return 0;
    }
}

TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Keyboard modifiers and pressed mouse buttons go into one set. Other modifiers, such as Meta,
    // are not carried over.
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}
