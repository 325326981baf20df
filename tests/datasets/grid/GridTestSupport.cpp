/*
 * Sets up the two fixtures the grid tests share, plus their lookup helpers. MemoGridTest fills a
 * memory table that has eight fields with three rows and attaches a TEnhDBGrid without showing it.
 * SqliteGridTest creates a SQLite file holding 3000 ITEMS rows and prepares an enhanced query on
 * it, with a grid that fills a form, but it leaves the query closed until openItems runs. Each
 * fixture installs the invariant number format through a member, so it is already in place before
 * SetUp runs. The column, text and back helpers all find a column by its field name, and an
 * unknown field gives -1.
 */
#include "GridTestSupport.h"

#include "datasets/GridWindowModel.h"
#include "platform/dbengine/DataSet.h"

#include <QApplication>

// Every fixture holds an override built from this value for its whole lifetime.
TFormatSettings GridTestFormat() { return TFormatSettings::invariant(); }

void MemoGridTest::SetUp()
{
    table.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    table.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("LIMIT"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
    table.FieldDefs().Add(QStringLiteral("COST"), ftCurrency);
    table.FieldDefs().Add(QStringLiteral("SECS"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("D"), ftDate);
    table.FieldDefs().Add(QStringLiteral("FLAG"), ftBoolean);
    table.RebuildFields();
    table.Open();
    // The third row leaves LIMIT, D and FLAG null.
    addRow(QStringLiteral("abc"), 150, 200, 10.0, 1.5, 90061, EncodeDate(2024, 3, 25), true);
    addRow(QStringLiteral("ABC"), 50, 20, 2.5, 2.0, 59, EncodeDate(2024, 2, 1), false);
    addRow(QStringLiteral("Zed"), 3, Variant::Null(), 1234.5, 0.0, 5400, Variant::Null(), Variant::Null());
    // First makes the first row current before the grid is attached.
    table.First();
    source.SetDataSet(&table);
    grid = std::make_unique<TEnhDBGrid>();
    grid->SetDataSource(&source);
}

void MemoGridTest::showGrid()
{
    grid->resize(600, 300);
    grid->show();
    QApplication::processEvents();
}

void MemoGridTest::addRow(const QString& name, Variant qty, Variant limit, Variant price, Variant cost, Variant secs,
                          Variant date, Variant flag)
{
    // A number passed as the date is read as a date-time serial; a real date or a null passes
    // through unchanged.
    if (date.isNumeric() && !date.isDate())
        date = Variant::fromDateTime(date.toDouble());
    // COST is stored as a currency value unless it is null.
    table.AppendRecord({Variant(name), qty, limit, price, cost.isNull() ? cost : Variant::fromCurrency(cost.toDouble()),
                        secs, date, flag});
}

int MemoGridTest::column(const QString& fieldName) const
{
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if ((*grid->Columns())[i]->FieldName() == fieldName)
            return i;
    return -1;
}

// An unknown field passes column -1 on to CellText.
QString MemoGridTest::text(qint64 row, const QString& fieldName) const { return grid->CellText(row, column(fieldName)); }

TColor MemoGridTest::back(qint64 row, const QString& fieldName) const
{
    TColor b = clNone, t = clNone;
    // Both colours start as clNone and only the background is returned.
    grid->CellColors(row, column(fieldName), b, t);
    return b;
}

void SqliteGridTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("GRIDTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("grid.sqlite")));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
    exec(QStringLiteral("CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), PRICE FLOAT, QTY INTEGER, D DATE)"));
    // For each x from 1 to 3000: ID x, NAME 'item x', PRICE x * 0.5, QTY x % 17, and D offset by x
    // % 300 days; x = 301, for example, gives a price of 150.5 and a QTY of 12.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                        "INSERT INTO ITEMS SELECT x, 'item ' || x, x * 0.5, x % 17, date('2024-01-01', '+' || (x % 300) || ' days') FROM c"));
    // The doubled quote stores a single apostrophe in the name of ID 5.
    exec(QStringLiteral("UPDATE ITEMS SET NAME = 'O''Brien' WHERE ID = 5"));
    exec(QStringLiteral("UPDATE ITEMS SET NAME = 'abc' WHERE ID = 7"));
    // The query is only configured here; openItems opens it with ApplySQL.
    query = std::make_unique<TEnhQuery>();
    query->SetDatabaseName(QStringLiteral("GRIDTEST"));
    query->ZFrom()->Add(QStringLiteral("ITEMS"));
    query->ZOrderBy()->Add(QStringLiteral("ID"));
    source = std::make_unique<TDataSource>();
    source->SetDataSet(query.get());
    window = std::make_unique<TForm>();
    window->SetBounds(0, 0, 640, 400);
    // The form owns the grid, so resetting the window in TearDown destroys the grid before its
    // source, query and database go.
    grid = new TEnhDBGrid(window.get());
    grid->SetName(QStringLiteral("EnhDBGrid"));
    grid->SetParent(window.get());
    grid->SetAlign(alClient);
    grid->SetDataSource(source.get());
}

void SqliteGridTest::TearDown()
{
    window.reset();
    source.reset();
    query.reset();
    db.reset();
}

void SqliteGridTest::exec(const QString& sql) { db->Execute(sql); }

void SqliteGridTest::openItems()
{
    // If ApplySQL fails, the query's last error is reported and the helper stops before showing
    // the form.
    ASSERT_TRUE(query->ApplySQL(true)) << query->LastError().toStdString();
    window->show();
    QApplication::processEvents();
}

int SqliteGridTest::column(const QString& fieldName) const
{
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if ((*grid->Columns())[i]->FieldName() == fieldName)
            return i;
    return -1;
}

QStringList SqliteGridTest::names()
{
    QStringList out;
    // Gives at most the first five rows the model already knows about.
    for (qint64 r = 0; r < 5 && r < grid->gridModel()->knownRows(); ++r)
        out << grid->gridModel()->fieldText(r, query->FieldByName(QStringLiteral("NAME")), true);
    return out;
}
