/*
 * Implements the pattern skin, in which textured backgrounds replace flat control faces, and
 * registers its classes for component streams. A TPatternHolder loads a texture and recolours one
 * colour of it into an RGB32 copy. It turns that copy into a pixmap tile; ApplySubstColor must
 * always run before BuildScreenTile. Panels, group boxes, check boxes and radio buttons find a
 * holder through their parent panel (or that panel's parent) and tile it aligned to their window.
 * TPatternFormPaint installs an event filter on its owner form, or on an MDI frame's client
 * viewport, and paints the texture, a positioned picture and text lines before the window's own
 * painting.
 */
#include "components/pattern/PatPanel.h"

#include "platform/controls/ControlProps.h"
#include "platform/controls/Form.h"
#include "platform/controls/GroupBoxProps.h"
#include "platform/controls/PanelProps.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QPainter>
#include <QStyleOptionButton>

// Qt resources of a static library are registered by name, outside any namespace.
static void initPatternResources()
{
    Q_INIT_RESOURCE(Pattern);
}

// The names must stay in the order of TFormPaintImagePos, since a value's position in this list is
// its stored identifier.
const TEnumInfo kFormPaintImagePosInfo{QStringLiteral("TFormPaintImagePos"),
                                       {"pipCenter", "pipStretch", "pipTopLeft", "pipTopRight", "pipBottomLeft",
                                        "pipBottomRight"}};

// Every property of the skin is stored, whatever its value (no defaults).
QV_DEFINE_CLASS(TPatternHolder, TComponent, [](TClassBuilder<TPatternHolder>& b) {
    // Pattern has no setter: streamed data goes into the bitmap in place, and the bitmap's change
    // handler recolours and rebuilds the tile.
    b.object<TBitmap>(QStringLiteral("Pattern"), &TPatternHolder::Pattern);
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TPatternHolder::Color, &TPatternHolder::SetColor,
               std::nullopt);
    // SubstColor is the colour searched for in the texture; Color is what replaces it.
    b.intIdent(QStringLiteral("SubstColor"), colorIdentMap(), &TPatternHolder::SubstColor,
               &TPatternHolder::SetSubstColor, std::nullopt);
    // Setting PatternPath only stores the text; nothing is loaded until ReloadPattern is called.
    b.string(QStringLiteral("PatternPath"), &TPatternHolder::PatternPath, &TPatternHolder::SetPatternPath,
             std::nullopt);
})

QV_DEFINE_CLASS(TPatternPanel, TCustomPanel, [](TClassBuilder<TPatternPanel>& b) {
    // The holder is a component reference; Notification clears it when the holder is removed.
    b.component<TPatternHolder>(QStringLiteral("PatternHolder"), &TPatternPanel::PatternHolder,
                                &TPatternPanel::SetPatternHolder);
    b.event(QStringLiteral("OnPaint"), &TPatternPanel::OnPaint);
    publishPanelProperties(b);
})

QV_DEFINE_CLASS(TPatternGroupBox, TCustomGroupBox, [](TClassBuilder<TPatternGroupBox>& b) {
    b.boolean(QStringLiteral("PatternPaint"), &TPatternGroupBox::PatternPaint, &TPatternGroupBox::SetPatternPaint,
              std::nullopt);
    publishGroupBoxProperties(b);
})

QV_DEFINE_CLASS(TPatternCheckBox, TCheckBox, [](TClassBuilder<TPatternCheckBox>& b) {
    b.boolean(QStringLiteral("PatternPaint"), &TPatternCheckBox::PatternPaint, &TPatternCheckBox::SetPatternPaint,
              std::nullopt);
})

QV_DEFINE_CLASS(TPatternRadioButton, TRadioButton, [](TClassBuilder<TPatternRadioButton>& b) {
    b.boolean(QStringLiteral("PatternPaint"), &TPatternRadioButton::PatternPaint,
              &TPatternRadioButton::SetPatternPaint, std::nullopt);
})

