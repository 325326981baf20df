// A table window following its master window record by record: the right
// lines after every step, one statement text with the master's value bound,
// and a grid that keeps its columns (and the widths the user gave them)
// while only the rows change.
#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "core/Stringhl.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/Menus.h"
#include "platform/dbengine/DataSource.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>

namespace {

class DetailFollowTest : public DataSetWindowTest {
protected:
    void SetUp() override
    {
        DataSetWindowTest::SetUp();
        // Lines of customers 1 (three), 2 (one), 4 (two) and 5 (four);
        // customer 3 has none.
        db->Execute(QStringLiteral("CREATE TABLE LINES (LINE_ID INTEGER PRIMARY KEY, ID INTEGER, AMOUNT FLOAT)"));
        db->Execute(QStringLiteral("INSERT INTO LINES VALUES (10, 1, 1.5), (11, 2, 2), (12, 1, 3), (13, 4, 4), "
                                   "(14, 5, 5), (15, 5, 6), (16, 1, 7), (17, 4, 8), (18, 5, 9), (19, 5, 10)"));
        master = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
        master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Lines=ID"));
        ASSERT_TRUE(master->QueryMaster()->ApplySQL(true));
        detail = std::make_unique<TFormNVXChildTable>();
        detail->SetCaption(QStringLiteral("Lines"));
        detail->QueryMaster()->SetDatabaseName(QStringLiteral("WINTEST"));
        detail->QueryMaster()->ZFrom()->Add(QStringLiteral("LINES"));
        detail->QueryMaster()->ZOrderBy()->Add(QStringLiteral("LINE_ID"));
        detail->SetBounds(0, 0, 600, 400);
        detail->show();
        detail->SetOpener(master.get());
        detail->Prepare();
        ASSERT_TRUE(detail->PopTreeExtFilterDynamic()->Checked());
    }
    void TearDown() override
    {
        detail.reset();
        master.reset();
        DataSetWindowTest::TearDown();
    }

    // The LINE_IDs the detail shows.
    QList<int> lines()
    {
        QList<int> ids;
        TEnhQuery* q = detail->QueryMaster();
        for (q->First(); !q->Eof(); q->Next())
            ids << q->FieldByName(QStringLiteral("LINE_ID"))->AsInteger();
        return ids;
    }
    QString detailSql() const { return detail->QueryMaster()->SQL()->Text(); }
    int gridRows() const { return detail->EnhDBGrid()->mainView()->model()->rowCount(); }

    FakeMainServices services;
    std::unique_ptr<TFormNVXChildTable> master;
    std::unique_ptr<TFormNVXChildTable> detail;
};

TEST_F(DetailFollowTest, TheDetailShowsTheMastersLinesAfterEveryStepWithOneStatementText)
{
    const QMap<int, QList<int>> expected = {
        {1, {10, 12, 16}}, {2, {11}}, {3, {}}, {4, {13, 17}}, {5, {14, 15, 18, 19}}};
    TEnhQuery* q = master->QueryMaster();
    // The master itself is never opened again by its followers.
    struct OpenCounter : TDataLink {
        int opens = 0;
        void ActiveChanged() override { ++opens; }
    } masterOpens;
    TDataSource masterSource;
    masterSource.SetDataSet(q);
    masterOpens.SetDataSource(&masterSource);
    masterOpens.opens = 0;
    const QString sql = detailSql();
    ASSERT_TRUE(sql.contains(QStringLiteral(":QVBIND_"))) << qPrintable(sql);
    // Back and forth three times: down, up, down.
    QList<int> path;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 1; i <= 5; ++i)
            path << (pass % 2 ? 6 - i : i);
    q->First();
    for (int id : path) {
        while (q->FieldByName(QStringLiteral("ID"))->AsInteger() < id)
            q->Next();
        while (q->FieldByName(QStringLiteral("ID"))->AsInteger() > id)
            q->Prior();
        SCOPED_TRACE(id);
        EXPECT_EQ(lines(), expected.value(id));
        // The grid window holds the rows there are, never those of before.
        EXPECT_EQ(gridRows(), expected.value(id).size());
        EXPECT_EQ(detailSql(), sql);
    }
    EXPECT_EQ(masterOpens.opens, 0);
    masterOpens.SetDataSource(nullptr);
}

TEST_F(DetailFollowTest, TheDetailFollowsARecordTheMastersTitleSearchFound)
{
    master->SetBounds(0, 0, 600, 400);
    master->show();
    TEnhDBGrid* grid = master->EnhDBGrid();
    int nameColumn = -1;
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if ((*grid->Columns())[i]->FieldName() == QStringLiteral("NAME"))
            nameColumn = i;
    ASSERT_GE(nameColumn, 0);
    grid->OpenTitleEdit(nameColumn, TEnhDBGrid::TitleBoxMode::Search);
    QLineEdit* box = grid->TitleEdit();
    ASSERT_NE(box, nullptr);
    const struct {
        const char* typed;
        int id;
        QList<int> lines;
    } searches[] = {{"o'", 4, {13, 17}}, {"ev", 5, {14, 15, 18, 19}}, {"b", 2, {11}}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.typed);
        box->setText(QString::fromLatin1(s.typed)); // as typed: the box searches on every change
        EXPECT_EQ(master->QueryMaster()->FieldByName(QStringLiteral("ID"))->AsInteger(), s.id);
        EXPECT_EQ(lines(), s.lines);
    }
}

TEST_F(DetailFollowTest, TheGridKeepsItsColumnsAndTheirWidthsWhileOnlyTheRowsChange)
{
    TDBGridColumns* columns = detail->EnhDBGrid()->Columns();
    ASSERT_EQ(columns->Count(), 3);
    EXPECT_FALSE(columns->Customized());
    // Columns made again would lay the views' headers out anew: a reset.
    int resets = 0;
    QObject counting; // the window outlives `resets`
    QObject::connect(detail->EnhDBGrid()->mainView()->model(), &QAbstractItemModel::modelReset, &counting,
                     [&] { ++resets; });

    master->QueryMaster()->Next();
    EXPECT_EQ(lines(), QList<int>{11});
    EXPECT_EQ(resets, 0);

    // Widths the user gives stay through further steps.
    (*columns)[1]->SetWidth(123);
    ASSERT_TRUE(columns->Customized());
    master->QueryMaster()->Next();
    master->QueryMaster()->Next();
    EXPECT_EQ(lines(), (QList<int>{13, 17}));
    EXPECT_EQ((*columns)[1]->Width(), 123);
    EXPECT_EQ(detail->EnhDBGrid()->mainView()->columnWidth(1), 123);
    EXPECT_EQ(resets, 0);
}

TEST_F(DetailFollowTest, OtherFieldsStillGiveOtherColumns)
{
    TDBGridColumns* columns = detail->EnhDBGrid()->Columns();
    detail->QueryMaster()->ZSelect()->Add(QStringLiteral("LINE_ID, AMOUNT"));
    master->QueryMaster()->Next();
    EXPECT_EQ(lines(), QList<int>{11});
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ((*columns)[1]->FieldName(), QStringLiteral("AMOUNT"));
    EXPECT_EQ(detail->EnhDBGrid()->mainView()->model()->columnCount(), 2);
}

} // namespace
