// The working size windows open at when nothing stored gives them one, and
// the child windows that take it: only those still at the base's designed
// size, with no stored layout.
#include "core/childwin/WindowSize.h"

#include "core/LaySaver.h"
#include "core/childwin/FChlVoid.h"
#include "support/NullMainServices.h"

#include <QApplication>
#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(WorkingSize, TwoThirdsOfTheAreaWithinTheDesignedSizeAndTheArea)
{
    const QSize designed(640, 477);
    const struct {
        QSize area;
        QSize expected;
    } cases[] = {
        {{1600, 1000}, {1066, 666}}, // two thirds
        {{3840, 2160}, {2560, 1440}},
        {{800, 600}, {640, 477}},    // two thirds would be smaller than designed
        {{1600, 600}, {1066, 477}},  // each side on its own
        {{600, 400}, {600, 400}},    // never larger than the area
        {{0, 0}, {640, 477}},        // an area not known yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkingSize(c.area, designed), c.expected) << c.area.width() << "x" << c.area.height();

    // Centred in the area, wherever the area lies.
    EXPECT_EQ(WorkingBounds(QRect(0, 0, 1600, 1000), designed), QRect(267, 167, 1066, 666));
    EXPECT_EQ(WorkingBounds(QRect(100, 40, 1600, 1000), designed), QRect(367, 207, 1066, 666));
}

struct MdiMain : NullMainServices {
    QMdiArea area;
    MdiMain()
    {
        area.resize(1200, 800);
        area.show();
        setMainServices(this);
    }
    ~MdiMain() override { setMainServices(nullptr); }
    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
};

QSize frameSize(TFormNVXChildVoid* window)
{
    return window->mdiSubWindow()->size();
}

TEST(ChildWindowSize, OnlyAWindowWithoutASizeOfItsOwnTakesTheWorkingSizeOfTheClientArea)
{
    MdiMain main;
    const QSize client = main.area.viewport()->size();
    const QSize designed(TFormNVXChildVoid::kDesignedWidth, TFormNVXChildVoid::kDesignedHeight);
    const QSize working = WorkingSize(client, designed);
    ASSERT_GT(working.width(), designed.width());
    ASSERT_GT(working.height(), designed.height());

    auto* plain = new TFormNVXChildVoid;
    plain->Show();
    QApplication::processEvents();
    EXPECT_EQ(frameSize(plain), working);
    // Centred at that size (the margins differ by the halving's rounding).
    const QRect at = plain->mdiSubWindow()->geometry();
    EXPECT_LE(std::abs(at.left() - (client.width() - 1 - at.right())), 2);
    EXPECT_LE(std::abs(at.top() - (client.height() - 1 - at.bottom())), 2);

    // Limits that only widen the designed size give the window no size of its own.
    auto* limited = new TFormNVXChildVoid;
    limited->Constraints()->SetMinWidth(401);
    limited->Show();
    QApplication::processEvents();
    EXPECT_EQ(frameSize(limited), working);

    // A class that designs its own size keeps it.
    auto* sized = new TFormNVXChildVoid;
    sized->SetBounds(0, 0, 480, 360);
    sized->Show();
    QApplication::processEvents();
    EXPECT_EQ(frameSize(sized), QSize(480, 360));

    // A stored layout wins, also one of just the designed size.
    auto* stored = new TFormNVXChildVoid;
    QByteArray lines("Form.State=NORMAL\r\nForm.Position=10,20\r\nForm.Size=400,320\r\n");
    QBuffer layout(&lines);
    layout.open(QIODevice::ReadOnly);
    stored->LayoutSaver()->LoadLayout(&layout);
    stored->Show();
    QApplication::processEvents();
    EXPECT_EQ(frameSize(stored), designed);

    // Sized once: a window the user made small again stays so when shown again.
    plain->SetBounds(0, 0, 400, 320);
    plain->Hide();
    plain->Show();
    QApplication::processEvents();
    EXPECT_EQ(frameSize(plain), designed);

    for (TFormNVXChildVoid* window : {plain, limited, sized, stored})
        delete window->mdiSubWindow();
}

} // namespace
