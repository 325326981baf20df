#pragma once
// Builds the Qt Charts picture of a chart's active series: a Qt series per
// line, area, point and pie series of ours; bars, Gantt tasks, bubbles and
// the marks of every kind but the pie our own items (SeriesOverlay); axes
// with titles, round tick values and as many category labels as fit.

#include "platform/chart/ChartParts.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <vector>

class QChart;
class TChartSeries;

struct TChartLook {
    const TChartTitle* title = nullptr;
    bool legendVisible = false;
    const TChartAxis* bottomAxis = nullptr;
    const TChartAxis* leftAxis = nullptr;
    bool view3D = false;
    int chart3DPercent = 15;
    bool walls = true;
    const TChartWall* backWall = nullptr;
    QImage backImage;
    TBackImageMode backImageMode = pbmStretch;
    int maxPointsPerPage = 0;
    int page = 1;
    bool scaleLastPage = true;
    // The background where no picture is given.
    QColor color = Qt::white;
    // The size the chart is drawn at (how many axis labels fit).
    QSize size = QSize(400, 250);
};

// A new QChart (the caller owns it).
QChart* buildQChart(const TChartLook& look, const std::vector<TChartSeries*>& series);

// The text of a point's mark in a marks style; `total` is the sum of the
// series' values (for the percentages).
QString markText(TSeriesMarksStyle style, double value, double x, const QString& label, double total);

// The colour a point is drawn in: its own, else the series colour, else
// (the series colour clNone or negative, or colour per point) one of the
// palette's by index.
QColor pointColor(const TChartSeries& series, int pointIndex, int seriesIndex);
