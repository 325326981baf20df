#pragma once
// The name a save writes under. A save dialog sees the name as typed; the
// file written may carry an extension added afterwards (by the filter
// chosen, or the kind of file). Every save asks about that final name here:
// a file of that name is replaced only after Yes, and No brings the dialog
// back for another name. The dialog itself is told not to ask, so the
// question comes once, about the file that would really be replaced.

#include "platform/classlib/UiService.h"

#include <QStringList>
#include <functional>

struct TSaveChoice {
    QString fileName;    // the final name; empty when nothing is to be saved
    int filterIndex = 1; // the filter pair chosen last (1-based)
    explicit operator bool() const { return !fileName.isEmpty(); }
};

// The final name of a chosen one, given the filter pair chosen (1-based).
using TSaveNameCompletion = std::function<QString(const QString& chosen, int filterIndex)>;

// Runs the save dialog of `options` until the user gives a name whose
// final form (`complete`, or the name as chosen) is free or may be
// replaced, or cancels.
TSaveChoice ChooseSaveFile(const TFileDialogOptions& options, const TSaveNameCompletion& complete = {});

// The completion most saves use: `extensions[i]` (".TXT" or "TXT") for
// filter pair i + 1, the last one for any later pair, added to a name that
// has none (a name ending in "." counts as having none; the point is not
// doubled). An empty extension adds nothing.
TSaveNameCompletion ExtensionByFilter(QStringList extensions);

// "The file ... already exists. Do you want to replace it?"
QString ReplaceFileQuestion(const QString& path);
