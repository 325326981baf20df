// The data form window: its designed templates travel through a stream,
// Prepare opens the master live or read-only as the form, the user's
// right and the database allow, the other queries open each on its own,
// the designer's hold blocks closing, and a stored form is read back
// whole and edited.
#include "DataFormFixture.h"

#include "analysis/dataform/FChlDFrm.h"
#include "components/designer/DsgnRunT.h"
#include "components/pattern/PatPanel.h"
#include "core/Stringhl.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBNavigator.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Panel.h"
#include "platform/dbengine/DataSource.h"

#include <QPointer>
#include <QTest>

// Writes an untouched form's definition and reads it into a second form, so every check here is on
// what the stream carried. Each of the ten templates is looked up by component name and must come
// back with its registered class and with the template panel as its parent.
TEST_F(DataFormTest, DesignedTemplatesAreReadBackByClassNameAndStayBound)
{
    TFormNVXChildDataForm designed;
    EXPECT_EQ(designed.Caption(), QStringLiteral("New Data Form"));
    const QByteArray stream = designed.WriteDefinition();

    TFormNVXChildDataForm form;
    form.ReadDefinition(stream);
    ASSERT_NE(form.PanelControls(), nullptr);
    // The panel holding the templates is read back hidden, so none of the templates shows on the
    // form.
    EXPECT_FALSE(form.PanelControls()->Visible());
    const struct {
        const char* name;
        const char* className;
    } templates[] = {{"Label1", "TLabel"},
                     {"DBText1", "TDBText"},
                     {"DBEdit1", "TDBEdit"},
                     {"DBMemo1", "TDBMemo"},
                     {"DBCheckBox1", "TDBCheckBox"},
                     {"EnhDBGrid1", "TEnhDBGrid"},
                     {"DBImage1", "TDBImage"},
                     {"DBComboBox1", "TDBComboBox"},
                     {"DBLookupComboBox1", "TDBLookupComboBox"},
                     {"DBDateTimePicker1", "TDBDateTimePicker"}};
    for (const auto& t : templates) {
        TComponent* c = form.FindComponent(QLatin1String(t.name));
        ASSERT_NE(c, nullptr) << t.name;
        EXPECT_EQ(c->ClassName(), QLatin1String(t.className));
        auto* control = dynamic_cast<TControl*>(c);
        ASSERT_NE(control, nullptr) << t.name;
        // Parent links travel with the stream too: each template must sit on the template panel,
        // not on the form or the client panel.
        EXPECT_EQ(control->Parent(), form.PanelControls()) << t.name;
    }
    // The loop already asserted that this component exists under its class name, so the cast is
    // not checked again here.
    auto* check = dynamic_cast<TDBCheckBox*>(form.FindComponent(QStringLiteral("DBCheckBox1")));
    EXPECT_EQ(check->ValueChecked(), QStringLiteral("True"));
    EXPECT_EQ(check->ValueUnchecked(), QStringLiteral("False"));
    // Bound templates keep their data source across the stream. The check box, grid and navigator
    // all point at the form's own DSMaster, and DSMaster feeds QueryMaster, so one master query
    // serves every bound control.
    EXPECT_EQ(check->GetDataSource(), form.DSMaster());
    auto* grid = dynamic_cast<TEnhDBGrid*>(form.FindComponent(QStringLiteral("EnhDBGrid1")));
    EXPECT_EQ(grid->CellStyle(), csNone);
    EXPECT_FALSE(grid->CanFilter());
    EXPECT_EQ(grid->DataSource(), form.DSMaster());
    ASSERT_NE(form.DBNavigator1(), nullptr);
    // The navigator, the button panel and the client panel all come back with Tag -1. The next
    // test shows that these same three stay enabled while the designer is on.
    EXPECT_EQ(form.DBNavigator1()->Tag(), -1);
    EXPECT_EQ(form.DBNavigator1()->DataSource(), form.DSMaster());
    EXPECT_EQ(form.PanelBtn()->Tag(), -1);
    EXPECT_EQ(form.PanelBtn()->Height(), 34);
    EXPECT_EQ(form.PanelClient()->Tag(), -1);
    EXPECT_EQ(form.DSMaster()->DataSet(), form.QueryMaster());
    EXPECT_EQ(form.QueryMaster()->Caption(), QStringLiteral("Master"));
    EXPECT_NE(form.SHInfo(), nullptr);
    // The designer comes back with grid size 4, changes disabled, the client panel as its client
    // control and design off, so a form read from a stream starts in run mode.
    ASSERT_NE(form.DesignRT(), nullptr);
    EXPECT_EQ(form.DesignRT()->GridSize(), 4);
    EXPECT_FALSE(form.DesignRT()->ChangeEnabled());
    EXPECT_EQ(form.DesignRT()->ClientControl(), form.PanelClient());
    EXPECT_FALSE(form.DesignRT()->Designing());
}