QV_DEFINE_CLASS(TPatternFormPaint, TComponent, [](TClassBuilder<TPatternFormPaint>& b) {
    b.component<TPatternHolder>(QStringLiteral("PatternHolder"), &TPatternFormPaint::PatternHolder,
                                &TPatternFormPaint::SetPatternHolder);
    b.boolean(QStringLiteral("Enabled"), &TPatternFormPaint::Enabled, &TPatternFormPaint::SetEnabled, std::nullopt);
    b.boolean(QStringLiteral("FreeOnClose"), &TPatternFormPaint::FreeOnClose, &TPatternFormPaint::SetFreeOnClose,
              std::nullopt);
    b.object<TBitmap>(QStringLiteral("Image"), &TPatternFormPaint::Image);
    b.enumeration<TFormPaintImagePos>(QStringLiteral("ImagePosition"), kFormPaintImagePosInfo,
                                      &TPatternFormPaint::ImagePosition, &TPatternFormPaint::SetImagePosition,
                                      std::nullopt);
    b.boolean(QStringLiteral("ImageTransparent"), &TPatternFormPaint::ImageTransparent,
              &TPatternFormPaint::SetImageTransparent, std::nullopt);
    b.integer(QStringLiteral("OffSetL"), &TPatternFormPaint::OffSetL, &TPatternFormPaint::SetOffSetL, std::nullopt);
    b.integer(QStringLiteral("OffSetT"), &TPatternFormPaint::OffSetT, &TPatternFormPaint::SetOffSetT, std::nullopt);
    b.integer(QStringLiteral("OffSetR"), &TPatternFormPaint::OffSetR, &TPatternFormPaint::SetOffSetR, std::nullopt);
    b.integer(QStringLiteral("OffSetB"), &TPatternFormPaint::OffSetB, &TPatternFormPaint::SetOffSetB, std::nullopt);
    b.strings(QStringLiteral("Text"), &TPatternFormPaint::Text);
    b.enumeration<TAlignment>(QStringLiteral("TextAlignment"), kAlignmentInfo, &TPatternFormPaint::TextAlignment,
                              &TPatternFormPaint::SetTextAlignment, std::nullopt);
    b.enumeration<TTextLayout>(QStringLiteral("TextLayout"), kTextLayoutInfo, &TPatternFormPaint::TextLayout,
                               &TPatternFormPaint::SetTextLayout, std::nullopt);
    b.object<TFont>(QStringLiteral("TextFont"), &TPatternFormPaint::TextFont);
    b.integer(QStringLiteral("TextShadow"), &TPatternFormPaint::TextShadow, &TPatternFormPaint::SetTextShadow,
              std::nullopt);
    b.event(QStringLiteral("OnBeforePaintImage"), &TPatternFormPaint::OnBeforePaintImage);
    b.event(QStringLiteral("OnAfterPaintImage"), &TPatternFormPaint::OnAfterPaintImage);
})

void registerPatternClasses()
{
    // Only these six classes become known to component streams.
    TClassRegistry::registerClass<TPatternHolder>();
    TClassRegistry::registerClass<TPatternPanel>();
    TClassRegistry::registerClass<TPatternGroupBox>();
    TClassRegistry::registerClass<TPatternCheckBox>();
    TClassRegistry::registerClass<TPatternRadioButton>();
    TClassRegistry::registerClass<TPatternFormPaint>();
}

