// The live-editing strip of the dataset window: the read-only grid becomes
// an editor with cached updates, only for a user with the right to modify
// data; a failed apply keeps the pending edits and says why.
#include "datasets/FChlDSet.h"

#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Buttons.h"
#include "platform/dbengine/Database.h"

// ---------------------------------------------------------------- live editing

bool TFormNVXChildDataSet::LiveEditing() const
{
    return BtnEndEdit() && BtnEndEdit()->Enabled();
}

void TFormNVXChildDataSet::EnhDBGridHelp(TObject*, QString topic, QString subTopic)
{
    if (IMainServices* services = MainServices())
        services->ShowHelpTopic(topic, subTopic);
}

void TFormNVXChildDataSet::EnhDBGridDblClick(TObject* sender)
{
    auto* grid = dynamic_cast<TEnhDBGrid*>(sender);
    if (!grid)
        grid = EnhDBGrid();
    if (LiveEditing() && QueryMaster()->CanModify() && UserCanModifyData())
        grid->EditRecord();
    else
        grid->ShowRecord();
}

void TFormNVXChildDataSet::updateLiveButtons()
{
    const bool editing = LiveEditing();
    EnhDBGrid()->SetReadOnly(!editing);
    TDBGridOptions options = EnhDBGrid()->Options();
    options = editing ? (options | dgBit(dgEditing)) : (options & ~dgBit(dgEditing));
    EnhDBGrid()->SetOptions(options);
}

void TFormNVXChildDataSet::BtnBeginEditClick(TObject*)
{
    // Editing needs the user's right to modify data, whatever the stored query says.
    if (!UserCanModifyData()) {
        ShowMessage(QStringLiteral("Data editing is not available!"));
        return;
    }
    TEnhQuery* query = QueryMaster();
    THourglassCursor busy;
    query->DisableControls();
    bool refused = false;
    m_requestLiveBeforeEdit = query->RequestLive();
    m_cachedUpdatesBeforeEdit = query->CachedUpdates();
    try {
        query->Close();
        query->SetRequestLive(true);
        query->SetCachedUpdates(true);
        if (!query->ApplySQL(false))
            throw EInvalidOperation(query->LastError());
        query->OpenDataSet();
    } catch (const Exception&) {
        refused = true;
    }
    if (query->Active() && query->CanModify()) {
        BtnBeginEdit()->SetEnabled(false);
        BtnEndEdit()->SetEnabled(true);
    } else {
        // A result that cannot be written (a join, computed columns, a
        // read-only database) says so as an error does: the click is not
        // left without an answer.
        refused = true;
        // The rows are shown again as they were before the editing.
        try {
            query->Close();
            restoreQueryAfterEdit();
            query->OpenDataSet();
        } catch (const Exception&) {
        }
    }
    updateLiveButtons();
    query->EnableControls();
    if (refused)
        ShowMessage(QStringLiteral("Data editing is not available!"));
}

void TFormNVXChildDataSet::QueryMasterAfterPost(TDataSet*) { followPendingEdits(); }

// A row deleted is a pending change as an edited one is.
void TFormNVXChildDataSet::QueryMasterAfterDelete(TDataSet*) { followPendingEdits(); }

void TFormNVXChildDataSet::followPendingEdits()
{
    if (!LiveEditing())
        return;
    // Cached changes, or a record typed into and not yet posted (the tick
    // posts it, the undo button drops it).
    const TEnhQuery* query = QueryMaster();
    const bool typed = (query->State() == dsEdit || query->State() == dsInsert) && query->Modified();
    const bool pending = query->UpdatesPending() || typed;
    if (BtnCancelUpd()->Enabled() != pending)
        BtnCancelUpd()->SetEnabled(pending);
    if (BtnApplyUpd()->Enabled() != pending)
        BtnApplyUpd()->SetEnabled(pending);
}

void TFormNVXChildDataSet::BtnCancelUpdClick(TObject*)
{
    QueryMaster()->CancelUpdates();
    BtnApplyUpd()->SetEnabled(false);
    BtnCancelUpd()->SetEnabled(false);
}

void TFormNVXChildDataSet::BtnApplyUpdClick(TObject*) { applyPendingEdits(true); }