// The form's designer, read back with it, takes the user's controls on the
// client panel under design and leaves the fixed panels and navigator alone.
TEST_F(DataFormTest, ReadBackDesignerDesignsTheUsersControlsOnly)
{
    TFormNVXChildDataForm designed;
    // Deleting the template panel before writing leaves only the fixed parts and the user's edit
    // in the stream.
    delete designed.PanelControls();
    auto* edit = new TDBEdit(&designed);
    edit->SetName(QStringLiteral("DBEditCity"));
    // The edit goes on the client panel, which the first test showed is the designer's client
    // control.
    edit->SetParent(designed.PanelClient());
    edit->SetBounds(12, 12, 120, 24);
    const QByteArray stream = designed.WriteDefinition();

    TFormNVXChildDataForm form;
    form.ReadDefinition(stream);
    auto* placed = dynamic_cast<TDBEdit*>(form.FindComponent(QStringLiteral("DBEditCity")));
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(form.DesignRT(), nullptr);
    // Turning design on disables only the edit the user placed; the fixed panels and the navigator
    // stay enabled.
    form.DesignRT()->SetDesigning(true);
    EXPECT_FALSE(placed->Enabled());
    EXPECT_TRUE(form.DBNavigator1()->Enabled());
    EXPECT_TRUE(form.PanelBtn()->Enabled());
    EXPECT_TRUE(form.PanelClient()->Enabled());
    // Turning design off enables the edit again, so the toggle undoes its own change.
    form.DesignRT()->SetDesigning(false);
    EXPECT_TRUE(placed->Enabled());
}

TEST_F(DataFormTest, MasterOpensLiveOnlyWhenAskedAllowedAndAccepted)
{
    // Each case is one combination. Tag 1 asks for a live master, and right is the user's
    // permission through services.canModify. serverRefusesLive makes opening fail whenever a live
    // result is requested. live and messageCount are what Prepare must end with.
    const struct {
        const char* name;
        int tag;
        bool right;
        bool serverRefusesLive;
        bool live;
        int messageCount;
    } cases[] = {
        {"not asked", 0, true, false, false, 0},
        {"asked without the right", 1, false, false, false, 0},
        {"asked with the right", 1, true, false, true, 0},
        {"asked, refused by the server", 1, true, true, false, 1},
        {"not asked, server would refuse", 0, true, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are counted from this point, because earlier cases may already have added some.
        const size_t before = messages().size();
        services.canModify = c.right;
        auto form = makeForm(c.tag);
        TEnhQuery* q = form->QueryMaster();
        // The hook throws only when RequestLive is set. So the refused case proves that Prepare
        // falls back to a read-only open: the query ends active but not live, and exactly one
        // message carries the server's text. The last case shows that no error arises when live is
        // never asked for.
        if (c.serverRefusesLive)
            q->BeforeOpen = [](TDataSet* ds) {
                if (static_cast<TEnhQuery*>(ds)->RequestLive())
                    throw EDatabaseError(QStringLiteral("live results are refused here"));
            };
        form->Prepare();
        // The master is active in every case; only CanModify and RequestLive differ, and the two
        // always agree.
        EXPECT_TRUE(q->Active());
        EXPECT_EQ(q->CanModify(), c.live);
        EXPECT_EQ(q->RequestLive(), c.live);
        EXPECT_EQ(int(messages().size() - before), c.messageCount);
        if (c.messageCount) {
            EXPECT_TRUE(messages().back().contains(QLatin1String("live results are refused here")));
        }
        // Prepare announces the window with an OPEN broadcast.
        EXPECT_TRUE(services.broadcasts.contains(QStringLiteral("OPEN")));
    }
}

TEST_F(DataFormTest, MasterThatCannotOpenSaysSoOnce)
{
    // The right is granted and the tag is 1, so Prepare tries the live open first.
    services.canModify = true;
    auto form = makeForm(1);
    // Clearing the FROM list before adding the missing table leaves that table as the only source.
    form->QueryMaster()->ZFrom()->Clear();
    form->QueryMaster()->ZFrom()->Add(QStringLiteral("NO_SUCH_TABLE"));
    form->Prepare();
    EXPECT_FALSE(form->QueryMaster()->Active());
    // Exactly one message comes out, however many open attempts Prepare makes, and no exception
    // escapes Prepare.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive)) << messages()[0].toStdString();
}

TEST_F(DataFormTest, EveryOtherQueryOpensEvenWhenOneFails)
{
    // Tag 0, so the master opens read-only and needs no right.
    auto form = makeForm(0);
    auto addQuery = [&](const char* name, const char* table) {
        // These queries are owned by the form, which is how Prepare finds them among its
        // components.
        auto* q = new TEnhQuery(form.get());
        q->SetName(QLatin1String(name));
        q->SetDatabaseName(QStringLiteral("DFTEST"));
        q->ZFrom()->Add(QLatin1String(table));
        return q;
    };
    // The broken query is added before the good one, so the good one opening shows that Prepare
    // keeps going after a failure.
    TEnhQuery* broken = addQuery("QueryBroken", "MISSING");
    broken->BeforeOpen = [](TDataSet*) { throw EDatabaseError(QStringLiteral("cannot open")); };
    TEnhQuery* good = addQuery("QueryGood", "CUST");
    form->Prepare();
    EXPECT_TRUE(form->QueryMaster()->Active());
    EXPECT_FALSE(broken->Active());
    EXPECT_TRUE(good->Active());
    // The one that failed says so with its own error, once.
    ASSERT_EQ(messages().size(), 1) << messages().join(u'\n').toStdString();
    EXPECT_TRUE(messages()[0].contains(QLatin1String("QueryBroken"))) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains(QLatin1String("cannot open"))) << messages()[0].toStdString();
}

