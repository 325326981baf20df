/*
 * Implements the run-time designer. SetDesigning(true) runs startDesign, which takes over the
 * client control's mouse events and paint hook, disables each designable control of the owner,
 * keeps the saved state in m_refs with the client first, and creates the overlay; endDesign gives
 * all of it back. A press picks a control and a grab zone, and later moves become new bounds
 * through moveStep or resizeStep, Snap and applyBounds, with OnBeginChange, OnChange and
 * OnEndChange around them. Notification clears every pointer to a freed component.
 */
#include "components/designer/DsgnRunT.h"

#include "components/designer/DesignOverlay.h"
#include "components/pattern/PatPanel.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Form.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QV_DEFINE_CLASS(TDesignAtRunTime, TComponent, [](TClassBuilder<TDesignAtRunTime>& b) {
    // No declared defaults: both values are always written.
    b.integer(QStringLiteral("GridSize"), &TDesignAtRunTime::GridSize, &TDesignAtRunTime::SetGridSize, std::nullopt);
    b.boolean(QStringLiteral("ChangeEnabled"), &TDesignAtRunTime::ChangeEnabled,
              &TDesignAtRunTime::SetChangeEnabled, std::nullopt);
    b.component<TWinControl>(QStringLiteral("ClientControl"), &TDesignAtRunTime::ClientControl,
                             &TDesignAtRunTime::SetClientControl);
    b.event(QStringLiteral("OnSelectControl"), &TDesignAtRunTime::OnSelectControl);
    b.event(QStringLiteral("OnChange"), &TDesignAtRunTime::OnChange);
    b.event(QStringLiteral("OnBeginChange"), &TDesignAtRunTime::OnBeginChange);
    b.event(QStringLiteral("OnEndChange"), &TDesignAtRunTime::OnEndChange);
    b.event(QStringLiteral("OnMouseRight"), &TDesignAtRunTime::OnMouseRight);
})

void registerDesignerClasses()
{
    TClassRegistry::registerClass<TDesignAtRunTime>();
}

namespace {

TCustomForm* formOf(TComponent* component)
{
    return dynamic_cast<TCustomForm*>(component);
}

// Walks up the parent chain from inner, so it is also true when inner is outer itself.
bool contains(const TControl* outer, const TControl* inner)
{
    for (const TControl* c = inner; c; c = c->Parent())
        if (c == outer)
            return true;
    return false;
}

} // namespace

TDesignAtRunTime::TDesignAtRunTime(TComponent* owner) : TComponent(owner)
{
    // The client defaults to the owner when that is a windowed control, and the handle canvas to
    // the owner when that is a form; either can stay null.
    SetClientControl(dynamic_cast<TWinControl*>(owner));
    m_canvasControl = formOf(owner);
}

TDesignAtRunTime::~TDesignAtRunTime()
{
    // The client's mouse events call into this designer: give them back.
    if (m_designing)
        endDesign();
}

void TDesignAtRunTime::SetClientControl(TWinControl* control)
{
    setReference(m_client, control);
}

// ---------------------------------------------------------------- design mode

void TDesignAtRunTime::SetDesigning(bool on)
{
    // A repeated value does nothing, so startDesign never runs twice without an endDesign between.
    if (on == m_designing)
        return;
    m_designing = on;
    if (on)
        startDesign();
    else
        endDesign();
}

std::vector<TControl*> TDesignAtRunTime::designableControls() const
{
    std::vector<TControl*> controls;
    TComponent* form = Owner();
    if (!form)
        return controls;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form->Components(i));
        // Skipped: components that are not controls, controls with a negative Tag, and any control
        // whose Align is not alNone.
        if (!control || control->Tag() < 0 || control->Align() != alNone)
            continue;
        // Disabling the client (or a container of it) would disable the
        // overlay that takes the mouse.
        if (m_client && contains(control, m_client))
            continue;
        controls.push_back(control);
    }
    return controls;
}

