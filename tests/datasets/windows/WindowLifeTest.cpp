// A dataset window among others: made by class name, announced to the
// others on Prepare, followed by its details while it scrolls; the
// live-editing strip with the user's right, applied, failed and cancelled
// edits; the record key of attachments.
#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "components/pattern/PatPanel.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/Stringhl.h"
#include "datasets/DBGridEdit.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FAttach.h"
#include "datasets/FFilter.h"
#include "datasets/FGetLink.h"
#include "components/trees/ListView.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

namespace {

// Each test gets its own FakeMainServices, so broadcasts, rights and export calls go through it
// and start from their defaults.
class WindowLifeTest : public DataSetWindowTest {
protected:
    FakeMainServices main;

    // Reads NAME with a separate query, outside the window's cached updates. The value seen is
    // what the database holds.
    QString storedName(int id)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("WINTEST"));
        q.SQL()->Add(QStringLiteral("SELECT NAME FROM CUST WHERE ID = %1").arg(id));
        q.Open();
        // The only selected column, NAME.
        return q.Fields(0)->AsString();
    }
};

// TClassRegistry::find looks a class up by its name, and create builds it without an owner. Each
// result must be a dataset window whose ClassName is the registered name.
TEST_F(WindowLifeTest, WindowClassesAreMadeByName)
{
    for (const char* name : {"TFormNVXChildTable", "TFormNVXChildQuery"}) {
        const TClassInfo* info = TClassRegistry::find(QString::fromLatin1(name));
        ASSERT_NE(info, nullptr) << name;
        // Owned here because the window was made with no owner to free it.
        std::unique_ptr<TPersistent> made(info->create(nullptr));
        auto* window = dynamic_cast<TFormNVXChildDataSet*>(made.get());
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->IsKindOf(QStringLiteral("TFormNVXChildDataSet")));
        EXPECT_EQ(window->ClassName(), QString::fromLatin1(name));
    }
}

// The detail is opened first and has no external leaf. The master's Prepare broadcasts OPEN, and
// FakeMainServices passes it to every open dataset window, so the detail gains a leaf named by the
// master's caption.
TEST_F(WindowLifeTest, DetailOpenedLaterFollowsItsMasterThroughBroadcasts)
{
    auto detail = makeWindow<TFormNVXChildQuery>(QStringLiteral("Detail"));
    ASSERT_TRUE(detail->QueryMaster()->ApplySQL(false));
    detail->Prepare();
    EXPECT_EQ(detail->GroupNode(TFormNVXChildDataSet::fgExtern)->Count(), 0);
    EXPECT_EQ(names(*detail), QStringList{"<closed>"}); // nothing shown until a filter is applied

    auto master = makeWindow<TFormNVXChildTable>(QStringLiteral("Master"));
    // The lower-case "detail" still reaches the window captioned "Detail".
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("detail=CITY"));
    // Cleared so that only broadcasts from the master's Prepare are compared.
    main.broadcasts.clear();
    master->Prepare();
    EXPECT_EQ(main.broadcasts, QStringList{"OPEN from Master"});
    TTreeNode* leaf = detail->GroupNode(TFormNVXChildDataSet::fgExtern)->Item(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Text(), QStringLiteral("Master"));

    // Master shows all its records; the detail follows it dynamically.
    master->TreeViewFilters()->SetSelected(master->GroupNode(TFormNVXChildDataSet::fgAllRecords));
    master->ApplySelectedFilter();
    detail->TreeViewFilters()->SetSelected(leaf);
    detail->ApplySelectedFilter();
    // With dynamic on, moving the master re-applies the filter. Record 3 is in Oslo, so the detail
    // narrows to one row and its client filter binds that city.
    detail->PopTreeExtFilterDynamic()->SetChecked(true);
    EXPECT_EQ(names(*detail), (QStringList{"Ann", "Bob"}));
    moveTo(*master, 3);
    EXPECT_EQ(names(*detail), QStringList{"Bob"});
    EXPECT_EQ(detail->QueryMaster()->Filter(), QStringLiteral("(CITY='Oslo')"));

    // Without the dynamic check the detail stays where it is.
    detail->PopTreeExtFilterDynamic()->SetChecked(false);
    // With dynamic off, the move leaves the detail's filter at the city it had.
    moveTo(*master, 4);
    EXPECT_EQ(detail->QueryMaster()->Filter(), QStringLiteral("(CITY='Oslo')"));

    // The master goes: its leaf goes with it.
    master.reset();
    EXPECT_EQ(detail->GroupNode(TFormNVXChildDataSet::fgExtern)->Count(), 0);
}

