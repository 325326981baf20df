/*
 * Lists the installed font families in the owner-drawn picker and paints each one according to the
 * show mode. FillFonts records one kind per family in m_kinds, parallel to the item list. DrawItem
 * reads that kind through ItemKind to choose between two glyphs built once in the constructor.
 * fontItemLayout turns the mode, the item rectangle, the kind and the control width into the
 * rectangles to paint, and DrawItem paints whichever of them are set. Changing the mode only
 * repaints, because the layout is worked out again on each draw.
 */
#include "components/controls/FntCbBox.h"

#include "components/controls/OwnerDrawComboProps.h"

#include <QFontDatabase>
#include <QPainter>

const TEnumInfo kFontComboShowModeInfo{QStringLiteral("TFontComboShowMode"), {"smNormal", "smFonts", "smBoth"}};
const QString TFontComboBox::kSampleText = QStringLiteral("AbCdeFgHiLmNoPqRsTuVz");

QV_DEFINE_CLASS(TFontComboBox, TOwnerDrawCombo, [](TClassBuilder<TFontComboBox>& b) {
    // No default: the chosen font is always stored.
    b.string(QStringLiteral("FontName"), &TFontComboBox::GetFontName, &TFontComboBox::SetFontName, std::nullopt);
    b.enumeration<TFontComboShowMode>(QStringLiteral("ShowMode"), kFontComboShowModeInfo, &TFontComboBox::ShowMode,
                                      &TFontComboBox::SetShowMode, smFonts);
    publishOwnerDrawCombo(b, false);
})

namespace {
// 16 x 16 glyphs on a clear background: "TT" for outline fonts, a small
// printer for device fonts.
QPixmap makeTrueTypeGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawLine(1, 3, 8, 3);
    p.drawLine(4, 3, 4, 12);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawLine(7, 6, 14, 6);
    p.drawLine(10, 6, 10, 15);
    return pm;
}

QPixmap makeDeviceGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);   // paper
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(1, 6, 13, 6);  // body
    p.setBrush(Qt::white);
    p.drawRect(4, 11, 7, 3);  // output tray
    p.setPen(QColor(0, 128, 0));
    p.drawPoint(12, 8);
    return pm;
}
} // namespace

// Worked example for smBoth, with a rect at x 0 that is 200 wide and 16 high and a control 200
// wide: offset = 16 + 100 = 116. controlText runs from x 16, the refill from x 106 with width 94,
// and the sample from x 116 with width 84.
TFontItemLayout fontItemLayout(TFontComboShowMode mode, const QRect& rect, int kind, int controlWidth)
{
    TFontItemLayout layout;
    const int h = rect.height();
    const QRect square(rect.left(), rect.top(), h, h);
    int offset = h;
    if (mode == smNormal || mode == smBoth) {
        if (kind == fkTrueType || kind == fkDevice)
            layout.glyph = square;
        layout.controlText = QRect(rect.left() + h, rect.top(), std::max(0, rect.width() - h), h);
        if (mode == smBoth)
            offset += controlWidth / 2;
    }
    if (mode == smFonts || mode == smBoth) {
        if (mode == smFonts) {
            if (kind == fkTrueType || kind == fkDevice)
                layout.glyph = square;
        } else {
            // smBoth: the refill starts 10 pixels before the sample and clears the end of the name
            // drawn in controlText, which spans the whole width.
            layout.refill = QRect(rect.left() + offset - 10, rect.top(),
                                  std::max(0, rect.right() + 1 - (rect.left() + offset - 10)), h);
        }
        layout.ownFontText = QRect(rect.left() + offset, rect.top(), std::max(0, rect.right() + 1 - rect.left() - offset), h);
        layout.sample = mode == smBoth;
    }
    return layout;
}

// The minimum item height of 16 matches the 16 by 16 glyphs drawn at the left of each item.
TFontComboBox::TFontComboBox(TComponent* owner)
    : TOwnerDrawCombo(owner, 16), m_trueTypeGlyph(makeTrueTypeGlyph()), m_deviceGlyph(makeDeviceGlyph())
{
    Font()->SetSize(10);
    FillFonts();
}

int TFontComboBox::KindOfFamily(const QString& family)
{
    // Outline fonts scale smoothly (the TrueType and OpenType kind);
    // bitmap fonts that the system scales stand for device fonts.
    if (QFontDatabase::isSmoothlyScalable(family))
        return fkTrueType;
    if (QFontDatabase::isBitmapScalable(family))
        return fkDevice;
    return fkOther;
}

void TFontComboBox::FillFonts()
{
    // Items are appended only once: a filled list returns early, which keeps m_kinds lined up with
    // the item indexes.
    if (Items()->Count() > 0)
        return;
    const QStringList families = QFontDatabase::families();
    m_kinds.clear();
    m_kinds.reserve(std::size_t(families.size()));
    for (const QString& family : families)
        m_kinds.push_back(KindOfFamily(family));
    Items()->AddStrings(families);
    // With no installed families, nothing is selected (-1).
    SetItemIndex(families.isEmpty() ? -1 : 0);
}

int TFontComboBox::ItemKind(int index) const
{
    if (index < 0 || index >= int(m_kinds.size()))
        return fkOther;
    return m_kinds[std::size_t(index)];
}

QString TFontComboBox::GetFontName() const
{
    const int index = ItemIndex();
    return index < 0 ? QString() : itemText(index);
}

void TFontComboBox::SetFontName(const QString& name)
{
    // findText returns -1 for a name that is not listed, so the selection is cleared, as it is for
    // an empty name; Qt::MatchFixedString compares without regard to case.
    SetItemIndex(name.isEmpty() ? -1 : findText(name, Qt::MatchFixedString));
}

void TFontComboBox::SetShowMode(TFontComboShowMode mode)
{
    if (mode == m_showMode)
        return;
    m_showMode = mode;
    // The layout depends on the mode, so both the open list and the closed box are redrawn.
    refreshItems();
}

void TFontComboBox::DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState&)
{
    const QString name = itemText(index);
    const int kind = ItemKind(index);
    const TFontItemLayout layout = fontItemLayout(m_showMode, rect, kind, width());
    if (!layout.glyph.isNull())
        painter.drawPixmap(layout.glyph, kind == fkTrueType ? m_trueTypeGlyph : m_deviceGlyph);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (!layout.controlText.isNull()) {
        painter.setFont(font());
        painter.drawText(layout.controlText, flags, name);
    }
    if (!layout.refill.isNull())
        painter.fillRect(layout.refill, painter.brush());
    if (!layout.ownFontText.isNull()) {
        // The item's own family, at the control's point size.
        QFont own(name);
        own.setPointSizeF(font().pointSizeF());
        painter.setFont(own);
        painter.drawText(layout.ownFontText, flags, layout.sample ? kSampleText : name);
    }
}