void TDesignAtRunTime::startDesign()
{
    // Entries left from an earlier session are dropped first, so the client's entry lands at index
    // 0, where the other methods expect it.
    freeReferences();
    m_moving = m_resizing = false;
    // With no client set the owner form is used; if the owner is no form either, design stops here
    // while m_designing stays true.
    if (!m_client)
        SetClientControl(formOf(Owner()));
    if (!m_client)
        return; // nothing to design on
    hookPaint();

    // The client's entry always comes first: IsDesigned, RemoveControl, forget and
    // SelectNextControl skip index 0, and endDesign restores the mouse events from it.
    auto clientRef = std::make_unique<TDRTControlRef>();
    clientRef->Control = m_client;
    clientRef->SavedMouseDown = m_client->OnMouseDown;
    clientRef->SavedMouseMove = m_client->OnMouseMove;
    clientRef->SavedMouseUp = m_client->OnMouseUp;
    clientRef->SavedCursor = qint16(m_client->Cursor());
    // These handlers capture this, which is why the destructor ends design and puts the saved
    // handlers back.
    m_client->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ClientMouseDown(s, b, sh, x, y);
    };
    m_client->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ClientMouseMove(s, sh, x, y); };
    m_client->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ClientMouseUp(s, b, sh, x, y);
    };
    m_refs.push_back(std::move(clientRef));

    for (TControl* control : designableControls()) {
        auto ref = std::make_unique<TDRTControlRef>();
        ref->Control = control;
        ref->SavedCursor = qint16(control->Cursor());
        control->FreeNotification(this);
        control->SetEnabled(false);
        m_refs.push_back(std::move(ref));
    }
    m_overlay = new TDesignOverlay(this, m_client);
}

void TDesignAtRunTime::endDesign()
{
    m_moving = m_resizing = false;
    unhookPaint();
    delete m_overlay.data();
    if (!m_refs.empty()) {
        TDRTControlRef& clientRef = *m_refs.front();
        // Control is null when the client was freed while designing (forget clears it); then
        // nothing is restored, but the entry is still dropped.
        if (TControl* client = clientRef.Control) {
            client->OnMouseDown = clientRef.SavedMouseDown;
            client->OnMouseMove = clientRef.SavedMouseMove;
            client->OnMouseUp = clientRef.SavedMouseUp;
            client->SetCursor(clientRef.SavedCursor);
            client->SetHint(QString());
        }
        m_refs.erase(m_refs.begin());
    }
    for (const auto& ref : m_refs) {
        try {
            if (ref->Control) {
                ref->Control->SetCursor(ref->SavedCursor);
                ref->Control->SetEnabled(true);
            }
        } catch (const std::exception&) {
            // One control that cannot be restored does not stop the others.
        }
    }
    m_refs.clear();
    // This second pass over the owner's current designable controls also reaches controls that
    // were never in m_refs or were removed from it.
    for (TControl* control : designableControls()) {
        control->SetEnabled(true);
        control->SetHint(QString());
    }
}

void TDesignAtRunTime::freeReferences()
{
    m_refs.clear();
}

void TDesignAtRunTime::hookPaint()
{
    auto paint = [this](TObject* sender, QPainter* canvas) { designPaint(sender, canvas); };
    // A pattern panel client gets its OnPaint hooked and also becomes the handle canvas; a client
    // that is the owner form gets the form's OnPaint hooked; any other client gets no paint hook.
    if (auto* panel = dynamic_cast<TPatternPanel*>(m_client)) {
        m_savedPaint = panel->OnPaint;
        panel->OnPaint = paint;
        m_paintHooked = panel;
        m_canvasControl = panel;
        panel->FreeNotification(this);
    } else if (m_client == Owner()) {
        if (TCustomForm* form = formOf(Owner())) {
            m_savedPaint = form->OnPaint;
            form->OnPaint = paint;
            m_paintHooked = form;
        }
    }
    if (m_paintHooked && m_paintHooked != m_client)
        m_paintHooked->FreeNotification(this);
}

void TDesignAtRunTime::unhookPaint()
{
    // The saved handler goes back to whichever kind was hooked; nothing happens when no hook was
    // made or Notification already nulled m_paintHooked.
    if (auto* panel = dynamic_cast<TPatternPanel*>(m_paintHooked))
        panel->OnPaint = m_savedPaint;
    else if (auto* form = dynamic_cast<TCustomForm*>(m_paintHooked))
        form->OnPaint = m_savedPaint;
    m_paintHooked = nullptr;
    m_savedPaint.clear();
}