TEST_F(WindowLifeTest, LinksAreAddedThroughTheDialogAndDeleted)
{
    auto master = makeWindow<TFormNVXChildTable>(QStringLiteral("Master"));
    auto detail = makeWindow<TFormNVXChildQuery>(QStringLiteral("Detail"));
    ASSERT_TRUE(detail->QueryMaster()->ApplySQL(true));
    const auto previous = TFormNVXChildDataSet::ExecLinkDialog;
    // The replaced link dialog picks the Detail window, ticks CITY and accepts. PopLinksAddClick
    // must then store "Detail=CITY", list it and mark the master modified.
    TFormNVXChildDataSet::ExecLinkDialog = [](TFormGetLink& dialog) {
        dialog.CBDataSrc()->setCurrentIndex(dialog.CBDataSrc()->findText(QStringLiteral("Detail")));
        for (int i = 0; i < dialog.CLBFields()->count(); ++i)
            if (dialog.CLBFields()->item(i)->text() == QLatin1String("CITY"))
                dialog.CLBFields()->item(i)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    };
    master->PopLinksAddClick(nullptr);
    TFormNVXChildDataSet::ExecLinkDialog = previous;
    EXPECT_EQ(master->SHDbIndexesList()->StringsList().toQStringList(), QStringList{"Detail=CITY"});
    ASSERT_EQ(master->ListViewLinks()->ItemCount(), 1);
    EXPECT_EQ(master->ListViewLinks()->Item(0)->Caption(), QStringLiteral("Detail"));
    EXPECT_TRUE(master->Modified);
    // The new link reaches the detail only on its next FillExternFilters.
    detail->FillExternFilters();
    EXPECT_EQ(detail->GroupNode(TFormNVXChildDataSet::fgExtern)->Count(), 1);

    // Without the right to change objects, the window's own menu changes
    // nothing either.
    main.canChangeObjects = false;
    master->Modified = false;
    master->ListViewLinks()->SetSelected(master->ListViewLinks()->Item(0));
    int dialogs = 0;
    TFormNVXChildDataSet::ExecLinkDialog = [&dialogs](TFormGetLink&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    master->PopLinksAddClick(nullptr);
    master->PopLinksDeleteClick(nullptr);
    master->PopLinksEmptyClick(nullptr);
    TFormNVXChildDataSet::ExecLinkDialog = previous;
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(master->SHDbIndexesList()->StringsList().toQStringList(), QStringList{"Detail=CITY"});
    EXPECT_EQ(master->ListViewLinks()->ItemCount(), 1);
    EXPECT_FALSE(master->Modified);
    EXPECT_EQ(messages().size(), 3);
    main.canChangeObjects = true;

    // With the right back, the selected link is removed from both the stored list and the list
    // view.
    master->PopLinksDeleteClick(nullptr);
    EXPECT_EQ(master->SHDbIndexesList()->StringsList().Count(), 0);
    EXPECT_EQ(master->ListViewLinks()->ItemCount(), 0);
}

// The master was never opened, so it shows no record. Applying its leaf on the detail fails with a
// message, the leaf is unchecked and the detail stays closed.
TEST_F(WindowLifeTest, ClosedMasterLeavesTheFilterUnappliedWithAMessage)
{
    auto master = makeWindow<TFormNVXChildTable>(QStringLiteral("Master"));
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Detail=CITY"));
    auto detail = makeWindow<TFormNVXChildTable>(QStringLiteral("Detail"));
    detail->FillExternFilters();
    TTreeNode* leaf = detail->GroupNode(TFormNVXChildDataSet::fgExtern)->Item(0);
    detail->TreeViewFilters()->SetSelected(leaf);
    detail->ApplySelectedFilter();
    EXPECT_EQ(detail->TreeViewFilters()->GetNodeCheckState(leaf), csUnchecked);
    EXPECT_FALSE(detail->QueryMaster()->Active());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("shows no record"))) << messages()[0].toStdString();
}

