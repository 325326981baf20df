/*
 * Declares the streamed properties, with their defaults, of a splitter, an image, a bevel, a
 * shape, a scroll box and a timer, and gives each its Qt behaviour. A splitter finds the neighbour
 * it resizes by probing the pixel just past its aligned edge. A left-button drag then changes that
 * neighbour's width or height, clamped by MinSize and the space the other aligned controls leave,
 * with OnCanResize able to veto or adjust the result. Image, bevel and shape draw everything in
 * paintEvent. The scroll box sizes an inner surface to the viewport or to its unaligned children,
 * and the timer runs a QTimer only while enabled, with a positive interval, outside loading and
 * design mode.
 */
#include "platform/controls/ExtCtrls.h"

#include "platform/controls/ControlProps.h"
#include "platform/controls/Panel.h"

#include <QPainter>
#include <QScrollBar>

// Names are listed in the same order as the enum constants declared in the header, so each name
// sits at the position of its constant.
const TEnumInfo kResizeStyleInfo{QStringLiteral("TResizeStyle"), {"rsNone", "rsLine", "rsUpdate", "rsPattern"}};
const TEnumInfo kBevelShapeInfo{QStringLiteral("TBevelShape"),
                                {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                                 "bsSpacer"}};
// The streamed names use the bs prefix while the C++ constants use bvs; only the list order ties
// them together.
const TEnumInfo kBevelStyleInfo{QStringLiteral("TBevelStyle"), {"bsLowered", "bsRaised"}};
const TEnumInfo kShapeTypeInfo{QStringLiteral("TShapeType"),
                               {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"}};

// Each default passed here matches the initial member value in the header or what the constructor
// sets, e.g. Align alLeft and MinSize 30.
QV_DEFINE_CLASS(TSplitter, TGraphicControl, [](TClassBuilder<TSplitter>& b) {
    props::Align(b, alLeft);
    b.boolean(QStringLiteral("AutoSnap"), &TSplitter::AutoSnap, &TSplitter::SetAutoSnap, true);
    b.boolean(QStringLiteral("Beveled"), &TSplitter::Beveled, &TSplitter::SetBeveled, false);
    props::Color(b, clBtnFace);
    props::Constraints(b);
    b.integer(QStringLiteral("MinSize"), &TSplitter::MinSize, &TSplitter::SetMinSize, 30);
    props::ParentColor(b, true);
    b.enumeration<TResizeStyle>(QStringLiteral("ResizeStyle"), kResizeStyleInfo, &TSplitter::ResizeStyle,
                                &TSplitter::SetResizeStyle, rsPattern);
    props::Visible(b);
    b.event(QStringLiteral("OnCanResize"), &TSplitter::OnCanResize);
    b.event(QStringLiteral("OnMoved"), &TSplitter::OnMoved);
})

QV_DEFINE_CLASS(TImage, TGraphicControl, [](TClassBuilder<TImage>& b) {
    props::Align(b);
    props::Anchors(b);
    b.boolean(QStringLiteral("AutoSize"), &TImage::AutoSize, &TImage::SetAutoSize, false);
    b.boolean(QStringLiteral("Center"), &TImage::Center, &TImage::SetCenter, false);
    props::Constraints(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::ParentShowHint(b);
    b.object<TPicture>(QStringLiteral("Picture"), &TImage::Picture);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Stretch"), &TImage::Stretch, &TImage::SetStretch, false);
    b.boolean(QStringLiteral("Transparent"), &TImage::Transparent, &TImage::SetTransparent, false);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS(TBevel, TGraphicControl, [](TClassBuilder<TBevel>& b) {
    props::Align(b);
    props::Anchors(b);
    props::Constraints(b);
    props::ParentShowHint(b);
    b.enumeration<TBevelShape>(QStringLiteral("Shape"), kBevelShapeInfo, &TBevel::Shape, &TBevel::SetShape, bsBox);
    props::ShowHint(b);
    b.enumeration<TBevelStyle>(QStringLiteral("Style"), kBevelStyleInfo, &TBevel::Style, &TBevel::SetStyle,
                               bvsLowered);
    props::Visible(b);
})

QV_DEFINE_CLASS(TShape, TGraphicControl, [](TClassBuilder<TShape>& b) {
    props::Align(b);
    props::Anchors(b);
    b.object<TBrush>(QStringLiteral("Brush"), &TShape::Brush);
    props::Constraints(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::ParentShowHint(b);
    b.object<TPen>(QStringLiteral("Pen"), &TShape::Pen);
    b.enumeration<TShapeType>(QStringLiteral("Shape"), kShapeTypeInfo, &TShape::Shape, &TShape::SetShape,
                              stRectangle);
    props::ShowHint(b);
    props::Visible(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS(TScrollBox, TWinControl, [](TClassBuilder<TScrollBox>& b) {
    props::Align(b);
    props::Anchors(b);
    b.boolean(QStringLiteral("AutoScroll"), &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll, true);
    props::BiDiMode(b);
    b.enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo, &TScrollBox::BorderStyle,
                                &TScrollBox::SetBorderStyle, bsSingle);
    props::Constraints(b);
    props::Color(b, clBtnFace);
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
    props::MouseEvents(b);
    props::OnResize(b);
})

QV_DEFINE_CLASS(TTimer, TComponent, [](TClassBuilder<TTimer>& b) {
    b.boolean(QStringLiteral("Enabled"), &TTimer::Enabled, &TTimer::SetEnabled, true);
    b.integer(QStringLiteral("Interval"), &TTimer::Interval, &TTimer::SetInterval, 1000);
    b.event(QStringLiteral("OnTimer"), &TTimer::OnTimer);
})

// ---------------------------------------------------------------- TSplitter

TSplitter::TSplitter(TComponent* owner) : TQtControl<QWidget, TGraphicControl>(owner)
{
    setClickOnRelease(false);
    // Default size is a 3-pixel-wide strip; SetAlign then lets alignment place it against the left
    // side.
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    updateCursorShape();
}

void TSplitter::updateCursorShape()
{
    // Top and bottom splitters drag vertically, so they get the vertical resize cursor; every
    // other alignment gets the horizontal one.
    setCursor((Align() == alTop || Align() == alBottom) ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

TControl* TSplitter::resizedControl() const
{
    TWinControl* parent = Parent();
    if (!parent)
        return nullptr;
    // Starts at the splitter's top-left and moves one pixel past the edge it lies against: for
    // Left=100, Width=3 and alLeft the probe is (99, Top); for alRight it is (103, Top).
    QPoint p(Left(), Top());
    switch (Align()) {
    case alLeft: p.rx() -= 1; break;
    case alRight: p.rx() += Width(); break;
    case alTop: p.ry() -= 1; break;
    case alBottom: p.ry() += Height(); break;
    // Unaligned or client-aligned splitters have no side to probe, so they resize nothing.
    default: return nullptr;
    }
    // The first visible, enabled sibling in Controls order whose rectangle contains the probe
    // wins.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || !c->Enabled())
            continue;
        QRect r = c->BoundsRect();
        // A collapsed control has an empty rectangle that contains no point, so it is widened by a
        // pixel to stay findable and draggable back open.
        if (r.width() == 0)
            r.adjust(Align() == alTop || Align() == alLeft ? -1 : 0, 0, 1, 0);
        if (r.height() == 0)
            r.adjust(0, Align() == alTop || Align() == alLeft ? -1 : 0, 0, 1);
        if (r.contains(p))
            return c;
    }
    return nullptr;
}

void TSplitter::moveBy(int delta)
{
    // Nothing happens without a neighbour, without a parent or for a zero move.
    TControl* control = resizedControl();
    TWinControl* parent = Parent();
    if (!control || !parent || delta == 0)
        return;
    const bool horizontal = Align() == alLeft || Align() == alRight;
    // For left or top splitters a positive delta grows the control; for right or bottom ones the
    // control lies on the far side, so the same move shrinks it.
    const int sign = (Align() == alLeft || Align() == alTop) ? 1 : -1;
    const int current = horizontal ? control->Width() : control->Height();
    // The most the control may take: everything but the other controls on
    // the same axis and the minimum left for the rest.
    int maxSize = (horizontal ? parent->AlignRect().width() : parent->AlignRect().height()) - m_minSize;
    // The loop also subtracts the resized control itself and the splitter, since both are aligned
    // on the same axis; the next step adds the control's own size back.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible())
            continue;
        if (horizontal && (c->Align() == alLeft || c->Align() == alRight))
            maxSize -= c->Width();
        if (!horizontal && (c->Align() == alTop || c->Align() == alBottom))
            maxSize -= c->Height();
    }
    // Example: parent 500 wide, MinSize 30, left panel 100, splitter 3, a right panel 50:
    // 500-30-100-3-50+100 = 417, so the panel may range from 30 to 417.
    maxSize += current;
    // The bounds go through min and max so that the lower bound never exceeds the upper when the
    // space left is below MinSize; a 100 px panel dragged by +20 becomes 120.
    int newSize = std::clamp(current + sign * delta, std::min(m_minSize, maxSize), std::max(m_minSize, maxSize));
    bool accept = true;
    // The handler may veto through accept or change newSize by reference; a changed size is used
    // as given, without clamping again.
    OnCanResize(this, newSize, accept);
    if (!accept || newSize == current)
        return;
    if (horizontal)
        control->SetWidth(newSize);
    else
        control->SetHeight(newSize);
}

void TSplitter::mousePressEvent(QMouseEvent* e)
{
    TQtControl<QWidget, TGraphicControl>::mousePressEvent(e);
    // A drag only starts on a splitter that currently has a neighbour to resize.
    if (e->button() == Qt::LeftButton && resizedControl()) {
        m_dragging = true;
        // A global position is kept because the splitter itself moves while the neighbour resizes,
        // which would shift any local coordinate.
        m_dragStart = e->globalPosition().toPoint();
    }
}

void TSplitter::mouseMoveEvent(QMouseEvent* e)
{
    TQtControl<QWidget, TGraphicControl>::mouseMoveEvent(e);
    if (!m_dragging)
        return;
    const QPoint now = e->globalPosition().toPoint();
    const bool horizontal = Align() == alLeft || Align() == alRight;
    const int delta = horizontal ? now.x() - m_dragStart.x() : now.y() - m_dragStart.y();
    TControl* control = resizedControl();
    // The neighbour's size before and after moveBy measures how much of the mouse move was
    // actually applied after clamping and OnCanResize.
    const int before = control ? (horizontal ? control->Width() : control->Height()) : 0;
    moveBy(delta);
    const int after = control ? (horizontal ? control->Width() : control->Height()) : 0;
    // Only the part of the move that took effect counts as done.
    const int sign = (Align() == alLeft || Align() == alTop) ? 1 : -1;
    // Example: alLeft, panel 100, max 110, mouse moved +20: the panel becomes 110 and the start
    // advances by only 10, so the mouse must first come back 10 px before the panel shrinks.
    if (horizontal)
        m_dragStart.rx() += sign * (after - before);
    else
        m_dragStart.ry() += sign * (after - before);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* e)
{
    TQtControl<QWidget, TGraphicControl>::mouseReleaseEvent(e);
    if (m_dragging && e->button() == Qt::LeftButton) {
        // OnMoved fires once per drag, on release, not on every move.
        m_dragging = false;
        OnMoved(this);
    }
}

void TSplitter::paintEvent(QPaintEvent*)
{
    // Refreshed on each paint so the cursor follows Align changes made after construction.
    updateCursorShape();
    QPainter painter(this);
    painter.fillRect(rect(), paintColor());
    // The bevel is a one-pixel highlight/shadow frame over the filled strip.
    if (m_beveled)
        drawFrame3D(painter, rect(), qColorOf(clBtnHighlight), qColorOf(clBtnShadow), 1);
}

// ---------------------------------------------------------------- TImage

TImage::TImage(TComponent* owner) : TQtControl<QWidget, TGraphicControl>(owner)
{
    // Inside this constructor body the virtual call resolves to TImage's own override, which
    // returns false, so the control does not fill its background.
    SetBounds(0, 0, 105, 105);
    setAutoFillBackground(fillsBackground()); // the colour comes with SetParent
    // Both hooks are needed: one fires when the picture gets a new graphic, the other when the
    // bitmap is changed in place.
    m_picture.OnChange = [this] { pictureChanged(); };
    m_picture.Bitmap()->OnChange = [this] { pictureChanged(); };
}

void TImage::pictureChanged()
{
    // AutoSize keeps the position and takes the picture's size; an empty picture leaves the bounds
    // unchanged.
    if (m_autoSize && !m_picture.Empty())
        SetBounds(Left(), Top(), m_picture.Width(), m_picture.Height());
    update();
}

void TImage::SetAutoSize(bool on)
{
    m_autoSize = on;
    // Calling pictureChanged makes switching AutoSize on resize the control at once rather than on
    // the next picture change.
    pictureChanged();
}

void TImage::SetTransparent(bool on)
{
    m_transparent = on;
    // The bitmap holds the flag because paintEvent draws its maskedImage.
    m_picture.Bitmap()->SetTransparent(on);
}

QRect TImage::destRect() const
{
    const int w = m_picture.Width(), h = m_picture.Height();
    // Stretch takes precedence over Center.
    if (m_stretch)
        return rect();
    if (m_center)
        return QRect((width() - w) / 2, (height() - h) / 2, w, h);
    return QRect(0, 0, w, h);
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.Empty())
        painter.drawImage(destRect(), m_picture.Bitmap()->maskedImage());
    // In design mode a dashed outline shows the bounds even of an empty image; the rectangle is
    // shrunk by one so its right and bottom lines fall inside the widget.
    if (isDesigning()) {
        painter.setPen(Qt::DashLine);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------- TBevel

TBevel::TBevel(TComponent* owner) : TQtControl<QWidget, TGraphicControl>(owner)
{
    SetBounds(0, 0, 50, 50);
    setAutoFillBackground(fillsBackground()); // the colour comes with SetParent
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor light = qColorOf(clBtnHighlight), dark = qColorOf(clBtnShadow);
    // Lowered and Raised use the same shapes with the two colours swapped.
    const QColor first = m_style == bvsLowered ? dark : light;
    const QColor second = m_style == bvsLowered ? light : dark;
    const int w = width(), h = height();
    switch (m_shape) {
    case bsBox:
        drawFrame3D(painter, rect(), first, second, 1);
        break;
    case bsFrame:
        // Two one-pixel frames, offset by a pixel from each other, give the etched look.
        drawFrame3D(painter, rect().adjusted(0, 0, -1, -1), first, first, 1);
        drawFrame3D(painter, rect().adjusted(1, 1, 0, 0), second, second, 1);
        break;
    case bsTopLine:
        painter.setPen(first), painter.drawLine(0, 0, w, 0);
        painter.setPen(second), painter.drawLine(0, 1, w, 1);
        break;
    case bsBottomLine:
        // Bottom and right lines sit at size-2 and size-1 so both stay inside the widget.
        painter.setPen(first), painter.drawLine(0, h - 2, w, h - 2);
        painter.setPen(second), painter.drawLine(0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        painter.setPen(first), painter.drawLine(0, 0, 0, h);
        painter.setPen(second), painter.drawLine(1, 0, 1, h);
        break;
    case bsRightLine:
        painter.setPen(first), painter.drawLine(w - 2, 0, w - 2, h);
        painter.setPen(second), painter.drawLine(w - 1, 0, w - 1, h);
        break;
    // A spacer draws nothing and, with no background fill, leaves the control invisible at run
    // time.
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------- TShape

TShape::TShape(TComponent* owner) : TQtControl<QWidget, TGraphicControl>(owner)
{
    SetBounds(0, 0, 65, 65);
    setAutoFillBackground(fillsBackground()); // the colour comes with SetParent
    m_brush.OnChange = [this] { update(); };
    m_pen.OnChange = [this] { update(); };
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_pen.qPen());
    painter.setBrush(m_brush.qBrush());
    const int penWidth = m_pen.Width();
    // The rectangle is inset by half the pen width so a thick stroke stays inside the control;
    // example 65x65 with pen 3: x=y=1, w=h=63, rect 62 wide, and the stroke covers pixels 0 to 64.
    int x = penWidth / 2, y = penWidth / 2;
    int w = width() - penWidth + 1, h = height() - penWidth + 1;
    // Example for pen width 0 on 65x65: w becomes 66-1 = 65, so the rectangle is 64 wide, as it is
    // for pen width 1.
    if (penWidth == 0)
        w -= 1, h -= 1;
    // Square variants take the shorter side and centre it: 100x60 with pen 1 gives side 60 and x
    // moved right by 20.
    if (m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle) {
        const int side = std::min(w, h);
        x += (w - side) / 2, y += (h - side) / 2;
        w = h = side;
    }
    // A rectangle given to QPainter with width w-1 draws w pixels wide with a one-pixel pen; max
    // with 0 keeps tiny controls from producing negative sizes.
    const QRect r(x, y, std::max(0, w - 1), std::max(0, h - 1));
    switch (m_shape) {
    case stRoundRect:
    case stRoundSquare: {
        // The corner radius is a quarter of the shorter side after squaring.
        const int radius = std::min(w, h) / 4;
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case stEllipse:
    case stCircle: painter.drawEllipse(r); break;
    default: painter.drawRect(r); break;
    }
}

// ---------------------------------------------------------------- TScrollBox

TScrollBox::TScrollBox(TComponent* owner) : TQtControl<QScrollArea, TWinControl>(owner), m_surface(new QWidget)
{
    // The surface becomes the scroll area's widget, which the scroll area then owns.
    setWidget(m_surface);
    // Not resizable, so only updateSurface decides the surface size, which is what produces
    // scrolling.
    setWidgetResizable(false);
    SetBounds(0, 0, 185, 41);
    applyBackground();
}

void TScrollBox::SetAutoScroll(bool on)
{
    m_autoScroll = on;
    // With AutoScroll off, scroll bars never show and the surface just follows the viewport.
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    updateSurface();
}

QRect TScrollBox::AlignRect() const
{
    // Aligned children are laid out in the visible viewport, not on the surface, so they do not
    // scroll out of view.
    return QRect(QPoint(0, 0), viewport()->size());
}

void TScrollBox::updateSurface()
{
    // A nested call made while the surface is being resized returns at once, so each update
    // happens once.
    if (m_updating)
        return;
    m_updating = true;
    QSize size = viewport()->size();
    // The surface is at least the viewport, grown to the right and bottom edge of every visible
    // unaligned child: viewport 185x41 and a child at (10,30) sized 100x40 give 185x70.
    if (m_autoScroll)
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->Visible() && c->Align() == alNone)
                size = size.expandedTo(QSize(c->Left() + c->Width(), c->Top() + c->Height()));
        }
    m_surface->resize(size);
    m_updating = false;
}

void TScrollBox::insertControl(TControl* control)
{
    TWinControl::insertControl(control);
    // Watching the child lets its moves and resizes refit the surface.
    control->widget()->installEventFilter(this);
    updateSurface();
}

void TScrollBox::widgetResized()
{
    // The surface is refitted before the base class handles the new size.
    updateSurface();
    TWinControl::widgetResized();
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        updateSurface();
    // The filter only observes; it never consumes an event itself.
    return QScrollArea::eventFilter(watched, event);
}

void TScrollBox::applyBackground()
{
    TWinControl::applyBackground();
    if (m_surface) {
        QPalette pal = m_surface->palette();
        // An invalid colour leaves the surface's palette window colour as it was.
        if (paintColor().isValid())
            pal.setColor(QPalette::Window, paintColor());
        m_surface->setPalette(pal);
        // The surface fills its background so area beyond the children shows the box's colour.
        m_surface->setAutoFillBackground(true);
    }
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    // Each timeout goes through Timer, which fires OnTimer.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Timer(); });
    updateTimer();
}

void TTimer::SetEnabled(bool on)
{
    m_enabled = on;
    updateTimer();
}

void TTimer::SetInterval(int ms)
{
    // Negative intervals become 0, which keeps the timer stopped.
    m_interval = std::max(0, ms);
    updateTimer();
}

void TTimer::updateTimer()
{
    // QTimer::start restarts a running timer, so each change of Enabled or Interval begins a fresh
    // interval.
    if (m_enabled && m_interval > 0 && !isLoading() && !isDesigning())
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void TTimer::Loaded()
{
    // Streaming may have set the properties while updateTimer refused to start, so the timer is
    // rechecked after loading ends.
    TComponent::Loaded();
    updateTimer();
}
