// Where new child windows appear in the main window's client area.
#include "CommandsFixture.h"

#include "core/childwin/FChlVoid.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using WindowPlacesTest = CommandsTest;

TEST_F(WindowPlacesTest, AWindowOpenedOverAnotherStepsOffItInsideTheClientArea)
{
    main->resize(900, 700);
    main->show();
    processEvents();
    TTreeNode* sales = addDatabase("Sales");
    QList<QRect> frames;
    QRect client;
    for (int i = 0; i < 12; ++i) {
        TTreeNode* table = addTable(sales, QStringLiteral("T%1").arg(i));
        TFormNVXChildVoid* window = main->OpenTableObject(project().ObjectOfNode(table), main.get(), false);
        ASSERT_NE(window, nullptr);
        processEvents();
        QMdiSubWindow* frame = window->mdiSubWindow();
        ASSERT_NE(frame, nullptr);
        client = frame->mdiArea()->viewport()->rect();
        EXPECT_TRUE(client.contains(frame->geometry())) << "window " << i << " left the client area";
        frames << frame->geometry();
    }
    // The first is centred; the next ones do not hide those before them.
    EXPECT_LE((frames[0].center() - client.center()).manhattanLength(), 2);
    for (int i = 1; i < 3; ++i) {
        EXPECT_GT(frames[i].x(), frames[i - 1].x()) << i;
        EXPECT_GT(frames[i].y(), frames[i - 1].y()) << i;
    }
}

} // namespace