TEST_F(DataFormTest, CloseIsRefusedWhileDesigning)
{
    // Released from the smart pointer because closing may delete the form; the QPointer turns null
    // if that happens.
    auto* form = makeForm(0).release();
    QPointer<QWidget> alive(form);
    int closeNotices = 0;
    form->OnCloseNotify = [&](TObject*) { ++closeNotices; };
    form->show();
    // While DesignMode is set, Close must be refused outright: no close notice, no stored layout,
    // and Closing stays false.
    form->DesignMode = true;
    form->Close();
    // Runs any deferred close or deletion before the checks.
    processEvents();
    ASSERT_TRUE(alive);
    EXPECT_EQ(closeNotices, 0);
    EXPECT_EQ(services.layoutsStored, 0);
    EXPECT_FALSE(form->Closing);

    // With design off, the same Close goes through once: one notice and one stored layout.
    form->DesignMode = false;
    form->Close();
    processEvents();
    EXPECT_EQ(closeNotices, 1);
    EXPECT_EQ(services.layoutsStored, 1);
    // The form is deleted here only if closing did not already delete it.
    if (alive)
        delete form;
}

TEST_F(DataFormTest, StoredFormIsReadBackWholeAndEdited)
{
    QByteArray definition;
    {
        auto form = makeForm(1);
        form->SetCaption(QStringLiteral("[Frm] Customers"));
        form->SHInfo()->Strings()->Add(QStringLiteral("Created by:\tus"));
        auto* label = new TLabel(form.get());
        label->SetName(QStringLiteral("LabelName"));
        label->SetParent(form->PanelClient());
        label->SetCaption(QStringLiteral("Name"));
        auto* edit = new TDBEdit(form.get());
        edit->SetName(QStringLiteral("EditName"));
        edit->SetParent(form->PanelClient());
        edit->SetBounds(60, 10, 150, 21);
        edit->SetDataSource(form->DSMaster());
        edit->SetDataField(QStringLiteral("NAME"));
        definition = form->WriteDefinition();
    }
    // The right is granted and the stored form has tag 1, so Prepare opens the master live and the
    // edits below can be posted.
    services.canModify = true;
    TFormNVXChildDataForm form;
    form.ReadDefinition(definition);
    form.Prepare();
    EXPECT_EQ(form.Caption(), QStringLiteral("[Frm] Customers"));
    // The form read back has no template panel.
    EXPECT_EQ(form.PanelControls(), nullptr);
    EXPECT_EQ(form.SHInfo()->Strings()->Text().trimmed(), QStringLiteral("Created by:\tus"));
    auto* edit = dynamic_cast<TDBEdit*>(form.FindComponent(QStringLiteral("EditName")));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDataSource(), form.DSMaster());
    // Ann and Bob are the first two rows the master returns; the navigator's Next moves the bound
    // edit along with the dataset.
    EXPECT_EQ(edit->text(), QStringLiteral("Ann"));
    form.DBNavigator1()->BtnClick(nbNext);
    EXPECT_EQ(edit->text(), QStringLiteral("Bob"));

    edit->selectAll();
    // Typing replaces the selected text, and moving Next posts it, so row 2's stored NAME becomes
    // Robert and BtnClick reports success.
    QTest::keyClicks(edit, QStringLiteral("Robert"));
    EXPECT_TRUE(form.DBNavigator1()->BtnClick(nbNext));
    EXPECT_EQ(stored(2, QStringLiteral("NAME")), QStringLiteral("Robert"));

    // A post the database refuses keeps the typed value.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Nobody"));
    EXPECT_FALSE(form.DBNavigator1()->BtnClick(nbPost));
    // Only the refused post produced a message; the earlier successful post added none.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("Nobody"));
    // Row 3 keeps its stored value while the edit still shows the rejected text.
    EXPECT_EQ(stored(3, QStringLiteral("NAME")), QStringLiteral("Eve"));
}