TEST_F(WindowLifeTest, LiveEditingNeedsTheRightToModifyData)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    // CanModifyData is false by default in FakeMainServices.
    w->QueryMaster()->SetRequestLive(true); // a stored request grants nothing by itself
    w->Prepare();
    // Prepare shrinks the live-editing strip to a height of 1 when editing is not allowed.
    EXPECT_EQ(w->PanelCBLive()->Height(), 1);
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    // The begin button refuses, stays enabled and gives one message.
    w->BtnBeginEditClick(nullptr);
    EXPECT_FALSE(w->LiveEditing());
    EXPECT_TRUE(w->BtnBeginEdit()->Enabled());
    EXPECT_EQ(messages(), QStringList{"Data editing is not available!"});
}

// A grouped result with COUNT cannot be written back. Even with the right granted, beginning to
// edit gives the same refusal, while the query stays open.
TEST_F(WindowLifeTest, AResultThatCannotBeWrittenSaysSoWhenEditingIsAskedFor)
{
    main.canModify = true;
    auto w = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Counts"));
    w->QueryMaster()->ZSelect()->Add(QStringLiteral("NAME, COUNT(*) AS N"));
    w->QueryMaster()->ZGroupBy()->Add(QStringLiteral("NAME"));
    w->QueryMaster()->ZOrderBy()->Clear();
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    w->BtnBeginEditClick(nullptr);
    EXPECT_FALSE(w->LiveEditing());
    EXPECT_TRUE(w->BtnBeginEdit()->Enabled());
    EXPECT_TRUE(w->QueryMaster()->Active()) << "the rows stay shown";
    EXPECT_EQ(messages(), QStringList{"Data editing is not available!"});
}

// With FROM emptied there is no table to describe. The structure command says so rather than
// showing nothing.
TEST_F(WindowLifeTest, ShowStructureOfAFreeSqlQuerySaysWhyThereIsNothingToShow)
{
    auto w = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Free"));
    w->QueryMaster()->ZFrom()->Clear();
    w->PopGridShowInfClick(nullptr);
    EXPECT_EQ(messages(), QStringList{"This window's query names no table whose structure could be shown."});
}

// Edit Record refuses in two stages. With no rows it says the rows cannot be changed; with rows
// shown but editing off, it points to the pencil button. The messages come in that order.
TEST_F(WindowLifeTest, EditRecordOnRowsThatCannotBeChangedSaysWhyBeforeAnyTyping)
{
    main.canModify = true;
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    w->PopGridEditRecClick(nullptr); // no rows shown
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    w->PopGridEditRecClick(nullptr); // read-only until editing is enabled
    EXPECT_EQ(messages(), (QStringList{"The rows shown in this window can not be changed.",
                                       "Enable the data editing first: the pencil button above the grid."}));
}

// Each of the four strip buttons needs a 16x16 picture that differs from the ones before it and
// has more than 20 pixels with any alpha, so it cannot be blank.
TEST_F(WindowLifeTest, TheLiveEditingButtonsCanBeSeenAndToldApart)
{
    // Flat buttons without caption: without a picture the strip looks empty.
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    QList<QImage> pictures;
    for (TSpeedButton* b : {w->BtnBeginEdit(), w->BtnCancelUpd(), w->BtnApplyUpd(), w->BtnEndEdit()}) {
        const QImage picture = b->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(picture.isNull()) << b->Name().toStdString();
        // QImage equality compares pixels, so two identical icons fail here.
        EXPECT_FALSE(pictures.contains(picture)) << b->Name().toStdString() << " looks like another button";
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 20) << b->Name().toStdString();
        pictures << picture;
    }
}

