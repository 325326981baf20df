// A record being inserted is a row of the grid: clicking and typing into
// it keeps it, whatever kind of dataset the grid shows, and the rows
// around it stay where the user sees them.

#include "GridTestSupport.h"

#include "datasets/DBGrids.h"
#include "datasets/GridWindowModel.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

// A grid shown over a dataset, driven as a user would.
struct GridDriver {
    // Binds the source, then shows the grid at 500 by 300 and processes events, so the view has
    // geometry before any cell is clicked.
    explicit GridDriver(TDataSet& ds)
    {
        source.SetDataSet(&ds);
        grid = std::make_unique<TDBGrid>();
        grid->SetDataSource(&source);
        grid->resize(500, 300);
        grid->show();
        QApplication::processEvents();
    }
    // Detaches the grid from the source before the members are destroyed.
    ~GridDriver() { grid->SetDataSource(nullptr); }

    int column(const QString& field) const
    {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if ((*grid->Columns())[i]->FieldName() == field)
                return i;
        // A field with no column gives -1.
        return -1;
    }
    QTableView* view() const { return grid->mainView(); }
    int rows() const { return grid->gridModel()->rowCount(); }
    void click(int row, int col)
    {
        // The click goes to the centre of the cell's visual rect; the ASSERT ends only this
        // helper, not the calling test.
        const QModelIndex at = grid->gridModel()->index(row, col);
        ASSERT_TRUE(at.isValid()) << "row " << row << " is not shown";
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(at).center());
        QApplication::processEvents();
    }
    // Types into the current cell and closes its editor.
    void type(const QString& text)
    {
        // F2 opens the editor, and the test expects a QLineEdit as the index widget of the current
        // cell.
        QTest::keyClick(view(), Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(view()->indexWidget(view()->currentIndex()));
        ASSERT_NE(edit, nullptr) << "the cell does not edit";
        // Selecting all first makes the typed text replace the cell's old contents.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Return commits the editor, and processEvents lets that commit reach the dataset.
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    QString text(int row, const QString& field) const
    {
        return grid->gridModel()->fieldText(row, grid->gridModel()->dataSet()->FieldByName(field), true);
    }

    TDataSource source;
    std::unique_ptr<TDBGrid> grid;
};

// The NAME of every row, as the grid reads them.
QStringList names(TDataSet& ds)
{
    QStringList out;
    const TField* name = ds.FieldByName(QStringLiteral("NAME"));
    // Reads NAME for every visible row in order, through the dataset rather than the grid model.
    for (qint64 r = 0, n = ds.VisibleRowCount(-1); r < n; ++r)
        out << ds.VisibleRowValue(r, name).toString();
    return out;
}

// Every kind of dataset, over an empty table T (ID, NAME).
class NewRowKinds : public ::testing::Test {
protected:
    // Creates, in one temporary directory, a SQLite file with T and a dBase T.DBF created through
    // the folder alias; the kinds use both aliases.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lite.SetDatabaseName(QStringLiteral("GRIDNEW_LITE"));
        lite.SetDriverName(QStringLiteral("SQLITE"));
        lite.Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("t.sqlite")));
        lite.SetLoginPrompt(false);
        // CreateIfMissing lets Open create the SQLite file when it is not there yet.
        lite.SetCreateIfMissing(true);
        lite.Open();
        lite.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"));
        folder.SetDatabaseName(QStringLiteral("GRIDNEW_FOLDER"));
        folder.SetDriverName(QStringLiteral("STANDARD"));
        folder.SetLoginPrompt(false);
        folder.Params()->Add(QStringLiteral("PATH=") + dir.path());
        folder.Open();
        TTable create;
        create.SetDatabaseName(QStringLiteral("GRIDNEW_FOLDER"));
        create.SetTableName(QStringLiteral("T.DBF"));
        create.SetTableType(ttDBase);
        create.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        create.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        create.CreateTable();
    }

    static std::unique_ptr<TDataSet> table(const char* database, const char* name)
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(QString::fromLatin1(database));
        t->SetTableName(QString::fromLatin1(name));
        t->Open();
        return t;
    }
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<TDataSet>()> open;
    };
    // Four kinds: memory table, SQLite table, live SQLite query and dBase folder table; each open
    // builds a new dataset.
    static std::vector<Kind> kinds()
    {
        return {
            {"memory table",
             []() -> std::unique_ptr<TDataSet> {
                 auto t = std::make_unique<TMemoTable>();
                 t->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
                 t->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
                 t->RebuildFields();
                 t->Open();
                 return t;
             }},
            {"SQLite table", [] { return table("GRIDNEW_LITE", "T"); }},
            {"SQLite query",
             []() -> std::unique_ptr<TDataSet> {
                 auto q = std::make_unique<TQuery>();
                 q->SetDatabaseName(QStringLiteral("GRIDNEW_LITE"));
                 q->SQL()->SetText(QStringLiteral("SELECT * FROM T ORDER BY ID"));
                 // The query is opened live so it accepts Insert and Post.
                 q->SetRequestLive(true);
                 q->Open();
                 return q;
             }},
            {"folder table", [] { return table("GRIDNEW_FOLDER", "T.DBF"); }},
        };
    }

    QTemporaryDir dir;
    TDatabase lite;
    TDatabase folder;
};

