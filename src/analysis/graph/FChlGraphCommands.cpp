// The graph window's commands: adding and removing graphs, paging, the
// options menu (view, copy, save, print) and the window scheme record.
#include "analysis/graph/FChlGraph.h"

#include "analysis/graph/ChartCommands.h"
#include "analysis/graph/ChartSet.h"
#include "components/controls/ColCbBox.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/ListView.h"
#include "core/childwin/MainServices.h"
#include "core/childwin/WindowParts.h"
#include "platform/chart/ChartOutput.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RangeControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSet.h"

#include <QIODevice>
#include <QTimer>
#include <QtEndian>

namespace {

// Key codes that FormKeyDown turns into window commands; a key it handles is set to 0 afterwards,
// and any other key keeps its value.
constexpr quint16 kVkInsert = 0x2D;
constexpr quint16 kVkDelete = 0x2E;
constexpr quint16 kVkApps = 0x5D;
constexpr quint16 kVkF5 = 0x74;
constexpr quint16 kVkF10 = 0x79;

// Frames one record of the window scheme as a 4-byte little-endian length followed by the bytes,
// so readBlock can take each record back without knowing its format. A short write of either part
// throws EWriteError, and part of the record may already be on the stream.
void writeBlock(QIODevice& stream, const QByteArray& bytes)
{
    char count[4];
    qToLittleEndian<qint32>(qint32(bytes.size()), count);
    if (stream.write(count, 4) != 4 || stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("The window scheme could not be written."));
}

// Reads one record framed by writeBlock. A missing length, a negative one, or one larger than the
// bytes still available throws EReadError before the body is read, so a cut-short scheme never
// yields a partial block. Example: a length of 120 with 80 bytes left throws.
QByteArray readBlock(QIODevice& stream)
{
    char count[4];
    if (stream.read(count, 4) != 4)
        throw EReadError(QStringLiteral("The window scheme is damaged: a graph window record is cut short."));
    const qint32 size = qFromLittleEndian<qint32>(count);
    if (size < 0 || size > stream.bytesAvailable())
        throw EReadError(QStringLiteral("The window scheme is damaged: a graph window record is cut short."));
    return stream.read(size);
}

} // namespace

// ---------------------------------------------------------------- start

void TFormNVXChildGraphic::FormCreate(TObject* sender)
{
    TFormNVXChildVoid::FormCreate(sender);
    // applyBackground leaves the chart unchanged when PopBackGray is checked or no pattern holder
    // is found.
    applyBackground();
}

void TFormNVXChildGraphic::FormShow(TObject* sender)
{
    TFormNVXChildSources::FormShow(sender); // refreshes the source list
    applyBackground();
    SetHeight(Height() + 1); // lays the chart out
}

// The chart's background is the child windows' pattern, unless the user
// asked for the plain grey one.
void TFormNVXChildGraphic::applyBackground()
{
    TMenuItem* gray = MenuItem(QStringLiteral("PopBackGray"));
    TDBChart* chart = DBChart();
    // With PopBackGray checked, the grey background set by PopBackGrayClick stays; without a chart
    // nothing is done.
    if (!chart || (gray && gray->Checked()))
        return;
    // The window's own pattern holder is preferred, and the main services' holder is the fallback;
    // with neither, the current background is kept.
    TPatternHolder* holder = ChildPattern();
    if (!holder && MainServices())
        holder = MainServices()->ChildPatternHolder();
    if (!holder)
        return;
    chart->SetBackImage(chartcmd::ChildBackground(holder));
}

void TFormNVXChildGraphic::FormKeyDown(TObject* sender, quint16& key, TShiftState shift)
{
    TFormNVXChildVoid::FormKeyDown(sender, key, shift);
    // Insert and Delete act only on the settings page (index 0), and Delete acts only while the
    // graph list has focus, so Delete typed into another control still reaches that control.
    const bool onSettings = PageControl()->ActivePageIndex() == 0;
    // Apps or Shift+F10 opens the options menu under its panel, as a context-menu key would.
    if (key == kVkApps || (key == kVkF10 && (shift & ssShift))) {
        PanelOpzioniClick(this);
    } else if (key == kVkF5) {
        PopRefreshClick(this);
    } else if (key == kVkInsert && onSettings) {
        BtnInsertClick(this);
    } else if (key == kVkDelete && onSettings && ListViewGraph()->hasFocus()) {
        // Ctrl+Delete empties every graph, while plain Delete removes only the selected one.
        if ((shift & ssCtrl))
            BtnEmptyClick(this);
        else
            BtnDeleteClick(this);
    } else {
        return;
    }
    key = 0;
}

