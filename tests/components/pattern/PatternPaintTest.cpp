// The painters draw the texture at the control's place in its window,
// modulo the texture size, and draw as plain controls without a texture.
#include "PatternFixture.h"

#include "platform/controls/Form.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The form owns the holder and every control made by the tests, and frees them with itself.
class PatternPaint : public ::testing::Test {
protected:
    TForm form;
    TPatternHolder* holder = new TPatternHolder(&form);

    void SetUp() override
    {
        useCoordinateTexture(*holder);
        form.SetBounds(0, 0, 400, 300);
    }
    // No bevel and no caption, so the whole client area of the panel shows the texture; the form
    // owns the panel while parent sets where it sits.
    TPatternPanel* patternPanel(TWinControl* parent, QRect bounds)
    {
        auto* panel = new TPatternPanel(&form);
        panel->SetParent(parent);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(QString());
        panel->SetBoundsRect(bounds);
        panel->SetPatternHolder(holder);
        return panel;
    }
    // Whether every pixel of `rect` in `image` of a control at window point
    // `origin` shows the texture at (origin + p) modulo its size.
    static bool showsTexture(const QImage& image, QPoint origin, QRect rect)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // Example: for origin (8003, 6001) the pixel at (0, 0) must be texel(2, 1), since
                // 8003 % 7 is 2 and 6001 % 5 is 1.
                const int tx = (origin.x() + x) % kTexW, ty = (origin.y() + y) % kTexH;
                if (image.pixel(x, y) != texel(tx, ty))
                    return false;
            }
        return true;
    }
};

TEST_F(PatternPaint, PanelShowsTextureAtItsWindowPositionEvenFarAway)
{
    // Far beyond any screen-sized tile, and nested one level down.
    TPatternPanel* outer = patternPanel(&form, QRect(0, 0, 9000, 7000));
    // The outer panel sits at (0, 0), so the inner panel's window position is its own offset
    // (8003, 6001).
    TPatternPanel* far = patternPanel(outer, QRect(8003, 6001, 40, 30));
    const QImage image = renderWidget(*far);
    EXPECT_TRUE(showsTexture(image, QPoint(8003, 6001), image.rect()));

    // Two neighbours continue the texture without a seam.
    TPatternPanel* a = patternPanel(&form, QRect(10, 10, 23, 11));
    // Panel b starts at x 33, the first column past a's 23 pixels from x 10, so the two must line
    // up with no seam.
    TPatternPanel* b = patternPanel(&form, QRect(33, 10, 23, 11));
    EXPECT_TRUE(showsTexture(renderWidget(*a), QPoint(10, 10), QRect(0, 0, 23, 11)));
    EXPECT_TRUE(showsTexture(renderWidget(*b), QPoint(33, 10), QRect(0, 0, 23, 11)));
}

TEST_F(PatternPaint, BevelsFrameTheTextureAndTinyPanelsShowOnlyBevels)
{
    TPatternPanel* panel = patternPanel(&form, QRect(20, 20, 60, 40));
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    // Outer and inner bevels of width 2 take 4 pixels on each side, leaving QRect(4, 4, 52, 32) of
    // the 60 by 40 panel for the texture.
    panel->SetBevelWidth(2);
    QImage image = renderWidget(*panel);
    EXPECT_TRUE(showsTexture(image, QPoint(20, 20), QRect(4, 4, 52, 32)));
    EXPECT_EQ(QColor(image.pixel(0, 0)), toQColor(clBtnHighlight));
    // The raised outer bevel puts the highlight at the top left and the shadow at the bottom
    // right.
    EXPECT_EQ(QColor(image.pixel(59, 39)), toQColor(clBtnShadow));

    panel->SetBounds(20, 20, 8, 8); // nothing left inside the 4-pixel bevels
    image = renderWidget(*panel);
    EXPECT_EQ(QColor(image.pixel(0, 0)), toQColor(clBtnHighlight));
    // Each diagonal pixel of the 8 by 8 panel must differ from the texel at that window place,
    // showing that no texture is drawn.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(image.pixel(i, i), texel((20 + i) % kTexW, (20 + i) % kTexH));
}