TEST_F(NewRowKinds, ARowAddedToAnEmptyGridIsKeptWhenClickedAndTyped)
{
    // Each kind runs once with Append and once with Insert, which makes eight passes.
    for (const Kind& kind : kinds()) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (append ? " append" : " insert"));
            std::unique_ptr<TDataSet> ds = kind.open();
            {
                // The driver is scoped, so the grid is detached before the stored data is checked.
                GridDriver g(*ds);
                // On an empty dataset both Append and Insert give the only row, row 0.
                append ? ds->Append() : ds->Insert();
                ASSERT_EQ(g.rows(), 1) << "the new record shows as a row";
                EXPECT_EQ(ds->CurrentVisibleRow(), 0);
                g.click(0, g.column(QStringLiteral("NAME")));
                // A click into the new row must not cancel the insert.
                ASSERT_EQ(ds->State(), dsInsert) << "a click into the new row keeps it";
                g.type(QStringLiteral("typed"));
                EXPECT_EQ(g.text(0, QStringLiteral("NAME")), QStringLiteral("typed")) << "the typed value shows";
                g.click(0, g.column(QStringLiteral("ID")));
                g.type(QStringLiteral("7"));
                ds->Post();
                EXPECT_EQ(g.rows(), 1);
                EXPECT_EQ(g.text(0, QStringLiteral("NAME")), QStringLiteral("typed"));
            }
            // The datasets other than the memory table are reopened, so the check reads the stored
            // record back.
            if (!dynamic_cast<TMemoTable*>(ds.get())) {
                ds->Close();
                ds->Open();
            }
            ASSERT_EQ(ds->RecordCount(), 1) << "the row was stored";
            EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("typed"));
            EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
            // Removes the stored row so the next pass starts on an empty table.
            if (auto* memory = dynamic_cast<TMemoTable*>(ds.get()))
                memory->EmptyTable();
            else
                ds->Delete();
        }
    }
}

// Over rows: an appended record follows the last row, an inserted one
// stands before the current row; the rows themselves stay visible, and
// moving away stores or drops the new record and lands on the row clicked.
TEST_F(NewRowKinds, ANewRowStandsBesideTheRowsNotOverThem)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Clears the SQLite T between passes, since the SQLite table and the SQLite query share
        // it.
        lite.Execute(QStringLiteral("DELETE FROM T"));
        std::unique_ptr<TDataSet> ds = kind.open();
        ds->AppendRecord({Variant(1), Variant(QStringLiteral("a"))});
        ds->AppendRecord({Variant(2), Variant(QStringLiteral("b"))});
        // Moving to the first record puts the current row on "a" before the grid is attached.
        ds->First();
        GridDriver g(*ds);
        const int name = g.column(QStringLiteral("NAME"));

        ds->Append();
        ASSERT_EQ(g.rows(), 3);
        // With two rows, the appended record is visible row 2.
        EXPECT_EQ(ds->CurrentVisibleRow(), 2);
        EXPECT_EQ(g.text(0, QStringLiteral("NAME")), QStringLiteral("a"));
        EXPECT_EQ(g.text(1, QStringLiteral("NAME")), QStringLiteral("b"));
        g.click(2, name);
        g.type(QStringLiteral("c"));
        g.click(2, g.column(QStringLiteral("ID")));
        g.type(QStringLiteral("3"));
        ASSERT_EQ(ds->State(), dsInsert);
        // Clicking an old row stores the new one and stands on the row clicked.
        g.click(0, name);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
        // The stored record "c" follows "a" and "b".
        EXPECT_EQ(names(*ds), (QStringList{"a", "b", "c"}));

        // Insert on "b": the new row comes before it, "b" one further down.
        g.click(1, name);
        ds->Insert();
        ASSERT_EQ(g.rows(), 4);
        EXPECT_EQ(ds->CurrentVisibleRow(), 1);
        // The inserted row at position 1 starts out empty.
        EXPECT_EQ(g.text(1, QStringLiteral("NAME")), QString());
        EXPECT_EQ(g.text(2, QStringLiteral("NAME")), QStringLiteral("b"));
        // Left untouched it is dropped; the click lands on "c" all the same.
        g.click(3, name);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("c"));
        // Dropping the untouched insert brings the row count back to 3.
        EXPECT_EQ(g.rows(), 3);
    }
}

} // namespace
