// In a table window the grid's row keys change rows only once the user has
// turned live editing on; the rows deleted or added are pending until
// applied, as any live edit.

#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

namespace {

class TableWindowKeysTest : public DataSetWindowTest {
protected:
    FakeMainServices main;
};

TEST_F(TableWindowKeysTest, RowKeysWorkOnlyWhileLiveEditingIsOn)
{
    main.canModify = true;
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    w->SetBounds(0, 0, 600, 400);
    w->show();
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    TEnhQuery* q = w->QueryMaster();
    QTableView* view = w->EnhDBGrid()->mainView();
    auto key = [view](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(view, k, mods);
        QApplication::processEvents();
    };

    q->Last();
    key(Qt::Key_Down);
    key(Qt::Key_Insert);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(names(*w).size(), 5);

    w->BtnBeginEditClick(nullptr);
    ASSERT_TRUE(w->LiveEditing()) << messages().join('\n').toStdString();
    q = w->QueryMaster();
    moveTo(*w, 2);
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("Delete record?"));
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(names(*w), (QStringList{"Ann", "Bob", "O'Brien", "Eve"}));
    EXPECT_TRUE(q->UpdatesPending());
    q->Last();
    key(Qt::Key_Down);
    EXPECT_EQ(q->State(), dsInsert) << "Down on the last row adds one";
    key(Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsBrowse);
    w->BtnCancelUpdClick(nullptr);
    EXPECT_EQ(names(*w).size(), 5);
}

} // namespace
