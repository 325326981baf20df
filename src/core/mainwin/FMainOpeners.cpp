// Opening the windows of project objects and of the Specials menu. The
// window classes belong to higher layers: they are made by class name
// through the class registry, where those layers register them.
#include "core/mainwin/FMain.h"

#include "core/LaySaver.h"
#include "core/MessRes.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/MdiClient.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

namespace {

struct TSpecialClass {
    const char* name;
    int kindCode;
};
constexpr TSpecialClass kSpecialClasses[] = {
    {"TFormNVXChildMixer", 34},      {"TFormNVXChildCalcFields", 35}, {"TFormNVXChildStatistics", 36},
    {"TFormNVXChildGraphic", 37},    {"TFormNVXChildRecGroup", 38},
};

// Frees a window that never became one of the main window's children.
void discardWindow(TFormNVXChildVoid* window)
{
    if (!window)
        return;
    window->Modified = false;
    window->Closing = true;
    if (QMdiSubWindow* sub = window->mdiSubWindow())
        delete sub; // takes the window with it
    else
        delete window;
}

} // namespace

TFormNVXChildVoid* TFormNorvexMain::createChild(const QString& className) const
{
    const TClassInfo* info = TClassRegistry::find(className);
    if (!info || !info->canCreate())
        return nullptr;
    std::unique_ptr<TPersistent> made(info->create(nullptr));
    auto* window = dynamic_cast<TFormNVXChildVoid*>(made.get());
    if (window)
        made.release();
    return window;
}

TFormNVXChildVoid* TFormNorvexMain::openStoredWindow(TNorvexObject* object, const QString& className, int kindCode,
                                                     QWidget* opener, bool useLayout)
{
    if (!object)
        return nullptr;
    if (auto* open = dynamic_cast<TFormNVXChildVoid*>(object->Window)) {
        if (open->WindowState() == wsMinimized)
            open->SetWindowState(wsNormal);
        if (QMdiSubWindow* sub = open->mdiSubWindow())
            m_mdi->setActiveSubWindow(sub);
        return open;
    }
    THourglassCursor busy;
    TFormNVXChildVoid* window = nullptr;
    try {
        window = createChild(className);
        if (!window)
            throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
        window->ReadDefinition(object->Settings);
        if (useLayout && !object->Layout.isEmpty())
            if (TLayoutSaver* saver = window->LayoutSaver()) {
                saver->SetAllowMax(true);
                QBuffer layout(&object->Layout);
                layout.open(QIODevice::ReadOnly);
                saver->LoadLayout(&layout);
            }
        AttachChild(window, opener);
        window->KindCode = kindCode;
        window->Prepare();
    } catch (const Exception&) {
        discardWindow(window);
        ShowMessage(Msg::UnableToOpenObject);
        return nullptr;
    }
    object->Window = window;
    AddWindowMenuItem(window);
    return window;
}

TFormNVXChildVoid* TFormNorvexMain::OpenTableObject(TNorvexObject* object, QWidget* opener, bool useLayout)
{
    return openStoredWindow(object, QStringLiteral("TFormNVXChildTable"), 30, opener, useLayout);
}

TFormNVXChildVoid* TFormNorvexMain::OpenQueryObject(TNorvexObject* object, QWidget* opener, bool useLayout)
{
    return openStoredWindow(object, QStringLiteral("TFormNVXChildQuery"), 31, opener, useLayout);
}

TFormNVXChildVoid* TFormNorvexMain::OpenDataFormObject(TNorvexObject* object)
{
    return openStoredWindow(object, QStringLiteral("TFormNVXChildDataForm"), 32, this, true);
}

TFormNVXChildVoid* TFormNorvexMain::OpenAnalysisObject(TNorvexObject* object)
{
    return openStoredWindow(object, QStringLiteral("TFormNVXChildCustom"), 33, this, true);
}

TFormNVXChildVoid* TFormNorvexMain::NewSpecialChild(const QString& className)
{
    const TSpecialClass* special = nullptr;
    for (const TSpecialClass& c : kSpecialClasses)
        if (className == QLatin1String(c.name))
            special = &c;
    if (!special)
        return nullptr;
    THourglassCursor busy;
    TFormNVXChildVoid* window = createChild(className);
    if (!window) {
        ShowMessage(QStringLiteral("The window %1 is not available in this program yet.").arg(className));
        return nullptr;
    }
    // The new window is counted: it is already in the MDI area.
    window->SetCaption(ChildCountText(className) + QStringLiteral(" - ") + window->Caption());
    AttachChild(window, this);
    window->KindCode = special->kindCode;
    window->Prepare();
    AddWindowMenuItem(window);
    return window;
}
