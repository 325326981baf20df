// Rows added and deleted from the grid's keys, over a memory table and a
// SQLite table alike: Insert, Down on the last row, an untouched new row
// dropped by Up, Down or Esc, Ctrl+Delete with its question, and no change
// at all while the grid or its dataset may not change rows.

#include "datasets/EnhDBGrd.h"
#include "datasets/GridWindowModel.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The two dataset kinds that every GridKeys test runs over.
enum class Backend { Memory, Sqlite };

// A dataset of one NAME column (plus a key on SQLite) holding `names`.
class KeyedRows {
public:
    // Memory builds a TMemoTable with one NAME field; Sqlite creates a database file with an
    // integer ID key, inserts the names in order and opens a query ordered by ID, so visible rows
    // keep that order; `live` false makes that query read-only.
    KeyedRows(Backend backend, const QStringList& names, bool live = true)
    {
        if (backend == Backend::Memory) {
            auto table = std::make_unique<TMemoTable>();
            table->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
            table->RebuildFields();
            table->Open();
            for (const QString& n : names)
                table->AppendRecord({Variant(n)});
            m_dataSet = std::move(table);
        } else {
            EXPECT_TRUE(m_dir.isValid());
            m_db = std::make_unique<TDatabase>();
            m_db->SetDatabaseName(QStringLiteral("GRIDKEYS"));
            m_db->SetDriverName(QStringLiteral("SQLITE"));
            // The database file lives in the temporary directory and goes with it.
            m_db->Params()->Add(QStringLiteral("DATABASE NAME=") + m_dir.filePath(QStringLiteral("keys.sqlite")));
            m_db->SetLoginPrompt(false);
            m_db->SetCreateIfMissing(true);
            m_db->Open();
            m_db->Execute(QStringLiteral("CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"));
            for (const QString& n : names)
                m_db->Execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('%1')").arg(n));
            auto query = std::make_unique<TQuery>();
            query->SetDatabaseName(QStringLiteral("GRIDKEYS"));
            query->SQL()->SetText(QStringLiteral("SELECT * FROM ITEMS ORDER BY ID"));
            query->SetRequestLive(live);
            query->Open();
            m_dataSet = std::move(query);
        }
    }
    ~KeyedRows()
    {
        // The dataset goes before the database it reads, and both before the directory that holds
        // the file.
        m_dataSet.reset();
        m_db.reset();
    }
    TDataSet& dataSet() { return *m_dataSet; }
    // The names stored in the database (what a reopen would show); the
    // memory table has no store beyond its rows.
    QStringList stored()
    {
        if (!m_db) {
            QStringList out;
            // The memory table is brought to browse state before its visible rows are read.
            m_dataSet->CheckBrowseMode();
            for (qint64 r = 0, n = m_dataSet->VisibleRowCount(-1); r < n; ++r)
                out << m_dataSet->VisibleRowValue(r, m_dataSet->FieldByName(QStringLiteral("NAME"))).toString();
            return out;
        }
        // A fresh query re-reads the file, so only posted rows count.
        TQuery q;
        q.SetDatabaseName(QStringLiteral("GRIDKEYS"));
        q.SQL()->SetText(QStringLiteral("SELECT NAME FROM ITEMS ORDER BY ID"));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("NAME"))->AsString();
        return out;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDatabase> m_db;
    std::unique_ptr<TDataSet> m_dataSet;
};

