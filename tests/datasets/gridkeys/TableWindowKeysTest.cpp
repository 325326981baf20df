// In a table window the grid's row keys change rows only once the user has
// turned live editing on; the rows deleted or added are pending until
// applied, as any live edit.

#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/GridWindowModel.h"
#include "platform/controls/Buttons.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

namespace {

class TableWindowKeysTest : public DataSetWindowTest {
protected:
    FakeMainServices main;
    std::unique_ptr<TFormNVXChildTable> w;
    QTableView* view = nullptr;

    // A shown table window with live editing on.
    void startEditing()
    {
        main.canModify = true;
        w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
        w->SetBounds(0, 0, 600, 400);
        w->show();
        ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
        w->BtnBeginEditClick(nullptr);
        ASSERT_TRUE(w->LiveEditing()) << messages().join('\n').toStdString();
        view = w->EnhDBGrid()->mainView();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(view, k, mods);
        QApplication::processEvents();
    }
    // Clicks a strip button as the user does: only an enabled one acts.
    static bool click(TSpeedButton* button)
    {
        if (!button->Enabled())
            return false;
        button->Click();
        QApplication::processEvents();
        return true;
    }
    QStringList stored(const QString& column)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("WINTEST"));
        q.SQL()->Add(QStringLiteral("SELECT %1 FROM CUST ORDER BY ID").arg(column));
        q.Open();
        QStringList values;
        for (; !q.Eof(); q.Next())
            values << q.Fields(0)->AsString();
        return values;
    }
    // What the grid shows in a column of a row on screen.
    QString shown(int row, const QString& field)
    {
        GridWindowModel* model = w->EnhDBGrid()->gridModel();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->fieldOf(c) && model->fieldOf(c)->FieldName() == field)
                return model->index(row, c).data().toString();
        return QStringLiteral("<no column %1>").arg(field);
    }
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

// A row deleted with Ctrl+Delete is a pending change as an edit is: the
// tick writes it, the undo button brings it back.
TEST_F(TableWindowKeysTest, ADeletedRowIsAppliedOrUndoneFromTheStrip)
{
    ASSERT_NO_FATAL_FAILURE(startEditing());
    moveTo(*w, 2);
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("Delete record?"));
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(names(*w), (QStringList{"Ann", "Bob", "O'Brien", "Eve"}));
    EXPECT_TRUE(w->BtnCancelUpd()->Enabled()) << "undo offered for a delete";
    ASSERT_TRUE(click(w->BtnApplyUpd())) << "the tick applies a delete";
    EXPECT_EQ(stored(QStringLiteral("ID")), (QStringList{"1", "3", "4", "5"}));
    EXPECT_FALSE(w->BtnApplyUpd()->Enabled());
    EXPECT_FALSE(w->BtnCancelUpd()->Enabled());

    moveTo(*w, 4);
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("Delete record?"));
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(names(*w), (QStringList{"Ann", "Bob", "Eve"}));
    ASSERT_TRUE(click(w->BtnCancelUpd())) << "the undo button takes a delete back";
    EXPECT_EQ(names(*w), (QStringList{"Ann", "Bob", "O'Brien", "Eve"}));
    EXPECT_EQ(stored(QStringLiteral("ID")), (QStringList{"1", "3", "4", "5"}));
    EXPECT_FALSE(w->BtnApplyUpd()->Enabled());
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

// After the tick the grid shows the row as the database stored it: the key
// it gave and a column's default, at once, on the same record.
TEST_F(TableWindowKeysTest, AnAppliedRowShowsWhatTheDatabaseStored)
{
    db->Execute(QStringLiteral("ALTER TABLE CUST ADD COLUMN STATUS VARCHAR(10) DEFAULT 'new'"));
    ASSERT_NO_FATAL_FAILURE(startEditing());
    TEnhQuery* q = w->QueryMaster();
    q->Last();
    key(Qt::Key_Down);
    ASSERT_EQ(q->State(), dsInsert);
    EXPECT_FALSE(w->BtnApplyUpd()->Enabled()) << "nothing typed yet";
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Zed"));
    EXPECT_TRUE(w->BtnApplyUpd()->Enabled()) << "a row being typed can be applied";
    EXPECT_TRUE(w->BtnCancelUpd()->Enabled());
    q->Post();
    QApplication::processEvents();
    const int row = int(w->EnhDBGrid()->gridModel()->knownRows() - 1 - w->EnhDBGrid()->gridModel()->top());
    ASSERT_EQ(shown(row, QStringLiteral("NAME")), QStringLiteral("Zed"));
    EXPECT_EQ(shown(row, QStringLiteral("ID")), QString()) << "no key before the tick";

    int repaints = 0;
    // Counted only within this test: the window outlives `repaints`.
    QObject counting;
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, &counting, [&] { ++repaints; });
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, &counting, [&] { ++repaints; });
    ASSERT_TRUE(click(w->BtnApplyUpd()));
    EXPECT_GT(repaints, 0) << "the grid is told the row changed";
    EXPECT_EQ(shown(row, QStringLiteral("ID")), QStringLiteral("6"));
    EXPECT_EQ(shown(row, QStringLiteral("STATUS")), QStringLiteral("new"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Zed")) << "still on the row";
    EXPECT_EQ(stored(QStringLiteral("STATUS")).last(), QStringLiteral("new"));
}

} // namespace