void TFormNVXChildGraphic::PageControlChange(TObject*)
{
    // Switching page reads the series again from page 1, so the graph page reflects graphs added
    // or removed on the settings page.
    RefreshSeries();
}

// ---------------------------------------------------------------- graphs

void TFormNVXChildGraphic::BtnInsertClick(TObject*)
{
    TListItem* type = ListViewGrfType()->Selected();
    TDataSet* source = CurrentSource();
    // Adding needs both a chosen graph type and a current source; otherwise nothing happens.
    if (!source || !type)
        return;
    // The type's row in ListViewGrfType is its index in GraphTypeCaptions, and the series type is
    // that index + 1. Example: row 0 creates a series of type 1.
    const int typeIndex = ListViewGrfType()->indexOfTopLevelItem(type);
    const QString sourceName = CBDataSrc()->GetText();
    const QString entity = CBFieldObj()->GetText();
    const QString value1 = CBFieldVal1()->GetText();
    const QString value2 = CBFieldVal2()->GetText();

    // The caption holds the source's display name, and the sub-items hold the type caption,
    // entity, first value and second value in that order. RemoveItemsOf reads the fields back by
    // these positions, and LoadState finds the dataset again by the caption.
    TListItem* item = ListViewGraph()->AddItem(sourceName, {GraphTypeCaptions().value(typeIndex), entity, value1,
                                                            value2});
    item->SetData(source);
    item->SetChecked(true);

    TDBChart* chart = DBChart();
    // The chart owns its series, so that its stored form carries them.
    TChartSeries* series = CreateChartSeries(chart, chart, typeIndex + 1);
    // Series are named "Series" plus a counter. LoadState reads the number after that 6-character
    // prefix to continue the count, so names stay distinct after a scheme is loaded. Example: with
    // Series7 loaded, the next graph is Series8.
    series->SetName(QStringLiteral("Series%1").arg(++m_seriesNumber));
    // The title carries the source name, by which LoadState finds the series' dataset again.
    series->SetTitle(sourceName);
    // A label style is set only when one is chosen; the list position is taken as the
    // TSeriesMarksStyle value.
    if (CBLabels()->ItemIndex() >= 0)
        series->Marks()->SetStyle(TSeriesMarksStyle(CBLabels()->ItemIndex()));
    series->SetSeriesColor(CCBColor()->GetColorValue());
    series->SetColorEachPoint(CBColorMulti()->Checked());
    series->SetDataSource(source);
    BindChartSeries(chart, chart->SeriesIndexOf(series), entity, value2, value1);
    series->SetActive(true);
    UpdateChartAxes(chart);
    // A failing data-source check is swallowed, so the graph is still added; RemoveItemsOf later
    // judges whether its fields exist.
    try {
        series->CheckDataSource();
    } catch (const Exception&) {
    }
    updatePaging();
    updateButtons();
}

// Deletes the list item and the series at the same index, keeping item i paired with series i.
// Each side is bounds-checked on its own. Axes, paging and buttons are left to the callers.
void TFormNVXChildGraphic::removeGraph(int index)
{
    TListView* list = ListViewGraph();
    if (index >= 0 && index < list->ItemCount())
        list->Items()->Delete(index);
    TDBChart* chart = DBChart();
    if (index >= 0 && index < chart->SeriesCount()) {
        TChartSeries* series = chart->Series(index);
        series->SetActive(false);
        delete series; // leaves the chart
    }
}

void TFormNVXChildGraphic::BtnDeleteClick(TObject*)
{
    TListView* list = ListViewGraph();
    TListItem* selected = list->Selected();
    if (!selected)
        return;
    removeGraph(list->indexOfTopLevelItem(selected));
    UpdateChartAxes(DBChart());
    updateButtons();
}