namespace {
// The % operator truncates toward zero, so -3 % 10 is -3; adding the modulus gives 7. The modulus
// must not be zero, and callers pass only the widths of non-null tiles.
int positiveMod(int value, int modulus)
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// A stored path as this system reads it: backslashes become slashes, and
// a name that differs only in letter case from an existing file finds it.
QString resolvePath(const QString& stored)
{
    // Backslashes are replaced by hand, because fromNativeSeparators converts them only on
    // Windows.
    QString path = QDir::fromNativeSeparators(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    // SkipEmptyParts drops the empty fields of doubled or trailing slashes.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString& part : parts) {
        QDir dir(current);
        QString match;
        // Each component is tried exactly first, then by a case-insensitive scan that includes
        // hidden entries; the first entry that matches wins.
        if (QFileInfo::exists(dir.filePath(part)))
            match = part;
        else
            for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
        // On any missing component, the slash-converted path comes back unchanged, so the caller's
        // isFile check fails.
        if (match.isEmpty())
            return path; // not there in any letter case
        current = dir.filePath(match);
    }
    // A relative walk builds "./img/tex.bmp", and cleanPath turns it into "img/tex.bmp"; an
    // absolute walk already starts at "/".
    return absolute ? current : QDir::cleanPath(current);
}

// The last suffix is replaced: "dir/tex.bmp" with ".CLR" gives "dir/tex.CLR". A bare "tex.bmp" has
// path "." and gets no directory prefix, while "./tex.bmp" keeps "./". A name with an empty
// complete base name keeps its whole file name.
QString withExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString dir = info.path();
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return (dir == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? QString() : dir + QLatin1Char('/'))
           + base + extension;
}
} // namespace

// ---------------------------------------------------------------- TPatternHolder

TPatternHolder::TPatternHolder(TComponent* owner) : TComponent(owner)
{
    // The built-in texture is read from the resource registered just above; every later change of
    // the bitmap (Assign or streamed data) recolours and rebuilds the tile through the handler.
    initPatternResources();
    QImage builtIn(QStringLiteral(":/pattern/PATTERN"));
    m_pattern.setImage(builtIn);
    m_pattern.OnChange = [this] {
        ApplySubstColor();
        BuildScreenTile();
    };
    ApplySubstColor();
    BuildScreenTile();
}

void TPatternHolder::SetPattern(const TBitmap& bitmap)
{
    m_pattern.Assign(bitmap); // the bitmap's change handler rebuilds
}

void TPatternHolder::SetColor(TColor color)
{
    // While the component is loading, an equal value still recolours and rebuilds, so every
    // streamed value takes effect.
    if (color == m_color && !isLoading())
        return;
    m_color = color;
    ApplySubstColor();
    BuildScreenTile();
}

void TPatternHolder::SetSubstColor(TColor color)
{
    if (color == m_substColor && !isLoading())
        return;
    m_substColor = color;
    ApplySubstColor();
    BuildScreenTile();
}

// A CLEAR path or a .CLR file only switches the texture off, with no rebuild; the painters check
// isOff and skip the old tile.
void TPatternHolder::ReloadPattern()
{
    if (LoadPatternFile()) {
        ApplySubstColor();
        BuildScreenTile();
    }
}

