/*
 * Adds the shared OK and Cancel row with fixed names and captions, then connects OK's click to
 * `onOk` with the dialog as context. Whether the dialog closes is left to that handler.
 */
#include "analysis/anldialogs/AnlDlgButtons.h"

#include <QDialog>
#include <QPushButton>

TOkCancelButtons AddParmDialogButtons(QDialog* dialog, QBoxLayout* layout, QWidget* parent,
                                      const std::function<void()>& onOk)
{
    const TOkCancelButtons buttons = AddOkCancelRow(dialog, layout, parent, QStringLiteral("BtnOk"),
                                                    QStringLiteral("OK"), QStringLiteral("BtnCancel"),
                                                    QStringLiteral("Cancel"));
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, onOk);
    return buttons;
}
