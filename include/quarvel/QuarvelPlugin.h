/*
 * The contract between Quarvel and its plug-in libraries.
 *
 * A plug-in is an ELF shared library with the extension ".QVL" in the
 * "PlugIns" folder beside the Quarvel executable, written in C or C++ with
 * this header alone. Everything that crosses the boundary is plain C:
 * numbers, UTF-8 texts owned by the caller for the length of the call, and
 * opaque pointers. A plug-in that opens windows is C++ built against the
 * same Qt 6 libraries as the program (its windows are Qt widgets that the
 * program shows inside its main window).
 *
 * 1. Manifest, read without running any of the library's code.
 *    QV_PLUGIN_MANIFEST puts a QvPluginManifest into the ELF section
 *    ".qvplugin"; the program reads that section from the file when it
 *    scans the folder. A library without the section is not a plug-in.
 *    QV_PLUGIN_ICON may put a small XPM image (its C text, at most
 *    QV_PLUGIN_ICON_MAX_SIDE pixels wide and high and QV_PLUGIN_ICON_MAX_BYTES
 *    long) into the section ".qvplugin.icon": the Plug-ins menu shows it.
 *    Any other image, or a larger one, is not decoded: the menu item then
 *    has no icon.
 *
 * 2. Start. The library defines the two entry points declared at the end
 *    of this header; the declarations give them C linkage and export them
 *    (QV_PLUGIN_EXPORT), also from a library built with hidden visibility.
 *    When the user picks the plug-in in the Plug-ins menu the program
 *    loads the library and calls qv_plugin_start with its table of host
 *    callbacks (valid until qv_plugin_stop returns). The plug-in returns
 *    its QvPluginObject (owned by the library). NULL, an object of another
 *    abi_version, or an exception means the plug-in could not start: the
 *    program says so and unloads the library.
 *
 * 3. Windows. The program calls create_window to get a window: a QWidget*
 *    without parent, returned as void* (NULL: no window; a plug-in without
 *    windows is stopped again at once). From then on the program owns the
 *    widget: it frames it inside the main window (or shows it modally with
 *    QV_PLUGIN_MODAL and deletes it afterwards), deletes it when the user
 *    closes it, and deletes every open one before it stops the plug-in. A
 *    plug-in may delete a window it handed over; its frame closes with it.
 *
 * 4. Broadcasts. notify_window is called for each open window of the
 *    plug-in, from the last opened to the first, with every event the
 *    program broadcasts to its own windows ("OPEN", "CLOSE", "DATASCROLL",
 *    "DATACHANGED" ...). The plug-in sends events of its own through
 *    QvHostApi.notify; the program passes them to its windows only.
 *
 * 5. Stop. The program deletes the plug-in's windows, calls the object's
 *    stop (when set) and then qv_plugin_stop. With QV_PLUGIN_UNLOAD the
 *    library is unloaded afterwards and the next start begins anew;
 *    without it the library stays loaded and the object is reused.
 *
 * Threads. The program calls every entry point and every function of the
 * object on its GUI thread. Of the host's calls, only notify may be called
 * from another thread of the plug-in: the program then runs it later on
 * its GUI thread (the call returns at once; the texts are copied). Such
 * threads must have ended before qv_plugin_stop returns.
 *
 * A C++ plug-in should be compiled with -fno-gnu-unique, or the C library
 * refuses to unload it. Once unloaded, its constant data is gone: a text
 * made with QStringLiteral that someone still holds then points nowhere,
 * so texts that may outlive the library are made at run time
 * (QString::fromUtf8).
 */
#ifndef QUARVEL_PLUGIN_H
#define QUARVEL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QV_PLUGIN_ABI_VERSION 1u
#define QV_PLUGIN_MAGIC "QVPLUG1"

/* Fixed sizes of the manifest's texts, terminating zero included. */
#define QV_PLUGIN_NAME_SIZE 64
#define QV_PLUGIN_TEXT_SIZE 256

typedef struct QvPluginManifest {
    char magic[8];          /* QV_PLUGIN_MAGIC and its zero */
    uint32_t abi_version;   /* QV_PLUGIN_ABI_VERSION */
    uint32_t has_version;   /* 0: the plug-in states no version */
    uint16_t version[4];    /* major, minor, release, build */
    char name[QV_PLUGIN_NAME_SIZE];          /* UTF-8, zero-terminated */
    char description[QV_PLUGIN_TEXT_SIZE];   /* UTF-8, zero-terminated */
    char extra[QV_PLUGIN_TEXT_SIZE];         /* kept, not shown */
} QvPluginManifest;

