#pragma once
// TCustomPanel / TPanel: a container with an outer and an inner bevel, a
// border and a centred caption. Aligned children share the area inside the
// border and bevels.

#include "platform/controls/QtControl.h"

#include <QWidget>

class TCustomPanel : public TQtControl<QWidget, TWinControl> {
    QV_CLASS(TCustomPanel)
public:
    explicit TCustomPanel(TComponent* owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool FullRepaint() const { return m_fullRepaint; }
    void SetFullRepaint(bool on) { m_fullRepaint = on; }
    bool Locked() const { return m_locked; }
    void SetLocked(bool on) { m_locked = on; }
    bool UseDockManager() const { return m_useDockManager; }
    void SetUseDockManager(bool on) { m_useDockManager = on; }
    bool DockSite() const { return m_dockSite; }
    void SetDockSite(bool on) { m_dockSite = on; }

    // The width of the bevels drawn (outer and inner counted when present).
    int bevelSize() const;
    // The frame of BorderStyle bsSingle, in pixels.
    int frameSize() const;
    QRect AlignRect() const override;

protected:
    bool captionFollowsName() const override { return true; }
    bool fillsBackground() const override { return false; }
    void paintEvent(QPaintEvent* e) override;
    // Draws the bevels on `rect` (outer, then inner) and returns the rect
    // inside them.
    QRect drawBevels(QPainter& painter, QRect rect) const;
    // Draws the caption on one line inside `rect`.
    void drawCaption(QPainter& painter, const QRect& rect) const;

private:
    TAlignment m_alignment = taCenter;
    bool m_autoSize = false;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    TBorderStyle m_borderStyle = bsNone;
    bool m_fullRepaint = true;
    bool m_locked = false;
    bool m_useDockManager = true;
    bool m_dockSite = false;
};

class TPanel : public TCustomPanel {
    QV_CLASS(TPanel)
public:
    using TCustomPanel::TCustomPanel;
};

// The platform's panel properties in their published order; shared by the
// panel classes of the program.
template <class T>
void publishPanelProperties(TClassBuilder<T>& b);

// Draws a 3D frame `width` pixels wide: top and left in `topLeft`, bottom
// and right in `bottomRight`; returns the rect inside it.
QRect drawFrame3D(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight, int width);
