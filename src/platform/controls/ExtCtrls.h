/*
 * Declares six controls and components together with the enums their streamed properties use.
 * Setters that change what the control looks like store the value and call update to repaint,
 * while the heavier behaviour lives in the implementation file. The splitter keeps drag state
 * between mouse events. The image, shape and scroll box own the objects they expose: a picture, a
 * brush and pen, and the scrolling surface. The timer wraps a QTimer that it starts or stops
 * whenever Enabled, Interval or the loading state changes.
 */
#pragma once
// TSplitter, TImage, TBevel, TShape, TScrollBox and TTimer.

#include "platform/controls/Graphics.h"
#include "platform/controls/QtControl.h"

#include <QScrollArea>
#include <QTimer>
#include <QWidget>

// Declared in the same order as the names in kResizeStyleInfo.
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
extern const TEnumInfo kResizeStyleInfo;
using TCanResizeEvent = TEvent<TObject*, int&, bool&>;

// Dragging a splitter resizes the aligned control it lies against.
class TSplitter : public TQtControl<QWidget, TGraphicControl> {
    QV_CLASS(TSplitter)
public:
    explicit TSplitter(TComponent* owner = nullptr);
    bool AutoSnap() const { return m_autoSnap; }
    void SetAutoSnap(bool on) { m_autoSnap = on; }
    bool Beveled() const { return m_beveled; }
    // Repaints so the bevel frame appears or disappears at once.
    void SetBeveled(bool on) { m_beveled = on; update(); }
    int MinSize() const { return m_minSize; }
    // Clamped to at least 1, so 0 or a negative value becomes 1.
    void SetMinSize(int n) { m_minSize = std::max(1, n); }
    TResizeStyle ResizeStyle() const { return m_resizeStyle; }
    void SetResizeStyle(TResizeStyle s) { m_resizeStyle = s; }
    // Fires once when a left-button drag ends.
    TNotifyEvent OnMoved;
    // Gets the proposed size by reference, which the handler may change, and a flag it may clear
    // to cancel the resize.
    TCanResizeEvent OnCanResize;

    // The control the splitter resizes: the one right before it along its edge.
    TControl* resizedControl() const;
    // Moves the splitter by `delta` pixels (positive: right or down).
    void moveBy(int delta);

protected:
    // The splitter fills its whole rectangle itself in paintEvent.
    bool fillsBackground() const override { return false; }
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void updateCursorShape();

private:
    bool m_autoSnap = true;
    bool m_beveled = false;
    int m_minSize = 30;
    TResizeStyle m_resizeStyle = rsPattern;
    // Set by a left-button press that found a neighbour, cleared on left-button release.
    bool m_dragging = false;
    // Global position, advanced only by the part of each move that took effect.
    QPoint m_dragStart;
};

class TImage : public TQtControl<QWidget, TGraphicControl> {
    QV_CLASS(TImage)
public:
    explicit TImage(TComponent* owner = nullptr);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on) { m_center = on; update(); }
    // Points to a member, so it stays valid as long as the image.
    TPicture* Picture() { return &m_picture; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on) { m_stretch = on; update(); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // Where the picture is drawn in the control.
    QRect destRect() const;

protected:
    bool fillsBackground() const override { return false; }
    void paintEvent(QPaintEvent* e) override;

private:
    void pictureChanged();
    // Its change notifications are wired to pictureChanged in the constructor.
    TPicture m_picture;
    bool m_autoSize = false;
    bool m_center = false;
    bool m_stretch = false;
    bool m_transparent = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
extern const TEnumInfo kBevelShapeInfo;
enum TBevelStyle { bvsLowered, bvsRaised };
extern const TEnumInfo kBevelStyleInfo; // bsLowered, bsRaised

class TBevel : public TQtControl<QWidget, TGraphicControl> {
    QV_CLASS(TBevel)
public:
    explicit TBevel(TComponent* owner = nullptr);
    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape s) { m_shape = s; update(); }
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle s) { m_style = s; update(); }

protected:
    bool fillsBackground() const override { return false; }
    void paintEvent(QPaintEvent* e) override;

private:
    TBevelShape m_shape = bsBox;
    // Matches the streamed default bsBox and bsLowered.
    TBevelStyle m_style = bvsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
extern const TEnumInfo kShapeTypeInfo;

class TShape : public TQtControl<QWidget, TGraphicControl> {
    QV_CLASS(TShape)
public:
    explicit TShape(TComponent* owner = nullptr);
    // Both point to owned members whose change notifications repaint the shape.
    TBrush* Brush() { return &m_brush; }
    TPen* Pen() { return &m_pen; }
    TShapeType Shape() const { return m_shape; }
    void SetShape(TShapeType s) { m_shape = s; update(); }

protected:
    bool fillsBackground() const override { return false; }
    void paintEvent(QPaintEvent* e) override;

private:
    TBrush m_brush;
    TPen m_pen;
    TShapeType m_shape = stRectangle;
};

// A scrolling container: children lie on an inner surface that grows to
// hold them; aligned children share the visible area.
class TScrollBox : public TQtControl<QScrollArea, TWinControl> {
    QV_CLASS(TScrollBox)
public:
    explicit TScrollBox(TComponent* owner = nullptr);
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool on);
    // Any frame other than NoFrame reads back as bsSingle.
    TBorderStyle BorderStyle() const { return frameShape() == QFrame::NoFrame ? bsNone : bsSingle; }
    // Every style other than bsNone maps to a styled panel frame.
    void SetBorderStyle(TBorderStyle s) { setFrameShape(s == bsNone ? QFrame::NoFrame : QFrame::StyledPanel); }
    // Children are parented to the surface, which is why they scroll.
    QWidget* containerWidget() const override { return m_surface; }
    QRect AlignRect() const override;
    // Resizes the surface to the visible area or the children's extent.
    void updateSurface();

protected:
    void insertControl(TControl* control) override;
    void widgetResized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void applyBackground() override;

private:
    // Owned by the scroll area after setWidget.
    QWidget* m_surface;
    bool m_autoScroll = true;
    // Re-entry guard for updateSurface.
    bool m_updating = false;
};

class TTimer : public TComponent {
    QV_CLASS(TTimer)
public:
    explicit TTimer(TComponent* owner = nullptr);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    // Fired every Interval milliseconds while Enabled.
    TNotifyEvent OnTimer;
    // Exposes the QTimer as the component's Qt object.
    QObject* asQObject() override { return &m_timer; }
    void Loaded() override;
    // Fires OnTimer (the Qt timer calls it).
    void Timer() { OnTimer(this); }
    // Restarts or stops the Qt timer after a change.
    void updateTimer();

private:
    QTimer m_timer;
    bool m_enabled = true;
    // 1000 ms, the same default as the streamed Interval.
    int m_interval = 1000;
};
