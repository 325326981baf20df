/*
 * Builds the benchmark's dataset windows and the class registration and main services they need.
 * Each window set opens its own SQLite database under a fixed alias before making windows whose
 * queries name that alias, and destroys the windows before the database. MasterDetailWindows opens
 * the master on all records and then two detail windows opened from it; its constructor records
 * the first failure in `error` and stops there. TableWindow is only built by its constructor;
 * firstScreen or emptyScreen prepares, shows and paints it.
 */
#include "BenchWindows.h"

#include "BenchDatabases.h"

#include "components/pattern/PatPanel.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>
#include <QTableView>

// Registers every class family the windows stream or create; it must run before any window is
// made.
void RegisterBenchWindowClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerTreeClasses();
    registerPatternClasses();
    registerCoreClasses();
    registerChildWinClasses();
    registerDatasetClasses();
}

BroadcastingMainServices::BroadcastingMainServices() { setMainServices(this); }
BroadcastingMainServices::~BroadcastingMainServices() { setMainServices(nullptr); }

// Hands each broadcast to every dataset window that has a dataset open, so details can react to
// their master's notifications.
void BroadcastingMainServices::BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    for (TFormNVXChildDataSet* w : TFormNVXChildDataSet::OpenDataSetWindows())
        w->AppNotify(sender, action, parms);
}

namespace {

const QString kLinkAlias = QStringLiteral("WINBENCHLINKS");
const QString kItemsAlias = QStringLiteral("WINBENCHITEMS");

// Builds a window whose master query reads `table` on `alias` in `order`; nothing is prepared or
// opened here.
std::unique_ptr<TFormNVXChildTable> tableWindow(const QString& alias, const QString& caption, const QString& table,
                                                const QString& order)
{
    auto w = std::make_unique<TFormNVXChildTable>();
    w->SetCaption(caption);
    w->QueryMaster()->SetDatabaseName(alias);
    w->QueryMaster()->ZFrom()->Add(table);
    w->QueryMaster()->ZOrderBy()->Add(order);
    return w;
}

} // namespace

MasterDetailWindows::MasterDetailWindows(const QString& file)
{
    db = OpenSqliteDatabase(kLinkAlias, file);
    master = tableWindow(kLinkAlias, QStringLiteral("Masters"), QStringLiteral("MASTERS"), QStringLiteral("MASTER_ID"));
    // The entries pair MASTER_ID with the captions the detail windows get below.
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Lines A=MASTER_ID"));
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Lines B=MASTER_ID"));
    master->Prepare();
    // Selecting the all-records group and applying it is what opens the master's query.
    master->TreeViewFilters()->SetSelected(master->GroupNode(TFormNVXChildDataSet::fgAllRecords));
    master->ApplySelectedFilter();
    if (!master->QueryMaster()->Active()) {
        error = QStringLiteral("the master window did not open: ") + master->QueryMaster()->LastError();
        return;
    }
    for (auto* detail : {&detailA, &detailB}) {
        const QString caption = detail == &detailA ? QStringLiteral("Lines A") : QStringLiteral("Lines B");
        *detail = tableWindow(kLinkAlias, caption, QStringLiteral("DETAILS"), QStringLiteral("ID"));
        // Opened from the master's link: it follows the master at once.
        (*detail)->SetOpener(master.get());
        (*detail)->Prepare();
        // A detail counts as following only if its dynamic filter is on and every row it holds
        // belongs to the master's current record.
        if (!(*detail)->PopTreeExtFilterDynamic()->Checked() || detailRows(**detail) < 0) {
            error = caption + QStringLiteral(" does not follow its master: ") + (*detail)->QueryMaster()->LastError();
            return;
        }
    }
}

// Tears down in reverse order of creation: details before the master they were opened from, and
// all windows before their database.
MasterDetailWindows::~MasterDetailWindows()
{
    detailB.reset();
    detailA.reset();
    master.reset();
    db.reset();
}

void MasterDetailWindows::step() { master->QueryMaster()->Next(); }

int MasterDetailWindows::masterId() const
{
    return master->QueryMaster()->FieldByName(QStringLiteral("MASTER_ID"))->AsInteger();
}

// Scans the whole detail from First to Eof, leaving its cursor at Eof; returns -1 if the query is
// closed or any row has another MASTER_ID. For example, with the master on 7 and detail rows 7, 7,
// 9, the third row returns -1.
int MasterDetailWindows::detailRows(TFormNVXChildTable& detail) const
{
    TEnhQuery* q = detail.QueryMaster();
    if (!q->Active())
        return -1;
    const int id = masterId();
    int rows = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("MASTER_ID"))->AsInteger() != id)
            return -1;
        ++rows;
    }
    return rows;
}

TableWindow::TableWindow(const QString& file, int width, int height)
{
    db = OpenSqliteDatabase(kItemsAlias, file);
    window = tableWindow(kItemsAlias, QStringLiteral("Items"), QStringLiteral("ITEMS"), QStringLiteral("ID"));
    window->SetBounds(0, 0, width, height);
}

TableWindow::~TableWindow()
{
    window.reset();
    db.reset();
}

void TableWindow::firstScreen()
{
    window->Prepare();
    window->show();
    // Applying the all-records group opens the query; emptyScreen skips these two steps and leaves
    // it closed.
    window->TreeViewFilters()->SetSelected(window->GroupNode(TFormNVXChildDataSet::fgAllRecords));
    window->ApplySelectedFilter();
    paint();
}

void TableWindow::emptyScreen()
{
    window->Prepare();
    window->show();
    paint();
}

// Processes pending events, then forces synchronous repaints of the main view and of the frozen
// view when one exists.
void TableWindow::paint()
{
    QApplication::processEvents();
    window->EnhDBGrid()->mainView()->viewport()->repaint();
    if (QTableView* frozen = window->EnhDBGrid()->frozenView())
        frozen->viewport()->repaint();
}