void TFormNVXChildGraphic::BtnEmptyClick(TObject*)
{
    // Every series and every item go at once, so the pairing holds with both sides empty.
    DBChart()->FreeAllSeries();
    ListViewGraph()->ClearItems();
    UpdateChartAxes(DBChart());
    updatePaging();
    updateButtons();
}

void TFormNVXChildGraphic::ListViewGraphClick(TObject*)
{
    TListView* list = ListViewGraph();
    TDBChart* chart = DBChart();
    // The loop stops at the shorter of the two counts. Item i's check box switches series i on or
    // off, and only series whose state differs are touched, so unchanged series are not read
    // again.
    for (int i = 0; i < list->ItemCount() && i < chart->SeriesCount(); ++i) {
        TChartSeries* series = chart->Series(i);
        const bool on = list->Item(i)->Checked();
        if (on == series->Active())
            continue;
        series->SetActive(on);
        if (on) {
            try {
                series->CheckDataSource(); // the page may have moved meanwhile
            } catch (const Exception&) {
            }
        }
    }
    UpdateChartAxes(chart);
}

// ---------------------------------------------------------------- paging

void TFormNVXChildGraphic::RefreshSeries()
{
    TDBChart* chart = DBChart();
    if (!chart)
        return; // a stored definition read without one
    // The flag is raised around every page change made by code; ScrollBarPageChange ignores the
    // bar while it is set.
    m_pagingByCode = true;
    chart->SetPage(1);
    m_pagingByCode = false;
    chart->RefreshData();
    updatePaging();
}

// The page bar reaches the last page. Counting the rows of a big query
// takes longer than reading a page, so until the count is known the bar
// reaches one page further, and the rows are counted once the page is shown.
void TFormNVXChildGraphic::updatePaging(bool countNow)
{
    TDBChart* chart = DBChart();
    if (!chart || !ScrollBarPage())
        return;
    // countNow makes the bar use NumPages even before the count is known. Example: on page 3 with
    // the count unknown, the bar spans 1 to 4; when the zero-delay timer calls updatePaging(true),
    // it spans 1 to NumPages.
    const bool known = countNow || chart->PageCountKnown();
    m_pagingByCode = true;
    ScrollBarPage()->SetParams(chart->Page(), 1, known ? chart->NumPages() : chart->Page() + 1);
    m_pagingByCode = false;
    // m_countPending lets only one deferred count wait, however often updatePaging runs before the
    // event loop does. The timer is bound to this window, so it is dropped if the window is
    // destroyed first.
    if (!known && !m_countPending) {
        m_countPending = true;
        QTimer::singleShot(0, this, [this] {
            m_countPending = false;
            updatePaging(true);
        });
    }
}

void TFormNVXChildGraphic::TrackBarPPPChange(TObject*)
{
    // Changing the points per page changes the page count, so the bar is recomputed.
    DBChart()->SetMaxPointsPerPage(TrackBarPPP()->Position());
    updatePaging();
}

void TFormNVXChildGraphic::ScrollBarPageChange(TObject*)
{
    // Only the user's moves of the bar change the chart's page; moves made by updatePaging pass
    // while the flag is set.
    if (!m_pagingByCode)
        DBChart()->SetPage(ScrollBarPage()->Position());
}

// ---------------------------------------------------------------- options menu

void TFormNVXChildGraphic::PanelOpzioniClick(TObject*)
{
    TPanel* panel = PanelOpzioni();
    // The menu opens at the panel's bottom-left corner, converted to screen coordinates.
    const QPoint at = panel->ClientToScreen(QPoint(0, panel->Height()));
    PopupMenu()->Popup(at.x(), at.y());
}

void TFormNVXChildGraphic::PopRefreshClick(TObject*)
{
    RefreshSeries();
}

void TFormNVXChildGraphic::PopView3DClick(TObject*)
{
    // Each view option follows the value ToggleChecked returns for its menu item.
    DBChart()->SetView3D(ToggleChecked(MenuItem(QStringLiteral("PopView3D"))));
}

void TFormNVXChildGraphic::PopLegendClick(TObject*)
{
    DBChart()->Legend()->SetVisible(ToggleChecked(MenuItem(QStringLiteral("PopLegend"))));
}

