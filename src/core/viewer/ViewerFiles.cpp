/*
 * Free functions the viewer uses to choose a page for a file by its extension, to tell program
 * files apart, to turn a stored string into a local absolute path, and to read and decode a file's
 * bytes. ReadViewedFile throws EReadError for each failure it checks: opening, size and reading.
 * DecodePlainText picks an encoding from the byte order mark, then tries strict UTF-8, then falls
 * back to code page 1252.
 */
#include "core/viewer/ViewerFiles.h"

#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QStringDecoder>

namespace viewer {

TViewerPage PageForFile(const QString& path)
{
    // Compared in upper case, so "photo.Jpg" matches JPG; only the last suffix counts, so
    // "a.txt.gz" gives None.
    const QString extension = QFileInfo(path).suffix().toUpper();
    static const struct {
        const char* extension;
        TViewerPage page;
    } table[] = {
        {"BMP", TViewerPage::Images}, {"WMF", TViewerPage::Images}, {"EMF", TViewerPage::Images},
        {"JPG", TViewerPage::Images}, {"JPEG", TViewerPage::Images}, {"GIF", TViewerPage::Images},
        {"TIF", TViewerPage::Images}, {"PCX", TViewerPage::Images}, {"TXT", TViewerPage::Text},
        {"RTF", TViewerPage::Text},   {"HTM", TViewerPage::Html},    {"HTML", TViewerPage::Html},
        {"WAV", TViewerPage::Media},  {"AVI", TViewerPage::Media},   {"MID", TViewerPage::Media},
    };
    for (const auto& entry : table)
        if (extension == QLatin1String(entry.extension))
            return entry.page;
    return TViewerPage::None;
}

bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    // Any file with execute permission counts as a program, whatever its name.
    if (info.isFile() && info.isExecutable())
        return true;
    static const char* const programs[] = {
        // Linux launchers, scripts and packages
        "sh", "bash", "zsh", "csh", "tcsh", "ksh", "fish", "desktop", "run", "bin", "appimage", "py", "pyw",
        "pyc", "pl", "pm", "rb", "php", "lua", "tcl", "jar", "class", "deb", "rpm", "flatpakref", "snap",
        "elf", "so", "out", "command", "awk",
        // Windows programs and scripts, which a compatibility layer may run
        "exe", "com", "bat", "cmd", "msi", "msp", "scr", "pif", "cpl", "lnk", "reg", "vbs", "vbe", "js",
        "jse", "wsf", "wsh", "ps1", "psm1", "hta", "inf", "gadget", "application", "url",
    };
    // Lower-cased, so "SETUP.EXE" matches "exe".
    const QString extension = info.suffix().toLower();
    for (const char* p : programs)
        if (extension == QLatin1String(p))
            return true;
    return false;
}

QString LocalPathOf(const QString& stored, QString* scheme)
{
    const QUrl url(stored);
    // One letter before ":" is a drive, not a scheme.
    if (url.isValid() && url.scheme().size() > 1) {
        if (!url.isLocalFile() || !url.host().isEmpty()) {
            if (scheme)
                *scheme = url.scheme();
            return QString();
        }
        return QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    // Anything else, a relative path included, is made absolute against the current directory.
    return QFileInfo(stored).absoluteFilePath();
}

QByteArray ReadViewedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    // The size is checked first so that a large file is refused without being read. The read below
    // asks for one byte more than the limit, so a file that grows in the meantime, or reports no
    // size, is still caught.
    if (file.size() > kMaxViewedBytes)
        throw EReadError(QStringLiteral("The file \"%1\" is too large to be shown here (more than %2 MB)")
                             .arg(path)
                             .arg(kMaxViewedBytes / (1024 * 1024)));
    QByteArray data = file.read(kMaxViewedBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    if (data.size() > kMaxViewedBytes)
        throw EReadError(QStringLiteral("The file \"%1\" is too large to be shown here (more than %2 MB)")
                             .arg(path)
                             .arg(kMaxViewedBytes / (1024 * 1024)));
    return data;
}

QString DecodePlainText(const QByteArray& bytes)
{
    // The UTF-8 byte order mark is removed and the rest is decoded as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE means little-endian and FE FF big-endian; the two mark bytes are dropped.
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    // Stateless decoding flags any invalid sequence, so only fully valid data is taken as UTF-8;
    // anything else goes to code page 1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return cp1252::decode(bytes);
}

} // namespace viewer
