/*
 * Defines the small persistent objects that a chart and its series hold, all derived from
 * TChartPart. Every setter goes through change, which assigns the value and calls OnChange only
 * when the value differs. The holder sets OnChange, so a change reaches the chart only once a
 * holder is attached. Parts that contain other parts (a title's font, an axis's title) forward
 * their inner changes. Each enum here is tied by position to its name table in ChartParts.cpp.
 */
#pragma once
// The persistent parts of a chart and its series: titles, axes, legend,
// 3D options, walls, marks, pointers and named value lists. Each part
// calls OnChange when one of its values changes, so that the chart that
// holds it draws again.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/Persistent.h"

#include <functional>

// How a series labels its points (marks), in the order stored files use.
enum TSeriesMarksStyle {
    smsValue,
    smsPercent,
    smsLabel,
    smsLabelPercent,
    smsLabelValue,
    smsLegend,
    smsPercentTotal,
    smsLabelPercentTotal,
    smsXValue
};
extern const TEnumInfo kSeriesMarksStyleInfo;

// The order must match the names in kSeriesPointerStyleInfo, as every enum here must match its
// table.
enum TSeriesPointerStyle { psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, psDiamond };
extern const TEnumInfo kSeriesPointerStyleInfo;

enum TChartListOrder { loNone, loAscending, loDescending };
extern const TEnumInfo kChartListOrderInfo;

enum TBackImageMode { pbmStretch, pbmTile, pbmCenter };
extern const TEnumInfo kBackImageModeInfo;

enum TBarStyle { bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient };
extern const TEnumInfo kBarStyleInfo;

enum TChartPenStyle { cpsSolid, cpsDash, cpsDot, cpsDashDot, cpsDashDotDot, cpsClear, cpsSmallDots };
extern const TEnumInfo kChartPenStyleInfo;

enum TPieOtherStyle { poNone, poBelowPercent, poBelowValue };
extern const TEnumInfo kPieOtherStyleInfo;

// Shared by the parts: a value change that tells the holder.
class TChartPart : public TPersistent {
public:
    // Empty until the holder assigns it. A part has one listener, and each assignment replaces the
    // previous one.
    std::function<void()> OnChange;

protected:
    // Compares before assigning, so setting the value already held is silent; V needs operator==.
    // A double NaN never equals itself, so setting NaN always notifies.
    template <class V>
    void change(V& field, V value)
    {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange();
    }
};

// A text with its font: the chart's title and the axes' titles.
class TChartTitle : public TChartPart {
    QV_CLASS(TChartTitle)
public:
    TChartTitle();
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& text) { change(m_caption, text); }
    // A mutable pointer for the property system; edits through it reach OnChange through the font
    // binding in the constructor.
    TFont* Font() { return &m_font; }
    // Read-only access, through which no change can follow.
    const TFont& font() const { return m_font; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { change(m_visible, on); }

private:
    QString m_caption;
    TFont m_font;
    bool m_visible = true;
};

