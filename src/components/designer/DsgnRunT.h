#pragma once
// TDesignAtRunTime: lets the user of a running window pick, move and resize
// the child controls of one container (the client control) with the mouse.
//
// While designing, the designed controls are disabled (they look inert and
// take no input of their own) and the client control's mouse events are
// replaced by the designer's press, move and release handlers. Qt gives a
// disabled child its own cursor and draws it over whatever its parent
// paints, so a transparent overlay (TDesignOverlay) lies over the client
// while designing: it takes the mouse and hands it to the client control's
// mouse events, and draws the red grab handles above every child.
//
// New bounds snap to a grid of GridSize pixels; a grid below 1 does not
// snap. A press near a control (3 pixels left of or above it, 6 pixels
// right of or below it) still finds it.

#include "platform/controls/Control.h"

#include <QPointer>
#include <memory>
#include <vector>

class QPainter;
class QWidget;
class TDesignOverlay;

// One control under design: its saved cursor and, for the client control
// (the first entry), its saved mouse events.
class TDRTControlRef {
public:
    TControl* Control = nullptr;
    TMouseEvent SavedMouseDown;
    TMouseMoveEvent SavedMouseMove;
    TMouseEvent SavedMouseUp;
    qint16 SavedCursor = 0;
};

class TDesignAtRunTime : public TComponent {
    QV_CLASS(TDesignAtRunTime)
public:
    // Grab zones of a point relative to the current control.
    enum TGrabZone { gzMove = 0, gzTopLeft, gzTopRight, gzBottomLeft, gzBottomRight, gzTop, gzLeft, gzBottom, gzRight };
    static constexpr int kMinSize = 16;
    static constexpr int kHandleSize = 4;

    explicit TDesignAtRunTime(TComponent* owner = nullptr);
    ~TDesignAtRunTime() override;

    // --- Published ---
    int GridSize() const { return m_gridSize; }
    void SetGridSize(int size) { m_gridSize = size; }
    bool ChangeEnabled() const { return m_changeEnabled; }
    void SetChangeEnabled(bool on) { m_changeEnabled = on; }
    TWinControl* ClientControl() const { return m_client; }
    void SetClientControl(TWinControl* control);
    TNotifyEvent OnSelectControl;
    TNotifyEvent OnChange;
    TNotifyEvent OnBeginChange;
    TNotifyEvent OnEndChange;
    TNotifyEvent OnMouseRight;

    // --- Design mode ---
    bool Designing() const { return m_designing; }
    void SetDesigning(bool on);
    TControl* SelectedControl() const { return m_selected; }
    void SelectControl(TControl* control);
    void AddControl(TControl* control);
    void RemoveControl(TControl* control);
    // Paints the handles of the current control on `canvas` (client coordinates).
    void DrawHandles(QPainter* canvas) const;

    // The window whose canvas the handles are painted on: the owner form,
    // or the client panel while designing on a pattern panel.
    QWidget* CanvasWindow() const;
    // The overlay that takes the mouse while designing (nullptr otherwise).
    QWidget* Overlay() const;
    bool Moving() const { return m_moving; }
    bool Resizing() const { return m_resizing; }
    // Whether `control` is under design (the client control is not).
    bool IsDesigned(const TControl* control) const;

    // --- Geometry rules (pure) ---
    // The grab zone of (x, y) relative to a control of width w and height h.
    static TGrabZone GrabZone(int x, int y, int w, int h);
    static int ZoneCursor(TGrabZone zone);
    // `value` rounded to the nearest multiple of `grid` (halves to even);
    // unchanged when the grid is below 1.
    static int Snap(int value, int grid);
    // The eight handle rectangles around bounds, in painting order.
    static std::vector<QRect> HandleRects(const QRect& bounds);

    // --- The keyboard road (the overlay's keys) ---
    // Picks the next (or previous) designed control; false past the last
    // one, so that the focus may move on.
    bool SelectNextControl(bool forward);
    // Moves the current control by dx, dy grid steps, or with `resize`
    // changes its width and height by as many, as one change with events.
    // False when there is nothing to change or changes are not allowed.
    bool NudgeSelected(int dx, int dy, bool resize);

    // --- The client control's mouse handlers while designing ---
    void ClientMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ClientMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void ClientMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void startDesign();
    void endDesign();
    void freeReferences();
    void hookPaint();
    void unhookPaint();
    void designPaint(TObject* sender, QPainter* canvas);
    void repaintClient();
    // Controls of the owner form that design may touch (tag >= 0, not aligned).
    std::vector<TControl*> designableControls() const;
    TControl* controlAt(int x, int y) const;
    void moveStep(int x, int y);
    void resizeStep(int x, int y);
    void limitAndSnap();
    void applyBounds();
    QString boundsHint(const QString& name, int left, int top, int width, int height) const;
    void forget(const TComponent* control);

    int m_gridSize = 0;
    bool m_changeEnabled = false;
    TWinControl* m_client = nullptr;
    bool m_designing = false;
    TControl* m_selected = nullptr;
    TControl* m_canvasControl = nullptr;
    std::vector<std::unique_ptr<TDRTControlRef>> m_refs;
    // The paint hook replaced while designing, given back at the end.
    TPaintEvent m_savedPaint;
    TComponent* m_paintHooked = nullptr;
    QPointer<TDesignOverlay> m_overlay;

    TGrabZone m_zone = gzMove;
    bool m_moving = false;
    bool m_resizing = false;
    QPoint m_start;
    int m_startWidth = 0, m_startHeight = 0;
    int m_newLeft = 0, m_newTop = 0, m_newWidth = 0, m_newHeight = 0;
};

// Registers the designer for component streams.
void registerDesignerClasses();
