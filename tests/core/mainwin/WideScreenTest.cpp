// The sizes windows open at on a screen of 1600 by 1000 (the offscreen
// platform told so by a configuration file), read from what the platform
// reports: the first start's main window and its new child windows take
// the working size of their area; stored bounds still win.
#include "MainWindowFixture.h"

#include "core/childwin/WindowSize.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QSize kDesignedMain(TFormNorvexMain::kDesignedWidth, TFormNorvexMain::kDesignedHeight);

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST_F(MainWindowTest, FirstStartOpensAtTheWorkingSizeOfTheScreenCentred)
{
    const QRect area = availableArea();
    ASSERT_GE(area.width(), 1600) << "the screen of this program's platform configuration";
    start();
    const QSize working = WorkingSize(area.size(), kDesignedMain);
    EXPECT_EQ(main->size(), working);
    EXPECT_GT(working.width(), kDesignedMain.width());
    EXPECT_GT(working.height(), kDesignedMain.height());
    EXPECT_EQ(QRect(main->pos(), main->size()), WorkingBounds(area, kDesignedMain));
    // Without a settings key nothing changes it at the first activation.
    main->FormActivate();
    EXPECT_EQ(main->size(), working);
}

TEST_F(MainWindowTest, StoredBoundsWinOverTheWorkingSize)
{
    writeSettings(QString());
    start();
    main->FormActivate();
    EXPECT_EQ(main->pos(), QPoint(20, 30));
    EXPECT_EQ(main->size(), QSize(700, 500));
}

TEST_F(MainWindowTest, NewChildWindowTakesTheWorkingSizeOfTheClientArea)
{
    start();
    main->setEnabled(true);
    main->show();
    processEvents();
    auto* child = new TRecordingChild;
    main->AttachChild(child);
    processEvents();
    const QSize client = main->MdiArea()->viewport()->size();
    const QSize designed(TFormNVXChildVoid::kDesignedWidth, TFormNVXChildVoid::kDesignedHeight);
    ASSERT_GT(client.width() * 2 / 3, designed.width());
    EXPECT_EQ(child->mdiSubWindow()->size(), WorkingSize(client, designed));
    child->Close();
    processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform takes its screens from a configuration file.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1600, "height": 1000,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QuarvelTests");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
