/*
 * Routes every event through a notify override that catches the program's Exception and
 * std::exception, reports the message and lets the event loop go on.
 */
#include "core/mainwin/ApplicationEvents.h"

#include "core/MessRes.h"
#include "core/mainwin/FMain.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <exception>

void ReportUnexpectedError(const QString& message)
{
    if (TFormNorvexMain* main = TFormNorvexMain::instance())
        main->ApplicationEventsException(message);
    else
        ShowError(Msg::UnexpectedError + message);
}

bool GuardedNotify(QApplication* app, QObject* receiver, QEvent* event)
{
    try {
        // Calling the base class by name keeps the virtual override from calling itself again. A
        // caught exception makes the event count as not handled.
        return app->QApplication::notify(receiver, event);
    } catch (const Exception& e) {
        ReportUnexpectedError(e.message());
    } catch (const std::exception& e) {
        ReportUnexpectedError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

TQuarvelApplication::TQuarvelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQuarvelApplication::notify(QObject* receiver, QEvent* event)
{
    return GuardedNotify(this, receiver, event);
}
