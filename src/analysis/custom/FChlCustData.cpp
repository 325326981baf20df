// The analysis module's data: wiring its components when it is prepared,
// the cascade of a data change, the full refresh, the external source and
// the broadcast of the other windows.
#include "analysis/custom/FChlCust.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "analysis/QueryStatement.h"
#include "analysis/RecalcGuard.h"
#include "analysis/custom/ExternSources.h"
#include "components/pattern/PatPanel.h"
#include "core/childwin/MainServices.h"
#include "core/childwin/WindowSources.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QScopeGuard>

// Counts the loops that process events on the window; the last one out
// frees a window that was closed meanwhile.
class TFormNVXChildCustom::TBusyScope {
public:
    // Every loop in this window that may process events holds one of these, so FormClose can see
    // through m_busyDepth that work is still on the stack and defer freeing the window.
    explicit TBusyScope(TFormNVXChildCustom* window) : m_window(window) { ++window->m_busyDepth; }
    ~TBusyScope()
    {
        // The QPointer is null if the window was deleted while the scope lived, and then nothing
        // is touched. Only the outermost scope, which brings the depth back to 0, carries out the
        // free that FormClose deferred.
        if (m_window && --m_window->m_busyDepth == 0 && m_window->m_freeAfterBusy)
            m_window->freeAfterClose();
    }
    // A copy would decrement the depth a second time for a single increment.
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    QPointer<TFormNVXChildCustom> m_window;
};

// Takes a snapshot, in component order, of the owned components of type T. Loops that pump events
// iterate over this vector, not over the live component list.
template <class T>
std::vector<T*> TFormNVXChildCustom::owned() const
{
    std::vector<T*> out;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* c = dynamic_cast<T*>(Components(i)))
            out.push_back(c);
    return out;
}

// Processes pending events, then reports whether work may go on. It returns false if the window
// was deleted meanwhile (the QPointer went null) or has started closing, and callers then return
// without touching members. With no application instance no events run, so only Closing decides.
bool TFormNVXChildCustom::pump()
{
    QPointer<TFormNVXChildCustom> self(this);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return self && !self->Closing;
}

// ---------------------------------------------------------------- prepare

void TFormNVXChildCustom::FreeOrphanSeries()
{
    for (TChartSeries* series : owned<TChartSeries>())
        if (!series->ParentChart())
            delete series;
}

void TFormNVXChildCustom::Prepare()
{
    // Series that belong to the form but sit on no chart are deleted first, so the wiring below
    // and the cascade never meet them.
    FreeOrphanSeries();
    TFormNVXChildVoid::Prepare();
    TPopupMenu* gridMenu = PopupMenuDefGrid();
    TPopupMenu* graphMenu = PopupMenuDefGraph();
    // Each handler is bound by kind of component. Calculators and mixers report back only when
    // they have a result table, because their handlers pass that result on to DataChanged as the
    // next dataset to follow.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* query = dynamic_cast<TEnhQuery*>(c)) {
            query->AfterOpen.bind(QStringLiteral("QueryAfterOpen"), [this](TDataSet* d) { QueryAfterOpen(d); });
            query->AfterSort.bind(QStringLiteral("QueryAfterSort"), [this](TObject* s) { QueryAfterSort(s); });
        } else if (auto* table = dynamic_cast<TMemoTable*>(c)) {
            table->AfterSort.bind(QStringLiteral("TableAfterSort"), [this](TObject* s) { TableAfterSort(s); });
        } else if (auto* fields = dynamic_cast<TDBFieldsCalc*>(c)) {
            if (fields->ResultTable())
                fields->OnAfterCalc.bind(QStringLiteral("CalcAfterCalc"),
                                         [this](TObject* s, TDataSet* d) { CalcAfterCalc(s, d); });
            fields->Prepare(true);
        } else if (auto* stats = dynamic_cast<TDBMasterStatCalc*>(c)) {
            if (stats->ResultTable())
                stats->OnAfterMasterCalc.bind(QStringLiteral("CalcAfterCalc"),
                                              [this](TObject* s, TDataSet* d) { CalcAfterCalc(s, d); });
            stats->Prepare(true);
        } else if (auto* mixer = dynamic_cast<TDBDatasetMixer*>(c)) {
            if (mixer->ResultTable())
                mixer->AfterMix.bind(QStringLiteral("MixerAfterMix"),
                                     [this](TObject* s, TDataSet* d) { MixerAfterMix(s, d); });
        } else if (auto* grid = dynamic_cast<TEnhDBGrid*>(c)) {
            grid->OnDblClick.bind(QStringLiteral("DBGridDblClick"), [this](TObject* s) { DBGridDblClick(s); });
            // Every grid shares the one grid menu. popupGridTarget later finds the grid that
            // opened it through the menu's PopupComponent.
            grid->SetPopupMenu(gridMenu);
        } else if (auto* chart = dynamic_cast<TDBChart*>(c)) {
            chart->OnMouseDown.bind(QStringLiteral("DBChartMouseDown"),
                                    [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                                        DBChartMouseDown(s, b, sh, x, y);
                                    });
            chart->SetPopupMenu(graphMenu);
        }
    }
    // The pickers are reset to today only when the date panel is wider than kDateRangeMinWidth and
    // both pickers exist. RefreshAll uses the same test to decide whether queries get the dates.
    if (DateRangeInUse())
        for (TDateTimePicker* picker : {DTPickBeg(), DTPickEnd()})
            if (picker) {
                picker->SetDate(Date());
                picker->SetEnabled(true);
            }
    // The list of external sources is filled only when the combo is visible.
    if (TComboBox* combo = CBExternDataSrc(); combo && combo->Visible()) {
        RefreshExternSources();
        combo->SetEnabled(true);
    }
    if (TSpeedButton* refresh = BtnRefresh())
        refresh->SetEnabled(true);
}

