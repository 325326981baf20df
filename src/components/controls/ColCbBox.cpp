/*
 * Backs the colour picker with one fixed table of 20 name and colour pairs. The constructor loads
 * the names into the list in table order, so an item's index is also its table index. Every
 * conversion between index, colour and name reads that same table. DrawItem uses those conversions
 * to paint a swatch and a name for each item, both in the open list and in the closed box.
 */
#include "components/controls/ColCbBox.h"

#include "components/controls/OwnerDrawComboProps.h"

#include <QPainter>
#include <array>

namespace {
struct NamedColor {
    const char* name;
    TColor color;
};

// Order matters: item indexes come from this order, and index 0 (Black) is what the lookups fall
// back to.
constexpr std::array<NamedColor, TColorComboBox::kColorCount> kColors{{
    {"Black", clBlack},      {"Maroon", clMaroon},       {"Green", clGreen},         {"Olive", clOlive},
    {"Navy", clNavy},        {"Purple", clPurple},       {"Teal", clTeal},           {"Gray", clGray},
    {"Silver", clSilver},    {"Red", clRed},             {"Lime", clLime},           {"Yellow", clYellow},
    {"Blue", clBlue},        {"Fuchsia", clFuchsia},     {"Aqua", clAqua},           {"White", clWhite},
    {"Window", clWindow},    {"Window Text", clWindowText}, {"Button Face", clBtnFace}, {"Button Shadow", clBtnShadow},
}};
} // namespace

QV_DEFINE_CLASS(TColorComboBox, TOwnerDrawCombo, [](TClassBuilder<TColorComboBox>& b) {
    // No default: the chosen colour is always stored.
    b.intIdent(QStringLiteral("ColorValue"), colorIdentMap(), &TColorComboBox::GetColorValue,
               &TColorComboBox::SetColorValue, std::nullopt);
    publishOwnerDrawCombo(b, true);
})

TColorComboBox::TColorComboBox(TComponent* owner) : TOwnerDrawCombo(owner, 8)
{
    QStringList names;
    for (const NamedColor& c : kColors)
        names << QString::fromLatin1(c.name);
    Items()->AddStrings(names);
    // Selecting item 0 starts the picker on Black, so GetColorValue returns a listed colour from
    // the start.
    SetItemIndex(0);
}

TColor TColorComboBox::GetColorValue() const
{
    return IndexToColor(ItemIndex());
}

void TColorComboBox::SetColorValue(TColor color)
{
    SetItemIndex(ColorToIndex(color));
}

int TColorComboBox::ColorToIndex(TColor color)
{
    // Linear search over the 20 entries by exact value; the first matching entry wins.
    for (int i = 0; i < kColorCount; ++i)
        if (kColors[std::size_t(i)].color == color)
            return i;
    return 0;
}

TColor TColorComboBox::IndexToColor(int index)
{
    // Index 0 also gives clBlack here, the colour the table holds there; -1 (no selection) falls
    // to Black too.
    if (index < 1 || index >= kColorCount)
        return clBlack;
    return kColors[std::size_t(index)].color;
}

QString TColorComboBox::IndexToName(int index)
{
    if (index < 0 || index >= kColorCount)
        return QString();
    return QString::fromLatin1(kColors[std::size_t(index)].name);
}

QString TColorComboBox::ColorToName(TColor color)
{
    return IndexToName(ColorToIndex(color));
}

TColor TColorComboBox::NameToColor(const QString& name)
{
    for (const NamedColor& c : kColors)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.color;
    return clBlack;
}

void TColorComboBox::DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState&)
{
    // A swatch twice as wide as the item is high: a white frame, then the
    // colour inside a frame in the text colour; the name after it.
    const int h = rect.height();
    // Worked example: with h = 16 at left 0, the white frame runs from x 4 to 30, the colour from
    // 5 to 29, and the text starts at x 42.
    const int top = rect.top();
    const int bottom = rect.top() + h;
    const QPen textPen = painter.pen();
    painter.setPen(Qt::white);
    painter.drawRect(QRect(QPoint(rect.left() + 4, top + 1), QPoint(rect.left() + 2 * h - 2, bottom - 2)));
    painter.setPen(textPen);
    // This brush fills the inner rectangle; the outer one was drawn with the brush the caller
    // left, which is the state's background.
    painter.setBrush(qColorOf(ColorToRGB(IndexToColor(index))));
    painter.drawRect(QRect(QPoint(rect.left() + 5, top + 2), QPoint(rect.left() + 2 * h - 3, bottom - 3)));
    const QRect textRect(rect.left() + 2 * h + 10, top, std::max(0, rect.width() - 2 * h - 10), h);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, IndexToName(index));
}
