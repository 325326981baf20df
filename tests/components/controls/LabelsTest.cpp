// The raised label and the turned label: their limits and what they paint.
#include "components/controls/Label3D.h"
#include "components/controls/LabelAng.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace {

// Counts the pixels close to a pure colour.
int countNear(const QImage& image, QColor target)
{
    // A pixel counts when each channel differs from the target by less than 40, so a red channel
    // of 220 still matches pure red at 255.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - target.red()) < 40 && std::abs(c.green() - target.green()) < 40
                && std::abs(c.blue() - target.blue()) < 40)
                ++n;
        }
    return n;
}

// Bounding box of the pixels close to a colour.
QRect boxOf(const QImage& image, QColor target)
{
    // The box starts null and grows by each matching pixel; with no match it stays null, which the
    // tests check with isNull.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - target.red()) < 40 && std::abs(c.green() - target.green()) < 40
                && std::abs(c.blue() - target.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A large bold font gives each colour layer enough pixels for its bounding box to be measured
// reliably.
void bigFont(TControl& c)
{
    c.Font()->SetName(QStringLiteral("Liberation Sans"));
    c.Font()->SetSize(28);
    c.Font()->SetStyle({fsBold});
}

TEST(Label3D, DisplacementAcceptsZeroToTenAndIgnoresTheRest)
{
    TLabel3D label;
    EXPECT_EQ(label.Displacement(), 1);
    // The cases run in order on one label, so a rejected value leaves the previous one: 11 after
    // 10 stays 10, -1 after 0 stays 0, 1000 after 5 stays 5.
    const struct {
        int set;
        int expected;
    } cases[] = {{10, 10}, {11, 10}, {0, 0}, {-1, 0}, {5, 5}, {1000, 5}};
    for (const auto& c : cases) {
        label.SetDisplacement(c.set);
        EXPECT_EQ(label.Displacement(), c.expected) << "after setting " << c.set;
    }
}

TEST(Label3D, DrawsHighlightUpLeftShadowDownRightAndFaceOnTop)
{
    TLabel3D label;
    // With auto-size off the bounds stay 120 by 50, so the grabbed image has a fixed size.
    label.SetAutoSize(false);
    label.SetBounds(0, 0, 120, 50);
    bigFont(label);
    // The face, highlight, shadow and background each get a distinct pure colour, so boxOf can
    // pick out each layer; lime matches Qt::green.
    label.Font()->SetColor(clLime);
    label.SetColor(clWhite);
    label.SetFontHighLight(clRed);
    label.SetFontShadow(clBlue);
    label.SetDisplacement(4);
    label.SetCaption(QStringLiteral("I"));

    QImage image = label.grab().toImage();
    const QRect face = boxOf(image, Qt::green);
    const QRect high = boxOf(image, Qt::red);
    const QRect shadow = boxOf(image, Qt::blue);
    ASSERT_FALSE(face.isNull());
    ASSERT_FALSE(high.isNull());
    ASSERT_FALSE(shadow.isNull());
    // The highlight must reach further up and left than the face, and the shadow further down and
    // right.
    EXPECT_LT(high.left(), face.left());
    EXPECT_LT(high.top(), face.top());
    EXPECT_GT(shadow.right(), face.right());
    EXPECT_GT(shadow.bottom(), face.bottom());

    // Without a highlight colour only the shadow and the face are drawn.
    label.SetFontHighLight(clNone);
    image = label.grab().toImage();
    EXPECT_EQ(countNear(image, Qt::red), 0);
    EXPECT_GT(countNear(image, Qt::blue), 0);
    EXPECT_GT(countNear(image, Qt::green), 0);
}

TEST(LabelAngle, StartsWithoutAutoSizeAndWrapping)
{
    TLabelAngle label;
    label.SetBounds(0, 0, 30, 30);
    // The caption is far wider than 30 pixels, so an unchanged width shows auto-size is really
    // off.
    label.SetCaption(QStringLiteral("A long caption that would resize an auto-sized label"));
    EXPECT_FALSE(label.AutoSize());
    EXPECT_FALSE(label.WordWrap());
    EXPECT_EQ(label.Width(), 30);
}

TEST(LabelAngle, TextAtNinetyDegreesRunsUpwardsFromTheOffset)
{
    TLabelAngle label;
    label.SetBounds(0, 0, 80, 200);
    bigFont(label);
    label.Font()->SetColor(clBlack);
    label.SetColor(clWhite);
    label.SetCaption(QStringLiteral("WWWW"));
    // The offset sits near the bottom left of the 80 by 200 label; turned 90 degrees the text
    // rises from there, so its box is tall, ends at or above y 190 and starts at or right of x 10.
    label.SetOffSetX(10);
    label.SetOffSetY(190);
    label.SetAngle(90);

    const QImage image = label.grab().toImage();
    const QRect text = boxOf(image, Qt::black);
    ASSERT_FALSE(text.isNull());
    EXPECT_GT(text.height(), 2 * text.width()) << "the text should stand upright";
    EXPECT_LE(text.bottom(), 190);
    EXPECT_GE(text.left(), 10);
}

TEST(LabelAngle, DisabledTextHasAHighlightEdgeOnePixelDownRight)
{
    TLabelAngle label;
    label.SetBounds(0, 0, 80, 200);
    bigFont(label);
    label.SetColor(clBlack); // neither desktop colour is black
    label.SetCaption(QStringLiteral("WWWW"));
    label.SetOffSetX(10);
    label.SetOffSetY(190);
    label.SetAngle(90);
    label.SetEnabled(false);
    QFont crisp = label.font(); // hard edges, so that the one-pixel offset shows exactly
    crisp.setStyleStrategy(QFont::NoAntialias);
    label.setFont(crisp);

    const QImage image = label.grab().toImage();
    // Disabled text is drawn in the button shadow and highlight colours; the highlight copy lies
    // one pixel right and down, so its right and bottom edges are exactly one beyond the shadow's.
    const QRect shadow = boxOf(image, toQColor(clBtnShadow));
    const QRect highlight = boxOf(image, toQColor(clBtnHighlight));
    ASSERT_FALSE(shadow.isNull());
    ASSERT_FALSE(highlight.isNull());
    EXPECT_GT(shadow.height(), 2 * shadow.width());
    EXPECT_EQ(highlight.right(), shadow.right() + 1);
    EXPECT_EQ(highlight.bottom(), shadow.bottom() + 1);
}

} // namespace