bool TFormNVXChildCustom::DateRangeInUse() const
{
    TPatternPanel* panel = PatPanelDTPick();
    return panel && panel->Width() > kDateRangeMinWidth && DTPickBeg() && DTPickEnd();
}

// ---------------------------------------------------------------- the cascade

void TFormNVXChildCustom::QueryAfterOpen(TDataSet* dataSet)
{
    DataChanged(dataSet);
}

void TFormNVXChildCustom::QueryAfterSort(TObject* sender)
{
    // The dynamic_cast gives null for a sender that is not a dataset, and DataChanged ignores
    // null.
    DataChanged(dynamic_cast<TDataSet*>(sender));
}

void TFormNVXChildCustom::TableAfterSort(TObject* sender)
{
    DataChanged(dynamic_cast<TDataSet*>(sender));
}

void TFormNVXChildCustom::CalcAfterCalc(TObject*, TDataSet* result)
{
    DataChanged(result);
}

void TFormNVXChildCustom::MixerAfterMix(TObject*, TDataSet* result)
{
    DataChanged(result);
}

// Follows one changed dataset, in this order: the mixers that use it, the master statistics over
// it, the field calculators over it, the chart series bound to it, and finally the other windows.
// Each mix or calculation can fire its own after event and re-enter here with its result, so the
// change spreads depth first.
void TFormNVXChildCustom::DataChanged(TDataSet* dataSet)
{
    if (DesignMode || !dataSet || Closing)
        return;
    // A change that comes back to a dataset already being followed (a
    // calculator over its own result, modules feeding each other) ends here.
    TRecalcGuard guard(*dataSet);
    if (!guard)
        return;
    // While this scope is held, a close that comes during a pump is deferred rather than freeing
    // the window under this loop.
    TBusyScope busy(this);
    // While RefreshAll reopens its queries the mixers wait: each mixes once
    // all its sources are back, and its own event carries that change on.
    for (TDBDatasetMixer* mixer : m_reopeningQueries ? std::vector<TDBDatasetMixer*>() : owned<TDBDatasetMixer>())
        if (mixer->UsesDataSet(dataSet)) {
            mixer->Mix();
            if (!pump())
                return;
        }
    for (TDBMasterStatCalc* stats : owned<TDBMasterStatCalc>())
        if (stats->MasterDataSet() == dataSet) {
            stats->Calculate();
            if (!pump())
                return;
        }
    // These calculations are not followed by a pump. Only Closing is checked, which a pump in a
    // nested cascade may have set.
    for (TDBFieldsCalc* fields : owned<TDBFieldsCalc>())
        if (fields->DataSet() == dataSet) {
            fields->Calculate();
            if (Closing)
                return;
        }
    for (TDBChart* chart : owned<TDBChart>())
        for (int i = 0; i < chart->SeriesCount(); ++i) {
            TChartSeries* series = chart->Series(i);
            // Inactive series and series bound to other datasets are left alone.
            if (!series->Active() || series->DataSource() != dataSet)
                continue;
            // The exception is swallowed so that one failing series stops neither the other series
            // nor the broadcast.
            try {
                series->CheckDataSource();
            } catch (const Exception&) {
                // A closed source or a missing field leaves the series empty.
            }
        }
    // Runs only after the local cascade. Other windows receive it as DATACHANGED in their
    // AppNotify.
    BroadcastDataChanged(this, *dataSet);
}

