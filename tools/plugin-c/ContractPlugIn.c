/* A plug-in without windows, in plain C: it tells the program's windows
   when it starts and when it stops, through the host's notify. */
#include "quarvel/QuarvelPlugin.h"

#include <stddef.h>

QV_PLUGIN_MANIFEST("Contract Check", "A plug-in in C that only sends events", "", 1, 0, 0, 0);

QV_PLUGIN_ICON("/* XPM */\n"
               "static char *icon[] = {\n"
               "\"4 4 2 1\",\n"
               "\". c #00FF00\",\n"
               "\"# c #000080\",\n"
               "\"..##\",\n"
               "\"..##\",\n"
               "\"##..\",\n"
               "\"##..\"};\n");

static const QvHostApi* g_host = NULL;
static QvPluginObject g_object;

static void send(const char* action, QvValue value)
{
    if (g_host && g_host->notify)
        g_host->notify(g_host->host, action, &value);
}

static void* create_window(QvPluginObject* self)
{
    (void)self;
    return NULL; /* no window: the program stops the plug-in again */
}

static void stop(QvPluginObject* self)
{
    QvValue none = {QV_VALUE_NULL, 0, 0.0, ""};
    (void)self;
    send("CONTRACTOBJECTSTOP", none);
}

QvPluginObject* qv_plugin_start(const QvHostApi* host)
{
    QvValue version = {QV_VALUE_INTEGER, 0, 0.0, ""};
    if (!host || host->abi_version != QV_PLUGIN_ABI_VERSION)
        return NULL;
    g_host = host;
    g_object.abi_version = QV_PLUGIN_ABI_VERSION;
    g_object.flags = QV_PLUGIN_UNLOAD;
    g_object.user = NULL;
    g_object.create_window = create_window;
    g_object.notify_window = NULL;
    g_object.stop = stop;
    version.integer = host->abi_version;
    send("CONTRACTSTART", version);
    return &g_object;
}

void qv_plugin_stop(void)
{
    QvValue text = {QV_VALUE_TEXT, 0, 0.0, "bye"};
    send("CONTRACTSTOP", text);
    g_host = NULL;
}