void TDesignAtRunTime::designPaint(TObject* sender, QPainter* canvas)
{
    // A pattern panel paints the handles on its own canvas.
    if (auto* panel = dynamic_cast<TPatternPanel*>(sender); panel && panel->GetCanvas())
        canvas = panel->GetCanvas();
    DrawHandles(canvas);
}

bool TDesignAtRunTime::IsDesigned(const TControl* control) const
{
    // Index 0 is the client, so the search starts at 1 when there are entries and the client is
    // never reported as designed.
    return std::any_of(m_refs.begin() + (m_refs.empty() ? 0 : 1), m_refs.end(),
                       [control](const auto& ref) { return ref->Control == control; });
}

QWidget* TDesignAtRunTime::CanvasWindow() const
{
    return m_canvasControl ? m_canvasControl->widget() : nullptr;
}

QWidget* TDesignAtRunTime::Overlay() const
{
    return m_overlay.data();
}

// ---------------------------------------------------------------- selection

void TDesignAtRunTime::repaintClient()
{
    // Invalidating the client redraws the handles through the paint hook, and keepOnTop repaints
    // the overlay, which draws them as well.
    if (m_client)
        m_client->Invalidate();
    if (m_overlay)
        m_overlay->keepOnTop();
}

void TDesignAtRunTime::SelectControl(TControl* control)
{
    m_selected = control;
    if (control)
        control->FreeNotification(this);
    repaintClient();
}

void TDesignAtRunTime::AddControl(TControl* control)
{
    if (!control)
        return;
    auto ref = std::make_unique<TDRTControlRef>();
    ref->Control = control;
    ref->SavedCursor = qint16(control->Cursor());
    control->FreeNotification(this);
    control->SetEnabled(false);
    m_refs.push_back(std::move(ref));
    SelectControl(control);
}

void TDesignAtRunTime::RemoveControl(TControl* control)
{
    // The search skips the client entry; a null control or one not under design returns with
    // nothing changed.
    const auto it = std::find_if(m_refs.begin() + (m_refs.empty() ? 0 : 1), m_refs.end(),
                                 [control](const auto& ref) { return ref->Control == control; });
    if (!control || it == m_refs.end())
        return;
    control->SetCursor((*it)->SavedCursor);
    control->SetEnabled(true);
    m_refs.erase(it);
    m_selected = nullptr;
    repaintClient();
}

void TDesignAtRunTime::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    // Only removals matter: the client pointer, the paint hook and every other reference to the
    // component are cleared.
    if (component == m_client)
        m_client = nullptr;
    if (component == m_paintHooked) {
        m_paintHooked = nullptr;
        m_savedPaint.clear();
    }
    // A component being freed is no longer of its derived class: compare
    // addresses only.
    forget(component);
}

void TDesignAtRunTime::forget(const TComponent* control)
{
    // Entries for the freed control are nulled, then every null entry after index 0 is erased; the
    // client entry stays with a null Control so it keeps its place and endDesign skips its
    // restore.
    for (auto& ref : m_refs)
        if (static_cast<TComponent*>(ref->Control) == control)
            ref->Control = nullptr;
    if (!m_refs.empty())
        m_refs.erase(std::remove_if(m_refs.begin() + 1, m_refs.end(), [](const auto& ref) { return !ref->Control; }),
                     m_refs.end());
    if (static_cast<TComponent*>(m_selected) == control) {
        m_selected = nullptr;
        m_moving = m_resizing = false;
    }
    if (static_cast<TComponent*>(m_canvasControl) == control)
        m_canvasControl = nullptr;
}

// ---------------------------------------------------------------- geometry rules

TDesignAtRunTime::TGrabZone TDesignAtRunTime::GrabZone(int x, int y, int w, int h)
{
    // With w = h = 50: (1,2) is gzTopLeft, (25,1) gzTop, (49,25) gzRight, (25,25) gzMove; a point
    // more than 3 pixels outside every edge also gives gzMove.
    const auto near = [](int v, int edge) { return edge - 3 <= v && v <= edge + 3; };
    const bool left = near(x, 0), right = near(x, w), top = near(y, 0), bottom = near(y, h);
    const bool inX = 3 < x && x < w - 3, inY = 3 < y && y < h - 3;
    if (left && top)
        return gzTopLeft;
    if (right && top)
        return gzTopRight;
    if (left && bottom)
        return gzBottomLeft;
    if (right && bottom)
        return gzBottomRight;
    if (inX && top)
        return gzTop;
    if (left && inY)
        return gzLeft;
    if (inX && bottom)
        return gzBottom;
    if (right && inY)
        return gzRight;
    return gzMove;
}