// An empty path returns false and leaves the off state as it was. Any other path first resets the
// off state, and "CLEAR" is matched case-sensitively.
bool TPatternHolder::LoadPatternFile()
{
    if (m_patternPath.isEmpty())
        return false;
    m_off = false;
    if (m_patternPath == QLatin1String("CLEAR"))
    {
        m_off = true;
        return false;
    }
    QString path = resolvePath(m_patternPath);
    // A relative path that does not name a file here is tried again against the executable's
    // directory, built from the raw stored text.
    if (!QFileInfo(path).isFile() && QFileInfo(path).isRelative())
        path = resolvePath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QString(m_patternPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (QFileInfo(path).isFile()) {
        QImage image(path);
        if (image.isNull())
            return false; // not a picture: the texture stays as it was
        // The change handler is taken off while the new image is set and put back afterwards;
        // ReloadPattern then recolours and rebuilds once.
        m_pattern.OnChange = nullptr;
        m_pattern.setImage(image);
        m_pattern.OnChange = [this] {
            ApplySubstColor();
            BuildScreenTile();
        };
        return true;
    }
    // A ".CLR" file in place of the texture turns the texture off.
    if (QFileInfo(resolvePath(withExtension(path, QStringLiteral(".CLR")))).isFile())
        m_off = true;
    return false;
}

void TPatternHolder::ApplySubstColor()
{
    // The copy is always remade from the current pattern, even when nothing is substituted. RGB32
    // gives one 32-bit QRgb per pixel, which the scan-line loop below relies on.
    m_recoloured = m_pattern.image().convertToFormat(QImage::Format_RGB32);
    // clNone in either colour means no substitution, and an empty pattern has nothing to recolour.
    if (m_color == clNone || m_substColor == clNone || m_recoloured.isNull())
        return;
    // The colour to find is compared as stored; the colour written is the
    // current value of a system colour.
    const QRgb find = qRgb(GetRValue(m_substColor), GetGValue(m_substColor), GetBValue(m_substColor));
    if (isSystemColor(m_substColor))
        return;
    // ColorToRGB turns Color into its RGB value, resolving it when it is a system colour.
    const TColor replaceWith = ColorToRGB(m_color);
    const QRgb replace = qRgb(GetRValue(replaceWith), GetGValue(replaceWith), GetBValue(replaceWith));
    // Only the low 24 bits are compared, so the alpha byte that RGB32 sets to 0xFF never blocks a
    // match.
    for (int y = 0; y < m_recoloured.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_recoloured.scanLine(y));
        for (int x = 0; x < m_recoloured.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (find & 0xFFFFFF))
                line[x] = replace;
    }
}

// The tile is a pixmap of the recoloured copy, so it must be built after ApplySubstColor.
void TPatternHolder::BuildScreenTile()
{
    if (m_recoloured.width() == 0 || m_recoloured.height() == 0)
        return; // keep the old tile
    m_tile = QPixmap::fromImage(m_recoloured);
}

// After all properties are streamed, the texture is recoloured once more with their final values.
void TPatternHolder::Loaded()
{
    TComponent::Loaded();
    ApplySubstColor();
    BuildScreenTile();
}

void TPatternHolder::PaintControlBackground(const QWidget* control, QPainter& painter, const QRect& rect) const
{
    // In any of these cases nothing is drawn, and whatever the caller painted before stays
    // visible.
    if (m_off || m_tile.isNull() || !control || rect.isEmpty())
        return;
    // The texture's origin is the top left of the control's window.
    const QPoint origin = control->mapTo(control->window(), rect.topLeft());
    // For example, a rect at window x 130 with a tile 64 wide gives offset 2. Tile pixel 2 lands
    // at the rect's left edge, continuing the pattern of the control to its left.
    const QPoint offset(positiveMod(origin.x(), m_tile.width()), positiveMod(origin.y(), m_tile.height()));
    painter.drawTiledPixmap(rect, m_tile, offset);
}

void TPatternHolder::PaintRect(QPainter& painter, const QRect& rect) const
{
    if (m_off || m_tile.isNull() || rect.isEmpty())
        return;
    // The rect's own coordinates are the texture origin here, which suits backgrounds painted
    // across the whole window.
    const QPoint offset(positiveMod(rect.x(), m_tile.width()), positiveMod(rect.y(), m_tile.height()));
    painter.drawTiledPixmap(rect, m_tile, offset);
}

void PaintButtonBackground(const TPatternHolder* holder, const QWidget* control, QPainter& painter, int x, int y,
                           int width, int height)
{
    // A null holder paints nothing.
    if (holder)
        holder->PaintControlBackground(control, painter, QRect(x, y, width, height));
}

// ---------------------------------------------------------------- TPatternPanel

TPatternPanel::TPatternPanel(TComponent* owner) : TCustomPanel(owner) {}

void TPatternPanel::SetPatternHolder(TPatternHolder* holder)
{
    setReference(m_holder, holder);
    // The tile is rebuilt on attach so the panel draws the holder's current texture right away.
    if (holder)
        holder->BuildScreenTile();
    update();
}

