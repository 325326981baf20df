// The navigator: buttons enabled only where they act, a hint naming each
// button's key, the keys working in the window, Delete asking first.
#include "DBControlsFixture.h"

#include "datasets/DBNavigator.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"
#include "platform/dbengine/DataSet.h"

#include "datasets/DBCtrls.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

// A button is listed only when the navigator enables it and its tool button widget is enabled too.
// The list is in enum order, which the expected vectors follow.
std::vector<TNavigateBtn> enabledButtons(const TDBNavigator& nav)
{
    std::vector<TNavigateBtn> on;
    for (int i = 0; i < kNavigateBtnCount; ++i)
        if (nav.ButtonEnabled(TNavigateBtn(i)) && nav.Button(TNavigateBtn(i))->isEnabled())
            on.push_back(TNavigateBtn(i));
    return on;
}

} // namespace

TEST_F(DBControlsTest, NavigatorButtonsFollowPositionStateAndRights)
{
    TDBNavigator nav;
    nav.SetDataSource(&source);
    // With no open dataset, every button is off.
    EXPECT_TRUE(enabledButtons(nav).empty()); // closed

    openCustomers(query, true);
    using V = std::vector<TNavigateBtn>;
    // On record 1, First and Prior are off, and Post and Cancel are off in browse state.
    EXPECT_EQ(enabledButtons(nav), (V{nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}));
    nav.BtnClick(nbLast);
    EXPECT_EQ(enabledButtons(nav), (V{nbFirst, nbPrior, nbInsert, nbDelete, nbEdit, nbRefresh}));
    nav.BtnClick(nbEdit);
    // In edit state all moves are on, Post and Cancel turn on, and Edit and Refresh turn off.
    EXPECT_EQ(enabledButtons(nav), (V{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel}));
    nav.BtnClick(nbCancel);

    openCustomers(query, false);
    // A read-only query leaves only the moves and Refresh, so clicking Insert does nothing and
    // returns false.
    EXPECT_EQ(enabledButtons(nav), (V{nbNext, nbLast, nbRefresh}));
    EXPECT_FALSE(nav.BtnClick(nbInsert));

    // Hidden buttons do nothing.
    openCustomers(query, true);
    // Each button has the bit 1u << its enum value, so this mask shows every button but Delete.
    nav.SetVisibleButtons(kAllNavigateBtns & ~(1u << nbDelete));
    EXPECT_FALSE(nav.ButtonEnabled(nbDelete));
    EXPECT_TRUE(nav.Button(nbDelete)->isHidden());
}

TEST_F(DBControlsTest, NavigatorHintsNameTheKeysAndTheKeysWorkInTheWindow)
{
    openCustomers(query, true);
    TForm form;
    auto* nav = new TDBNavigator(&form);
    nav->SetParent(&form);
    nav->SetDataSource(&source);
    form.show();

    QStringList keys;
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        const auto b = TNavigateBtn(i);
        // NativeText gives the key as the tooltip shows it.
        const QString key = TDBNavigator::ButtonKey(b).toString(QKeySequence::NativeText);
        EXPECT_FALSE(key.isEmpty());
        EXPECT_TRUE(nav->Button(b)->toolTip().contains(key)) << nav->Button(b)->toolTip().toStdString();
        keys << key;
    }
    keys.removeDuplicates();
    // Each key is different: after duplicates are removed, the count still equals the button
    // count.
    EXPECT_EQ(keys.size(), kNavigateBtnCount);

    // The keys are actions of the window holding the navigator.
    QAction* next = nullptr;
    for (QAction* a : form.actions())
        if (a->shortcut() == TDBNavigator::ButtonKey(nbNext))
            next = a;
    ASSERT_NE(next, nullptr);
    // Triggering the form's action for Next moves the query from record 1 to record 2.
    next->trigger();
    EXPECT_EQ(query.RecNo(), 2);
}

// The keys are typed where the user types: in a focused edit, which would
// otherwise take Ctrl+Home, Ctrl+End and Ctrl+Ins for itself.
TEST_F(DBControlsTest, NavigatorKeysWinOverTheFocusedEdit)
{
    openCustomers(query, true);
    TForm form;
    auto* nav = new TDBNavigator(&form);
    nav->SetParent(&form);
    nav->SetDataSource(&source);
    auto* edit = new TDBEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 40, 120, 21);
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("NAME"));
    form.show();
    form.activateWindow();
    // The keys must go to a focused edit in an active window, so the test stops if either step
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End may land on the last record or at Eof, so both results are accepted.
    EXPECT_TRUE(query.Eof() || query.RecNo() == query.RecordCount());
    EXPECT_EQ(edit->text(), query.FieldByName(QStringLiteral("NAME"))->AsString());
    EXPECT_NE(query.RecNo(), 1);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(query.RecNo(), 1);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ControlModifier);
    // Ctrl+Ins starts an insert, and the edit empties for the new record.
    EXPECT_EQ(query.State(), dsInsert);
    EXPECT_TRUE(edit->text().isEmpty());
    // Cancel drops the new record, so it is not posted when the fixture closes the query.
    query.Cancel();
}

TEST_F(DBControlsTest, NavigatorDeleteAsksFirst)
{
    openCustomers(query, true);
    TDBNavigator nav;
    nav.SetDataSource(&source);
    // The first confirmation gets No, so record 1 stays and COUNT(*) for ID 1 is still 1.
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("Delete record?"));
    nav.BtnClick(nbDelete);
    EXPECT_EQ(stored(1, QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("Delete record?"));
    nav.BtnClick(nbDelete);
    EXPECT_EQ(stored(1, QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bob"));
    // Both scripted answers were used, one for each click.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

// A navigator read from a stream lays its shown buttons over its stored
// width, whatever order its bounds and buttons were read in.
TEST_F(DBControlsTest, AReadNavigatorSpreadsItsShownButtonsOverItsWidth)
{
    TForm form;
    auto* stored = new TDBNavigator(&form);
    stored->SetName(QStringLiteral("Nav"));
    stored->SetParent(&form);
    stored->SetBounds(0, 0, 300, 30);
    // Four buttons shown over 300 pixels gives each one 75, from x 0, 75, 150 and 225.
    stored->SetVisibleButtons((1u << nbFirst) | (1u << nbPrior) | (1u << nbNext) | (1u << nbLast));

    TForm copy;
    // The whole form is written out and read into a second form, and the navigator is found again
    // by its name.
    ReadComponent(WriteComponent(&form), &copy);
    auto* nav = dynamic_cast<TDBNavigator*>(copy.FindComponent(QStringLiteral("Nav")));
    ASSERT_NE(nav, nullptr);
    int right = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        const QToolButton* b = nav->Button(TNavigateBtn(i));
        // First, Prior, Next and Last are the lowest enum values, so every button after nbLast
        // must be hidden.
        if (i > nbLast) {
            EXPECT_TRUE(b->isHidden()) << i;
            continue;
        }
        EXPECT_EQ(b->geometry(), QRect(right, 0, 75, 30)) << i;
        right += 75;
    }
}