TEST_F(WindowLifeTest, LiveEditsApplyFailKeepingThemAndCancel)
{
    main.canModify = true;
    // The NOBAD trigger aborts any update that sets NAME to 'bad', which lets a test make a commit
    // fail on demand.
    db->Execute(QStringLiteral("CREATE TRIGGER NOBAD BEFORE UPDATE ON CUST WHEN NEW.NAME = 'bad' "
                               "BEGIN SELECT RAISE(ABORT, 'bad name'); END"));
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    w->BtnBeginEditClick(nullptr);
    ASSERT_TRUE(w->LiveEditing()) << messages().join('\n').toStdString();
    TEnhQuery* q = w->QueryMaster();

    // Applied.
    moveTo(*w, 1);
    // Edit, a field change and Post put the change into the update cache only. The apply button
    // enables, and applying commits the change and disables it again.
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Anna"));
    q->Post();
    EXPECT_TRUE(w->BtnApplyUpd()->Enabled());
    w->BtnApplyUpdClick(nullptr);
    EXPECT_EQ(storedName(1), QStringLiteral("Anna"));
    EXPECT_FALSE(w->BtnApplyUpd()->Enabled());

    // Failed: the user's edit stays pending and the reason is shown.
    moveTo(*w, 2);
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bad"));
    q->Post();
    // The commit fails on the trigger. The message starts with a fixed heading followed by the
    // database's reason, and the edit stays pending: the database keeps the old name while the
    // grid shows the cached one.
    w->BtnApplyUpdClick(nullptr);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Unable to commit the modifies\n\r")));
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("bad name"))) << messages()[0].toStdString();
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_TRUE(w->BtnApplyUpd()->Enabled());
    EXPECT_EQ(storedName(2), QStringLiteral("Bob"));
    EXPECT_TRUE(names(*w).contains(QStringLiteral("bad")));

    // Cancelled.
    w->BtnCancelUpdClick(nullptr);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(names(*w).contains(QStringLiteral("bad")));
    w->BtnEndEditClick(nullptr);
    EXPECT_FALSE(w->LiveEditing());
    EXPECT_TRUE(w->BtnBeginEdit()->Enabled());
}

// Any step that would drop uncommitted live edits asks first, with a question naming the window's
// caption. Every queued answer must be used up, which the pendingAnswers checks confirm.
TEST_F(WindowLifeTest, LiveEditsNotYetAppliedAreOfferedBeforeTheyWouldBeDropped)
{
    main.canModify = true;
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    TEnhQuery* q = w->QueryMaster();
    // With post false the record stays in edit state, like a row still being typed.
    auto editName = [&](int id, const QString& name, bool post) {
        moveTo(*w, id);
        q->Edit();
        q->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        if (post)
            q->Post();
    };
    auto startEditing = [&] {
        ASSERT_TRUE(q->ApplySQL(true));
        w->BtnBeginEditClick(nullptr);
        ASSERT_TRUE(w->LiveEditing()) << messages().join('\n').toStdString();
    };
    const QString asked = QStringLiteral("The changes made in [Tab] WINTEST.CUST have not been applied");

    // Ending the editing: No drops them, as before but not unasked; Yes
    // applies them, a row still being typed included.
    const struct {
        TConfirmResult answer;
        const char* name;
        bool posted;
        bool stored;
    } endings[] = {{TConfirmResult::No, "Dropped", true, false}, {TConfirmResult::Yes, "Kept", false, true}};
    // No drops a posted edit, so the stored name stays unchanged. Yes commits even an unposted
    // edit.
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        startEditing();
        editName(1, QString::fromLatin1(e.name), e.posted);
        // Queues the answer for the confirmation that carries this text.
        ui.answerConfirm(e.answer, asked);
        w->BtnEndEditClick(nullptr);
        EXPECT_FALSE(w->LiveEditing());
        EXPECT_EQ(storedName(1) == QLatin1String(e.name), e.stored);
    }

    // Showing other rows (the query closes) asks too, once, for a row
    // posted or still being typed.
    startEditing();
    editName(2, QStringLiteral("Refiltered"), true);
    ui.answerConfirm(TConfirmResult::Yes, asked);
    // Reopening the query asks too. Yes commits the posted edit before the rows are read again.
    ASSERT_TRUE(q->ApplySQL(true));
    EXPECT_EQ(storedName(2), QStringLiteral("Refiltered"));
    // The query reopens as it was before the editing: nothing posted later
    // could sit in a cache nobody applies.
    EXPECT_FALSE(w->LiveEditing());
    // After reopening, RequestLive, CachedUpdates and CanModify are all back off, and editing must
    // be begun again.
    EXPECT_FALSE(q->RequestLive());
    EXPECT_FALSE(q->CachedUpdates());
    EXPECT_FALSE(q->CanModify());
    startEditing();
    editName(2, QStringLiteral("Typed"), false);
    ui.answerConfirm(TConfirmResult::Yes, asked);
    // Applying the checked filters reads the rows anew, so it asks, and Yes posts and commits the
    // typed row.
    w->ApplyCheckedFilters();
    EXPECT_EQ(storedName(2), QStringLiteral("Typed"));
    startEditing();
    editName(2, QStringLiteral("Unwanted"), true);
    ui.answerConfirm(TConfirmResult::No, asked);
    TCloseAction action = caHide;
    // Closing with No drops the posted edit, so the stored name keeps the previous value.
    w->FormClose(w.get(), action);
    EXPECT_EQ(storedName(2), QStringLiteral("Typed"));
    // None left means each step above asked exactly once.
    EXPECT_EQ(ui.pendingAnswers(), 0);

    // A failed apply keeps the editing on, so the rows can be corrected.
    db->Execute(QStringLiteral("CREATE TRIGGER NOBAD BEFORE UPDATE ON CUST WHEN NEW.NAME = 'bad' "
                               "BEGIN SELECT RAISE(ABORT, 'bad name'); END"));
    startEditing();
    editName(3, QStringLiteral("bad"), true);
    ui.answerConfirm(TConfirmResult::Yes, asked);
    // The commit fails at end-edit. Editing stays on with the update pending, and the question has
    // been used.
    w->BtnEndEditClick(nullptr);
    EXPECT_TRUE(w->LiveEditing());
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(ui.pendingAnswers(), 0);
    // Once the edit is cancelled there is nothing to ask about, and ending the editing succeeds.
    w->BtnCancelUpdClick(nullptr);
    w->BtnEndEditClick(nullptr);
    EXPECT_FALSE(w->LiveEditing());
}

