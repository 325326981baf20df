/*
 * Chooses the service for all modal user interaction: a pointer set through setUiService, or else
 * a Qt service built on first use. The shorthand functions and busy-cursor guards all go through
 * UiService(), so a test that sets its own service sees every call.
 */
#include "platform/classlib/UiService.h"

#include "platform/classlib/QtUiService.h"

namespace {

IUiService*& currentService()
{
    // nullptr means no service is set and the Qt one answers.
    static IUiService* service = nullptr;
    return service;
}

} // namespace

IUiService& UiService()
{
    if (IUiService* s = currentService())
        return *s;
    // Constructed on the first call that finds no service set, then kept for the program's life.
    static QtUiService qtService;
    return qtService;
}

IUiService* setUiService(IUiService* service)
{
    IUiService* previous = currentService();
    currentService() = service;
    return previous;
}

void ShowMessage(const QString& text)
{
    UiService().showMessage(TMessageKind::Plain, text);
}

void ShowInformation(const QString& text)
{
    UiService().showMessage(TMessageKind::Information, text);
}

void ShowWarning(const QString& text)
{
    UiService().showMessage(TMessageKind::Warning, text);
}

void ShowError(const QString& text)
{
    UiService().showMessage(TMessageKind::Error, text);
}

TConfirmResult Confirm(const QString& text, TConfirmButtons buttons)
{
    return UiService().confirm(text, buttons);
}

// The service is captured here, so the matching end goes to it even if another service is set
// meanwhile.
TBusyCursorGuard::TBusyCursorGuard(TBusyCursor cursor) : m_service(UiService())
{
    m_service.beginBusyCursor(cursor);
}

TBusyCursorGuard::~TBusyCursorGuard()
{
    m_service.endBusyCursor();
}
