#pragma once
// TDBChart: a chart control whose series read their points from datasets,
// drawn with Qt Charts. It keeps what a chart is described by (title,
// legend, two axes with titles, 3D view values, walls, background picture,
// zoom) and pages its points: with MaxPointsPerPage above 0 the series
// hold only the points of the current Page.
//
// Qt Charts has no 3D view: View3D gives the back wall a heavy frame and
// depth to the bars, the other 3D values are kept and stored.

#include "platform/chart/ChartParts.h"
#include "platform/controls/QtControl.h"
#include "platform/controls/ControlTypes.h"

#include <QChartView>
#include <QImage>
#include <vector>

class QPainter;
class TChartSeries;

// Qt's chart view with one constructor, as the control joiner expects.
class TChartViewBase : public QChartView {
public:
    explicit TChartViewBase(QWidget* parent) : QChartView(parent) {}
};

class TDBChart : public TQtControl<TChartViewBase, TWinControl> {
    QV_CLASS(TDBChart)
public:
    explicit TDBChart(TComponent* owner = nullptr);
    ~TDBChart() override;

    // --- Series, in drawing order ---
    int SeriesCount() const { return int(m_series.size()); }
    TChartSeries* Series(int index) const;
    int SeriesIndexOf(const TChartSeries* series) const;
    // Called by a series when its ParentChart changes.
    void addSeries(TChartSeries* series);
    void removeSeries(TChartSeries* series);
    // Frees every series.
    void FreeAllSeries();
    // A series changed: draws again (once, when the events settle).
    void seriesChanged();
    // Every active data-bound series reads its points again.
    void RefreshData();

    // --- Appearance ---
    TChartTitle* Title() { return &m_title; }
    TChartLegend* Legend() { return &m_legend; }
    TChartAxis* BottomAxis() { return &m_bottomAxis; }
    TChartAxis* LeftAxis() { return &m_leftAxis; }
    TView3DOptions* View3DOptions() { return &m_view3DOptions; }
    TChartWall* BackWall() { return &m_backWall; }
    bool View3D() const { return m_view3D; }
    void SetView3D(bool on);
    bool View3DWalls() const { return m_view3DWalls; }
    void SetView3DWalls(bool on);
    int Chart3DPercent() const { return m_chart3DPercent; }
    void SetChart3DPercent(int percent);
    bool AnimatedZoom() const { return m_animatedZoom; }
    void SetAnimatedZoom(bool on);
    int AnimatedZoomSteps() const { return m_animatedZoomSteps; }
    void SetAnimatedZoomSteps(int steps);
    TBackImageMode BackImageMode() const { return m_backImageMode; }
    void SetBackImageMode(TBackImageMode mode);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    // The background picture (not stored: the program gives it).
    const QImage& BackImage() const { return m_backImage; }
    void SetBackImage(const QImage& image);

    // --- Paging ---
    // 0: every point on one page.
    int MaxPointsPerPage() const { return m_maxPointsPerPage; }
    void SetMaxPointsPerPage(int points);
    // From 1; setting it reads the series' points of that page.
    int Page() const { return m_page; }
    void SetPage(int page);
    // The number of pages; a paged series over a query that has not been
    // read to its end has its rows counted (on the server) for it.
    int NumPages();
    // Whether NumPages can answer without counting rows.
    bool PageCountKnown() const;
    bool ScaleLastPage() const { return m_scaleLastPage; }
    void SetScaleLastPage(bool on);

    // --- Output ---
    // The chart drawn at `size` (the control's size when empty).
    QImage ToImage(QSize size = QSize());
    void Draw(QPainter& painter, const QRectF& target);

    // The drawing is rebuilt from the series when the events settle; this
    // rebuilds at once (tests and output call it).
    void rebuildNow();

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;

protected:
    void colorChanged() override;

private:
    void watch(TChartPart& part);
    void scheduleRebuild();
    void rebuild();
    void reloadPages();

    std::vector<TChartSeries*> m_series;
    TChartTitle m_title;
    TChartLegend m_legend;
    TChartAxis m_bottomAxis;
    TChartAxis m_leftAxis;
    TView3DOptions m_view3DOptions;
    TChartWall m_backWall;
    bool m_view3D = true;
    bool m_view3DWalls = true;
    int m_chart3DPercent = 15;
    bool m_animatedZoom = false;
    int m_animatedZoomSteps = 8;
    TBackImageMode m_backImageMode = pbmStretch;
    TBevelCut m_bevelOuter = bvRaised;
    QImage m_backImage;
    int m_maxPointsPerPage = 0;
    int m_page = 1;
    bool m_scaleLastPage = true;
    bool m_rebuildPending = false;
    bool m_freeing = false;
};

// Registers the chart and its series for component streams.
void registerChartClasses();