class TChartAxis : public TChartPart {
    QV_CLASS(TChartAxis)
public:
    TChartAxis();
    // Writable access to the nested title; its changes come back through the axis's own OnChange.
    TChartTitle* Title() { return &m_title; }
    const TChartTitle& title() const { return m_title; }
    int LabelsAngle() const { return m_labelsAngle; }
    void SetLabelsAngle(int degrees) { change(m_labelsAngle, degrees); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { change(m_visible, on); }

private:
    TChartTitle m_title;
    int m_labelsAngle = 0;
    bool m_visible = true;
};

class TChartLegend : public TChartPart {
    QV_CLASS(TChartLegend)
public:
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { change(m_visible, on); }

private:
    bool m_visible = true;
};

class TView3DOptions : public TChartPart {
    QV_CLASS(TView3DOptions)
public:
    int Elevation() const { return m_elevation; }
    void SetElevation(int v) { change(m_elevation, v); }
    bool Orthogonal() const { return m_orthogonal; }
    void SetOrthogonal(bool on) { change(m_orthogonal, on); }
    int Perspective() const { return m_perspective; }
    void SetPerspective(int v) { change(m_perspective, v); }
    int Rotation() const { return m_rotation; }
    void SetRotation(int v) { change(m_rotation, v); }

private:
    // These defaults must match the ones registered in ChartParts.cpp.
    int m_elevation = 345;
    bool m_orthogonal = true;
    int m_perspective = 15;
    int m_rotation = 345;
};

class TChartWall : public TChartPart {
    QV_CLASS(TChartWall)
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { change(m_color, c); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { change(m_transparent, on); }

private:
    TColor m_color = clSilver;
    bool m_transparent = false;
};

class TSeriesMarks : public TChartPart {
    QV_CLASS(TSeriesMarks)
public:
    int ArrowLength() const { return m_arrowLength; }
    void SetArrowLength(int v) { change(m_arrowLength, v); }
    bool FrameVisible() const { return m_frameVisible; }
    void SetFrameVisible(bool on) { change(m_frameVisible, on); }
    TSeriesMarksStyle Style() const { return m_style; }
    void SetStyle(TSeriesMarksStyle s) { change(m_style, s); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { change(m_transparent, on); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { change(m_visible, on); }

private:
    int m_arrowLength = 0;
    bool m_frameVisible = true;
    // Marks start hidden and, once shown, label a point by its label text.
    TSeriesMarksStyle m_style = smsLabel;
    bool m_transparent = false;
    bool m_visible = false;
};

class TSeriesPointer : public TChartPart {
    QV_CLASS(TSeriesPointer)
public:
    int HorizSize() const { return m_horizSize; }
    void SetHorizSize(int v) { change(m_horizSize, v); }
    bool InflateMargins() const { return m_inflateMargins; }
    void SetInflateMargins(bool on) { change(m_inflateMargins, on); }
    TSeriesPointerStyle Style() const { return m_style; }
    void SetStyle(TSeriesPointerStyle s) { change(m_style, s); }
    int VertSize() const { return m_vertSize; }
    void SetVertSize(int v) { change(m_vertSize, v); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { change(m_visible, on); }

private:
    int m_horizSize = 4;
    bool m_inflateMargins = false;
    TSeriesPointerStyle m_style = psRectangle;
    int m_vertSize = 4;
    // Hidden by default; TPointSeries switches it on in its constructor.
    bool m_visible = false;
};

// A pen of a series' lines (the fast line's line, the area's lines).
class TChartPen : public TChartPart {
    QV_CLASS(TChartPen)
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { change(m_color, c); }
    TChartPenStyle Style() const { return m_style; }
    void SetStyle(TChartPenStyle s) { change(m_style, s); }
    int Width() const { return m_width; }
    void SetWidth(int w) { change(m_width, w); }

private:
    TColor m_color = clBlack;
    TChartPenStyle m_style = cpsSolid;
    int m_width = 1;
};

// The slice that gathers a pie's small values.
class TPieOtherSlice : public TChartPart {
    QV_CLASS(TPieOtherSlice)
public:
    TPieOtherStyle Style() const { return m_style; }
    void SetStyle(TPieOtherStyle s) { change(m_style, s); }
    const QString& Text() const { return m_text; }
    void SetText(const QString& t) { change(m_text, t); }
    double Value() const { return m_value; }
    // change compares doubles exactly, so any different value, however close, notifies.
    void SetValue(double v) { change(m_value, v); }

private:
    TPieOtherStyle m_style = poNone;
    QString m_text;
    double m_value = 0;
};

// A named list of a series' values: where they come from (a field of the
// series' dataset), their order and scale. The values of the points live
// in the series.
class TChartValueList : public TChartPart {
    QV_CLASS(TChartValueList)
public:
    // Values given here are set without calling OnChange.
    explicit TChartValueList(QString name = QString(), TChartListOrder order = loNone);
    bool DateTime() const { return m_dateTime; }
    void SetDateTime(bool on) { change(m_dateTime, on); }
    double Multiplier() const { return m_multiplier; }
    // TChartSeries::CheckDataSource multiplies each value read from ValueSource by this: 2.5 with
    // a multiplier of 100 becomes 250. An empty or null value stays 0.
    void SetMultiplier(double m) { change(m_multiplier, m); }
    const QString& Name() const { return m_name; }
    // Series constructors name their lists, such as Bar for a bar series' Y values.
    void SetName(const QString& n) { change(m_name, n); }
    TChartListOrder Order() const { return m_order; }
    void SetOrder(TChartListOrder o) { change(m_order, o); }
    const QString& ValueSource() const { return m_valueSource; }
    // A field name looked up in the series' dataset. When it is empty, no field is read and the
    // list counts the points instead.
    void SetValueSource(const QString& field) { change(m_valueSource, field); }

private:
    bool m_dateTime = false;
    double m_multiplier = 1;
    // Empty by default. The Name property is registered with no default, so it is always stored.
    QString m_name;
    TChartListOrder m_order = loNone;
    QString m_valueSource;
};
