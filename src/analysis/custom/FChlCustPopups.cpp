// The analysis module's commands on its grids and charts: the two popup
// menus, double click on a grid, paging a chart by a press near its edges,
// and the keys that reach them.
#include "analysis/custom/FChlCust.h"

#include "analysis/graph/ChartCommands.h"
#include "components/pattern/PatPanel.h"
#include "core/StreamHL.h"
#include "core/childwin/MainServices.h"
#include "core/childwin/WindowParts.h"
#include "datasets/EnhDBGrd.h"
#include "platform/chart/ChartOutput.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"

#include <QTimer>

namespace {

// The key values FormKeyDown compares against. A key it handles is set to 0.
constexpr quint16 kVkPrior = 0x21;
constexpr quint16 kVkNext = 0x22;
constexpr quint16 kVkApps = 0x5D;
constexpr quint16 kVkF5 = 0x74;
constexpr quint16 kVkF10 = 0x79;

// Points per page that "Reduce Points x Page" starts from when a chart
// shows all its points.
constexpr int kFirstReducedPoints = 10;

} // namespace

void TFormNVXChildCustom::FormCreate(TObject* sender)
{
    TFormNVXChildVoid::FormCreate(sender);
    DesignMode = false;
}

// A module shows its data when it first appears: the refresh runs once the
// window is on screen, unless a refresh came first (a restored scheme).
void TFormNVXChildCustom::FormShow(TObject* sender)
{
    TFormNVXChildVoid::FormShow(sender);
    // This skips the deferral when a refresh has already run or is already queued.
    if (m_refreshed || m_firstRefreshPending)
        return;
    m_firstRefreshPending = true;
    // The zero-delay timer runs after the show completes. It is bound to this window, so it is
    // dropped if the window is deleted first. The flags are checked again because a refresh may
    // have come in between.
    QTimer::singleShot(0, this, [this] {
        m_firstRefreshPending = false;
        if (m_refreshed || Closing)
            return;
        try {
            RefreshAll();
        } catch (const Exception& e) {
            // An exception is shown as a warning because nothing up the event loop could catch it.
            ShowWarning(e.message());
        }
    });
}

// F5 refreshes; the context-menu key (or Shift+F10) opens the popup of the
// focused grid, else of the chart on the page shown; Alt+PgUp and Alt+PgDn
// page that chart.
void TFormNVXChildCustom::FormKeyDown(TObject* sender, quint16& key, TShiftState shift)
{
    TFormNVXChildVoid::FormKeyDown(sender, key, shift);
    // The chart that is shown is the first visible one in component order.
    TDBChart* shownChart = nullptr;
    for (TDBChart* chart : owned<TDBChart>())
        if (chart->isVisible()) {
            shownChart = chart;
            break;
        }
    if (key == kVkF5 && shift == TShiftState()) {
        // The Enabled test keeps F5 from starting a refresh while another is running, since
        // BtnRefreshClick disables the button.
        if (BtnRefresh() && BtnRefresh()->Enabled())
            BtnRefreshClick(this);
    } else if (key == kVkApps || (key == kVkF10 && shift == TShiftState(ssShift))) {
        auto* grid = dynamic_cast<TEnhDBGrid*>(ActiveControl());
        // A focused grid takes precedence over the chart that is shown.
        TControl* target = grid ? static_cast<TControl*>(grid) : shownChart;
        TPopupMenu* menu = target ? target->PopupMenu() : nullptr;
        if (!menu)
            return;
        // Setting PopupComponent lets popupGridTarget and popupChartTarget act on this control.
        // The menu opens at the control's top-left corner.
        menu->SetPopupComponent(target);
        const QPoint at = target->ClientToScreen(QPoint(0, 0));
        menu->Popup(at.x(), at.y());
    } else if ((key == kVkPrior || key == kVkNext) && shift == TShiftState(ssAlt) && shownChart) {
        shownChart->SetPage(shownChart->Page() + (key == kVkNext ? 1 : -1));
    } else {
        return;
    }
    // Only handled keys reach this point. Every other key returned above with its value kept.
    key = 0;
}

void TFormNVXChildCustom::DBGridDblClick(TObject* sender)
{
    if (auto* grid = dynamic_cast<TEnhDBGrid*>(sender))
        grid->ShowRecord();
}

void TFormNVXChildCustom::DBChartMouseDown(TObject* sender, TMouseButton, TShiftState, int x, int)
{
    auto* chart = dynamic_cast<TDBChart*>(sender);
    if (!chart)
        return;
    // A press within kPagingEdge of the left edge goes back one page, and one near the right edge
    // goes forward one page. Presses elsewhere, and the y coordinate, are ignored.
    if (x < kPagingEdge)
        chart->SetPage(chart->Page() - 1);
    else if (x > chart->Width() - kPagingEdge)
        chart->SetPage(chart->Page() + 1);
}

// ---------------------------------------------------------------- grid popup

TEnhDBGrid* TFormNVXChildCustom::popupGridTarget() const
{
    TPopupMenu* menu = PopupMenuDefGrid();
    // The menu's popup component decides. The active grid is the fallback when no grid opened the
    // menu.
    if (auto* grid = menu ? dynamic_cast<TEnhDBGrid*>(menu->PopupComponent()) : nullptr)
        return grid;
    return dynamic_cast<TEnhDBGrid*>(ActiveControl());
}

void TFormNVXChildCustom::PopDefGridShowRecClick(TObject*)
{
    if (TEnhDBGrid* grid = popupGridTarget())
        grid->ShowRecord();
}