void TPatternPanel::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    // Dropping the pointer keeps later paints from reaching a destroyed holder.
    if (operation == TOperation::Remove && component == m_holder) {
        m_holder = nullptr;
        update();
    }
}

void TPatternPanel::paintEvent(QPaintEvent* e)
{
    // Without a usable texture, the base panel paints everything, and OnPaint then draws on top
    // with a new painter.
    if (!m_holder || m_holder->isOff()) {
        TCustomPanel::paintEvent(e);
        QPainter painter(this);
        firePaint(painter);
        return;
    }
    QPainter painter(this);
    const QRect client = rect();
    const int b = bevelSize();
    // The texture covers only the inside of the bevels, bevelSize pixels in from each edge.
    const QRect inner = client.adjusted(b, b, -b, -b);
    if (inner.width() > 0 && inner.height() > 0)
        m_holder->PaintControlBackground(this, painter, inner);
    // Outer bevel at the edge, inner bevel right inside it; border and
    // colour are not painted.
    const QColor light = qColorOf(clBtnHighlight), dark = qColorOf(clBtnShadow);
    QRect r = client;
    // The outer cut is drawn first, then the inner one inside the rect that drawFrame3D returns;
    // lowered swaps the light and dark colours, bvSpace only indents, and any other cut leaves the
    // rect as it is.
    for (TBevelCut cut : {BevelOuter(), BevelInner()}) {
        if (cut == bvRaised)
            r = drawFrame3D(painter, r, light, dark, BevelWidth());
        else if (cut == bvLowered)
            r = drawFrame3D(painter, r, dark, light, BevelWidth());
        else if (cut == bvSpace)
            r.adjust(BevelWidth(), BevelWidth(), -BevelWidth(), -BevelWidth());
    }
    if (!Caption().isEmpty()) {
        // The caption band is as tall as "W" and is centred in the inner rect: an inner height of
        // 40 with h 14 puts its top 13 pixels down.
        const int h = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
        QRect textRect = inner;
        textRect.setTop(inner.top() + (inner.height() - h) / 2);
        textRect.setHeight(h);
        drawCaption(painter, textRect);
    }
    // OnPaint runs last so its handlers draw over the texture, the bevels and the caption.
    firePaint(painter);
}

void TPatternPanel::firePaint(QPainter& painter)
{
    // The canvas is the painter of the paint in progress; it exists only
    // while the panel paints.
    m_canvas = &painter;
    // The canvas is also cleared when a handler throws, before the exception goes on, so GetCanvas
    // never points at a painter that is gone.
    try {
        OnPaint(this, &painter);
    } catch (...) {
        m_canvas = nullptr;
        throw;
    }
    m_canvas = nullptr;
}

TPatternHolder* patternHolderAbove(const TControl* control, bool grandParent)
{
    const TWinControl* parent = control->Parent();
    // Only the direct parent is checked, and with grandParent also its parent. A null parent fails
    // the dynamic_cast and so yields no holder. The off state is not checked here;
    // PaintControlBackground draws nothing when the texture is off.
    if (auto* panel = dynamic_cast<const TPatternPanel*>(parent); panel && panel->PatternHolder())
        return panel->PatternHolder();
    if (grandParent && parent)
        if (auto* panel = dynamic_cast<const TPatternPanel*>(parent->Parent()); panel && panel->PatternHolder())
            return panel->PatternHolder();
    return nullptr;
}

// ---------------------------------------------------------------- TPatternGroupBox

TPatternGroupBox::TPatternGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}

void TPatternGroupBox::SetPatternPaint(bool on)
{
    // An unchanged value causes no repaint.
    if (on == m_patternPaint)
        return;
    m_patternPaint = on;
    update();
}

