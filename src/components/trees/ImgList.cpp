/*
 * Keeps pictures as ARGB32 QImages of one size, scaled on insert, and hands them out by index,
 * also as icons. Every change of content or settings runs changed(), which calls each callback
 * that a view registered under its client key; WatchImageList is the helper views use to move that
 * registration, and the free notification, from one list to another. For streaming, the pictures
 * are painted side by side into one PNG strip written as the binary Bitmap property. On load, that
 * strip is checked against the list's current Width and Height and cut back into pictures of that
 * width.
 */
#include "components/trees/ImgList.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Filer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace {
// A stored strip larger than this is refused rather than decoded.
constexpr int kMaxStripPixels = 64 * 1024 * 1024;
// SetWidth and SetHeight clamp each side to 1..1024.
constexpr int kMaxImageSide = 1024;
} // namespace

QV_DEFINE_CLASS(TImageList, TComponent, [](TClassBuilder<TImageList>& b) {
    b.intIdent(QStringLiteral("BkColor"), colorIdentMap(), &TImageList::BkColor, &TImageList::SetBkColor,
               int(clNone));
    b.integer(QStringLiteral("Height"), &TImageList::Height, &TImageList::SetHeight, 16);
    b.boolean(QStringLiteral("Masked"), &TImageList::Masked, &TImageList::SetMasked, true);
    b.integer(QStringLiteral("Width"), &TImageList::Width, &TImageList::SetWidth, 16);
})

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() = default;

void TImageList::SetWidth(int width)
{
    // 0 becomes 1 and 5000 becomes 1024. While the component is loading, the pictures are not
    // dropped, so reading a size from a stream leaves any pictures already in the list.
    width = std::clamp(width, 1, kMaxImageSide);
    if (width == m_width)
        return;
    m_width = width;
    if (!isLoading())
        m_images.clear();
    changed();
}

void TImageList::SetHeight(int height)
{
    height = std::clamp(height, 1, kMaxImageSide);
    if (height == m_height)
        return;
    m_height = height;
    if (!isLoading())
        m_images.clear();
    changed();
}

int TImageList::Add(const QImage& image)
{
    // Scaling ignores aspect ratio, so a 32x16 picture added to a 16x16 list is squeezed to 16x16.
    QImage fitted = image.convertToFormat(QImage::Format_ARGB32);
    if (fitted.size() != QSize(m_width, m_height))
        fitted = fitted.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(fitted);
    changed();
    return Count() - 1;
}

int TImageList::AddMasked(const QImage& image, const QColor& transparent)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides so only RGB is compared; a pixel of that colour at
    // any alpha becomes fully transparent 0.
    const QRgb key = transparent.rgb() | 0xFF000000u;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return Add(masked);
}

void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_images.erase(m_images.begin() + index);
    changed();
}

void TImageList::Clear()
{
    m_images.clear();
    changed();
}

QImage TImageList::GetImage(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return m_images[std::size_t(index)];
}

QIcon TImageList::iconAt(int index) const
{
    const QImage image = GetImage(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void TImageList::RegisterChanges(const void* client, std::function<void()> onChange)
{
    // Removing any earlier entry first keeps one callback per client, so registering again
    // replaces the old one.
    UnRegisterChanges(client);
    m_clients.emplace_back(client, std::move(onChange));
}

void TImageList::UnRegisterChanges(const void* client)
{
    std::erase_if(m_clients, [client](const auto& c) { return c.first == client; });
}

void TImageList::changed()
{
    const auto clients = m_clients; // a client may unregister while told
    for (const auto& c : clients)
        if (c.second)
            c.second();
}

void TImageList::Assign(const TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TImageList*>(&source)) {
        // Fields are copied directly without the setters, so no clamping or emptying happens, and
        // clients are told once at the end.
        m_width = other->m_width;
        m_height = other->m_height;
        m_masked = other->m_masked;
        m_bkColor = other->m_bkColor;
        m_images = other->m_images;
        changed();
        return;
    }
    TComponent::Assign(source);
}

QByteArray TImageList::savedStrip() const
{
    // The strip is width times count wide; three 16x16 pictures give a 48x16 PNG.
    QImage strip(m_width * Count(), m_height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Source mode copies each picture's alpha as it is instead of blending it over the transparent
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < Count(); ++i)
        painter.drawImage(i * m_width, 0, m_images[std::size_t(i)]);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "PNG");
    return bytes;
}

void TImageList::loadStrip(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    // The size is read from the PNG header before decoding, so an oversized strip is refused
    // without being allocated. The width must be a whole multiple of the list width: a 48x16 strip
    // in a 16x16 list gives 3 pictures, and a 50x16 strip is refused.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxStripPixels || size.height() != m_height
        || size.width() % m_width != 0)
        throw EReadError(QStringLiteral("Image list data is not valid"));
    const QImage strip = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (strip.isNull())
        throw EReadError(QStringLiteral("Image list data is not valid"));
    // The old pictures are cleared only after the strip has decoded, so a refused strip leaves
    // them in place.
    m_images.clear();
    for (int x = 0; x < strip.width(); x += m_width)
        m_images.push_back(strip.copy(x, 0, m_width, m_height));
    changed();
}

void TImageList::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("Bitmap"), [this](const QByteArray& bytes) { loadStrip(bytes); },
        [this] { return savedStrip(); }, Count() > 0);
}

void WatchImageList(TComponent& view, TImageList*& slot, TImageList* list, const TImageList* other,
                    std::function<void()> changed)
{
    TImageList* const old = slot;
    slot = list;
    // Both of a view's slots register under the same key, &view. Unregistering a list that the
    // other slot still holds would silence that slot too, so such a list stays registered.
    if (old && old != other) {
        old->UnRegisterChanges(&view);
        view.RemoveFreeNotification(old);
    }
    if (list) {
        // The free notification makes the view receive a Remove notification when the list is
        // destroyed, so it can clear the slot.
        view.FreeNotification(list);
        list->RegisterChanges(&view, std::move(changed));
    }
}