// Recalculates, in component order, every field calculator or master statistic bound to the
// dataset, with a pump after each one. It returns false as soon as a pump says to stop, so the
// caller must return too.
bool TFormNVXChildCustom::recalcCalculatorsOver(TDataSet* dataSet)
{
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* fields = dynamic_cast<TDBFieldsCalc*>(c); fields && fields->DataSet() == dataSet)
            fields->Calculate();
        else if (auto* stats = dynamic_cast<TDBMasterStatCalc*>(c); stats && stats->MasterDataSet() == dataSet)
            stats->Calculate();
        else
            continue;
        if (!pump())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- refresh

void TFormNVXChildCustom::RefreshAll()
{
    if (DesignMode || Closing)
        return;
    // This is set before the first pump, so the deferred first refresh queued by FormShow finds it
    // and skips.
    m_refreshed = true;
    TBusyScope busy(this);
    if (!pump())
        return;
    const bool dates = DateRangeInUse();
    // A query that cannot run does not keep the others from refreshing;
    // the user is told which once the refresh is over.
    QStringList failures;
    {
        // The flag is raised only when mixers exist. The scope guard lowers it on every exit,
        // including early returns and exceptions, but only if the window still exists.
        const bool mixers = !owned<TDBDatasetMixer>().empty();
        m_reopeningQueries = mixers;
        QPointer<TFormNVXChildCustom> self(this);
        auto reopened = qScopeGuard([self] {
            if (self)
                self->m_reopeningQueries = false;
        });
        for (TEnhQuery* query : owned<TEnhQuery>()) {
            // Each query gets the picker range before ApplySQL runs it.
            if (dates) {
                query->SetDefDTFrom(DTPickBeg()->GetDate());
                query->SetDefDTTo(DTPickEnd()->GetDate());
            }
            // A query nobody wrote a statement for yet has nothing to fail.
            if (!query->ApplySQL(true) && HasStatement(*query))
                failures << QStringLiteral("\"%1\": %2")
                                .arg(query->Caption().isEmpty() ? query->Name() : query->Caption(),
                                     query->LastError());
            // If the window closes during a query, the loop stops and no warning is shown.
            if (!pump())
                return;
        }
    }
    if (!failures.isEmpty())
        ShowWarning(QStringLiteral("These queries of the module could not be run:\n") + failures.join(u'\n'));
    // Reopening queries never touches another window's dataset, so the calculators over the
    // external source are recalculated here.
    if (m_externDataSet && !recalcCalculatorsOver(m_externDataSet))
        return;
    // Once every query is back, each mixer rebuilds its result fields and mixes once. Its AfterMix
    // event then carries the change on through DataChanged.
    for (TDBDatasetMixer* mixer : owned<TDBDatasetMixer>()) {
        mixer->BuildResultFields();
        mixer->Mix();
        if (!pump())
            return;
    }
}

void TFormNVXChildCustom::BtnRefreshClick(TObject*)
{
    // The button stays disabled for the whole refresh, so a click processed during a pump cannot
    // start a second refresh. It is re-enabled on both the normal and the exception path, but only
    // if the window still exists.
    TSpeedButton* button = BtnRefresh();
    if (button)
        button->SetEnabled(false);
    QPointer<TFormNVXChildCustom> self(this);
    try {
        RefreshAll();
    } catch (...) {
        if (self && BtnRefresh())
            BtnRefresh()->SetEnabled(true);
        throw;
    }
    if (self && BtnRefresh())
        BtnRefresh()->SetEnabled(true);
}

// ---------------------------------------------------------------- external source