int TDesignAtRunTime::ZoneCursor(TGrabZone zone)
{
    switch (zone) {
    case gzTopLeft:
    case gzBottomRight: return crSizeNWSE;
    case gzTopRight:
    case gzBottomLeft: return crSizeNESW;
    case gzTop:
    case gzBottom: return crSizeNS;
    case gzLeft:
    case gzRight: return crSizeWE;
    case gzMove: break;
    }
    return crArrow;
}

int TDesignAtRunTime::Snap(int value, int grid)
{
    if (grid < 1)
        return value; // no grid: nothing to snap to
    // nearbyint rounds halves to the even neighbour (the default mode).
    return int(std::nearbyint(double(value) / grid)) * grid;
}

std::vector<QRect> TDesignAtRunTime::HandleRects(const QRect& b)
{
    const int l = b.left(), t = b.top(), w = b.width(), h = b.height();
    // mx and my are the midpoints: left 10 and width 21 give mx = 41 / 2 = 20. Corners sit just
    // outside the bounds, and each edge handle starts 2 pixels before the midpoint.
    const int mx = (2 * l + w) / 2, my = (2 * t + h) / 2;
    const int s = kHandleSize;
    return {QRect(l - s, t - s, s, s),     QRect(l + w, t + h, s, s),     QRect(l - s, t + h, s, s),
            QRect(l + w, t - s, s, s),     QRect(mx - 2, t - s, s, s),    QRect(mx - 2, t + h, s, s),
            QRect(l - s, my - 2, s, s),    QRect(l + w, my - 2, s, s)};
}

void TDesignAtRunTime::DrawHandles(QPainter* canvas) const
{
    if (!canvas || !m_selected)
        return;
    for (const QRect& r : HandleRects(m_selected->BoundsRect()))
        canvas->fillRect(r, Qt::red);
}

// ---------------------------------------------------------------- mouse

TControl* TDesignAtRunTime::controlAt(int x, int y) const
{
    if (!m_client)
        return nullptr;
    // Retries reach a control from just outside its edges.
    static const QPoint kTries[] = {{0, 0}, {-6, 0}, {3, 0}, {0, -6}, {0, 3}, {-6, -6}, {3, 3}};
    for (const QPoint& d : kTries)
        if (TControl* c = m_client->ControlAtPos(QPoint(x + d.x(), y + d.y()), true, true))
            return c;
    return nullptr;
}

void TDesignAtRunTime::ClientMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y)
{
    // Any press replaces the selection; with no control under the pointer m_selected becomes null
    // and OnSelectControl still fires.
    m_selected = controlAt(x, y);
    if (m_selected)
        m_selected->FreeNotification(this);
    OnSelectControl(this);
    repaintClient();
    if (!m_selected)
        return;
    // The overlay is raised again so it stays above the control just brought to the front.
    m_selected->BringToFront();
    if (m_overlay)
        m_overlay->keepOnTop();
    const QPoint rel(x - m_selected->Left(), y - m_selected->Top());
    // Any button but the left only reports OnMouseRight, leaving m_zone and the drag state
    // untouched.
    if (button != mbLeft) {
        OnMouseRight(this);
        return;
    }
    m_zone = GrabZone(rel.x(), rel.y(), m_selected->Width(), m_selected->Height());
    if (!m_changeEnabled)
        return;
    m_newLeft = m_selected->Left();
    m_newTop = m_selected->Top();
    m_newWidth = m_startWidth = m_selected->Width();
    m_newHeight = m_startHeight = m_selected->Height();
    // m_start is the press point relative to the control. Example: a control at Left 100 pressed
    // at x 110 gives 10; a move to 114 gives rx 14, so moveStep sets Left to 100 + 14 - 10 = 104.
    m_start = rel;
    m_moving = m_zone == gzMove;
    m_resizing = !m_moving;
    OnBeginChange(this);
}

