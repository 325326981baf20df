// Opening the windows of project objects and of the Specials menu. The
// window classes belong to higher layers: they are made by class name
// through the class registry, where those layers register them.
#include "core/mainwin/FMain.h"

#include "core/LaySaver.h"
#include "core/MessRes.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/ChildFactory.h"
#include "core/mainwin/MdiClient.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <memory>

namespace {

struct TSpecialClass {
    const char* name;
    int kindCode;
    const char* title; // as the Specials menu names it
};
constexpr TSpecialClass kSpecialClasses[] = {
    {"TFormNVXChildMixer", 34, "Data Mixer"},         {"TFormNVXChildCalcFields", 35, "Calculated Fields"},
    {"TFormNVXChildStatistics", 36, "Statistics"},    {"TFormNVXChildGraphic", 37, "Graph"},
    {"TFormNVXChildRecGroup", 38, "Record Grouping"},
};

// The lowest number not shown by an open window of the class, so that two
// windows never share a caption ("<n> - <designed caption>").
int lowestFreeNumber(const QList<TFormNVXChildVoid*>& windows, const QString& className,
                     const TFormNVXChildVoid* except)
{
    QSet<int> used;
    for (const TFormNVXChildVoid* window : windows) {
        if (window == except || window->ClassName() != className)
            continue;
        const QString caption = window->Caption();
        const qsizetype dash = caption.indexOf(QStringLiteral(" - "));
        bool ok = false;
        const int n = dash > 0 ? caption.left(dash).toInt(&ok) : 0;
        if (ok)
            used.insert(n);
    }
    int n = 1;
    while (used.contains(n))
        ++n;
    return n;
}

// What the user calls the windows of a class.
QString kindOfWindowClass(const QString& className)
{
    static const QHash<QString, QString> kinds{{QStringLiteral("TFormNVXChildTable"), QStringLiteral("Table")},
                                               {QStringLiteral("TFormNVXChildQuery"), QStringLiteral("Query")},
                                               {QStringLiteral("TFormNVXChildDataForm"), QStringLiteral("Data form")},
                                               {QStringLiteral("TFormNVXChildCustom"), QStringLiteral("Analysis module")}};
    return kinds.value(className, className);
}

} // namespace

void DiscardUnattachedWindow(TFormNVXChildVoid* window)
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

// A child is kept (in its object, in the Windows menu) only while it
// lives and is not closing: one closed while it was being prepared has
// been reported closed already, and goes.
bool TFormNorvexMain::stillOpen(const QPointer<TFormNVXChildVoid>& window)
{
    return window && !window->Closing && !window->isDestroying();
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
    QPointer<TFormNVXChildVoid> prepared; // the window once Prepare runs: it may go meanwhile
    bool preparing = false;
    try {
        {
            const TDefinitionReadScope readingOnly;
            window = createChild(className);
        }
        if (!window) {
            // The layer that makes these windows is not in this program.
            ShowMessage(QStringLiteral("%1 windows are not part of the program yet: the object can not be opened.")
                            .arg(kindOfWindowClass(className)));
            return nullptr;
        }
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
        prepared = window;
        preparing = true;
        window->Prepare();
    } catch (const Exception&) {
        DiscardUnattachedWindow(preparing ? prepared.data() : window);
        ShowMessage(Msg::UnableToOpenObject);
        return nullptr;
    }
    if (!stillOpen(prepared))
        return nullptr; // closed while it opened: nothing to keep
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
        ShowMessage(QStringLiteral("The %1 window is not part of the program yet.").arg(QLatin1String(special->title)));
        return nullptr;
    }
    window->SetCaption(QString::number(lowestFreeNumber(MDIChildren(), className, window)) + QStringLiteral(" - ")
                       + window->Caption());
    AttachChild(window, this);
    window->KindCode = special->kindCode;
    const QPointer<TFormNVXChildVoid> prepared(window);
    window->Prepare();
    if (!stillOpen(prepared))
        return nullptr;
    AddWindowMenuItem(window);
    return window;
}
