#pragma once
// The commands every chart popup offers (the graph window's options menu
// and the analysis modules' chart menu): the background, saving in the
// three picture formats, and printing on one page.

#include <QImage>
#include <QString>

class TDBChart;
class TPatternHolder;

namespace chartcmd {

// The save dialog's filter: bitmap, metafile, enhanced metafile, all files.
const QString& SaveFilter();

// The file a chart is saved as: a name without extension (or ending in a
// point) gets the extension of the filter chosen (1 to 4: ".BMP", ".WMF",
// ".EMF", ".BMP").
QString SaveFileName(QString fileName, int filterIndex);

// Saves the chart under `fileName` as the save dialog's filter index asks
// (see SaveFileName), under the hourglass. False, after saying why, when
// the extension is not .BMP, .WMF or .EMF (nothing is written) or the file
// cannot be written.
bool SaveChartAs(TDBChart& chart, const QString& fileName, int filterIndex);

// Asks for a file with the save dialog and saves the chart there.
void SaveChartWithDialog(TDBChart& chart);

// Asks with the print dialog and prints the chart on one page.
void PrintChart(TDBChart& chart, bool landscape);

// The child windows' background pattern as a chart shows it (recoloured
// when the holder has a recoloured copy); null without a holder.
QImage ChildBackground(TPatternHolder* holder);

// Shows or hides the marks of every active series.
void ShowMarks(TDBChart& chart, bool visible);

} // namespace chartcmd
