// The plug-in the manager's tests start, built several times with other
// flags and manifests (TP_* definitions). Its windows record what reaches
// them in the property "received"; every notification is also appended to
// the application's property "pluginOrder" (the window's title), so a test
// sees the order across windows. A window whose property "throwOnNotify"
// is set throws instead.
//
// Faults on demand: TP_START_NULL (start gives no object), TP_START_THROWS
// (start throws what is no std::exception), TP_OTHER_ABI (an object of
// another contract version), TP_THROW_ON_WINDOW=n (the n-th create_window
// throws).

#include "quarvel/QuarvelPlugin.h"

#include <QApplication>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#if defined(TP_NO_MANIFEST)
// No manifest: not a plug-in.
#elif defined(TP_BAD_MANIFEST)
__attribute__((section(QV_PLUGIN_MANIFEST_SECTION), used)) const char qv_plugin_manifest[] = "not a manifest";
#elif defined(TP_NO_VERSION)
QV_PLUGIN_MANIFEST_NO_VERSION(TP_NAME, "Test plug-in without a version", "");
#else
QV_PLUGIN_MANIFEST(TP_NAME, "Test plug-in", "third", 1, 2, 3, 4);
QV_PLUGIN_ICON("/* XPM */\nstatic char *i[] = {\"2 2 2 1\", \"a c #FF0000\", \"b c #0000FF\", \"ab\", \"ba\"};\n");
#endif

#ifdef TP_MARKER
// Leaves a marker when the library is loaded: the scan must never do it.
__attribute__((constructor)) static void leaveMarker()
{
    if (const char* path = std::getenv("QV_TEST_PLUGIN_MARKER"))
        if (FILE* f = std::fopen(path, "w"))
            std::fclose(f);
}
#endif

#ifndef TP_FLAGS
#define TP_FLAGS QV_PLUGIN_UNLOAD
#endif

namespace {

QvPluginObject g_object{};
const QvHostApi* g_host = nullptr;

int g_windowsAsked = 0;

void* createWindow(QvPluginObject*)
{
    ++g_windowsAsked;
#ifdef TP_THROW_ON_WINDOW
    if (g_windowsAsked == TP_THROW_ON_WINDOW)
        throw 42; // not a std::exception
#endif
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral(TP_NAME));
    return window;
}

void notifyWindow(QvPluginObject*, void* window, const char* action, const QvValue* parms)
{
    auto* widget = static_cast<QWidget*>(window);
    if (QByteArray(action) == "DELETESELF" && widget->property("deleteSelf").toBool()) {
        delete widget; // a plug-in may delete a window it handed over
        return;
    }
    qApp->setProperty("pluginOrder", qApp->property("pluginOrder").toStringList() << widget->windowTitle());
    if (widget->property("throwOnNotify").toBool())
        throw std::runtime_error("this window fails");
    QString value = parms->kind == QV_VALUE_TEXT      ? QString::fromUtf8(parms->text)
                    : parms->kind == QV_VALUE_INTEGER ? QString::number(parms->integer)
                                                      : QStringLiteral("null");
    widget->setProperty("received", widget->property("received").toStringList()
                                        << QString::fromUtf8(action) + QLatin1Char('=') + value);
    // A window told "ECHO" sends an event of its own to the program.
    if (QByteArray(action) == "ECHO" && g_host)
        g_host->notify(g_host->host, "FROMPLUGIN", parms);
    // Told "THREAD", it sends 50 numbered events from a thread of its own.
    if (QByteArray(action) == "THREAD" && g_host) {
        std::thread worker([host = g_host] {
            for (int i = 0; i < 50; ++i) {
                const QvValue n{QV_VALUE_INTEGER, i, 0.0, ""};
                host->notify(host->host, "FROMTHREAD", &n);
            }
        });
        worker.join();
    }
}

} // namespace

// Declared (C linkage, exported) by the header.
QvPluginObject* qv_plugin_start(const QvHostApi* host)
{
    g_host = host;
    g_windowsAsked = 0;
#ifdef TP_START_THROWS
    throw 7;
#endif
    g_object = QvPluginObject{QV_PLUGIN_ABI_VERSION, TP_FLAGS, nullptr, &createWindow, &notifyWindow, nullptr};
#ifdef TP_OTHER_ABI
    g_object.abi_version = 99;
#endif
#ifdef TP_START_NULL
    return nullptr;
#else
    return &g_object;
#endif
}

void qv_plugin_stop(void)
{
    g_host = nullptr;
}