#define QV_PLUGIN_MANIFEST_SECTION ".qvplugin"
#define QV_PLUGIN_ICON_SECTION ".qvplugin.icon"

#define QV_PLUGIN_MANIFEST(NAME, DESCRIPTION, EXTRA, V1, V2, V3, V4)                                  \
    __attribute__((section(QV_PLUGIN_MANIFEST_SECTION), used)) const QvPluginManifest qv_plugin_manifest = \
        {QV_PLUGIN_MAGIC, QV_PLUGIN_ABI_VERSION, 1u, {V1, V2, V3, V4}, NAME, DESCRIPTION, EXTRA}

#define QV_PLUGIN_MANIFEST_NO_VERSION(NAME, DESCRIPTION, EXTRA)                                          \
    __attribute__((section(QV_PLUGIN_MANIFEST_SECTION), used)) const QvPluginManifest qv_plugin_manifest = \
        {QV_PLUGIN_MAGIC, QV_PLUGIN_ABI_VERSION, 0u, {0, 0, 0, 0}, NAME, DESCRIPTION, EXTRA}

/* ICON_BYTES: a char array initialised with the XPM image's text. */
#define QV_PLUGIN_ICON(ICON_BYTES)                                                                        \
    __attribute__((section(QV_PLUGIN_ICON_SECTION), used)) const char qv_plugin_icon[] = ICON_BYTES
#define QV_PLUGIN_ICON_MAX_SIDE 64
#define QV_PLUGIN_ICON_MAX_BYTES 32768

/* A value of a broadcast (the program's variant, reduced to C). */
typedef enum QvValueKind {
    QV_VALUE_NULL = 0,
    QV_VALUE_INTEGER = 1, /* integer */
    QV_VALUE_NUMBER = 2,  /* number */
    QV_VALUE_TEXT = 3,    /* text, UTF-8 */
    QV_VALUE_BOOLEAN = 4  /* integer: 0 or 1 */
} QvValueKind;

typedef struct QvValue {
    int32_t kind;         /* QvValueKind */
    int64_t integer;
    double number;
    const char* text;     /* never NULL; "" unless kind is QV_VALUE_TEXT */
} QvValue;

/* What the program offers a started plug-in. */
typedef struct QvHostApi {
    uint32_t abi_version; /* QV_PLUGIN_ABI_VERSION */
    void* host;           /* pass back as the first argument of the calls below */
    void* application;    /* the program's QApplication* */
    void* session;        /* the program's database session; opaque */
    /* Sends an event to the program's windows ("DATASETCHANGING" ...). The
       one call a plug-in may make from any of its threads (see Threads). */
    void (*notify)(void* host, const char* action, const QvValue* parms);
} QvHostApi;

/* QvPluginObject.flags */
#define QV_PLUGIN_UNLOAD 0x1u   /* stopping also unloads the library */
#define QV_PLUGIN_MODAL 0x2u    /* windows are shown modally, then deleted */
#define QV_PLUGIN_MULTIPLE 0x4u /* every start opens a further window */

typedef struct QvPluginObject {
    uint32_t abi_version; /* QV_PLUGIN_ABI_VERSION */
    uint32_t flags;       /* QV_PLUGIN_* */
    void* user;           /* the plug-in's own data; the program never reads it */
    /* A new window: a parentless QWidget*, or NULL. */
    void* (*create_window)(struct QvPluginObject* self);
    /* An event for one of the plug-in's open windows; may be NULL. */
    void (*notify_window)(struct QvPluginObject* self, void* window, const char* action, const QvValue* parms);
    /* Called after the windows were deleted, before qv_plugin_stop; may be NULL. */
    void (*stop)(struct QvPluginObject* self);
} QvPluginObject;

/* Exports a function from the library whatever visibility it is built
   with (-fvisibility=hidden included). */
#define QV_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The entry points a plug-in defines. These declarations give them C
   linkage and export them: the definitions need nothing more. */
QV_PLUGIN_EXPORT QvPluginObject* qv_plugin_start(const QvHostApi* host);
QV_PLUGIN_EXPORT void qv_plugin_stop(void);

typedef QvPluginObject* (*QvPluginStartFn)(const QvHostApi* host);
typedef void (*QvPluginStopFn)(void);
#define QV_PLUGIN_START_SYMBOL "qv_plugin_start"
#define QV_PLUGIN_STOP_SYMBOL "qv_plugin_stop"

#ifdef __cplusplus
}
#endif

#endif /* QUARVEL_PLUGIN_H */
