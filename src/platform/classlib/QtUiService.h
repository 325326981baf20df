#pragma once
// The UI service of the running application: Qt message boxes and
// dialogs, modal to the active window. Busy cursors are Qt override
// cursors and do nothing without a GUI application.

#include "platform/classlib/UiService.h"

#include <vector>

class QtUiService : public IUiService {
public:
    void showMessage(TMessageKind kind, const QString& text, const QString& caption = QString()) override;
    TConfirmResult confirm(const QString& text, TConfirmButtons buttons, const QString& caption = QString()) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<TDatabaseLogin> loginDialog(const QString& databaseName, const QString& userName) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value,
                                    const QString& editMask = QString()) override;
    TFileDialogResult openFileDialog(const TFileDialogOptions& options) override;
    TFileDialogResult saveFileDialog(const TFileDialogOptions& options) override;
    std::optional<QString> folderDialog(const QString& caption, const QString& initialDir) override;
    bool fontDialog(TFont& font, const QString& caption = QString()) override;
    TPrintDialogResult printDialog(const TPrintDialogOptions& options) override;
    void beginBusyCursor(TBusyCursor cursor) override;
    void endBusyCursor() override;

private:
    TFileDialogResult runFileDialog(const TFileDialogOptions& options, bool save);

    // Whether each begun cursor was really set (false without a GUI).
    std::vector<bool> m_cursors;
};
