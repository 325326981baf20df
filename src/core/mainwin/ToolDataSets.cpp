/*
 * Walks every dataset of the given databases and ties each to the child window found up its owner
 * chain. These helpers act around a tool: they list windows with unsaved work, record which window
 * datasets are open, open them again afterwards, and refresh the ones without changes. The list
 * from OpenWindowDataSets holds only datasets active when it is taken, and ReopenWindowDataSets
 * works from that list.
 */
#include "core/mainwin/ToolDataSets.h"

#include "core/childwin/FChlVoid.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Database.h"

namespace {

TFormNVXChildVoid* windowOf(const TDataSet* dataSet)
{
    // The nearest owner that is a child window is returned; a dataset with no such owner gives
    // nullptr.
    for (TComponent* owner = dataSet->Owner(); owner; owner = owner->Owner())
        if (auto* window = dynamic_cast<TFormNVXChildVoid*>(owner))
            return window;
    return nullptr;
}

bool holdsUnsavedChanges(const TDataSet* dataSet)
{
    const TDataSetState state = dataSet->State();
    // dsEdit or dsInsert count on their own; cached updates count only when some are pending.
    return state == dsEdit || state == dsInsert || (dataSet->CachedUpdates() && dataSet->UpdatesPending());
}

} // namespace

QStringList WindowsWithUnsavedChanges(const QList<TDatabase*>& databases)
{
    QStringList captions;
    for (TDatabase* db : databases)
        for (int i = 0; i < db->DataSetCount(); ++i) {
            TDataSet* dataSet = db->DataSets(i);
            if (!dataSet->Active() || !holdsUnsavedChanges(dataSet))
                continue;
            const TFormNVXChildVoid* window = windowOf(dataSet);
            // Without a window the dataset's name is used instead, and equal captions are listed
            // once.
            const QString caption = window ? window->Caption() : dataSet->Name();
            if (!captions.contains(caption))
                captions << caption;
        }
    return captions;
}

std::vector<TToolDataSet> OpenWindowDataSets(const QList<TDatabase*>& databases)
{
    std::vector<TToolDataSet> open;
    for (TDatabase* db : databases)
        for (int i = 0; i < db->DataSetCount(); ++i) {
            TDataSet* dataSet = db->DataSets(i);
            if (TFormNVXChildVoid* window = dataSet->Active() ? windowOf(dataSet) : nullptr)
                open.push_back({window, dataSet});
        }
    return open;
}

void ReopenWindowDataSets(const std::vector<TToolDataSet>& dataSets, const QList<TFormNVXChildVoid*>& children)
{
    for (const TToolDataSet& entry : dataSets) {
        // The window may have closed while the tool ran, so here its pointer is only compared and
        // never used.
        if (!children.contains(entry.window))
            continue;
        try {
            entry.dataSet->Open();
        } catch (const Exception&) {
            // e.g. the tool dropped its table: the window stays empty.
        }
    }
}

void RefreshWindowDataSets(const QList<TDatabase*>& databases)
{
    for (const TToolDataSet& entry : OpenWindowDataSets(databases)) {
        if (holdsUnsavedChanges(entry.dataSet))
            continue;
        try {
            entry.dataSet->Refresh();
        } catch (const Exception&) {
        }
    }
}
