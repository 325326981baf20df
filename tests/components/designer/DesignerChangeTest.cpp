// Moving and resizing with the mouse: snapping, limits and events.
#include "DesignerFixture.h"

#include <QTest>

namespace {

TEST_F(DesignerTest, SnapRoundsToTheNearestMultipleHalvesToEven)
{
    struct Case {
        int value, grid, expected;
    };
    const Case cases[] = {
        {13, 4, 12}, {10, 4, 8},   {14, 4, 16},  {12, 4, 12}, {-10, 4, -8}, {-14, 4, -16}, {-13, 4, -12},
        {13, 1, 13}, {13, 0, 13},  {-7, -4, -7}, // a grid below 1 does not snap
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDesignAtRunTime::Snap(c.value, c.grid), c.expected) << c.value << " on " << c.grid;
}

TEST_F(DesignerTest, AMoveDropsTheControlOnTheGridWithItsSize)
{
    box->SetBounds(20, 20, 61, 58); // a size off the grid
    design(true);
    struct Case {
        int dx;
        int left;
    };
    // Dropped at 13, 10 and 14: the pointer is 10 pixels into the box.
    for (const Case& c : {Case{-7, 12}, Case{-10, 8}, Case{-6, 16}}) {
        box->SetBounds(20, 20, 61, 58);
        drag(QPoint(30, 30), QPoint(30 + c.dx, 30));
        EXPECT_EQ(box->BoundsRect(), QRect(c.left, 20, 60, 56)) << "moved by " << c.dx;
    }
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(designer->SelectedControl(), nullptr); // a release ends the change and the pick
    EXPECT_FALSE(designer->Moving());
}

TEST_F(DesignerTest, WithoutAGridAMoveFollowsThePointerExactly)
{
    design(true, 0);
    drag(QPoint(50, 50), QPoint(57, 49));
    EXPECT_EQ(box->BoundsRect(), QRect(47, 39, 60, 60));
}

TEST_F(DesignerTest, AtMostHalfAControlGoesPastTheLeftAndTopEdges)
{
    box->SetBounds(40, 40, 64, 48);
    design(true);
    drag(QPoint(60, 60), QPoint(-300, -300));
    EXPECT_EQ(box->BoundsRect(), QRect(-32, -24, 64, 48));
}

TEST_F(DesignerTest, ResizingStopsAtSixteenPixelsAndKeepsTheOtherEdges)
{
    design(true);
    struct Case {
        QPoint grab, to;
        QRect expected;
    };
    // The box is 40,40 60x60 at each start.
    const Case cases[] = {
        {{100, 100}, {112, 120}, {40, 40, 72, 80}}, // bottom-right outward
        {{100, 100}, {1, 1}, {40, 40, 16, 16}},     // bottom-right far inward
        {{40, 40}, {200, 200}, {84, 84, 16, 16}},   // top-left past the other corner
        {{100, 40}, {112, 28}, {40, 28, 72, 72}},   // top-right outward
        {{40, 100}, {28, 112}, {28, 40, 72, 72}},   // bottom-left outward
        {{100, 40}, {1, 200}, {40, 84, 16, 16}},    // top-right past the other corner
        {{70, 40}, {70, 28}, {40, 28, 60, 72}},     // top edge up
        {{40, 70}, {52, 70}, {52, 40, 48, 60}},     // left edge in
        {{100, 70}, {108, 10}, {40, 40, 68, 60}},   // right edge: only the width
        {{70, 100}, {10, 91}, {40, 40, 60, 52}},    // bottom edge: only the height
    };
    for (const Case& c : cases) {
        box->SetBounds(40, 40, 60, 60);
        drag(c.grab, c.to);
        EXPECT_EQ(box->BoundsRect(), c.expected) << c.grab.x() << "," << c.grab.y();
    }
    EXPECT_EQ(ends, int(std::size(cases)));
}

// The dragged edge snaps; the opposite edge stays exactly where it was,
// also off the grid and over a slow drag out and back.
TEST_F(DesignerTest, ADraggedLeftOrTopEdgeLeavesTheOppositeEdgeWhereItWas)
{
    design(true);
    box->SetBounds(41, 39, 61, 63); // right 102, bottom 102: off the grid
    drag(QPoint(41, 70), QPoint(50, 70));
    EXPECT_EQ(box->BoundsRect(), QRect(48, 39, 54, 63));
    drag(QPoint(70, 39), QPoint(70, 30));
    EXPECT_EQ(box->BoundsRect(), QRect(48, 32, 54, 70));

    box->SetBounds(40, 40, 60, 60);
    press(QPoint(40, 70));
    for (int x : {38, 35, 33, 30, 33, 36, 39, 40})
        moveTo(QPoint(x, 70));
    release(QPoint(40, 70));
    EXPECT_EQ(box->BoundsRect(), QRect(40, 40, 60, 60));
}

TEST_F(DesignerTest, ChangeFiresOnlyWhenTheBoundsChange)
{
    design(true);
    press(QPoint(60, 60));
    EXPECT_TRUE(designer->Moving());
    moveTo(QPoint(61, 60)); // 41 snaps back to 40
    EXPECT_EQ(changes, 0);
    moveTo(QPoint(64, 60));
    EXPECT_EQ(changes, 1);
    release(QPoint(64, 60));
    EXPECT_EQ(box->Left(), 44);
    moveTo(QPoint(200, 60)); // no button: nothing moves
    EXPECT_EQ(box->Left(), 44);
}

} // namespace

namespace {

TEST_F(DesignerTest, KeysPickMoveAndResizeAsTheMouseDoes)
{
    design(true);
    overlay()->setFocus();
    QTest::keyClick(overlay(), Qt::Key_Tab);
    EXPECT_EQ(designer->SelectedControl(), box);
    EXPECT_EQ(selects, 1);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QRect expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, {}, {44, 40, 60, 60}},
        {Qt::Key_Up, {}, {44, 36, 60, 60}},
        {Qt::Key_Down, Qt::ShiftModifier, {44, 36, 60, 64}},
        {Qt::Key_Left, Qt::ShiftModifier, {44, 36, 56, 64}},
    };
    for (const Case& c : cases) {
        QTest::keyClick(overlay(), c.key, c.modifiers);
        EXPECT_EQ(box->BoundsRect(), c.expected) << int(c.key);
    }
    EXPECT_EQ(begins, 4);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(ends, 4);

    QTest::keyClick(overlay(), Qt::Key_Tab);
    EXPECT_EQ(designer->SelectedControl(), edit);
    QTest::keyClick(overlay(), Qt::Key_Backtab);
    EXPECT_EQ(designer->SelectedControl(), box);

    designer->SetChangeEnabled(false); // picking only: the arrows change nothing
    QTest::keyClick(overlay(), Qt::Key_Right);
    EXPECT_EQ(box->Left(), 44);
    EXPECT_EQ(begins, 4);
}

} // namespace