QString TDesignAtRunTime::boundsHint(const QString& name, int left, int top, int width, int height) const
{
    return QStringLiteral("|%1 -  L: %2, T: %3, W: %4, H: %5").arg(name).arg(left).arg(top).arg(width).arg(height);
}

void TDesignAtRunTime::ClientMouseMove(TObject*, TShiftState, int x, int y)
{
    if (!m_client)
        return;
    if (!m_moving && !m_resizing) {
        m_selected = controlAt(x, y);
        if (m_selected)
            m_selected->FreeNotification(this);
    }
    if (!m_selected) {
        m_client->SetCursor(crDefault);
        if (auto* form = dynamic_cast<TControl*>(Owner()))
            m_client->SetHint(boundsHint(form->Caption(), form->Left(), form->Top(), form->Width(), form->Height()));
        return;
    }
    m_client->SetHint(boundsHint(m_selected->Name(), m_selected->Left(), m_selected->Top(), m_selected->Width(),
                                 m_selected->Height()));
    const int rx = x - m_selected->Left(), ry = y - m_selected->Top();
    if (m_changeEnabled) {
        m_client->SetCursor(ZoneCursor(GrabZone(rx, ry, m_selected->Width(), m_selected->Height())));
        if (m_moving)
            moveStep(rx, ry);
        else if (m_resizing)
            resizeStep(rx, ry);
    }
    if (m_moving || m_resizing)
        repaintClient();
}

void TDesignAtRunTime::ClientMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    // A release with no drag running keeps the selection, so a plain click leaves the control
    // selected; after a drag the selection is cleared.
    if (!m_selected || !(m_moving || m_resizing))
        return;
    m_zone = gzMove;
    if (m_changeEnabled) {
        m_moving = m_resizing = false;
        OnEndChange(this);
    }
    if (m_client)
        m_client->SetCursor(crDefault);
    m_selected = nullptr;
    repaintClient();
}

bool TDesignAtRunTime::SelectNextControl(bool forward)
{
    std::vector<TControl*> designed;
    // Starting at 1 skips the client; hidden controls and freed entries are left out.
    for (std::size_t i = 1; i < m_refs.size(); ++i)
        if (m_refs[i]->Control && m_refs[i]->Control->Visible())
            designed.push_back(m_refs[i]->Control);
    if (designed.empty())
        return false;
    const auto at = std::find(designed.begin(), designed.end(), m_selected);
    std::ptrdiff_t next = 0;
    // With no current pick, forward starts at the first and backward at the last. Example with
    // three controls and the second picked: forward gives index 2, then 3, which is out of range,
    // so false is returned and the selection stays.
    if (at == designed.end())
        next = forward ? 0 : std::ptrdiff_t(designed.size()) - 1;
    else
        next = (at - designed.begin()) + (forward ? 1 : -1);
    if (next < 0 || next >= std::ptrdiff_t(designed.size()))
        return false;
    m_selected = designed[std::size_t(next)];
    OnSelectControl(this);
    repaintClient();
    return true;
}

bool TDesignAtRunTime::NudgeSelected(int dx, int dy, bool resize)
{
    if (!m_selected || !m_changeEnabled || m_moving || m_resizing)
        return false;
    const int step = std::max(m_gridSize, 1);
    m_newLeft = m_selected->Left();
    m_newTop = m_selected->Top();
    m_newWidth = m_selected->Width();
    m_newHeight = m_selected->Height();
    if (resize) {
        // Resizing keeps at least kMinSize: width 20, grid 8 and one step left give max(12,16) =
        // 16, and Snap(16,8) keeps 16.
        m_newWidth = std::max(m_newWidth + dx * step, kMinSize);
        m_newHeight = std::max(m_newHeight + dy * step, kMinSize);
    } else {
        m_newLeft += dx * step;
        m_newTop += dy * step;
    }
    // The drag flags are set so that applyBounds can fire OnChange, and cleared again before
    // OnEndChange.
    m_moving = !resize;
    m_resizing = resize;
    OnBeginChange(this);
    // The position is snapped too: with grid 8 and Left 13, a right nudge gives 21, snapped to 24.
    limitAndSnap();
    applyBounds();
    m_moving = m_resizing = false;
    OnEndChange(this);
    repaintClient();
    return true;
}

