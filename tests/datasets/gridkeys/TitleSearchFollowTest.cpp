// A detail window follows its master to a record the master grid's title
// search found, as it follows a step of the cursor.

#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "core/Stringhl.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/Menus.h"

#include <QLineEdit>
#include <QTest>

namespace {

class TitleSearchFollowTest : public DataSetWindowTest {
protected:
    void SetUp() override
    {
        DataSetWindowTest::SetUp();
        // Customers 1, 2 and 5 get one line each, customer 4 gets two (12 and 14) and customer 3
        // none, so each search below expects a different set of lines.
        db->Execute(QStringLiteral("CREATE TABLE LINES (LINE_ID INTEGER PRIMARY KEY, ID INTEGER)"));
        db->Execute(QStringLiteral("INSERT INTO LINES VALUES (10, 1), (11, 2), (12, 4), (13, 5), (14, 4)"));
        master = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
        // The entry's name matches the caption the detail gets below; the expected lines show the
        // detail filtered on the master's current ID.
        master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Lines=ID"));
        master->SetBounds(0, 0, 600, 400);
        master->show();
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
        // The detail must already refilter by itself when the master moves, or no search below
        // could change its lines.
        ASSERT_TRUE(detail->PopTreeExtFilterDynamic()->Checked());
    }
    void TearDown() override
    {
        // The detail goes first because it was given master.get() as its opener and must not
        // outlive it.
        detail.reset();
        master.reset();
        DataSetWindowTest::TearDown();
    }
    // Walks the detail from First to Eof, which leaves its cursor at Eof, and returns the LINE_IDs
    // in LINE_ID order.
    QList<int> lines()
    {
        QList<int> ids;
        TEnhQuery* q = detail->QueryMaster();
        for (q->First(); !q->Eof(); q->Next())
            ids << q->FieldByName(QStringLiteral("LINE_ID"))->AsInteger();
        return ids;
    }

    FakeMainServices services;
    std::unique_ptr<TFormNVXChildTable> master;
    std::unique_ptr<TFormNVXChildTable> detail;
};

TEST_F(TitleSearchFollowTest, TheDetailShowsTheLinesOfTheRecordTheSearchFound)
{
    TEnhDBGrid* grid = master->EnhDBGrid();
    int nameColumn = -1;
    // Keeps the last column named NAME; it stays -1 when there is none, which the next check
    // rejects.
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if ((*grid->Columns())[i]->FieldName() == QStringLiteral("NAME"))
            nameColumn = i;
    ASSERT_GE(nameColumn, 0);
    // The master starts on ID 1, whose only line is 10.
    ASSERT_EQ(lines(), QList<int>{10}) << "the detail starts on the first customer";

    grid->OpenTitleEdit(nameColumn, TEnhDBGrid::TitleBoxMode::Search);
    QLineEdit* box = grid->TitleEdit();
    ASSERT_NE(box, nullptr);
    const struct {
        const char* typed;
        int id;
        QList<int> lines;
    } searches[] = {{"o'", 4, {12, 14}}, {"ev", 5, {13}}, {"b", 2, {11}}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.typed);
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(s.typed));
        EXPECT_EQ(master->QueryMaster()->FieldByName(QStringLiteral("ID"))->AsInteger(), s.id);
        EXPECT_EQ(lines(), s.lines);
    }
}

} // namespace