// A grid shown over a dataset, driven by keys.
struct KeyGrid {
    explicit KeyGrid(TDataSet& ds) : ds(ds)
    {
        // The grid is shown and events processed so it has laid out its row window before any key
        // arrives.
        source.SetDataSet(&ds);
        grid = std::make_unique<TEnhDBGrid>();
        grid->SetDataSource(&source);
        grid->resize(500, 300);
        grid->show();
        QApplication::processEvents();
    }
    // Detaches the grid from the source before either is destroyed.
    ~KeyGrid() { grid->SetDataSource(nullptr); }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(grid->mainView(), k, mods);
        // Events are processed after each key so the grid's reaction is finished before the next
        // check.
        QApplication::processEvents();
    }
    // Types into the NAME cell of the current row and closes its editor.
    void type(const QString& text)
    {
        // Finds NAME's column by field name, as on SQLite it comes after ID; moves to it on the
        // current row, opens the editor with F2 and commits with Return.
        QTableView* view = grid->mainView();
        int col = 0;
        while (col < grid->Columns()->Count() && (*grid->Columns())[col]->FieldName() != QStringLiteral("NAME"))
            ++col;
        ASSERT_LT(col, grid->Columns()->Count());
        view->setCurrentIndex(view->model()->index(view->currentIndex().row(), col));
        QTest::keyClick(view, Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        ASSERT_NE(edit, nullptr) << "the cell does not edit";
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // NAME of every row the grid shows, the new row as "".
    QStringList shown()
    {
        QStringList out;
        const TField* name = ds.FieldByName(QStringLiteral("NAME"));
        // Reads through the grid model, so the unposted new row is included and shows as "".
        for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
            out << grid->gridModel()->fieldText(r, name, true);
        return out;
    }
    // The dataset's current visible row, counted from 0.
    qint64 current() { return ds.CurrentVisibleRow(); }

    TDataSet& ds;
    TDataSource source;
    std::unique_ptr<TEnhDBGrid> grid;
};

class GridKeys : public ::testing::TestWithParam<Backend> {
protected:
    ScriptedUiService ui;
    // Each test installs a scripted UI, so questions are recorded and answered by script.
    TUiServiceOverride useUi{ui};
};

const QStringList kAbc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

TEST_P(GridKeys, InsertPutsANewRowBeforeTheCurrentAndAnUntouchedOneIsDroppedWhereverTheUserLeaves)
{
    KeyedRows rows(GetParam(), kAbc);
    KeyGrid g(rows.dataSet());
    rows.dataSet().GotoVisibleRow(1);

    // Each way out of an untouched new row drops it and lands beside it.
    const struct {
        Qt::Key leave;
        qint64 landsOn;
    } exits[] = {{Qt::Key_Escape, 1}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1}};
    for (const auto& e : exits) {
        SCOPED_TRACE(e.leave);
        rows.dataSet().GotoVisibleRow(1);
        g.key(Qt::Key_Insert);
        ASSERT_EQ(rows.dataSet().State(), dsInsert);
        EXPECT_EQ(g.current(), 1);
        EXPECT_EQ(g.shown(), (QStringList{"A", "", "B", "C"}));
        g.key(e.leave);
        EXPECT_EQ(rows.dataSet().State(), dsBrowse);
        EXPECT_EQ(g.shown(), kAbc);
        EXPECT_EQ(g.current(), e.landsOn);
    }

    // A typed row is stored when the user moves on.
    rows.dataSet().GotoVisibleRow(1);
    g.key(Qt::Key_Insert);
    g.type(QStringLiteral("new"));
    // Up after typing posts the row: four names are stored, "new" among them, and nothing is
    // asked.
    g.key(Qt::Key_Up);
    EXPECT_EQ(rows.dataSet().State(), dsBrowse);
    EXPECT_EQ(rows.stored().size(), 4);
    EXPECT_TRUE(rows.stored().contains(QStringLiteral("new")));
    EXPECT_TRUE(ui.questions().empty());
}