void TFormNVXChildGraphic::PopLabelsClick(TObject*)
{
    chartcmd::ShowMarks(*DBChart(), ToggleChecked(MenuItem(QStringLiteral("PopLabels"))));
}

void TFormNVXChildGraphic::PopLabelsXVertClick(TObject*)
{
    // A checked item turns the bottom-axis labels to 90 degrees, and an unchecked one turns them
    // back to 0.
    DBChart()->BottomAxis()->SetLabelsAngle(ToggleChecked(MenuItem(QStringLiteral("PopLabelsXVert"))) ? 90 : 0);
}

void TFormNVXChildGraphic::PopBackGrayClick(TObject*)
{
    // Grey is an empty back image, which drops the pattern; unchecking applies the pattern again.
    if (ToggleChecked(MenuItem(QStringLiteral("PopBackGray"))))
        DBChart()->SetBackImage(QImage());
    else
        applyBackground();
}

void TFormNVXChildGraphic::PopCopyBmpClick(TObject*)
{
    chartout::CopyToClipboardBitmap(*DBChart());
}

void TFormNVXChildGraphic::PopCopyEmfClick(TObject*)
{
    chartout::CopyToClipboardMetafile(*DBChart());
}

void TFormNVXChildGraphic::PopSaveClick(TObject*)
{
    chartcmd::SaveChartWithDialog(*DBChart());
}

bool TFormNVXChildGraphic::SaveChartAs(QString fileName, int filterIndex)
{
    return chartcmd::SaveChartAs(*DBChart(), fileName, filterIndex);
}

void TFormNVXChildGraphic::print(bool landscape)
{
    chartcmd::PrintChart(*DBChart(), landscape);
}

void TFormNVXChildGraphic::PopPrintPortraitClick(TObject*)
{
    print(false);
}

void TFormNVXChildGraphic::PopPrintLandscapeClick(TObject*)
{
    print(true);
}

// ---------------------------------------------------------------- window scheme

void TFormNVXChildGraphic::SaveState(QIODevice& stream)
{
    // The scheme record is two blocks, the list and then the chart (which owns its series), in the
    // order LoadState reads them.
    writeBlock(stream, WriteComponentRes(QString(), ListViewGraph()));
    writeBlock(stream, WriteComponentRes(QString(), DBChart()));
}

void TFormNVXChildGraphic::LoadState(QIODevice& stream)
{
    // Both blocks are read before anything is cleared, so a damaged record throws with the current
    // graphs untouched.
    const QByteArray list = readBlock(stream);
    const QByteArray chartBytes = readBlock(stream);
    TListView* view = ListViewGraph();
    TDBChart* chart = DBChart();
    view->ClearItems();
    ReadComponentRes(list, view);
    chart->FreeAllSeries();
    ReadComponentRes(chartBytes, chart);
    for (int i = 0; i < chart->SeriesCount(); ++i)
        m_seriesNumber = std::max(m_seriesNumber, chart->Series(i)->Name().mid(6).toInt());

    IMainServices* services = MainServices();
    auto find = [services](const QString& name) { return services ? services->FindDataSet(name) : nullptr; };
    // Items whose source is not open now are dropped, matched by caption. The loop runs backwards
    // so a deletion does not shift indices still to be visited.
    for (int i = view->ItemCount() - 1; i >= 0; --i) {
        TDataSet* dataSet = find(view->Item(i)->Caption());
        if (dataSet) {
            view->Item(i)->SetData(dataSet);
            WatchDataSet(dataSet);
        } else {
            view->Items()->Delete(i);
        }
    }
    // Series are matched to datasets by their titles, separately from the items, and a series
    // whose source is not found is deleted.
    for (int i = chart->SeriesCount() - 1; i >= 0; --i) {
        TChartSeries* series = chart->Series(i);
        if (TDataSet* dataSet = find(series->Title()))
            series->SetDataSource(dataSet);
        else
            delete series; // leaves the chart
    }
    m_pagingByCode = true;
    // The track bar takes the loaded chart's points per page; the page bar and buttons are then
    // set for the graphs that remain.
    TrackBarPPP()->SetPosition(chart->MaxPointsPerPage());
    m_pagingByCode = false;
    updatePaging();
    updateButtons();
}
