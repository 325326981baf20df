#include "core/DialogBorder.h"

#include <QDialog>

void ApplyDialogBorder(QDialog& dialog)
{
    // CustomizeWindowHint: exactly these buttons, whatever the platform's
    // defaults for a window of this kind.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setSizeGripEnabled(false);
}

void FixDialogSize(QDialog& dialog)
{
    dialog.setFixedSize(dialog.size());
}
