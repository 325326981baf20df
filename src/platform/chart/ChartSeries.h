#pragma once
// The series of a chart: a component that belongs to one TDBChart (its
// ParentChart) and holds the points it shows. A series bound to a dataset
// (DataSource) reads its points from named fields: the value lists name
// their field in ValueSource, the point labels come from XLabelsSource.
// When the chart pages its points, a series reads only the rows of the
// chart's current page.
//
// Kinds: line, bar, horizontal bar, area, point, pie, fast line, and the
// point kinds Gantt (start, end, next task) and bubble (radius).

#include "platform/chart/ChartParts.h"
#include "platform/classlib/Component.h"

#include <QString>
#include <vector>

class TDataSet;
class TDBChart;

// One point: its two main values, a third where the kind has one (the
// Gantt's end, the bubble's radius), a label and an optional own colour.
struct TChartPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    QString label;
    TColor color = clNone; // clNone: the series colour
};

class TChartSeries : public TComponent {
    QV_CLASS(TChartSeries)
public:
    explicit TChartSeries(TComponent* owner = nullptr);
    ~TChartSeries() override;

    TDBChart* ParentChart() const { return m_chart; }
    void SetParentChart(TDBChart* chart);
    bool Active() const { return m_active; }
    void SetActive(bool on);
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title);
    TColor SeriesColor() const { return m_color; }
    void SetSeriesColor(TColor color);
    bool ColorEachPoint() const { return m_colorEachPoint; }
    void SetColorEachPoint(bool on);
    TDataSet* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSet* dataSet);
    const QString& XLabelsSource() const { return m_labelsSource; }
    void SetXLabelsSource(const QString& field);
    TSeriesMarks* Marks() { return &m_marks; }
    TChartValueList* XValues() { return &m_xValues; }
    TChartValueList* YValues() { return &m_yValues; }
    // The lists a dataset fills, in the order of the point's values x, y, z.
    virtual std::vector<TChartValueList*> ValueLists();

    // --- Points ---
    int Count() const { return int(m_points.size()); }
    const std::vector<TChartPoint>& Points() const { return m_points; }
    void AddPoint(const TChartPoint& point);
    void Clear();
    // Rows of the data source at the last reading (all of them, not only
    // the page's; a query counts them on the server when a page was read);
    // 0 without a data source.
    qint64 SourceCount();
    bool SourceCountKnown() const { return m_sourceCount >= 0; }

    // Reads the points of the chart's current page from the data source
    // (all rows when the chart does not page). Raises when the dataset is
    // closed or lacks a named field; the points are then empty.
    void CheckDataSource();

    // --- Component ---
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void changed();
    void watch(TChartPart& part);

private:
    TDBChart* m_chart = nullptr;
    bool m_active = true;
    QString m_title;
    TColor m_color = clRed;
    bool m_colorEachPoint = false;
    TDataSet* m_dataSource = nullptr;
    QString m_labelsSource;
    TSeriesMarks m_marks;
    TChartValueList m_xValues{QStringLiteral("X"), loAscending};
    TChartValueList m_yValues{QStringLiteral("Y"), loNone};
    std::vector<TChartPoint> m_points;
    qint64 m_sourceCount = 0;
};

// Series drawn with a pointer at each point.
class TCustomSeries : public TChartSeries {
    QV_CLASS(TCustomSeries)
public:
    explicit TCustomSeries(TComponent* owner = nullptr);
    TSeriesPointer* Pointer() { return &m_pointer; }

private:
    TSeriesPointer m_pointer;
};

class TLineSeries : public TCustomSeries {
    QV_CLASS(TLineSeries)
public:
    using TCustomSeries::TCustomSeries;
};

class TAreaSeries : public TCustomSeries {
    QV_CLASS(TAreaSeries)
public:
    explicit TAreaSeries(TComponent* owner = nullptr);
    TChartPen* AreaLinesPen() { return &m_areaLines; }
    bool DrawArea() const { return m_drawArea; }
    void SetDrawArea(bool on);

private:
    TChartPen m_areaLines;
    bool m_drawArea = true;
};

class TPointSeries : public TCustomSeries {
    QV_CLASS(TPointSeries)
public:
    explicit TPointSeries(TComponent* owner = nullptr);
};

class TCustomBarSeries : public TChartSeries {
    QV_CLASS(TCustomBarSeries)
public:
    using TChartSeries::TChartSeries;
    TBarStyle BarStyle() const { return m_barStyle; }
    void SetBarStyle(TBarStyle style);

private:
    TBarStyle m_barStyle = bsRectangle;
};

class TBarSeries : public TCustomBarSeries {
    QV_CLASS(TBarSeries)
public:
    explicit TBarSeries(TComponent* owner = nullptr);
};

// Bars along the left axis: the X list holds the bar values.
class THorizBarSeries : public TCustomBarSeries {
    QV_CLASS(THorizBarSeries)
public:
    explicit THorizBarSeries(TComponent* owner = nullptr);
    std::vector<TChartValueList*> ValueLists() override;
};

class TPieSeries : public TChartSeries {
    QV_CLASS(TPieSeries)
public:
    explicit TPieSeries(TComponent* owner = nullptr);
    bool Circled() const { return m_circled; }
    void SetCircled(bool on);
    TPieOtherSlice* OtherSlice() { return &m_other; }
    std::vector<TChartValueList*> ValueLists() override;

private:
    bool m_circled = false;
    TPieOtherSlice m_other;
};

class TFastLineSeries : public TChartSeries {
    QV_CLASS(TFastLineSeries)
public:
    explicit TFastLineSeries(TComponent* owner = nullptr);
    TChartPen* LinePen() { return &m_linePen; }

private:
    TChartPen m_linePen;
};

// Tasks from a start to an end date along the bottom axis, one row each.
// Its X list is its start list.
class TGanttSeries : public TPointSeries {
    QV_CLASS(TGanttSeries)
public:
    explicit TGanttSeries(TComponent* owner = nullptr);
    TChartValueList* StartValues() { return XValues(); }
    TChartValueList* EndValues() { return &m_endValues; }
    TChartValueList* NextTask() { return &m_nextTask; }
    std::vector<TChartValueList*> ValueLists() override;

private:
    TChartValueList m_endValues{QStringLiteral("End"), loNone};
    TChartValueList m_nextTask{QStringLiteral("NextTask"), loNone};
};

class TBubbleSeries : public TPointSeries {
    QV_CLASS(TBubbleSeries)
public:
    explicit TBubbleSeries(TComponent* owner = nullptr);
    TChartValueList* RadiusValues() { return &m_radiusValues; }
    std::vector<TChartValueList*> ValueLists() override;

private:
    TChartValueList m_radiusValues{QStringLiteral("Radius"), loNone};
};

// Registers the series classes for component streams.
void registerChartSeriesClasses();