bool TFormNVXChildDataSet::applyPendingEdits(bool showStored)
{
    TEnhQuery* query = QueryMaster();
    if (query->State() == dsEdit || query->State() == dsInsert)
        query->Post();
    if (!query->UpdatesPending())
        return true;
    TDatabase* database = query->Database();
    bool inTransaction = false;
    try {
        if (database && !database->InTransaction()) {
            database->StartTransaction();
            inTransaction = true;
        }
    } catch (const Exception&) {
        inTransaction = false;
    }
    try {
        query->ApplyUpdates();
        if (inTransaction)
            database->Commit();
    } catch (const Exception& e) {
        if (inTransaction) {
            try {
                database->Rollback();
            } catch (const Exception&) {
            }
        }
        // The pending edits stay in the cache, so the user can correct them.
        ShowMessage(QStringLiteral("Unable to commit the modifies\n\r") + e.message());
        return false;
    }
    // What the database keeps may differ from what was typed: keys and
    // defaults it gave, values its triggers changed. The records written
    // show it, where they stand.
    if (showStored) {
        try {
            query->ReadBackUpdates();
        } catch (const Exception&) {
            // The records keep what was written.
        }
    }
    query->CommitUpdates();
    BtnApplyUpd()->SetEnabled(false);
    BtnCancelUpd()->SetEnabled(false);
    return true;
}

void TFormNVXChildDataSet::endLiveEditing()
{
    TEnhQuery* query = QueryMaster();
    m_endingEdit = true;
    BtnBeginEdit()->SetEnabled(true);
    BtnEndEdit()->SetEnabled(false);
    try {
        if (query->UpdatesPending())
            query->CancelUpdates();
    } catch (const Exception&) {
    }
    BtnApplyUpd()->SetEnabled(false);
    BtnCancelUpd()->SetEnabled(false);
    THourglassCursor busy;
    query->DisableControls();
    try {
        query->Close();
        restoreQueryAfterEdit();
        query->OpenDataSet();
    } catch (const Exception&) {
        // The window stays read-only even when the query does not reopen.
    }
    updateLiveButtons();
    query->EnableControls();
    m_endingEdit = false;
}

bool TFormNVXChildDataSet::offerPendingEdits()
{
    TEnhQuery* query = QueryMaster();
    if (!LiveEditing() || !query->Active())
        return true;
    const bool editing = query->State() == dsEdit || query->State() == dsInsert;
    if (!editing && !query->UpdatesPending())
        return true;
    // Ending the editing, closing the window or showing other rows would
    // otherwise drop what the user typed without a word.
    if (UiService().confirm(QStringLiteral("The changes made in %1 have not been applied to the database yet.\n\r"
                                           "Apply them now?")
                                .arg(Caption()),
                            TConfirmButtons::YesNo)
        != TConfirmResult::Yes) {
        // Dropped now, so that closing the query does not ask again.
        try {
            if (editing)
                query->Cancel();
            query->CancelUpdates();
        } catch (const Exception&) {
        }
        BtnApplyUpd()->SetEnabled(false);
        BtnCancelUpd()->SetEnabled(false);
        return true;
    }
    // The rows are read again by whatever comes next.
    try {
        applyPendingEdits(false);
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Unable to commit the modifies\n\r") + e.message());
    }
    return !query->UpdatesPending() && query->State() != dsEdit && query->State() != dsInsert;
}

void TFormNVXChildDataSet::restoreQueryAfterEdit()
{
    TEnhQuery* query = QueryMaster();
    query->SetCachedUpdates(m_cachedUpdatesBeforeEdit);
    query->SetRequestLive(m_requestLiveBeforeEdit);
}

void TFormNVXChildDataSet::BtnEndEditClick(TObject*)
{
    // A failed apply keeps the editing on, so the user can correct the rows.
    if (!offerPendingEdits())
        return;
    endLiveEditing();
}

void TFormNVXChildDataSet::QueryMasterBeforeClose(TDataSet*)
{
    if (LiveEditing() && !m_endingEdit) {
        offerPendingEdits();
        // Ending edits here would reopen the query being closed: only the
        // mode is switched back.
        m_endingEdit = true;
        BtnBeginEdit()->SetEnabled(true);
        BtnEndEdit()->SetEnabled(false);
        BtnApplyUpd()->SetEnabled(false);
        BtnCancelUpd()->SetEnabled(false);
        try {
            if (QueryMaster()->UpdatesPending())
                QueryMaster()->CancelUpdates();
        } catch (const Exception&) {
        }
        // The query reopens (another filter) as it was before editing:
        // else rows posted later would sit unseen in a cache.
        restoreQueryAfterEdit();
        updateLiveButtons();
        m_endingEdit = false;
    }
}