void TFormNVXChildCustom::PopDefGridExportClick(TObject*)
{
    TEnhDBGrid* grid = popupGridTarget();
    if (!grid)
        return;
    IMainServices* services = MainServices();
    if (!services) {
        ShowMessage(QStringLiteral("Export and print are not available without the main window."));
        return;
    }
    TStreamHolder* filters = SHExportFilters();
    services->ExportPrintGrid(grid, filters ? filters->GetStream() : nullptr, grid->GridCaption());
}

void TFormNVXChildCustom::PopDefGridDoCustomClick(TObject*)
{
    TEnhDBGrid* grid = popupGridTarget();
    // Modified is set only when Customize returns true.
    if (grid && grid->Customize())
        Modified = true;
}

void TFormNVXChildCustom::PopDefGridRestoreSetClick(TObject*)
{
    if (TEnhDBGrid* grid = popupGridTarget()) {
        grid->RestoreDefault();
        grid->SetCellStyle(csRaised);
    }
}

// ---------------------------------------------------------------- chart popup

TDBChart* TFormNVXChildCustom::popupChartTarget() const
{
    TPopupMenu* menu = PopupMenuDefGraph();
    // There is no fallback here: with no chart as popup component, every chart command does
    // nothing.
    return menu ? dynamic_cast<TDBChart*>(menu->PopupComponent()) : nullptr;
}

void TFormNVXChildCustom::PopDefGrafView3DItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chart->SetView3D(ToggleChecked(MenuItem(QStringLiteral("PopDefGrafView3DItem"))));
}

void TFormNVXChildCustom::PopDefGrafLegendaItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chart->Legend()->SetVisible(ToggleChecked(MenuItem(QStringLiteral("PopDefGrafLegendaItem"))));
}

void TFormNVXChildCustom::PopLabelsItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chartcmd::ShowMarks(*chart, ToggleChecked(MenuItem(QStringLiteral("PopLabelsItem"))));
}

void TFormNVXChildCustom::PopDefGrafLabelsXVertItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chart->BottomAxis()->SetLabelsAngle(ToggleChecked(MenuItem(QStringLiteral("PopDefGrafLabelsXVertItem"))) ? 90 : 0);
}

void TFormNVXChildCustom::PopDefGrafBackGrayItemClick(TObject*)
{
    TDBChart* chart = popupChartTarget();
    if (!chart)
        return;
    // When ToggleChecked returns true the background image is cleared. Otherwise the pattern comes
    // from the refresh panel's holder, else the child pattern, else the main window's holder.
    if (ToggleChecked(MenuItem(QStringLiteral("PopDefGrafBackGrayItem")))) {
        chart->SetBackImage(QImage());
        return;
    }
    TPatternPanel* strip = PanelRefresh();
    TPatternHolder* holder = strip && strip->PatternHolder() ? strip->PatternHolder() : ChildPattern();
    if (!holder && MainServices())
        holder = MainServices()->ChildPatternHolder();
    chart->SetBackImage(chartcmd::ChildBackground(holder));
}

void TFormNVXChildCustom::PopDefGrafIncPPPItemClick(TObject*)
{
    TDBChart* chart = popupChartTarget();
    // A value of 0 means all points on one page, and it is left as it is.
    if (chart && chart->MaxPointsPerPage() > 0)
        chart->SetMaxPointsPerPage(chart->MaxPointsPerPage() + 1);
}

// For example, 5 becomes 4, while 1 stays 1. From 0 it starts at 10 and lowers by one while the
// chart still reports a single page. So if seven points fit one page and six give two, it stops at
// 6.
void TFormNVXChildCustom::ReducePointsPerPage(TDBChart& chart)
{
    const int points = chart.MaxPointsPerPage();
    if (points >= 2) {
        chart.SetMaxPointsPerPage(points - 1);
    } else if (points == 0) {
        chart.SetMaxPointsPerPage(kFirstReducedPoints);
        // Down to the first count that pages at all; one point a page is
        // the least there is.
        while (chart.NumPages() == 1 && chart.MaxPointsPerPage() > 1)
            chart.SetMaxPointsPerPage(chart.MaxPointsPerPage() - 1);
    }
}

void TFormNVXChildCustom::PopDefGrafDecPPPItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        ReducePointsPerPage(*chart);
}

void TFormNVXChildCustom::PopDefGrafAllPPPItemClick(TObject*)
{
    // Zero shows all points on one page, the case that the increase command leaves alone and that
    // Reduce starts paging from.
    if (TDBChart* chart = popupChartTarget())
        chart->SetMaxPointsPerPage(0);
}

void TFormNVXChildCustom::PopDefGrafCopyBmpItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chartout::CopyToClipboardBitmap(*chart);
}

void TFormNVXChildCustom::PopDefGrafCopyEmfItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chartout::CopyToClipboardMetafile(*chart);
}

void TFormNVXChildCustom::PopDefGrafSaveItemClick(TObject*)
{
    if (TDBChart* chart = popupChartTarget())
        chartcmd::SaveChartWithDialog(*chart);
}

// Both print items share this, differing only in orientation.
void TFormNVXChildCustom::printChart(bool landscape)
{
    if (TDBChart* chart = popupChartTarget())
        chartcmd::PrintChart(*chart, landscape);
}

void TFormNVXChildCustom::PopDefGrafPrintPortraitItemClick(TObject*)
{
    printChart(false);
}

void TFormNVXChildCustom::PopDefGrafPrintLandScapeItemClick(TObject*)
{
    printChart(true);
}
