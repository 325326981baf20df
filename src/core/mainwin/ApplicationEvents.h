#pragma once
// The application's error handler: an exception that escapes an event
// handler ends here, is shown as "Unexpected Error: " followed by its
// message, and the program goes on.

#include <QApplication>

// Delivers an event through QApplication::notify, catching what escapes it.
bool GuardedNotify(QApplication* app, QObject* receiver, QEvent* event);
// Shows "Unexpected Error: " and the message (through the main window's
// handler when it exists).
void ReportUnexpectedError(const QString& message);

// The program's application object.
class TQuarvelApplication : public QApplication {
public:
    TQuarvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