// Every road that would read the rows anew (another filter, the selected
// one, a sort, collapsing the tree, closing the window) offers the live
// edits first; when applying them fails the edit stays pending, editing
// stays on and so do the rows and the filter shown.
TEST_F(WindowLifeTest, AFailedApplyKeepsTheEditAndTheRowsShown)
{
    main.canModify = true;
    db->Execute(QStringLiteral("CREATE TRIGGER NOBAD BEFORE UPDATE ON CUST WHEN NEW.NAME = 'bad' "
                               "BEGIN SELECT RAISE(ABORT, 'bad name'); END"));
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    TTreeNode* rome = addPersonal(*w, QStringLiteral("Rome"), {QStringLiteral("CITY = 'Rome'")});
    TTreeNode* oslo = addPersonal(*w, QStringLiteral("Oslo"), {QStringLiteral("CITY = 'Oslo'")});
    check(*w, rome);
    w->ApplyCheckedFilters();
    // Rome alone is checked, which gives the two Rome rows that the kept state below is compared
    // with.
    ASSERT_EQ(names(*w), (QStringList{"Ann", "Bob"}));
    w->BtnBeginEditClick(nullptr);
    ASSERT_TRUE(w->LiveEditing()) << messages().join('\n').toStdString();
    TEnhQuery* q = w->QueryMaster();
    moveTo(*w, 2);
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bad"));
    q->Post();
    // Saved so each step can be checked not to have rebuilt the query's SQL.
    const QString sql = q->SQL()->Text();
    const QString asked = QStringLiteral("The changes made in [Tab] WINTEST.CUST have not been applied");

    // These checks run after each step. Editing, the pending edit, the rows, the SQL and both
    // leaves' check states must be as before, the last message must be the commit failure, and the
    // queued Yes must have been used.
    auto expectKept = [&](const char* road) {
        SCOPED_TRACE(road);
        EXPECT_TRUE(w->LiveEditing());
        EXPECT_TRUE(q->Active());
        EXPECT_TRUE(q->UpdatesPending());
        EXPECT_TRUE(w->BtnApplyUpd()->Enabled());
        EXPECT_EQ(names(*w), (QStringList{"Ann", "bad"}));
        EXPECT_EQ(q->SQL()->Text(), sql);
        EXPECT_EQ(w->TreeViewFilters()->GetNodeCheckState(rome), csChecked);
        EXPECT_EQ(w->TreeViewFilters()->GetNodeCheckState(oslo), csUnchecked);
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Unable to commit the modifies"))) << messages().last().toStdString();
        EXPECT_EQ(ui.pendingAnswers(), 0);
    };
    ui.answerConfirm(TConfirmResult::Yes, asked);
    // The Oslo leaf is ticked before the failed commit. The kept state then expects it back to
    // unchecked.
    check(*w, oslo); // the user's click on a box
    w->ApplyCheckedFilters();
    expectKept("another leaf checked");

    ui.answerConfirm(TConfirmResult::Yes, asked);
    w->TreeViewFilters()->SetSelected(oslo);
    w->ApplySelectedFilter();
    expectKept("another filter selected");

    ui.answerConfirm(TConfirmResult::Yes, asked);
    // Finds the grid column bound to NAME. The loop assumes such a column exists.
    int nameColumn = 0;
    while (w->EnhDBGrid()->ColumnField(nameColumn)->FieldName() != QLatin1String("NAME"))
        ++nameColumn;
    w->EnhDBGrid()->SortByColumn(nameColumn);
    expectKept("a sort");
    // The order stays ID because the sort never ran.
    EXPECT_EQ(q->ZOrderBy()->toQStringList(), QStringList{"ID"}) << "the sort marks show the order in force";

    ui.answerConfirm(TConfirmResult::Yes, asked);
    // Collapsing a tree node also reloads the rows, so it counts as a step too.
    w->TreeViewFiltersCollapsed(nullptr, w->TreeViewFilters()->Items()->GetFirstNode());
    expectKept("the tree collapsed");

    ui.answerConfirm(TConfirmResult::Yes, asked);
    TCloseAction action = caFree;
    w->FormClose(w.get(), action);
    // FormClose keeps the window by setting the action to caNone.
    EXPECT_EQ(action, caNone) << "the window stays open with its edit";
    expectKept("the window closed");

    // Settled otherwise, the roads work again.
    w->BtnCancelUpdClick(nullptr);
    check(*w, rome, false);
    check(*w, oslo);
    w->ApplyCheckedFilters();
    EXPECT_EQ(names(*w), QStringList{"Bob"});
}