void TPatternGroupBox::paintEvent(QPaintEvent* e)
{
    // Only the direct parent panel supplies the texture; without PatternPaint or a holder, the
    // base group box paints normally.
    TPatternHolder* holder = m_patternPaint ? patternHolderAbove(this, false) : nullptr;
    if (!holder) {
        TCustomGroupBox::paintEvent(e);
        return;
    }
    QPainter painter(this);
    holder->PaintControlBackground(this, painter, rect());
    const QFontMetrics fm(font());
    const int h = fm.height();
    // The frame's top line runs half a font height down, through the caption's middle: for h 16
    // the frame starts at y 7.
    const QRect frame(0, h / 2 - 1, width(), height() - (h / 2 - 1));
    painter.setBrush(Qt::NoBrush);
    // With Ctl3D, a highlight rect drawn one pixel in and a shadow rect drawn over it give an
    // etched line; otherwise a single window-frame rect is drawn.
    if (Ctl3D()) {
        painter.setPen(qColorOf(clBtnHighlight));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
        painter.setPen(qColorOf(clBtnShadow));
        painter.drawRect(frame.adjusted(0, 0, -2, -2));
    } else {
        painter.setPen(qColorOf(clWindowFrame));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    const QString caption = Caption();
    if (caption.isEmpty())
        return;
    // Ampersands are dropped when measuring, because TextShowMnemonic does not draw them.
    const int textWidth = fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
    const bool rightToLeft = BiDiMode() != bdLeftToRight;
    // The caption sits 8 pixels from the left edge, or from the right edge in right-to-left mode.
    const QRect textRect(rightToLeft ? width() - 8 - textWidth : 8, 0, textWidth, h);
    // Texturing again under the caption erases the frame line there before the text is drawn.
    holder->PaintControlBackground(this, painter, textRect);
    painter.setPen(qColorOf(Font()->Color()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
}

// ---------------------------------------------------------------- check boxes

namespace {
// Paints the texture beside the box glyph and the caption over it.
template <class Button>
void paintPatternButton(Button& button, QStyle::SubElement indicatorElement, bool leftCaption)
{
    TPatternHolder* holder = patternHolderAbove(&button, true);
    if (!holder || holder->isOff())
        return; // the platform's own painting stays
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect indicator = button.style()->subElementRect(indicatorElement, &option, &button);
    // For example, an indicator spanning x 0 to 12 gives 13, raised to the 16-pixel minimum; with
    // a left caption, the glyph runs from the indicator's left edge to the right side.
    const int glyph = std::max(16, leftCaption ? button.width() - indicator.left() : indicator.right() + 1);
    QPainter painter(&button);
    // The area beside the glyph covers the caption the base class already drew, so the caption is
    // drawn again over the texture.
    const QRect area = leftCaption ? QRect(0, 0, button.width() - glyph, button.height())
                                   : QRect(glyph, 0, button.width() - glyph, button.height());
    holder->PaintControlBackground(&button, painter, area);
    painter.setFont(button.font());
    // The pen is always the active WindowText colour.
    painter.setPen(button.palette().color(QPalette::Active, QPalette::WindowText));
    const QRect textRect = area.adjusted(2, 1, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     button.Caption());
}
} // namespace

TPatternCheckBox::TPatternCheckBox(TComponent* owner) : TCheckBox(owner) {}

void TPatternCheckBox::SetPatternPaint(bool on)
{
    if (on == m_patternPaint)
        return;
    m_patternPaint = on;
    update();
}

void TPatternCheckBox::paintEvent(QPaintEvent* e)
{
    // The base paint comes first, so the glyph stays and only the caption side is overlaid.
    TCheckBox::paintEvent(e);
    if (m_patternPaint)
        paintPatternButton(*this, QStyle::SE_CheckBoxIndicator, Alignment() == lrLeftJustify);
}

TPatternRadioButton::TPatternRadioButton(TComponent* owner) : TRadioButton(owner) {}

void TPatternRadioButton::SetPatternPaint(bool on)
{
    if (on == m_patternPaint)
        return;
    m_patternPaint = on;
    update();
}

void TPatternRadioButton::paintEvent(QPaintEvent* e)
{
    TRadioButton::paintEvent(e);
    if (m_patternPaint)
        paintPatternButton(*this, QStyle::SE_RadioButtonIndicator, Alignment() == lrLeftJustify);
}

// ---------------------------------------------------------------- TPatternFormPaint

// Watches the painted window: paints its background before the window's
// own painting, repaints after a resize, and lets go when it closes.
class TPatternFormPaint::Hook : public QObject {
public:
    // The hook refers to its owner and lives in the owner's m_hook.
    explicit Hook(TPatternFormPaint& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target)
            return false;
        switch (event->type()) {
        case QEvent::Paint: {
            // When nothing can be painted, or the window is minimized, the event passes through
            // untouched.
            if (!m_owner.CanPaint() || target->isMinimized())
                return false;
            QPainter painter(target);
            m_owner.PaintBackground(painter, target->rect());
            // An MDI client would paint over it: the paint ends here.
            return m_owner.m_mdi;
        }
        case QEvent::Resize:
            // The whole window repaints after a resize, because the picture and the text are
            // positioned from the window's size.
            target->update();
            return false;
        case QEvent::Close:
            // FreeOnClose only takes the filter off the window; the component itself stays.
            if (m_owner.m_freeOnClose)
                m_owner.detach();
            return false;
        default:
            return false;
        }
    }

private:
    TPatternFormPaint& m_owner;
};

TPatternFormPaint::TPatternFormPaint(TComponent* owner) : TComponent(owner)
{
    // Any change of the picture, the text lines or the font repaints the target.
    m_image.OnChange = [this] { changed(); };
    m_text.OnChange = [this](TStringList*) { changed(); };
    m_textFont.OnChange = [this](TObject*) { changed(); };
    // At design time, or without an owner, no window is hooked, and changed() never repaints.
    if (!owner || owner->isDesigning())
        return;
    auto* form = dynamic_cast<TCustomForm*>(owner);
    QWidget* formWidget = form ? static_cast<QWidget*>(form) : qobject_cast<QWidget*>(owner->asQObject());
    if (!formWidget)
        return;
    // An MDI form paints its QMdiArea viewport; m_mdi stays true only when such an area is found,
    // otherwise the form itself is painted.
    m_mdi = form && form->FormStyle() == fsMDIForm;
    QMdiArea* area = m_mdi ? formWidget->findChild<QMdiArea*>() : nullptr;
    m_target = area ? area->viewport() : formWidget;
    m_mdi = area != nullptr;
    m_hook = std::make_unique<Hook>(*this);
    m_target->installEventFilter(m_hook.get());
}

TPatternFormPaint::~TPatternFormPaint()
{
    // The filter is removed in the body, before the m_hook member is destroyed.
    detach();
}

void TPatternFormPaint::detach()
{
    // Clearing the target also stops changed() from requesting repaints; the hook object lives on
    // until destruction.
    if (m_target && m_hook)
        m_target->removeEventFilter(m_hook.get());
    m_target = nullptr;
}

void TPatternFormPaint::SetPatternHolder(TPatternHolder* holder)
{
    setReference(m_holder, holder);
    // Unlike the panel, this setter does not repaint the window.
    if (holder)
        holder->BuildScreenTile();
}

void TPatternFormPaint::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_holder)
        m_holder = nullptr;
}

