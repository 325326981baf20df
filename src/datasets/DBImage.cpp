/*
 * Shows a bound field's bytes as a picture and writes pictures back into it. DataChange, wired to
 * the field link in the constructor, decodes the field through TAnymap into m_picture, or keeps
 * the load's message in m_error. paintEvent draws m_picture. Writes go through StorePicture, which
 * holds the picture in m_pending while the binding writes, so UpdateData, the link's write
 * handler, can encode it as BMP or clear the field.
 */
#include "datasets/DBImage.h"

#include "components/pictures/AllMap.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/ControlProps.h"
#include "platform/dbengine/DataSet.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

QV_DEFINE_CLASS(TDBImage, TWinControl, [](TClassBuilder<TDBImage>& b) {
    props::Align(b);
    props::Anchors(b);
    b.boolean(QStringLiteral("Center"), &TDBImage::Center, &TDBImage::SetCenter, true);
    props::Color(b, clWindow);
    b.string(QStringLiteral("DataField"), &TDBImage::GetDataField, &TDBImage::SetDataField);
    b.component(QStringLiteral("DataSource"), &TDBImage::GetDataSource, &TDBImage::SetDataSource);
    props::Enabled(b);
    props::ParentColor(b, false);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ReadOnly"), &TDBImage::ReadOnly, &TDBImage::SetReadOnly, false);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Stretch"), &TDBImage::Stretch, &TDBImage::SetStretch, false);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
})

namespace {
constexpr quint16 kKeyDelete = 0x2E;
constexpr quint16 kKeyC = 'C';
constexpr quint16 kKeyV = 'V';
} // namespace

TDBImage::TDBImage(TComponent* owner) : TDBBoundControl(owner)
{
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    setFocusPolicy(Qt::StrongFocus);
    SetBounds(0, 0, 105, 105);
    m_binding.Link().OnDataChange = [this] { DataChange(); };
    m_binding.Link().OnUpdateData = [this] { UpdateData(); };
}

void TDBImage::SetStretch(bool on)
{
    m_stretch = on;
    update();
}

void TDBImage::SetCenter(bool on)
{
    m_center = on;
    update();
}

void TDBImage::DataChange()
{
    // Reset first, so a missing field, a null value or a failed load all show empty, and no old
    // error outlives its value.
    m_picture = QImage();
    m_error.clear();
    TField* f = m_binding.Field();
    if (f && !f->IsNull()) {
        try {
            TAnymap map;
            map.LoadFromData(f->AsBytes());
            m_picture = map.Image();
        } catch (const Exception& e) {
            m_error = e.message();
        }
    }
    // The hint carries the load failure; an empty m_error clears any earlier hint.
    setToolTip(m_error);
    update();
}

void TDBImage::UpdateData()
{
    TField* f = m_binding.Field();
    if (!f)
        return;
    // A null m_pending, as StorePicture(QImage()) from the Delete key gives, empties the field
    // instead of storing an empty bitmap.
    if (m_pending.isNull()) {
        f->Clear();
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_pending.save(&buffer, "BMP");
    f->SetAsBytes(bytes);
}

bool TDBImage::StorePicture(const QImage& picture)
{
    if (!m_binding.BeginChange())
        return false;
    // UpdateData reads m_pending while WritePending runs; it is held only for that write.
    m_pending = picture;
    const bool stored = m_binding.WritePending(this);
    m_pending = QImage();
    return stored;
}

void TDBImage::CopyToClipboard() const
{
    if (!m_picture.isNull())
        QGuiApplication::clipboard()->setImage(m_picture);
}

void TDBImage::PasteFromClipboard()
{
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull())
        StorePicture(image);
}

bool TDBImage::KeyDown(quint16& key, TShiftState shift)
{
    // A false from the base class means the key was consumed there, so no shortcut below runs.
    if (!TWinControl::KeyDown(key, shift))
        return false;
    const bool ctrl = shift & ssCtrl;
    // Handled keys are zeroed and answer false; any other key answers true and passes on. Delete
    // acts only when the field holds a value.
    if (ctrl && key == kKeyC)
        CopyToClipboard();
    else if (ctrl && key == kKeyV)
        PasteFromClipboard();
    else if (!ctrl && key == kKeyDelete && Field() && !Field()->IsNull())
        StorePicture(QImage());
    else
        return true;
    key = 0;
    return false;
}

void TDBImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_picture.isNull())
        return;
    // One pixel inside the frame. Example: a 200x100 picture in the default 105x105 control has a
    // 103x103 inner area; Stretch scales it to 103x51, keeping the aspect (small pictures grow
    // too).
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    QRect target(QPoint(0, 0), m_picture.size());
    if (m_stretch)
        target = QRect(QPoint(0, 0), m_picture.size().scaled(inner.size(), Qt::KeepAspectRatio));
    if (m_center)
        target.moveCenter(inner.center());
    else
        target.moveTopLeft(inner.topLeft());
    // Without Stretch, a picture larger than the inner area is cut at its edges instead of
    // covering the frame.
    p.setClipRect(inner);
    p.drawImage(target, m_picture);
}