TEST_P(GridKeys, DownOnTheLastRowAppendsAndFillsAnEmptyTable)
{
    KeyedRows rows(GetParam(), {});
    KeyGrid g(rows.dataSet());
    ASSERT_TRUE(g.shown().isEmpty());

    // Down on an empty table starts a new row.
    g.key(Qt::Key_Down);
    ASSERT_EQ(rows.dataSet().State(), dsInsert) << "an empty table takes a new row";
    EXPECT_EQ(g.shown(), QStringList{""});
    // A second Down on the untouched new row adds no other.
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.shown(), QStringList{""}) << "an untouched new row gets no other after it";
    g.type(QStringLiteral("first"));
    // Down after typing posts "first" and starts a new row at index 1.
    g.key(Qt::Key_Down);
    EXPECT_EQ(rows.dataSet().State(), dsInsert);
    EXPECT_EQ(g.shown(), (QStringList{"first", ""})) << "stored, and a new row after it";
    EXPECT_EQ(g.current(), 1);
    g.type(QStringLiteral("second"));
    g.key(Qt::Key_Down);
    // Down posts "second" and opens another new row; Up drops that untouched row and lands on the
    // last stored one, index 1.
    g.key(Qt::Key_Up);
    EXPECT_EQ(rows.dataSet().State(), dsBrowse);
    EXPECT_EQ(g.shown(), (QStringList{"first", "second"}));
    EXPECT_EQ(g.current(), 1) << "Up off the new row after the last lands on the last";
    EXPECT_EQ(rows.stored(), (QStringList{"first", "second"}));

    // Esc drops a new row at the end too.
    g.key(Qt::Key_Down);
    ASSERT_EQ(rows.dataSet().State(), dsInsert);
    g.key(Qt::Key_Escape);
    EXPECT_EQ(g.shown(), (QStringList{"first", "second"}));
    EXPECT_EQ(g.current(), 1);
    EXPECT_TRUE(ui.questions().empty());
}

TEST_P(GridKeys, CtrlDeleteAsksAndDeletesOnlyOnYes)
{
    KeyedRows rows(GetParam(), kAbc);
    KeyGrid g(rows.dataSet());
    rows.dataSet().GotoVisibleRow(1);

    // answerConfirm queues the answer for a question with that text; pendingAnswers at 0 shows the
    // question was asked and its answer used.
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("Delete record?"));
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(g.shown(), kAbc);
    EXPECT_EQ(rows.stored(), kAbc);

    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("Delete record?"));
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(g.shown(), (QStringList{"A", "C"}));
    EXPECT_EQ(rows.stored(), (QStringList{"A", "C"}));

    // A new row is only dropped: nothing is asked.
    const size_t asked = ui.questions().size();
    // Insert then Ctrl+Delete drops the unposted row without a question.
    g.key(Qt::Key_Insert);
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.questions().size(), asked);
    EXPECT_EQ(rows.dataSet().State(), dsBrowse);
    EXPECT_EQ(g.shown(), (QStringList{"A", "C"}));

    // Without the confirm option the row goes at once.
    g.grid->SetOptions(g.grid->Options() & ~dgBit(dgConfirmDelete));
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.questions().size(), asked);
    EXPECT_EQ(rows.stored().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridKeys, ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& info) { return info.param == Backend::Memory ? "Memory" : "Sqlite"; });

// Where rows may not change, the row keys change nothing and ask nothing.
TEST(GridKeyLocks, NothingChangesWhileRowsMayNotChange)
{
    ScriptedUiService ui;
    TUiServiceOverride useUi{ui};
    const struct {
        const char* lock;
        bool live;
        std::function<void(TDBGrid&)> apply;
    } locks[] = {
        {"read-only grid", true, [](TDBGrid& g) { g.SetReadOnly(true); }},
        {"editing off", true, [](TDBGrid& g) { g.SetOptions(g.Options() & ~dgBit(dgEditing)); }},
        {"read-only dataset", false, [](TDBGrid&) {}},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.lock);
        KeyedRows rows(Backend::Sqlite, kAbc, lock.live);
        KeyGrid g(rows.dataSet());
        lock.apply(*g.grid);
        EXPECT_FALSE(g.grid->CanEditData());
        // From the last row, Down, Insert and Ctrl+Delete would append, insert and delete; none
        // may change the state, the rows, the current row or the stored names.
        rows.dataSet().GotoVisibleRow(2);
        g.key(Qt::Key_Down);
        g.key(Qt::Key_Insert);
        g.key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(rows.dataSet().State(), dsBrowse);
        EXPECT_EQ(g.shown(), kAbc);
        EXPECT_EQ(g.current(), 2);
        EXPECT_EQ(rows.stored(), kAbc);
    }
    EXPECT_TRUE(ui.questions().empty());
    // No failure reported either, so the keys were refused without an error message.
    EXPECT_TRUE(ui.failures().isEmpty());
}

} // namespace
