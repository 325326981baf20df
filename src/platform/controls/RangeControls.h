/*
 * Declares the enums used by the orientation, tick and kind properties, each with the TEnumInfo
 * that RangeControls.cpp defines for streaming, and the four control classes. Each class is itself
 * its Qt widget through TQtControl, so Qt calls in RangeControls.cpp act on the control directly.
 * Public getter and setter pairs are what the class tables bind to stream names. Setters defined
 * inline only store a field; the rest live in the .cpp file. The private field initialisers are
 * the defaults those tables repeat.
 */
#pragma once
// The controls that pick or show a position in a range: TTrackBar (a
// slider with ticks), TScrollBar, TUpDown (two arrow buttons that step a
// position and may show it in an associated control) and TProgressBar.
// Each keeps its range and position itself (the class library's values,
// stored in streams) and mirrors them onto its Qt widget.

#include "platform/controls/QtControl.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

// The enumerator order matches the name lists in RangeControls.cpp.
enum TTrackBarOrientation { trHorizontal, trVertical };
extern const TEnumInfo kTrackBarOrientationInfo;
// The values also index the tick-position array in TTrackBar::applyTicks, so keep this order.
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
extern const TEnumInfo kTickMarkInfo;
enum TTickStyle { tsNone, tsAuto, tsManual };
extern const TEnumInfo kTickStyleInfo;
enum TScrollBarKind { sbHorizontal, sbVertical };
extern const TEnumInfo kScrollBarKindInfo;
enum TUDOrientation { udHorizontal, udVertical };
extern const TEnumInfo kUDOrientationInfo;
// This enum is not published as a property. It only tells Step and OnClick which arrow acted.
enum TUDBtnType { btNext, btPrev };
enum TProgressBarOrientation { pbHorizontal, pbVertical };
extern const TEnumInfo kProgressBarOrientationInfo;

// The control is a QSlider. TTrackBar's fields hold the values, and the slider mirrors them.
class TTrackBar : public TQtControl<QSlider, TWinControl> {
    QV_CLASS(TTrackBar)
public:
    explicit TTrackBar(TComponent* owner = nullptr);

    int Min() const { return m_min; }
    // SetMin and SetMax keep Min no greater than Max by moving the other bound.
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    // Kept within Min and Max.
    int Position() const { return m_position; }
    void SetPosition(int v);
    int Frequency() const { return m_frequency; }
    void SetFrequency(int v);
    int LineSize() const { return m_lineSize; }
    void SetLineSize(int v);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int v);
    TTrackBarOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TTrackBarOrientation o);
    TTickMark TickMarks() const { return m_tickMarks; }
    void SetTickMarks(TTickMark t);
    TTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TTickStyle t);
    int SelStart() const { return m_selStart; }
    void SetSelStart(int v) { m_selStart = v; }
    int SelEnd() const { return m_selEnd; }
    // SelStart and SelEnd are only stored and streamed; no shown setter passes them to the slider.
    void SetSelEnd(int v) { m_selEnd = v; }

    // The position changed (by the user or by code).
    TNotifyEvent OnChange;

private:
    void applyRange();
    void applyTicks();
    // m_position stays within m_min..m_max after every setter.
    int m_min = 0, m_max = 10, m_position = 0;
    int m_frequency = 1, m_lineSize = 1, m_pageSize = 2;
    int m_selStart = 0, m_selEnd = 0;
    TTrackBarOrientation m_orientation = trHorizontal;
    TTickMark m_tickMarks = tmBottomRight;
    TTickStyle m_tickStyle = tsAuto;
    // True only while applyRange runs, so valueChanged can tell the control's own updates from
    // user moves.
    bool m_applying = false;
};

class TScrollBar : public TQtControl<QScrollBar, TWinControl> {
    QV_CLASS(TScrollBar)
public:
    explicit TScrollBar(TComponent* owner = nullptr);

    TScrollBarKind Kind() const { return m_kind; }
    void SetKind(TScrollBarKind k);
    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Position() const { return m_position; }
    // SetMin, SetMax and SetPosition all route through SetParams.
    void SetPosition(int v);
    int SmallChange() const { return m_smallChange; }
    void SetSmallChange(int v);
    int LargeChange() const { return m_largeChange; }
    void SetLargeChange(int v);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int v);
    // Sets all three values at once, raising max to min if needed and clamping position, with at
    // most one OnChange.
    void SetParams(int position, int min, int max);

    TNotifyEvent OnChange;

private:
    void apply();
    TScrollBarKind m_kind = sbHorizontal;
    int m_min = 0, m_max = 100, m_position = 0;
    // m_pageSize is never negative. The widget's page step is the larger of it and m_largeChange.
    int m_smallChange = 1, m_largeChange = 1, m_pageSize = 0;
    bool m_applying = false;
};

class TUpDown : public TQtControl<QWidget, TWinControl> {
    QV_CLASS(TUpDown)
public:
    explicit TUpDown(TComponent* owner = nullptr);

    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Position() const { return m_position; }
    // Clamps into the range even when Min is above Max.
    void SetPosition(int v);
    int Increment() const { return m_increment; }
    // Increment, Wrap and ArrowKeys are plain fields read by Step and keyPressEvent.
    void SetIncrement(int v) { m_increment = v; }
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool on) { m_wrap = on; }
    bool ArrowKeys() const { return m_arrowKeys; }
    void SetArrowKeys(bool on) { m_arrowKeys = on; }
    TUDOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TUDOrientation o);
    // The control whose text shows the position (an edit, usually).
    TWinControl* Associate() const { return m_associate; }
    void SetAssociate(TWinControl* control);

    // One step up (btNext) or down (btPrev), as a click on an arrow.
    void Step(TUDBtnType button);

    // Receives the sender and which arrow was used, after the position has been updated.
    TEvent<TObject*, TUDBtnType> OnClick;

    // Drops the associate when that component is removed.
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void layoutButtons();
    void showInAssociate();
    // m_min may be greater than m_max, which makes a downward range.
    int m_min = 0, m_max = 100, m_position = 0, m_increment = 1;
    bool m_wrap = false, m_arrowKeys = true;
    TUDOrientation m_orientation = udVertical;
    TWinControl* m_associate = nullptr;
    // These are the two arrow buttons, owned by their Qt parent.
    QWidget* m_next = nullptr;
    QWidget* m_prev = nullptr;
};

class TProgressBar : public TQtControl<QProgressBar, TWinControl> {
    QV_CLASS(TProgressBar)
public:
    explicit TProgressBar(TComponent* owner = nullptr);

    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Position() const { return m_position; }
    // Clamps into Min..Max, so StepIt stops at Max.
    void SetPosition(int v);
    int Step() const { return m_step; }
    void SetStep(int v) { m_step = v; }
    TProgressBarOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TProgressBarOrientation o);
    bool Smooth() const { return m_smooth; }
    void SetSmooth(bool on) { m_smooth = on; }
    // Advances by Step (or by `delta`), stopping at Max.
    void StepIt() { StepBy(m_step); }
    // A negative delta steps down and stops at Min.
    void StepBy(int delta) { SetPosition(m_position + delta); }

private:
    void apply();
    // m_position stays within m_min..m_max after every setter.
    int m_min = 0, m_max = 100, m_position = 0, m_step = 10;
    TProgressBarOrientation m_orientation = pbHorizontal;
    bool m_smooth = false;
};

// Registers the four controls for component streams.
void registerRangeControlClasses();
