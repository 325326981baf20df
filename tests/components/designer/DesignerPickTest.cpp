// Picking: what a press or a hover finds, and what a press starts.
#include "DesignerFixture.h"

#include <QImage>

namespace {

TEST_F(DesignerTest, PressNearAControlRetriesAroundThePoint)
{
    design(false);
    struct Case {
        QPoint at;
        bool picks;
    };
    // The box covers columns and rows 40 to 99.
    const Case cases[] = {
        {{37, 70}, true},  {{36, 70}, false}, {{105, 70}, true}, {{106, 70}, false}, // columns
        {{70, 37}, true},  {{70, 36}, false}, {{70, 105}, true}, {{70, 106}, false}, // rows
        {{70, 70}, true},  {{36, 36}, false}, {{103, 103}, true},                    // inside, corners
    };
    int expectedSelects = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("press at %1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        press(c.at);
        release(c.at);
        EXPECT_EQ(selects, ++expectedSelects); // fired also when nothing is found
        EXPECT_EQ(designer->SelectedControl(), c.picks ? static_cast<TControl*>(box) : nullptr);
    }
}

TEST_F(DesignerTest, GrabZonesFollowTheTableFirstMatchWinning)
{
    using Z = TDesignAtRunTime::TGrabZone;
    struct Case {
        int x, y;
        Z zone;
        int cursor;
    };
    // A control of 60 x 40.
    const Case cases[] = {
        {-3, -3, Z::gzTopLeft, crSizeNWSE},    {3, 3, Z::gzTopLeft, crSizeNWSE},
        {57, 0, Z::gzTopRight, crSizeNESW},    {63, -3, Z::gzTopRight, crSizeNESW},
        {0, 37, Z::gzBottomLeft, crSizeNESW},  {-3, 43, Z::gzBottomLeft, crSizeNESW},
        {60, 40, Z::gzBottomRight, crSizeNWSE}, {63, 43, Z::gzBottomRight, crSizeNWSE},
        {4, 0, Z::gzTop, crSizeNS},            {56, 3, Z::gzTop, crSizeNS},
        {0, 4, Z::gzLeft, crSizeWE},           {-3, 36, Z::gzLeft, crSizeWE},
        {30, 40, Z::gzBottom, crSizeNS},       {30, 43, Z::gzBottom, crSizeNS},
        {60, 20, Z::gzRight, crSizeWE},        {57, 20, Z::gzRight, crSizeWE},
        {30, 20, Z::gzMove, crArrow},          {4, 4, Z::gzMove, crArrow},
        {-4, 20, Z::gzMove, crArrow},          {30, 44, Z::gzMove, crArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Z zone = TDesignAtRunTime::GrabZone(c.x, c.y, 60, 40);
        EXPECT_EQ(zone, c.zone);
        EXPECT_EQ(TDesignAtRunTime::ZoneCursor(zone), c.cursor);
    }
}

TEST_F(DesignerTest, HoverWithChangesAllowedShowsTheZoneCursorAndTheBoundsHint)
{
    design(true);
    moveTo(QPoint(100, 100)); // the box's bottom-right corner
    EXPECT_EQ(designer->SelectedControl(), box);
    EXPECT_EQ(client->Cursor(), crSizeNWSE);
    EXPECT_EQ(overlay()->cursor().shape(), Qt::SizeFDiagCursor); // what the user sees
    EXPECT_EQ(client->Hint(), QStringLiteral("|Box -  L: 40, T: 40, W: 60, H: 60"));
    EXPECT_EQ(overlay()->statusTip(), QStringLiteral("Box -  L: 40, T: 40, W: 60, H: 60"));

    moveTo(QPoint(300, 20)); // empty space: the form's caption and bounds
    EXPECT_EQ(designer->SelectedControl(), nullptr);
    EXPECT_EQ(client->Cursor(), crDefault);
    EXPECT_EQ(client->Hint(), QStringLiteral("|Data Form -  L: %1, T: %2, W: %3, H: %4")
                                  .arg(form->Left())
                                  .arg(form->Top())
                                  .arg(form->Width())
                                  .arg(form->Height()));
}

TEST_F(DesignerTest, WithoutChangesAPressOnlyPicksAndBringsToFront)
{
    TPanel* cover = addPanel(QStringLiteral("Cover"), QRect(90, 40, 60, 60)); // over the box's right part
    design(false);
    moveTo(QPoint(100, 100));
    EXPECT_EQ(client->Cursor(), crDefault); // hovering leaves the cursor alone
    press(QPoint(60, 60));
    EXPECT_EQ(designer->SelectedControl(), box);
    EXPECT_EQ(client->ControlAtPos(QPoint(95, 60), true), box); // now in front of the cover
    EXPECT_FALSE(designer->Moving());
    moveTo(QPoint(80, 80));
    release(QPoint(80, 80));
    EXPECT_EQ(box->BoundsRect(), QRect(40, 40, 60, 60));
    EXPECT_EQ(begins + changes + ends, 0);
    (void)cover;
}

TEST_F(DesignerTest, OtherButtonsFireMouseRightAndStartNothing)
{
    design(true);
    int expectedRights = 0;
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        press(QPoint(60, 60), button);
        EXPECT_EQ(rights, ++expectedRights);
        EXPECT_EQ(designer->SelectedControl(), box);
        EXPECT_FALSE(designer->Moving() || designer->Resizing());
        moveTo(QPoint(90, 90));
        release(QPoint(90, 90), button);
        EXPECT_EQ(box->BoundsRect(), QRect(40, 40, 60, 60));
    }
    press(QPoint(300, 20), Qt::RightButton); // nothing under the pointer: no right event
    EXPECT_EQ(rights, expectedRights);
    EXPECT_EQ(begins, 0);
}

TEST_F(DesignerTest, HandlesArePaintedAboveControlsThatCoverThem)
{
    addPanel(QStringLiteral("Cover"), QRect(100, 20, 40, 100)); // where the right handles lie
    design(false);
    designer->SelectControl(box);
    QImage image(client->widget()->size(), QImage::Format_RGB32);
    client->widget()->render(&image);
    const QColor red(Qt::red);
    // Corners and edge middles, just outside the box (40..99).
    for (QPoint p : {QPoint(36, 36), QPoint(100, 100), QPoint(36, 100), QPoint(100, 36), QPoint(68, 36),
                     QPoint(68, 103), QPoint(39, 68), QPoint(103, 71)})
        EXPECT_EQ(QColor(image.pixel(p)), red) << p.x() << "," << p.y();
    EXPECT_NE(QColor(image.pixel(104, 68)), red); // handles are 4 pixels wide
    EXPECT_NE(QColor(image.pixel(70, 70)), red);

    // The panel paints them too, on its own canvas, under its children.
    overlay()->hide();
    image.fill(Qt::black);
    client->widget()->render(&image);
    EXPECT_EQ(QColor(image.pixel(36, 36)), red);
    EXPECT_NE(QColor(image.pixel(100, 36)), red); // there the cover hides them
}

} // namespace
