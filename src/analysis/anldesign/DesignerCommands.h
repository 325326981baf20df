#pragma once
// Commands the module and data form inspectors share: starting on the main
// window's object, opening and closing the designed window's datasets,
// copying a component, naming a pasted one, the designed window's clipboard
// keys and a control's font.

#include "platform/controls/ControlTypes.h"

#include <QString>

class IInspectorHost;
class TComponent;
class TControl;
class TInspectorFrame;
struct TDesignerStart;

// Gives `inspector` the object's name and description; an existing object
// also shows its name in the title and is not checked as a new one on OK.
void ApplyDesignerStart(TInspectorFrame& inspector, const TDesignerStart& start);

// Opens every enhanced query of `window` under the hourglass; the first
// that fails is reported and stops the others.
void OpenQueriesOf(TComponent* window);
void CloseDataSetsOf(TComponent* window);

// Puts `component` on the clipboard; false (and said) when it cannot be
// written.
bool CopyComponentSaying(TComponent* component);

// The name `pasted` takes in its owner: its stored name when no other
// component of the owner carries it (the name the paste gave it for a
// moment does not count), else the first free prefix<n>.
QString PastedComponentName(const TComponent* pasted, const QString& storedName, const QString& prefix);

// The tool button a key of the designed window stands for: Ctrl+C
// "BtnCopy", Ctrl+V "BtnPaste", Ctrl+X "BtnCut", Ctrl+Z "BtnDelete";
// nullptr for any other key.
const char* ClipboardKeyButton(quint16 key, TShiftState shift);

// The font dialog on `control`'s font; true when the control took a new one.
bool ChooseControlFont(IInspectorHost& host, TControl& control);