TEST_F(WindowLifeTest, AttachmentsOfTheCurrentRecordSetModifiedOnlyOnOk)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    const auto previous = TFormNVXChildDataSet::ExecAttachDialog;
    // The hook has not been replaced yet, so a closed query must return before any dialog opens.
    w->PopGridLinksClick(nullptr); // closed query: nothing happens
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    moveTo(*w, 4);

    // A rejected dialog leaves the attachments and Modified as they were.
    TFormNVXChildDataSet::ExecAttachDialog = [](TFormAttachment&) { return int(QDialog::Rejected); };
    w->PopGridLinksClick(nullptr);
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(w->SHAttach()->StringsList().Count(), 0);

    const QString file = dir.filePath(QStringLiteral("note.txt"));
    // An empty file is created so the dialog has a real path to attach. The temporary QFile closes
    // when the statement ends.
    QFile(file).open(QIODevice::WriteOnly);
    TFormNVXChildDataSet::ExecAttachDialog = [file](TFormAttachment& dialog) {
        dialog.FormShow();
        dialog.FileDragDrop({file});
        dialog.BtnOkClick();
        return int(QDialog::Accepted);
    };
    w->PopGridLinksClick(nullptr);
    TFormNVXChildDataSet::ExecAttachDialog = previous;
    EXPECT_TRUE(w->Modified);
    // RecordKey starts with record 4's ID, name and city, each followed by a dot. The stored name
    // comes back capitalized, with the letters after the first lowered.
    EXPECT_TRUE(w->RecordKey().startsWith(QStringLiteral("4.O'brien.Cork.")));
    // Each attachment entry is the record key, the "=/^\=" marker and the file path.
    EXPECT_EQ(w->SHAttach()->StringsList().toQStringList(),
              QStringList{w->RecordKey() + QStringLiteral("=/^\\=") + file});
}