void TPatternFormPaint::changed()
{
    // Repaints are skipped at design time and once detached.
    if (m_target && !isDesigning())
        m_target->update();
}

bool TPatternFormPaint::CanPaint() const
{
    if (!m_enabled)
        return false;
    // Text alone does not make the component paint; it needs a texture that is on, or a non-empty
    // picture.
    return (m_holder && !m_holder->isOff()) || (m_image.Width() > 0 && m_image.Height() > 0);
}

// For r (0,0,400,300) and a 100×50 picture, pipTopRight with OffSetR 10 puts x at 290. pipCenter
// gives x 150 and ignores both the offsets and r's origin. pipStretch spans the inclusive corners
// inset by the four offsets.
QRect TPatternFormPaint::imageRect(const QRect& r) const
{
    const int w = m_image.Width(), h = m_image.Height();
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    switch (m_imagePosition) {
    case pipStretch: return QRect(QPoint(m_offL, m_offT), QPoint(right - m_offR - 1, bottom - m_offB - 1));
    case pipTopLeft: return QRect(m_offL, m_offT, w, h);
    case pipTopRight: return QRect(right - w - m_offR, m_offT, w, h);
    case pipBottomLeft: return QRect(m_offL, bottom - h - m_offB, w, h);
    case pipBottomRight: return QRect(right - w - m_offR, bottom - h - m_offB, w, h);
    case pipCenter:
    default: return QRect((right - w) / 2, (bottom - h) / 2, w, h); // offsets not used
    }
}

