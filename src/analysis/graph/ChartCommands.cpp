/*
 * Carries out the chart popup commands on a TDBChart. The save filter and the extension rule feed
 * SaveChartAs, which picks one of three chartout writers by the final extension, and
 * SaveChartWithDialog puts the save dialog in front of it. Printing goes through the print dialog
 * to a QPrinter, on one page. Writing and printing run under the hourglass, and any Exception they
 * raise is shown as a warning instead of being passed on.
 */
#include "analysis/graph/ChartCommands.h"

#include "components/pattern/PatPanel.h"
#include "platform/chart/ChartOutput.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"

#include <QFileInfo>
#include <QPrinter>
#include <algorithm>

namespace chartcmd {

const QString& SaveFilter()
{
    static const QString filter = QStringLiteral("Bitmap Files(*.bmp)|*.BMP|Windows Metafile (*.wmf)|*.WMF|"
                                                 "Enhanced Metafile (*.emf)|*.EMF|All Files (*.*)|*.*");
    return filter;
}

// Trailing points are dropped first, so "chart." with filter 3 becomes "chart.EMF"; a name that
// already has a suffix keeps it, whatever the filter. The index is clamped, so 0 acts as 1 and 7
// acts as 4, and index 4 (All Files) falls back to ".BMP".
QString SaveFileName(QString fileName, int filterIndex)
{
    static const char* const kByFilter[] = {".BMP", ".WMF", ".EMF", ".BMP"};
    while (fileName.endsWith(QLatin1Char('.')))
        fileName.chop(1);
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1String(kByFilter[std::clamp(filterIndex, 1, 4) - 1]);
    return fileName;
}

bool SaveChartAs(TDBChart& chart, const QString& chosen, int filterIndex)
{
    const QString fileName = SaveFileName(chosen, filterIndex);
    // Upper-cased so that "graph.wmf" matches ".WMF"; any other suffix leaves save null.
    const QString extension = QLatin1Char('.') + QFileInfo(fileName).suffix().toUpper();
    void (*save)(TDBChart&, const QString&) = nullptr;
    if (extension == QLatin1String(".BMP"))
        save = chartout::SaveToBitmapFile;
    else if (extension == QLatin1String(".WMF"))
        save = chartout::SaveToMetafile;
    else if (extension == QLatin1String(".EMF"))
        save = chartout::SaveToMetafileEnh;
    if (!save) {
        ShowWarning(QStringLiteral("The graph was not saved: \"%1\" does not end in .BMP, .WMF or .EMF, the "
                                   "formats a graph is saved in.")
                        .arg(QFileInfo(fileName).fileName()));
        return false;
    }
    try {
        THourglassCursor busy;
        save(chart, fileName);
    } catch (const Exception& e) {
        ShowWarning(e.message());
        return false;
    }
    return true;
}

void SaveChartWithDialog(TDBChart& chart)
{
    TFileDialogOptions options;
    options.caption = QStringLiteral("Save Graph");
    options.filter = SaveFilter();
    options.filterIndex = 1;
    if (const TSaveChoice chosen = ChooseSaveFile(options, SaveFileName))
        SaveChartAs(chart, chosen.fileName, chosen.filterIndex);
}

void PrintChart(TDBChart& chart, bool landscape)
{
    QPrinter printer;
    TPrintDialogOptions options;
    options.caption = QStringLiteral("Print Graph");
    options.printer = &printer;
    options.allowPageRange = false;
    options.maxPage = 1;
    const TPrintDialogResult chosen = UiService().printDialog(options);
    if (!chosen)
        return;
    // A file chosen in the dialog redirects the printer's output to that file.
    if (!chosen.outputFileName.isEmpty())
        printer.setOutputFileName(chosen.outputFileName);
    try {
        THourglassCursor busy;
        chartout::Print(chart, printer, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    } catch (const Exception& e) {
        ShowWarning(e.message());
    }
}

QImage ChildBackground(TPatternHolder* holder)
{
    if (!holder)
        return QImage();
    // The recoloured copy wins whenever it is not null; otherwise the pattern's own image is used.
    return holder->recoloured().isNull() ? holder->Pattern()->image() : holder->recoloured();
}

void ShowMarks(TDBChart& chart, bool visible)
{
    // Inactive series keep their marks as they were.
    for (int i = 0; i < chart.SeriesCount(); ++i)
        if (chart.Series(i)->Active())
            chart.Series(i)->Marks()->SetVisible(visible);
}

} // namespace chartcmd
