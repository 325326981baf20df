// A small plug-in: each start opens a window that lists, newest last, the
// events the program broadcasts to its windows, and can send one of its own.

#include "quarvel/QuarvelPlugin.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

QV_PLUGIN_MANIFEST("Broadcast Monitor", "Lists the events the program sends to its windows", "", 1, 0, 0, 1);

QV_PLUGIN_ICON("/* XPM */\n"
               "static char *icon[] = {\n"
               "\"16 16 3 1\",\n"
               "\"  c None\",\n"
               "\". c #1E5AA8\",\n"
               "\"o c #F2B01E\",\n"
               "\"                \",\n"
               "\"  ............  \",\n"
               "\"  .oooooooooo.  \",\n"
               "\"  .o........o.  \",\n"
               "\"  .oooooooooo.  \",\n"
               "\"  .o......ooo.  \",\n"
               "\"  .oooooooooo.  \",\n"
               "\"  .o.......oo.  \",\n"
               "\"  .oooooooooo.  \",\n"
               "\"  .o.....oooo.  \",\n"
               "\"  .oooooooooo.  \",\n"
               "\"  ............  \",\n"
               "\"      ....      \",\n"
               "\"    ........    \",\n"
               "\"                \",\n"
               "\"                \"};\n");

namespace {

// Set by qv_plugin_start and cleared by qv_plugin_stop. The send button reads it at click time, so
// a click after stop sends nothing.
const QvHostApi* g_host = nullptr;
// The one object whose address the host receives. It is refilled on every start.
QvPluginObject g_object{};

// A null pointer gives an empty string, and a boolean shows as its integer. Text is quoted, so
// "bye" shows as "\"bye\"". Any other kind, null included, shows as Null.
QString valueText(const QvValue* v)
{
    if (!v)
        return QString();
    switch (v->kind) {
    case QV_VALUE_INTEGER:
    case QV_VALUE_BOOLEAN:
        return QString::number(v->integer);
    case QV_VALUE_NUMBER:
        return QString::number(v->number);
    case QV_VALUE_TEXT:
        return QStringLiteral("\"%1\"").arg(QString::fromUtf8(v->text));
    default:
        return QStringLiteral("Null");
    }
}

// A push button with room beside its text: the style's own size leaves the
// longer captions touching the button's frame.
class RoomyButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Widens the style's hint by two average character widths and keeps its height; with an
    // average width of 7 pixels the button is 14 pixels wider.
    QSize sizeHint() const override
    {
        return QPushButton::sizeHint() + QSize(2 * fontMetrics().averageCharWidth(), 0);
    }
    // Without this the layout could shrink the button back below the widened hint.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Called for each window the host wants. The plug-in keeps no pointer to the widget, and the
// children are parented to it so they go with it. notifyWindow finds the list again only by the
// object name set below, so the two names must match.
void* createWindow(QvPluginObject*)
{
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Broadcast Monitor"));
    window->resize(360, 240);
    auto* column = new QVBoxLayout(window);
    column->addWidget(new QLabel(QStringLiteral("Broadcasts received:"), window));
    auto* list = new QListWidget(window);
    list->setObjectName(QStringLiteral("ListBroadcasts"));
    column->addWidget(list);
    auto* row = new QHBoxLayout;
    auto* send = new RoomyButton(QStringLiteral("&Send DATASETCHANGING"), window);
    auto* clear = new RoomyButton(QStringLiteral("C&lear"), window);
    row->addWidget(send);
    row->addStretch();
    row->addWidget(clear);
    column->addLayout(row);
    QObject::connect(clear, &QPushButton::clicked, list, &QListWidget::clear);
    // The window is the context object, so the connection ends when the window is destroyed.
    QObject::connect(send, &QPushButton::clicked, window, [] {
        if (g_host && g_host->notify) {
            const QvValue none{QV_VALUE_NULL, 0, 0.0, ""};
            g_host->notify(g_host->host, "DATASETCHANGING", &none);
        }
    });
    return window;
}

// Appends one line as time, action and value separated by two spaces, for example "14:03:07
// DATASETCHANGING  Null", then scrolls so the newest line is visible. A window without the named
// list is ignored.
void notifyWindow(QvPluginObject*, void* window, const char* action, const QvValue* parms)
{
    // The cast relies on window being a pointer that createWindow returned.
    auto* list = static_cast<QWidget*>(window)->findChild<QListWidget*>(QStringLiteral("ListBroadcasts"));
    if (!list)
        return;
    list->addItem(QStringLiteral("%1  %2  %3")
                      .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), QString::fromUtf8(action),
                           valueText(parms)));
    list->scrollToBottom();
}

} // namespace

// Declared (C linkage, exported) by the header.
QvPluginObject* qv_plugin_start(const QvHostApi* host)
{
    // A null host or a different ABI version gets a null object back, and g_host stays untouched.
    if (!host || host->abi_version != QV_PLUGIN_ABI_VERSION)
        return nullptr;
    g_host = host;
    // The fields are filled in declaration order: ABI version, flags, user, create_window,
    // notify_window and stop. The flags combine QV_PLUGIN_UNLOAD and QV_PLUGIN_MULTIPLE, and stop
    // is left null.
    g_object = QvPluginObject{QV_PLUGIN_ABI_VERSION, QV_PLUGIN_UNLOAD | QV_PLUGIN_MULTIPLE, nullptr, &createWindow,
                              &notifyWindow, nullptr};
    return &g_object;
}

void qv_plugin_stop(void)
{
    // From here on the send button's lambda finds no host and does nothing.
    g_host = nullptr;
}