int TPatternFormPaint::lineHeight() const
{
    const QFontMetrics fm(m_textFont.toQFont());
    // The line height is 1.2 times the height of "Ag", rounded: a height of 15 gives 18.
    return qRound(fm.boundingRect(QStringLiteral("Ag")).height() * 1.2);
}

int TPatternFormPaint::textTop(const QRect& r, int line) const
{
    const int lines = m_text.Count();
    const int bottom = r.y() + r.height();
    switch (m_textLayout) {
    // For r 0 to 300, three lines of 18 and OffSetB 0, the text starts at 123. tlTop always starts
    // at 10, whatever r and the offsets are.
    case tlCenter: return (bottom - r.y() - lines * line - m_offB) / 2 + r.y();
    case tlBottom: return bottom - lines * line - m_offB;
    default: return 10;
    }
}

void TPatternFormPaint::PaintBackground(QPainter& painter, const QRect& r)
{
    painter.save();
    // The texture is used when it is on, otherwise the target's window colour; with neither, the
    // rect is left unfilled.
    if (m_holder && !m_holder->isOff())
        m_holder->PaintRect(painter, r);
    else if (m_target)
        painter.fillRect(r, m_target->palette().color(QPalette::Window));
    if (!m_image.Empty()) {
        // Both events receive the painter used for the picture, just before and just after it is
        // drawn.
        OnBeforePaintImage(this, &painter);
        painter.drawImage(imageRect(r), m_image.maskedImage());
        OnAfterPaintImage(this, &painter);
    }
    if (m_text.Count() > 0) {
        const QFont font = m_textFont.toQFont();
        painter.setFont(font);
        const QFontMetrics fm(font);
        const int line = lineHeight();
        const int top = textTop(r, line);
        const QColor color = qColorOf(m_textFont.Color());
        // The shadow is black for text that resolves to white, and white for any other colour.
        const QColor shadow = ColorToRGB(m_textFont.Color()) == clWhite ? QColor(Qt::black) : QColor(Qt::white);
        for (int i = 0; i < m_text.Count(); ++i) {
            const QString text = m_text[i];
            const int w = fm.horizontalAdvance(text);
            // Left-justified lines start at x 10, right-justified lines end 10 pixels from the
            // right edge, and centred lines are centred on r.
            int x = 10;
            if (m_textAlignment == taRightJustify)
                x = r.x() + r.width() - w - 10;
            else if (m_textAlignment == taCenter)
                x = r.width() / 2 + r.x() - w / 2;
            const int y = top + i * line;
            // The shadow copy is drawn first, TextShadow pixels down and right (a negative value
            // moves it up and left). The text then goes over it, in rects one pixel wider than the
            // measured width.
            if (m_textShadow != 0) {
                painter.setPen(shadow);
                painter.drawText(QRect(x + m_textShadow, y + m_textShadow, w + 1, line), Qt::AlignLeft | Qt::AlignTop,
                                 text);
            }
            painter.setPen(color);
            painter.drawText(QRect(x, y, w + 1, line), Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    // Restoring hands the painter back with the state it came in with.
    painter.restore();
}