void TFormNVXChildCustom::addExternSourcesOf(TFormNVXChildVoid* window)
{
    TComboBox* combo = CBExternDataSrc();
    if (!combo)
        return;
    for (const auto& [text, dataSet] : ExternSourcesOf(window)) {
        // Each item's object is its dataset, which CBExternDataSrcChange and Notification read
        // back. FreeNotification makes Notification hear when the dataset is freed.
        combo->Items()->AddObject(text, dataSet);
        dataSet->FreeNotification(this);
    }
}

void TFormNVXChildCustom::RefreshExternSources()
{
    TComboBox* combo = CBExternDataSrc();
    if (!combo)
        return;
    // The selection is restored by text. An empty text, or a text no longer listed (IndexOf
    // returns -1), leaves nothing selected.
    const QString remembered = combo->GetText();
    combo->Items()->Clear();
    try {
        for (TFormNVXChildVoid* window : OtherChildWindows(this))
            addExternSourcesOf(window);
    } catch (const Exception&) {
        // What was listed so far stays.
    }
    combo->SetItemIndex(remembered.isEmpty() ? -1 : combo->Items()->IndexOf(remembered));
}

void TFormNVXChildCustom::CBExternDataSrcChange(TObject*)
{
    TComboBox* combo = CBExternDataSrc();
    if (!combo || combo->ItemIndex() < 0)
        return;
    // The object is the dataset stored by addExternSourcesOf.
    setExternDataSet(static_cast<TDataSet*>(combo->Items()->Objects(combo->ItemIndex())));
    TBusyScope busy(this);
    // Only components tagged -1 follow the external source. Each one is rebound to it and
    // recalculated, with a pump after each.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (c->Tag() != -1)
            continue;
        if (auto* fields = dynamic_cast<TDBFieldsCalc*>(c)) {
            fields->SetDataSet(m_externDataSet);
            fields->Calculate();
        } else if (auto* stats = dynamic_cast<TDBMasterStatCalc*>(c)) {
            stats->SetMasterDataSet(m_externDataSet);
            stats->Calculate();
        } else {
            continue;
        }
        if (!pump())
            return;
    }
}

void TFormNVXChildCustom::setExternDataSet(TDataSet* dataSet)
{
    // Reselecting the same dataset changes nothing.
    if (m_externDataSet == dataSet)
        return;
    m_externDataSet = dataSet;
    if (dataSet)
        dataSet->FreeNotification(this);
}

// The external source is gone (its window closed, or it was freed): the
// selection and every calculator that used it let go of it.
void TFormNVXChildCustom::dropExternDataSet()
{
    TDataSet* gone = m_externDataSet;
    if (!gone)
        return;
    m_externDataSet = nullptr;
    if (TComboBox* combo = CBExternDataSrc())
        combo->SetItemIndex(-1);
    // Calculators are unbound only when they still point at the dataset that is gone.
    for (TDBFieldsCalc* fields : owned<TDBFieldsCalc>())
        if (fields->DataSet() == gone)
            fields->SetDataSet(nullptr);
    for (TDBMasterStatCalc* stats : owned<TDBMasterStatCalc>())
        if (stats->MasterDataSet() == gone)
            stats->SetMasterDataSet(nullptr);
}

void TFormNVXChildCustom::Notification(TComponent* component, TOperation operation)
{
    TFormNVXChildVoid::Notification(component, operation);
    // Removals of the form's own components are left to the base class.
    if (operation != TOperation::Remove || !component || component->Owner() == this)
        return;
    // The component may be half destroyed: only its identity is used.
    const TObject* gone = component;
    if (static_cast<const TObject*>(m_externDataSet) == gone) {
        // Its calculators heard of it themselves; only the selection is left.
        m_externDataSet = nullptr;
        if (TComboBox* combo = CBExternDataSrc())
            combo->SetItemIndex(-1);
    }
    if (TComboBox* combo = CBExternDataSrc()) {
        const int selected = combo->ItemIndex();
        bool selectionGone = false;
        // Items are scanned backwards so that each Delete shifts only indices already visited. For
        // example, if the selection is 2 and items 4 and 2 hold the dataset, both are deleted and
        // the selection is cleared.
        for (int i = combo->Items()->Count() - 1; i >= 0; --i)
            if (combo->Items()->Objects(i) == gone) {
                selectionGone = selectionGone || i == selected;
                combo->Items()->Delete(i);
            }
        if (selectionGone)
            combo->SetItemIndex(-1);
    }
}

