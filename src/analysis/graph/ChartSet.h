#pragma once
// The chart routines shared by the graph window, the analysis modules and
// their inspector: the default look of a chart, series of a numbered type
// (1 line, 2 bar, 3 horizontal bar, 4 area, 5 point, 6 pie, 7 fast line,
// 8 Gantt, 9 bubble), binding a series to its fields with the axis titles,
// reading the type and fields back, and the axes and 3D view that the
// active series call for.

#include <QString>

class TChartSeries;
class TComponent;
class TDBChart;

constexpr int kChartSeriesTypeCount = 9;

void SetChartDefaults(TDBChart* chart);

// A new series of `type` owned by `owner` on `chart`; nullptr for a type
// outside 1 to 9.
TChartSeries* CreateChartSeries(TComponent* owner, TDBChart* chart, int type);

// Binds the series at `index` to its fields by kind (the entity field, the
// first value field and, for Gantt and bubble, the second) and sets both
// axis titles. A missing series is ignored.
void BindChartSeries(TDBChart* chart, int index, const QString& entityField, const QString& value2Field,
                     const QString& value1Field);

struct TChartSeriesInfo {
    int type = 0; // 0: not a kind of ours
    QString entity;
    QString value1;
    QString value2; // Gantt and bubble only
};
TChartSeriesInfo GetChartSeriesInfo(TDBChart* chart, int index);
TChartSeriesInfo GetChartSeriesInfo(TChartSeries* series);

// Axis titles from the one active series (empty with none or several); a
// pie among the active series turns the axes and walls off and the view
// non-orthogonal, otherwise they are on and the view orthogonal.
void UpdateChartAxes(TDBChart* chart);