// Filters, links and attachments are the window's stored settings: without
// right 3 no command changes them, whatever menu reached it, and the
// popup's items that would are disabled.
TEST_F(WindowLifeTest, WithoutTheRightToChangeObjectsFiltersAndAttachmentsStayAsTheyAre)
{
    // Without CanChangeObjects, five commands must each refuse with a message and leave the stored
    // settings and Modified unchanged, while the attachment dialog still opens read-only.
    main.canChangeObjects = false;
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    w->Prepare();
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    TTreeNode* filter = addPersonal(*w, QStringLiteral("Rome"), {QStringLiteral("CITY = 'Rome'")});
    // This entry is added straight to the settings, bypassing the command that needs the right.
    w->SHAttach()->Strings()->Add(QStringLiteral("1.Ann.=/^\\=/tmp/a.txt"));
    // Reset so that only the commands below could set it again.
    w->Modified = false;
    const QStringList filters = w->SHPersonalFilters()->StringsList().toQStringList();
    const QStringList attachments = w->SHAttach()->StringsList().toQStringList();

    const auto previousFilter = TFormNVXChildDataSet::ExecFilterDialog;
    const auto previousAttach = TFormNVXChildDataSet::ExecAttachDialog;
    int filterDialogs = 0;
    TFormNVXChildDataSet::ExecFilterDialog = [&filterDialogs](TFormEditFilter&) {
        ++filterDialogs;
        return int(QDialog::Accepted);
    };
    bool readOnly = false;
    TFormNVXChildDataSet::ExecAttachDialog = [&readOnly](TFormAttachment& dialog) {
        readOnly = dialog.ReadOnly;
        return int(QDialog::Rejected);
    };
    TTreeNode* group = w->GroupNode(TFormNVXChildDataSet::fgPersonal);
    w->TreeViewFilters()->SetSelected(group);
    // New Filter on the personal group is the first of the five refused commands.
    w->PopTreeNewFilterClick(nullptr);
    w->TreeViewFilters()->SetSelected(filter);
    for (const char* item : {"PopTreeNewFilter", "PopTreeEditFilter", "PopTreeDeleteFilter", "PopTreeClearFilters",
                             "PopGridDelLinks"})
        EXPECT_FALSE(w->MenuItem(QString::fromLatin1(item))->Enabled()) << item;
    w->PopTreeEditFilterClick(nullptr);
    w->PopTreeDeleteFilterClick(nullptr);
    w->PopTreeClearFiltersClick(nullptr);
    w->PopGridDelLinksClick(nullptr);
    // The attachment dialog is passed ReadOnly and gives no message. This is why five commands
    // give five messages.
    w->PopGridLinksClick(nullptr); // opens to list, show and open the files only
    TFormNVXChildDataSet::ExecFilterDialog = previousFilter;
    TFormNVXChildDataSet::ExecAttachDialog = previousAttach;

    EXPECT_EQ(filterDialogs, 0);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(w->SHPersonalFilters()->StringsList().toQStringList(), filters);
    EXPECT_EQ(group->Count(), 1);
    EXPECT_EQ(w->SHAttach()->StringsList().toQStringList(), attachments);
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(messages().size(), 5);
    for (const QString& m : messages())
        EXPECT_TRUE(m.startsWith(QStringLiteral("You have no right to modify the"))) << m.toStdString();

    // With the right, the same popup deletes.
    main.canChangeObjects = true;
    w->TreeViewFilters()->SetSelected(group);
    w->TreeViewFilters()->SetSelected(filter);
    // With the right, the same popup item is enabled for the selected filter.
    EXPECT_TRUE(w->MenuItem(QStringLiteral("PopTreeDeleteFilter"))->Enabled());
    w->PopTreeDeleteFilterClick(nullptr);
    w->PopGridDelLinksClick(nullptr);
    EXPECT_EQ(w->SHPersonalFilters()->StringsList().Count(), 0);
    EXPECT_EQ(w->SHAttach()->StringsList().Count(), 0);
    EXPECT_TRUE(w->Modified);
}

