#pragma once
// The OK and Cancel row of the parameter dialogs: "OK" (the default
// button, accepting through `onOk`) and "Cancel" (rejecting), named BtnOk
// and BtnCancel.

#include "datasets/DlgParts.h"

#include <functional>

TOkCancelButtons AddParmDialogButtons(QDialog* dialog, QBoxLayout* layout, QWidget* parent,
                                      const std::function<void()>& onOk);
