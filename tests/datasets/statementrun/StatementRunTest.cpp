// A statement running long in a window: the Cancel panel shows, Esc or its
// Cancel button stop the statement, and meanwhile the window takes no other
// input and does not close; afterwards the panel is gone and the window
// works as before.

#include "datasets/StatementRun.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QString Slow = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000000000) SELECT count(*) FROM c");

class StatementRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetDatabaseName(QStringLiteral("RUNDB"));
        db.SetDriverName(QStringLiteral("SQLITE"));
        db.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("run.sqlite")));
        db.SetLoginPrompt(false);
        db.SetCreateIfMissing(true);
        db.Open();
        window.resize(400, 300);
        other = new QPushButton(QStringLiteral("Other"), &window);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        window.show();
    }
    // Runs the slow statement under a TStatementRun while `during` runs on
    // the GUI thread once the panel shows; the error it ended with.
    QString runSlow(const std::function<void(TStatementRun&)>& during)
    {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("RUNDB"));
        query.SQL()->SetText(Slow);
        TStatementRun run(db, &window);
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TStatementRun::PanelDelayMs + 200));
            // Delivered through the event loop the run lets through.
            QMetaObject::invokeMethod(qApp, [&] { during(run); }, Qt::QueuedConnection);
        });
        QString error;
        try {
            query.Open();
        } catch (const EDatabaseError& e) {
            error = e.message();
        }
        later.join();
        cancelled = run.cancelled();
        return error;
    }
    QPushButton* cancelButton() { return window.findChild<QPushButton*>(QStringLiteral("BtnCancelStatement")); }

    QTemporaryDir dir;
    TDatabase db;
    QWidget window;
    QPushButton* other = nullptr;
    int otherClicks = 0;
    bool cancelled = false;
};

} // namespace

TEST_F(StatementRun, EscStopsTheStatementAndOtherInputWaitsMeanwhile)
{
    const QString error = runSlow([this](TStatementRun&) {
        ASSERT_NE(cancelButton(), nullptr);
        EXPECT_TRUE(cancelButton()->isVisible());
        // A click on the window's own button and a close are refused.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, other->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(other, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, other->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(other, &release);
        window.close();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &esc);
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(error, DbConnection::cancelledMessage());
    EXPECT_EQ(otherClicks, 0);
    EXPECT_TRUE(window.isVisible());
    // Afterwards: no panel, input reaches the window again, and the
    // connection runs statements.
    EXPECT_EQ(cancelButton(), nullptr);
    other->click();
    EXPECT_EQ(otherClicks, 1);
    EXPECT_NO_THROW(db.Execute(QStringLiteral("SELECT 1")));
}

TEST_F(StatementRun, TheCancelButtonStopsTheStatement)
{
    const QString error = runSlow([this](TStatementRun&) {
        ASSERT_NE(cancelButton(), nullptr);
        cancelButton()->click();
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(error, DbConnection::cancelledMessage());
}

TEST_F(StatementRun, AQuickStatementShowsNoPanelAndIsNotCancelled)
{
    TQuery query;
    query.SetDatabaseName(QStringLiteral("RUNDB"));
    query.SQL()->SetText(QStringLiteral("SELECT 1 AS ONE"));
    {
        TStatementRun run(db, &window);
        query.Open();
        EXPECT_FALSE(run.cancelled());
        EXPECT_EQ(cancelButton(), nullptr);
    }
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1);
    EXPECT_FALSE(db.connection().hasWaitHook());
}
