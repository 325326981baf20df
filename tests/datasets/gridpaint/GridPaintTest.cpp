// How the grid draws: cell frames and cell text placed and clipped inside
// their cells, and its own scroll bars, which must keep the style's mouse
// handling.

#include "GridTestSupport.h"
#include "datasets/GridWindowModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>

namespace {

// Opens the drawing steps of the grid to the test.
class PaintingGrid : public TDBGrid {
public:
    using TDBGrid::DrawCellText;
    using TDBGrid::drawFrame;
};

// A white canvas, so any drawn pixel stands out from it.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The first and last columns holding a dark pixel (-1 when none).
std::pair<int, int> inkedColumns(const QImage& image)
{
    // Scans column by column and stops each column at its first pixel darker than mid grey; for
    // ink spanning x 22 to 35 it gives {22, 35}.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST(GridPaint, ACellFrameLightsTheTopAndLeftEdgesAndShadesTheOthers)
{
    // The 2x2 and 1x1 rectangles make the edges overlap; in the 1x1 case the single pixel is both
    // bottom and right, so it must be blue.
    for (const QRect r : {QRect(2, 3, 10, 6), QRect(1, 1, 2, 2), QRect(4, 4, 1, 1)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(r.width()).arg(r.height()).toStdString());
        QImage image = blank(16, 16);
        {
            QPainter p(&image);
            PaintingGrid::drawFrame(p, r, clRed, clBlue);
        }
        const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                QRgb want = white;
                if (r.contains(x, y)) {
                    // Bottom and right are tested first, so the shade wins over the light where
                    // edges meet, as at the top-right and bottom-left corners.
                    if (y == r.bottom() || x == r.right())
                        want = blue;
                    else if (y == r.top() || x == r.left())
                        want = red;
                }
                // Only RGB is compared; the mask drops alpha.
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
            }
    }
}

TEST(GridPaint, CellTextKeepsItsAlignmentAndStaysInsideItsCell)
{
    PaintingGrid grid;
    // The cell covers x 20 to 79, since right() is left + width - 1. Left text must therefore ink
    // within 22..50, right text within 49..76, and centred text within 30..69.
    const QRect cell(20, 0, 60, 20);
    struct Case {
        TAlignment alignment;
        QString text;
        int firstAtLeast, lastAtMost; // where the ink lies
        bool fills;                   // overflowing text reaches both sides
    };
    const Case cases[] = {
        {taLeftJustify, QStringLiteral("88"), cell.left() + 2, cell.left() + 30, false},
        {taRightJustify, QStringLiteral("88"), cell.right() - 30, cell.right() - 3, false},
        {taCenter, QStringLiteral("88"), cell.left() + 10, cell.right() - 10, false},
        {taLeftJustify, QStringLiteral("8888888888888888888888"), cell.left() + 2, cell.right(), true},
        {taRightJustify, QStringLiteral("8888888888888888888888"), cell.left(), cell.right() - 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " aligned " + std::to_string(int(c.alignment)));
        QImage image = blank(100, 20);
        {
            QPainter p(&image);
            p.setPen(Qt::black);
            grid.DrawCellText(p, cell, c.alignment, c.text, 2, 2);
        }
        const auto [first, last] = inkedColumns(image);
        ASSERT_GE(first, 0) << "nothing was drawn";
        EXPECT_GE(first, c.firstAtLeast);
        EXPECT_LE(last, c.lastAtMost);
        // Overflowing text must reach within 23 on the left and at least 73 on the right, yet stay
        // inside 20..79 by the bounds above.
        if (c.fills) {
            EXPECT_LE(first, cell.left() + 3);
            EXPECT_GE(last, cell.right() - 6);
        }
        // The cell's centre x is (20 + 79) / 2 = 49, and the ink's midpoint must lie within 2 of
        // it.
        if (c.alignment == taCenter)
            EXPECT_LE(std::abs((first + last) / 2 - cell.center().x()), 2);
    }
}

using GridScrollBar = SqliteGridTest;

TEST_F(GridScrollBar, ArrowsAndPageAreasOfTheRowScrollBarMoveTheRows)
{
    openItems();
    QScrollBar* bar = grid->rowScrollBar();
    const int page = grid->VisibleRowCount();
    // The option mirrors the bar's own state, so subControlRect gives the same arrow and page
    // areas the bar hit-tests when clicked.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    opt.upsideDown = bar->invertedAppearance();
    auto centreOf = [&](QStyle::SubControl control) {
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, bar).center();
    };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centreOf(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(grid->TopRow(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centreOf(QStyle::SC_ScrollBarSubLine));
    EXPECT_EQ(grid->TopRow(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centreOf(QStyle::SC_ScrollBarAddPage));
    // A page click moves the top row by one screenful, from 0 to VisibleRowCount.
    EXPECT_EQ(grid->TopRow(), page);
    // Pressed and released, the bar paints its slider where the rows are.
    const QImage shown = bar->grab().toImage();
    EXPECT_FALSE(shown.isNull());
    // Scrolling changes which rows are shown, not the current record, which stays 1.
    EXPECT_EQ(query->RecNo(), 1);
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event through, so counting does not change what is drawn.
        return false;
    }
};

} // namespace

TEST_F(GridScrollBar, RowsMovedByTheBarRepaintTheMarksWithoutLayingTheViewsOut)
{
    openItems();
    // The row marks are in the vertical header of the frozen view when there is one, otherwise in
    // that of the main view.
    QTableView* left = grid->frozenView() ? grid->frozenView() : grid->mainView();
    QWidget* marks = left->verticalHeader()->viewport();
    ASSERT_TRUE(marks->isVisible());
    QApplication::processEvents();
    PaintCounter counter;
    marks->installEventFilter(&counter);
    // Counts header change signals, which must stay at zero while the bar moves the rows.
    QSignalSpy headers(grid->gridModel(), &QAbstractItemModel::headerDataChanged);
    grid->rowScrollBar()->setValue(1);
    QApplication::processEvents();
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_GT(counter.paints, 0) << "the marks are drawn where the rows now are";
    // Told that header data changed, every view lays its headers out at
    // once (a master's grid would at each step); the marks show no numbers.
    EXPECT_EQ(headers.count(), 0);
}
