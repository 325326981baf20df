#pragma once
// The start of Quarvel: the splash window, the application's title, the
// main window (created disabled), then the message loop. When the main
// window is first shown the splash's timer starts; it closes the splash
// and enables the main window.

#include "core/mainwin/FMain.h"

#include <QPointer>
#include <functional>

class TFormSplit;

struct TProgramStart {
    QPointer<TFormSplit> splash;
    TFormNorvexMain* mainWindow = nullptr; // owned by the caller
};

// Steps 1 to 4 of the start and showing the main window; the caller runs
// the message loop and frees the main window after it. `createReportPreview`
// makes the one report preview window of the run (step 4): it lives in a
// layer above this one, so the program hands it in.
TProgramStart StartProgram(const TMainWindowOptions& options,
                           const std::function<void()>& createReportPreview = {});
