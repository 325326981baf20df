// What a query run again tells the controls and the links that follow it:
// one event for the controls once they are enabled, every open and close at
// once for the followers, the same fields when the columns stay the same,
// and a change made while disabled (Refresh, Locate) still reaching the
// detail links.
#include "WindowTestSupport.h"

#include "datasets/EnhQuery.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"

#include <functional>

namespace {

// Records every event a link hears, as "Active", "Changed" or "Scrolled".
class RecordingLink : public TDataLink {
public:
    explicit RecordingLink(bool followsAtOnce = false, bool detail = false)
        : m_followsAtOnce(followsAtOnce), m_detail(detail)
    {
    }
    QStringList heard;

    bool IsDetailLink() const override { return m_detail; }
    bool FollowsWhileDisabled(TDataEvent event) const override
    {
        return m_detail || (m_followsAtOnce && event == TDataEvent::ActiveChange);
    }
    void ActiveChanged() override { heard << QStringLiteral("Active"); }
    void DataSetChanged() override { heard << QStringLiteral("Changed"); }
    void DataSetScrolled(int) override { heard << QStringLiteral("Scrolled"); }

private:
    bool m_followsAtOnce;
    bool m_detail;
};

class RequeryNotifyTest : public DataSetWindowTest {
protected:
    void SetUp() override
    {
        DataSetWindowTest::SetUp();
        query.SetDatabaseName(QStringLiteral("WINTEST"));
        query.ZFrom()->Add(QStringLiteral("CUST"));
        query.ZWhere()->Add(QStringLiteral("CITY = 'Rome'"));
        query.ZOrderBy()->Add(QStringLiteral("ID"));
        source.SetDataSet(&query);
        ASSERT_TRUE(query.ApplySQL(true)) << qPrintable(query.LastError());
        for (RecordingLink* link : {&control, &follower, &detail}) {
            link->SetDataSource(&source);
            link->heard.clear();
        }
    }
    void TearDown() override
    {
        for (RecordingLink* link : {&control, &follower, &detail})
            link->SetDataSource(nullptr);
        source.SetDataSet(nullptr);
        query.Close();
        DataSetWindowTest::TearDown();
    }

    TEnhQuery query;
    TDataSource source;
    RecordingLink control;
    RecordingLink follower{true};
    RecordingLink detail{false, true};
};

TEST_F(RequeryNotifyTest, ARequeryGivesTheControlsOneEventAndTheFollowersEachOpenAndClose)
{
    TField* name = query.FieldByName(QStringLiteral("NAME"));
    query.ZWhere()->Clear();
    query.ZWhere()->Add(QStringLiteral("CITY = 'Oslo'"));
    ASSERT_TRUE(query.ApplySQL(true)) << qPrintable(query.LastError());

    EXPECT_EQ(control.heard, QStringList{"Active"});
    EXPECT_EQ(follower.heard, (QStringList{"Active", "Active"}));
    EXPECT_EQ(detail.heard, (QStringList{"Active", "Active"}));
    // The same columns: the fields are those of the previous open.
    EXPECT_EQ(query.FieldByName(QStringLiteral("NAME")), name);
    EXPECT_EQ(name->AsString(), QStringLiteral("Bob"));
}

TEST_F(RequeryNotifyTest, OtherColumnsGiveNewFieldsAndThoseOfThePreviousOpenAreGone)
{
    query.ZSelect()->Add(QStringLiteral("ID, CITY"));
    ASSERT_TRUE(query.ApplySQL(true)) << qPrintable(query.LastError());

    EXPECT_EQ(control.heard, QStringList{"Active"});
    EXPECT_EQ(query.FieldNames(), (QStringList{"ID", "CITY"}));
    EXPECT_EQ(query.FindField(QStringLiteral("NAME")), nullptr);
    EXPECT_EQ(query.FieldByName(QStringLiteral("CITY"))->AsString(), QStringLiteral("Rome"));
}

TEST_F(RequeryNotifyTest, ClosedWhileDisabledTheQueryShowsNoFieldsAndTheControlsHearItOnce)
{
    query.DisableControls();
    query.Close();
    EXPECT_EQ(query.FieldCount(), 0);
    EXPECT_EQ(query.FindField(QStringLiteral("NAME")), nullptr);
    EXPECT_TRUE(control.heard.isEmpty());
    query.EnableControls();
    EXPECT_EQ(control.heard, QStringList{"Active"});
    EXPECT_FALSE(control.Active());
    // Opened again later, the fields are made anew and read.
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Ann"));
}

TEST_F(RequeryNotifyTest, MovesMadeWhileDisabledReachTheDetailLinksOnce)
{
    struct Move {
        const char* name;
        std::function<void(TEnhQuery&)> run;
        int id; // where the query stands after it
    };
    const Move moves[] = {
        {"Refresh", [](TEnhQuery& q) { q.Refresh(); }, 1},
        {"Locate", [](TEnhQuery& q) { q.Locate(QStringLiteral("ID"), Variant(2), 0); }, 2},
        {"Next in a disabled loop",
         [](TEnhQuery& q) {
             q.DisableControls();
             q.Next();
             q.EnableControls();
         },
         2},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        query.First();
        for (RecordingLink* link : {&control, &follower, &detail})
            link->heard.clear();
        move.run(query);
        // The controls hear one change after the fact; a detail hears the
        // move (at once or when the controls are enabled), never nothing.
        EXPECT_EQ(control.heard, QStringList{"Changed"});
        EXPECT_FALSE(detail.heard.isEmpty());
        EXPECT_EQ(query.FieldByName(QStringLiteral("ID"))->AsInteger(), move.id);
    }
}

} // namespace