TEST_F(PatternPaint, WithoutTextureThePanelPaintsItsColour)
{
    TPatternPanel* panel = patternPanel(&form, QRect(0, 0, 30, 30));
    panel->SetColor(clTeal);
    // CLEAR turns the shared holder off, and the panel falls back to its own colour.
    holder->SetPatternPath(QStringLiteral("CLEAR"));
    holder->ReloadPattern();
    EXPECT_EQ(QColor(renderWidget(*panel).pixel(15, 15)), toQColor(clTeal));

    panel->SetPatternHolder(nullptr);
    // Removing the holder gives the same plain fill as a holder that is off.
    EXPECT_EQ(QColor(renderWidget(*panel).pixel(15, 15)), toQColor(clTeal));
}

TEST_F(PatternPaint, PanelCanvasIsThePainterOfThePaintInProgress)
{
    TPatternPanel* panel = patternPanel(&form, QRect(0, 0, 30, 30));
    // Runs once with a holder and once without, so both paint paths hand out the canvas.
    for (bool textured : {true, false}) {
        panel->SetPatternHolder(textured ? holder : nullptr);
        QPainter* seen = nullptr;
        QPainter* passed = nullptr;
        // The handler records the painter it is given and the one GetCanvas reports, then draws a
        // red square to show that drawing through GetCanvas reaches the image.
        panel->OnPaint = [&](TObject*, QPainter* canvas) {
            passed = canvas;
            seen = panel->GetCanvas();
            seen->fillRect(QRect(5, 5, 2, 2), Qt::red);
        };
        const QImage image = renderWidget(*panel);
        ASSERT_NE(passed, nullptr);
        EXPECT_EQ(seen, passed);
        EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::red));
        EXPECT_EQ(panel->GetCanvas(), nullptr); // no canvas between paints
    }
}

TEST_F(PatternPaint, CheckBoxOnPlainPanelInPatternPanelGetsTextureGroupBoxDoesNot)
{
    TPatternPanel* pattern = patternPanel(&form, QRect(0, 0, 400, 300));
    // A plain teal panel sits between the pattern panel and the check box.
    auto* plain = new TPanel(&form);
    plain->SetParent(pattern);
    plain->SetBounds(10, 10, 300, 200);
    plain->SetColor(clTeal);

    auto* check = new TPatternCheckBox(&form);
    check->SetParent(plain);
    check->SetBounds(5, 5, 150, 20);
    check->SetCaption(QString());
    check->SetPatternPaint(true);
    // The check box's window place is (15, 15): its offset (5, 5) inside the plain panel plus the
    // plain panel's (10, 10).
    const QImage checkImage = renderWidget(*check);
    // Right of the box glyph the texture shows, at the box's window place.
    EXPECT_TRUE(showsTexture(checkImage, QPoint(15, 15), QRect(60, 0, 90, 20)));

    auto* group = new TPatternGroupBox(&form);
    group->SetParent(plain);
    group->SetBounds(5, 40, 150, 80);
    group->SetCaption(QString());
    group->SetPatternPaint(true);
    const QImage groupImage = renderWidget(*group);
    // A group box on the plain panel is not textured, although it asks for pattern paint; its
    // window place would be (15, 50).
    EXPECT_FALSE(showsTexture(groupImage, QPoint(15, 50), QRect(40, 40, 20, 20)));

    // Directly on the pattern panel the group box is textured.
    group->SetParent(pattern);
    // Moved straight onto the pattern panel, at window place (5, 40), the group box shows the
    // texture.
    EXPECT_TRUE(showsTexture(renderWidget(*group), QPoint(5, 40), QRect(40, 40, 20, 20)));

    check->SetPatternPaint(false);
    // Switching pattern paint off removes the texture from the check box.
    EXPECT_FALSE(showsTexture(renderWidget(*check), QPoint(15, 15), QRect(60, 0, 90, 20)));
}

