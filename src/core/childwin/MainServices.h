#pragma once
// IMainServices: what child windows and dialogs ask of the main window,
// reached through one program-wide accessor so that the base windows do not
// depend on the main window's class. There is no main window in tests of
// single windows (and before the main window exists): the accessor then
// gives nullptr and the callers do nothing.

#include <QString>

class QIODevice;
class QMdiArea;
class QWidget;
class TComponent;
class TFormNVXChildVoid;
class Variant;

class IMainServices {
public:
    virtual ~IMainServices() = default;

    // The MDI client that child windows are shown in (nullptr: none).
    virtual QMdiArea* MdiArea() const = 0;
    // Calls AppNotify(sender, action, parms) on every child window.
    virtual void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) = 0;
    // Keeps a closing window's layout text in the window's project object,
    // when it has one. The stream holds the text from its start.
    virtual void StoreChildLayout(TFormNVXChildVoid* window, QIODevice& stream) = 0;
    // Shows the help page of `key` (a window class name or a topic) at
    // `anchor`; nothing when there is no help for it.
    virtual void ShowHelpTopic(const QString& key, const QString& anchor) = 0;
    // Shows the context help of a control (by its name); nothing when none.
    virtual void ShowContextHelp(QWidget* control) = 0;
};

// The main window's services, or nullptr when there is no main window.
IMainServices* MainServices();
// Makes `services` current (not owned; nullptr when the main window goes).
void setMainServices(IMainServices* services);