void TDesignAtRunTime::moveStep(int x, int y)
{
    m_newLeft = m_selected->Left() + x - m_start.x();
    m_newTop = m_selected->Top() + y - m_start.y();
    limitAndSnap();
    applyBounds();
}

namespace {

// The grid line at or before `value` (the value itself without a grid).
int snapDown(int value, int grid)
{
    if (grid < 1)
        return value;
    const int snapped = TDesignAtRunTime::Snap(value, grid);
    // Snap(17,8) = 16 is returned as it is; Snap(21,8) = 24 lies past 21, so 16 is returned.
    return snapped > value ? snapped - grid : snapped;
}

// One axis of a resize. A dragged near edge (left, top) is snapped and the
// size taken from the far edge, which stays where it was; a dragged far
// edge snaps the size from the start size. `start` and `size` are the
// control's position and size now, `startSize` its size at the press.
void resizeAxis(bool dragsNear, bool dragsFar, int delta, int start, int size, int startSize, int grid, int& newStart,
                int& newSize)
{
    newStart = start;
    newSize = size;
    if (dragsNear) {
        const int farEdge = start + size;
        // At most half of the control goes past the container's edge.
        newStart = TDesignAtRunTime::Snap(std::max(start + delta, -(size / 2)), grid);
        // Example with grid 0, start 100, size 50, delta 40: newStart is 140, and the far edge at
        // 150 leaves 10 < 16, so newStart becomes 134 and the size 16.
        if (farEdge - newStart < TDesignAtRunTime::kMinSize)
            newStart = snapDown(farEdge - TDesignAtRunTime::kMinSize, grid);
        newSize = farEdge - newStart;
    } else if (dragsFar) {
        newSize = TDesignAtRunTime::Snap(std::max(startSize + delta, TDesignAtRunTime::kMinSize), grid);
        // Snap can round down below kMinSize: Snap(17,12) is 12, so one grid step is added, giving
        // 24.
        if (newSize < TDesignAtRunTime::kMinSize)
            newSize += grid;
    }
}

} // namespace

void TDesignAtRunTime::resizeStep(int x, int y)
{
    const bool dragsLeft = m_zone == gzTopLeft || m_zone == gzBottomLeft || m_zone == gzLeft;
    const bool dragsTop = m_zone == gzTopLeft || m_zone == gzTopRight || m_zone == gzTop;
    const bool dragsRight = m_zone == gzTopRight || m_zone == gzBottomRight || m_zone == gzRight;
    const bool dragsBottom = m_zone == gzBottomLeft || m_zone == gzBottomRight || m_zone == gzBottom;
    resizeAxis(dragsLeft, dragsRight, x - m_start.x(), m_selected->Left(), m_selected->Width(), m_startWidth,
               m_gridSize, m_newLeft, m_newWidth);
    resizeAxis(dragsTop, dragsBottom, y - m_start.y(), m_selected->Top(), m_selected->Height(), m_startHeight,
               m_gridSize, m_newTop, m_newHeight);
    applyBounds();
}

void TDesignAtRunTime::limitAndSnap()
{
    // At most half of a control goes past the container's left or top edge.
    m_newLeft = std::max(m_newLeft, -(m_selected->Width() / 2));
    m_newTop = std::max(m_newTop, -(m_selected->Height() / 2));
    // The limit comes before snapping, so the result can lie a little further out: width 30, grid
    // 8 and Left -20 are limited to -15, then snapped to -16.
    m_newLeft = Snap(m_newLeft, m_gridSize);
    m_newTop = Snap(m_newTop, m_gridSize);
    m_newWidth = Snap(m_newWidth, m_gridSize);
    m_newHeight = Snap(m_newHeight, m_gridSize);
}

void TDesignAtRunTime::applyBounds()
{
    const QRect before = m_selected->BoundsRect();
    // OnChange fires only when the bounds really changed and a move or resize is running; this is
    // why NudgeSelected sets the flags around its call.
    m_selected->SetBounds(m_newLeft, m_newTop, m_newWidth, m_newHeight);
    if (before != QRect(m_newLeft, m_newTop, m_newWidth, m_newHeight) && (m_moving || m_resizing))
        OnChange(this);
}