TEST_F(PatternPaint, FormPainterFillsTheFormAtFormCoordinates)
{
    // The painter created with the form as owner targets that form.
    auto* painter = new TPatternFormPaint(&form);
    EXPECT_EQ(painter->TargetWindow(), &form);
    EXPECT_FALSE(painter->CanPaint()) << "no holder, no image";
    painter->SetPatternHolder(holder);
    EXPECT_TRUE(painter->CanPaint());
    const QImage image = renderWidget(form);
    // The form is the window, so its texture origin is (0, 0).
    EXPECT_TRUE(showsTexture(image, QPoint(0, 0), QRect(300, 200, 50, 50)));

    painter->SetEnabled(false);
    EXPECT_FALSE(painter->CanPaint());
    // A disabled painter leaves the form in clBtnFace.
    EXPECT_EQ(QColor(renderWidget(form).pixel(310, 210)), toQColor(clBtnFace));
}

TEST_F(PatternPaint, FormPainterPlacesImageAndText)
{
    auto* painter = new TPatternFormPaint(&form);
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    painter->Image()->setImage(picture);
    // Offsets: left 5, top 6, right 7, bottom 8.
    painter->SetOffSetL(5);
    painter->SetOffSetT(6);
    painter->SetOffSetR(7);
    painter->SetOffSetB(8);
    const QRect client(0, 0, 400, 300);

    struct Place {
        TFormPaintImagePos pos;
        QRect rect;
    };
    // Worked places for a 20 by 10 image in 400 by 300: centre (380/2, 290/2) = (190, 145); right
    // x = 400 - 7 - 20 = 373; bottom y = 300 - 8 - 10 = 282; stretch ends at (392, 291), the
    // inclusive corner inside the offsets.
    for (const Place& p : {Place{pipCenter, QRect(190, 145, 20, 10)}, // offsets ignored
                           Place{pipTopLeft, QRect(5, 6, 20, 10)},
                           Place{pipTopRight, QRect(373, 6, 20, 10)},
                           Place{pipBottomLeft, QRect(5, 282, 20, 10)},
                           Place{pipBottomRight, QRect(373, 282, 20, 10)},
                           Place{pipStretch, QRect(QPoint(5, 6), QPoint(392, 291))}}) {
        painter->SetImagePosition(p.pos);
        EXPECT_EQ(painter->imageRect(client), p.rect) << int(p.pos);
    }
    painter->SetImagePosition(pipTopLeft);
    // At top left the image covers (5, 6) to (24, 15), so (10, 10) shows its red.
    EXPECT_EQ(QColor(renderWidget(form).pixel(10, 10)), QColor(Qt::red));

    painter->Text()->AddStrings(QStringList{"one", "two", "three"});
    const int line = painter->lineHeight();
    EXPECT_GT(line, 0);
    painter->SetTextLayout(tlBottom);
    // Bottom layout ends three lines above the bottom offset of 8; with a line height of 16 that
    // is 300 - 48 - 8 = 244.
    EXPECT_EQ(painter->textTop(client, line), 300 - 3 * line - 8);
    painter->SetTextLayout(tlTop);
    EXPECT_EQ(painter->textTop(client, line), 10);
    painter->SetTextLayout(tlCenter);
    // Centre is half the bottom value, integer division included; with a line height of 16, 244 /
    // 2 = 122.
    EXPECT_EQ(painter->textTop(client, line), (300 - 3 * line - 8) / 2);
}

TEST_F(PatternPaint, FreedHolderIsForgottenByItsPainters)
{
    TPatternPanel* panel = patternPanel(&form, QRect(0, 0, 30, 30));
    auto* painter = new TPatternFormPaint(&form);
    painter->SetPatternHolder(holder);
    // Deleting the holder clears it from the panel and from the form painter, so the render below
    // paints without a texture.
    delete holder;
    EXPECT_EQ(panel->PatternHolder(), nullptr);
    EXPECT_EQ(painter->PatternHolder(), nullptr);
    renderWidget(*panel); // paints as a plain panel
}

} // namespace
