// The shining button lights its caption while the mouse is over it.
#include "components/controls/ShineBtn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QEnterEvent>

namespace {

void enter(QWidget& w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&w, &e);
}

void leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

TEST(ShineButton, StartsRedOnBlackAndKeepsItsFontUntilTheFirstLeave)
{
    TShineButton button;
    EXPECT_EQ(button.ShineColor(), clRed);
    EXPECT_EQ(button.DefColor(), clBlack);
    button.Font()->SetColor(clGreen);
    button.SetDefColor(clNavy);
    EXPECT_EQ(button.Font()->Color(), clGreen) << "DefColor is not applied before the mouse leaves";
}

TEST(ShineButton, MouseEnterAndLeaveSwitchTheCaptionColour)
{
    TShineButton button;
    button.SetShineColor(clFuchsia);
    button.SetDefColor(clBlack);

    enter(button);
    EXPECT_EQ(button.Font()->Color(), clFuchsia);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), toQColor(clFuchsia));
    leave(button);
    EXPECT_EQ(button.Font()->Color(), clBlack);

    // A colour changed while the mouse is out applies at the next visit.
    button.SetShineColor(clLime);
    enter(button);
    EXPECT_EQ(button.Font()->Color(), clLime);
    leave(button);
    EXPECT_EQ(button.Font()->Color(), clBlack);
}

} // namespace