// ---------------------------------------------------------------- broadcast

void TFormNVXChildCustom::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(sender);
    // Only other child windows are handled.
    if (!window || window == this)
        return;
    // The closing window's items are removed. If the selected dataset was among them, or the
    // window owns it, dropExternDataSet unbinds every calculator from it.
    if (action == QLatin1String("CLOSE")) {
        TComboBox* combo = CBExternDataSrc();
        if (!combo)
            return;
        bool externGone = false;
        for (int i = combo->Items()->Count() - 1; i >= 0; --i) {
            auto* dataSet = static_cast<TDataSet*>(combo->Items()->Objects(i));
            if (!ExternItemOfWindow(combo->Items()->Strings(i), dataSet, window))
                continue;
            externGone = externGone || (dataSet && dataSet == m_externDataSet);
            combo->Items()->Delete(i);
        }
        // The owner test also catches a selected dataset whose item is no longer listed.
        if (externGone || (m_externDataSet && m_externDataSet->Owner() == window))
            dropExternDataSet();
    } else if (action == QLatin1String("OPEN")) {
        addExternSourcesOf(window);
    } else if (action == QLatin1String("DATACHANGED")) {
        // Acts only when the change is to this window's external dataset.
        if (!m_externDataSet || !IsDataChangedFor(parms, *m_externDataSet) || Closing)
            return;
        TBusyScope busy(this);
        recalcCalculatorsOver(m_externDataSet);
    }
}

// ---------------------------------------------------------------- stored form

// The external source is another window's: the user's choice gives it
// again, and a reference to it could not be resolved where the module is
// read back (the base leaves out the background pattern likewise).
QByteArray TFormNVXChildCustom::WriteDefinition()
{
    // Calculators tagged -1 that point at a dataset not owned by this form are unbound while the
    // base writes, then rebound from the saved pairs on both the normal and the exception path.
    FreeOrphanSeries();
    std::vector<std::pair<TDBFieldsCalc*, TDataSet*>> fields;
    for (TDBFieldsCalc* calc : owned<TDBFieldsCalc>())
        if (calc->Tag() == -1 && calc->DataSet() && calc->DataSet()->Owner() != this) {
            fields.emplace_back(calc, calc->DataSet());
            calc->SetDataSet(nullptr);
        }
    std::vector<std::pair<TDBMasterStatCalc*, TDataSet*>> masters;
    for (TDBMasterStatCalc* calc : owned<TDBMasterStatCalc>())
        if (calc->Tag() == -1 && calc->MasterDataSet() && calc->MasterDataSet()->Owner() != this) {
            masters.emplace_back(calc, calc->MasterDataSet());
            calc->SetMasterDataSet(nullptr);
        }
    auto restore = [&] {
        for (const auto& [calc, dataSet] : fields)
            calc->SetDataSet(dataSet);
        for (const auto& [calc, dataSet] : masters)
            calc->SetMasterDataSet(dataSet);
    };
    QByteArray written;
    try {
        written = TFormNVXChildVoid::WriteDefinition();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return written;
}

// ---------------------------------------------------------------- closing

void TFormNVXChildCustom::FormClose(TObject* sender, TCloseAction& action)
{
    // In design mode the window cannot be closed.
    if (DesignMode) {
        action = caNone;
        return;
    }
    TFormNVXChildVoid::FormClose(sender, action);
    // The window is hidden instead of freed. The outermost TBusyScope calls freeAfterClose once
    // the work has unwound.
    if (action == caFree && m_busyDepth > 0) {
        // Work on this window is still on the stack: it stops at its next
        // step, and the window goes once it has returned.
        action = caNone;
        m_freeAfterBusy = true;
        if (QMdiSubWindow* sub = mdiSubWindow())
            sub->hide();
        else
            hide();
    }
}

void TFormNVXChildCustom::freeAfterClose()
{
    // deleteLater defers the deletion to the event loop, after the stack that called it has
    // returned.
    m_freeAfterBusy = false;
    if (QMdiSubWindow* sub = mdiSubWindow())
        sub->deleteLater();
    else
        deleteLater();
}
