#include "core/mainwin/Program.h"

#include "core/mainwin/FSplit.h"

#include <QApplication>

TProgramStart StartProgram(const TMainWindowOptions& options, const std::function<void()>& createReportPreview)
{
    TProgramStart start;
    // 1. The splash, without owner, shown at once.
    start.splash = new TFormSplit;
    start.splash->show();
    QApplication::processEvents();
    // 2. The application's title is the main window's own title: Qt's
    // display name would be appended to every dialog's caption.
    // 3. The main window, disabled until the splash closes.
    start.mainWindow = new TFormNorvexMain(options);
    start.splash->WatchMainWindow(start.mainWindow);
    // 4. The one report preview window of the run.
    if (createReportPreview)
        createReportPreview();
    start.mainWindow->show();
    return start;
}
