/*
 * Picks the name a save writes under. ChooseSaveFile runs the UI service's save dialog with the
 * dialog's own overwrite prompt turned off, turns the chosen name into its final form through the
 * completion, and asks about replacing only that final name, reopening the dialog on No.
 * ExtensionByFilter builds the usual completion from one extension per filter pair.
 */
#include "platform/classlib/SaveFileName.h"

#include "platform/classlib/FileDialogFilter.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString ReplaceFileQuestion(const QString& path)
{
    return QStringLiteral("The file %1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path));
}

TSaveNameCompletion ExtensionByFilter(QStringList extensions)
{
    return [extensions = std::move(extensions)](const QString& chosen, int filterIndex) {
        if (extensions.isEmpty())
            return chosen;
        // Out-of-range indexes clamp: with three extensions, filter index 0 uses the first and 5
        // uses the third.
        const int index = std::clamp(filterIndex, 1, int(extensions.size())) - 1;
        return withDefaultExtension(chosen, extensions[index]);
    };
}

TSaveChoice ChooseSaveFile(const TFileDialogOptions& options, const TSaveNameCompletion& complete)
{
    TFileDialogOptions dialog = options;
    dialog.overwritePrompt = false; // asked below, about the name written
    dialog.fileMustExist = false;
    for (;;) {
        const TFileDialogResult chosen = UiService().saveFileDialog(dialog);
        // A cancelled dialog or an empty name ends with an empty choice, which tests false.
        if (!chosen || chosen.fileName().isEmpty())
            return {};
        TSaveChoice out;
        out.filterIndex = chosen.filterIndex;
        out.fileName = complete ? complete(chosen.fileName(), chosen.filterIndex) : chosen.fileName();
        // A completion that gives an empty name also cancels the save.
        if (out.fileName.isEmpty())
            return {};
        const QFileInfo final(out.fileName);
        if (!final.exists() || UiService().confirm(ReplaceFileQuestion(out.fileName), TConfirmButtons::YesNo) == TConfirmResult::Yes)
            return out;
        // No: the dialog again, where the user was, for another name.
        dialog.initialDir = final.absolutePath();
        dialog.fileName = out.fileName;
        dialog.filterIndex = chosen.filterIndex;
    }
}