// The grid's layout and the export filters are stored settings too: each
// command that changes them, without right 3, has its popup item disabled
// and changes nothing when it is called by another road; with the right
// it works.
TEST_F(WindowLifeTest, TheGridsLayoutAndExportFiltersChangeOnlyWithTheRightToChangeObjects)
{
    // The customize dialog hook is counted and accepts, so any call to it counts as a change.
    int customizing = 0;
    const auto previous = TEnhDBGrid::ExecCustomizeDialog;
    TEnhDBGrid::ExecCustomizeDialog = [&customizing](TFormDBGridEdit&) {
        ++customizing;
        return int(QDialog::Accepted);
    };
    const QString noGrid = QStringLiteral("You have no right to modify the grid of this window.");
    const struct {
        const char* item;
        // A member pointer lets each command run on a fresh window through the same steps.
        void (TFormNVXChildDataSet::*command)(TObject*);
        bool dialogOpensAnyway; // the export dialog: exports need no right
    } commands[] = {
        {"PopGridDoCustom", &TFormNVXChildDataSet::PopGridDoCustomClick, false},
        {"PopGridRestoreSet", &TFormNVXChildDataSet::PopGridRestoreSetClick, false},
        {"PopGridExport", &TFormNVXChildDataSet::PopGridExportClick, true},
    };
    // Each command is tried without and then with the right, each time on a new window, so nothing
    // carries over.
    for (const bool right3 : {false, true})
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.item) + (right3 ? " with right 3" : " without right 3"));
            main.canChangeObjects = right3;
            auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
            w->Prepare();
            ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
            (*w->EnhDBGrid()->Columns())[0]->SetWidth(123);
            const QByteArray layout = w->EnhDBGrid()->SaveLayout();
            w->SHExportFilters()->GetStream()->write("STORED");
            w->Modified = false;
            const int customized = customizing, exported = main.exports;
            const qsizetype said = messages().size();

            // The item is enabled with the right, or always for export, which opens its dialog
            // anyway.
            EXPECT_EQ(w->MenuItem(QString::fromLatin1(c.item))->Enabled(), right3 || c.dialogOpensAnyway);
            (w.get()->*c.command)(nullptr);
            EXPECT_EQ(w->Modified, right3);
            const bool changed = customizing > customized || w->EnhDBGrid()->SaveLayout() != layout
                                 || w->SHExportFilters()->Data() != "STORED";
            EXPECT_EQ(changed, right3);
            // The export runs once with or without the right. Without it, the check above has
            // already shown that the stored stream and Modified stay untouched.
            EXPECT_EQ(main.exports - exported, c.dialogOpensAnyway ? 1 : 0);
            if (right3) {
                EXPECT_EQ(messages().size(), said);
            } else {
                ASSERT_EQ(messages().size(), said + 1);
                // The message is either the grid refusal or one about the export filters,
                // depending on the command.
                EXPECT_TRUE(messages().last() == noGrid
                            || messages().last().startsWith("You have no right to modify the export filters"))
                    << messages().last().toStdString();
            }
        }
    TEnhDBGrid::ExecCustomizeDialog = previous;
}

// RecordKey takes the first ten fields and skips blobs among them. Here those are PIC, which is
// skipped, then NAME, N and A1 to A7; A8 falls outside the ten. Text is capitalized, giving
// "Rossi", and each value is followed by a dot.
TEST_F(WindowLifeTest, RecordKeyCapitalizesTheFirstTenFieldsSkippingBlobs)
{
    db->Execute(QStringLiteral("CREATE TABLE K (PIC BLOB, NAME VARCHAR(10), N INTEGER, A1 INTEGER, A2 INTEGER, "
                               "A3 INTEGER, A4 INTEGER, A5 INTEGER, A6 INTEGER, A7 INTEGER, A8 INTEGER)"));
    db->Execute(QStringLiteral("INSERT INTO K VALUES (x'00', 'ROSSI', 12, 1, 2, 3, 4, 5, 6, 7, 8)"));
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.K"));
    w->QueryMaster()->ZFrom()->Clear();
    w->QueryMaster()->ZFrom()->Add(QStringLiteral("K"));
    w->QueryMaster()->ZOrderBy()->Clear();
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(true));
    EXPECT_EQ(w->RecordKey(), QStringLiteral("Rossi.12.1.2.3.4.5.6.7."));
}

} // namespace
