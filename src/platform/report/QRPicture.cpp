/*
 * Holds a report picture as either a raster image or a metafile, never both: each setter that
 * fills one side empties the other. Width, Height and Empty read whichever side is present.
 * Metafile() turns the picture into an empty metafile on first use. LoadFromFile picks the side by
 * the file's suffix and changes the picture only after the file has been read.
 */
#include "platform/report/QRPicture.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

QV_DEFINE_CLASS_NOPROPS(TQRPicture, TPersistent)

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TQRPicture", text); }
// Picture files beyond this are refused (a logo is small).
constexpr qint64 kMaxPictureFile = 64 * 1024 * 1024;
} // namespace

// The base is copied first, then operator= copies the image and the metafile.
TQRPicture::TQRPicture(const TQRPicture& other) : TPersistent(other) { *this = other; }

TQRPicture& TQRPicture::operator=(const TQRPicture& other)
{
    if (this != &other) {
        m_image = other.m_image;
        // The metafile is copied into a new object, so the copy and the source never share one
        // metafile that either could draw into.
        m_metafile = other.m_metafile ? std::make_unique<TMetafile>(*other.m_metafile) : nullptr;
    }
    return *this;
}

// A metafile picture counts as empty only when it has no records and no width.
bool TQRPicture::Empty() const { return m_metafile ? m_metafile->Empty() && m_metafile->Width() == 0 : m_image.isNull(); }

void TQRPicture::Clear()
{
    m_image = QImage();
    m_metafile.reset();
}

int TQRPicture::Width() const { return m_metafile ? m_metafile->Width() : m_image.width(); }
int TQRPicture::Height() const { return m_metafile ? m_metafile->Height() : m_image.height(); }

TMetafile& TQRPicture::Metafile()
{
    if (!m_metafile) {
        m_metafile = std::make_unique<TMetafile>();
        m_image = QImage();
    }
    return *m_metafile;
}

void TQRPicture::SetImage(const QImage& image)
{
    m_metafile.reset();
    m_image = image;
}

// Every check and read comes before any member changes, so a refused or unreadable file raises
// EReadError and leaves the picture as it was.
void TQRPicture::LoadFromFile(const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.isFile())
        throw EReadError(tr("Cannot open picture file \"%1\".").arg(name));
    if (info.size() > kMaxPictureFile)
        throw EReadError(tr("The picture file \"%1\" is too large.").arg(name));
    // The suffix test ignores case, so ".EMF" also loads as a metafile.
    if (info.suffix().compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EReadError(tr("Cannot open picture file \"%1\": %2").arg(name, f.errorString()));
        auto metafile = std::make_unique<TMetafile>();
        metafile->SetData(f.readAll());
        m_image = QImage();
        m_metafile = std::move(metafile);
        return;
    }
    QImageReader reader(path);
    // The orientation stored in the file is applied, so the image comes out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw EReadError(tr("Cannot read picture file \"%1\": %2").arg(name, reader.errorString()));
    SetImage(image);
}

void TQRPicture::Assign(const TPersistent& source)
{
    // Only another TQRPicture is copied here; any other source goes to the base Assign.
    if (const auto* other = dynamic_cast<const TQRPicture*>(&source)) {
        *this = *other;
        return;
    }
    TPersistent::Assign(source);
}
