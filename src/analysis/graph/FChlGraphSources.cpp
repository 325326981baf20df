// The graph window's sources and its part in the broadcast: the datasets
// of the other windows, the graphs that depend on them, and reading the
// graphs again when their data change.
#include "analysis/graph/FChlGraph.h"

#include "analysis/ValueFields.h"
#include "analysis/graph/ChartSet.h"
#include "core/childwin/WindowSources.h"
#include "components/trees/ListView.h"
#include "core/childwin/MainServices.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSet.h"

namespace {

TDataSet* dataSetOfItem(const TListItem* item)
{
    return dynamic_cast<TDataSet*>(item->Data());
}

// The dataset another window than `closing` shows under that display
// name: a window closed while its object opens again under its caption.
TDataSet* sourceElsewhere(const QString& displayName, const TComponent* closing, const TFormNVXChildVoid* self)
{
    for (TFormNVXChildVoid* window : OtherChildWindows(self)) {
        if (window == closing || window->Closing)
            continue;
        for (const auto& [name, dataSet] : SourcesOfWindow(window))
            if (name == displayName)
                return dataSet;
    }
    return nullptr;
}

} // namespace

// A dataset that is freed leaves no reference behind: the shared list
// drops its source items (and the current source), and its graphs lose
// their dataset (the next check removes them).
void TFormNVXChildGraphic::DataSetGone(const TObject* gone)
{
    if (TListView* list = ListViewGraph())
        for (int i = 0; i < list->ItemCount(); ++i)
            if (static_cast<const TObject*>(list->Item(i)->Data()) == gone)
                list->Item(i)->SetData(nullptr);
    TFormNVXChildSources::DataSetGone(gone);
    updateButtons();
}

// The current source's window closed and none shows it again.
void TFormNVXChildGraphic::SourceDropped()
{
    if (TComboBox* sources = CBDataSrc())
        sources->SetItemIndex(-1);
    applySourceChoice();
}

void TFormNVXChildGraphic::CBDataSrcChange(TObject* sender)
{
    TFormNVXChildSources::CBDataSrcChange(sender);
    applySourceChoice();
}

// The chosen item's dataset is the source; the field lists are filled
// with its fields, keeping the fields chosen before where they still exist.
// The entity list offers every field, the value lists those with values a
// chart can place: numbers, dates and times.
void TFormNVXChildGraphic::applySourceChoice()
{
    TComboBox* sources = CBDataSrc();
    if (!sources || !CBFieldObj())
        return;
    if (sources->ItemIndex() < 0)
        SetCurrentSource(nullptr);
    TDataSet* source = CurrentSource();
    TComboBox* lists[] = {CBFieldObj(), CBFieldVal1(), CBFieldVal2()};
    QString kept[3];
    for (int i = 0; i < 3; ++i)
        kept[i] = lists[i]->GetText();
    QStringList names, values;
    if (source) {
        try {
            names = source->FieldNames();
            values = ValueFieldNames(*source);
        } catch (const Exception&) {
        }
    }
    for (int i = 0; i < 3; ++i) {
        lists[i]->Items()->Clear();
        for (const QString& name : i == 0 ? names : values)
            lists[i]->Items()->Add(name);
        lists[i]->SetItemIndex(lists[i]->Items()->IndexOf(kept[i]));
    }
    updateButtons();
}

bool TFormNVXChildGraphic::RemoveItemsOf(const QString& caption)
{
    TListView* list = ListViewGraph();
    bool removed = false;
    for (int i = list->ItemCount() - 1; i >= 0; --i) {
        TListItem* item = list->Item(i);
        bool remove = false;
        if (!caption.isEmpty()) {
            remove = SourceOfCaption(item->Caption(), caption);
        } else {
            TDataSet* dataSet = dataSetOfItem(item);
            const QStringList& sub = item->SubItems();
            try {
                if (!dataSet) {
                    remove = true;
                } else if (dataSet->Active()) {
                    // A closed dataset is being read again: judged once it is open.
                    const bool gantt = sub.value(0) == GraphTypeCaptions().value(7);
                    remove = !dataSet->FindField(sub.value(1)) || !dataSet->FindField(sub.value(2))
                             || (gantt && !dataSet->FindField(sub.value(3)));
                }
            } catch (const Exception&) {
                remove = true;
            }
        }
        if (remove) {
            removeGraph(i);
            removed = true;
        }
    }
    if (removed) {
        UpdateChartAxes(DBChart());
        RefreshSeries();
        updateButtons();
    }
    return !removed;
}

void TFormNVXChildGraphic::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    TFormNVXChildVoid::AppNotify(sender, action, parms);
    // The source list follows "OPEN" and "CLOSE" as the other analysis
    // windows' lists do.
    if (!FollowOpenAndClose(sender, action))
        return;
    auto* window = dynamic_cast<TFormNVXChildVoid*>(sender);
    if (action == QLatin1String("CLOSE")) {
        updateButtons();
        const QString caption = window->Caption();
        // A graph whose source is shown again by another window (its object
        // opened anew) follows that window; the others go with the closing one.
        TListView* list = ListViewGraph();
        TDBChart* chart = DBChart();
        bool stillShown = false;
        for (int i = 0; i < list->ItemCount(); ++i) {
            TListItem* item = list->Item(i);
            if (!SourceOfCaption(item->Caption(), caption))
                continue;
            TDataSet* replacement = sourceElsewhere(item->Caption(), window, this);
            if (!replacement)
                continue;
            stillShown = true;
            item->SetData(replacement);
            WatchDataSet(replacement);
            if (i < chart->SeriesCount())
                chart->Series(i)->SetDataSource(replacement);
        }
        if (!stillShown)
            RemoveItemsOf(caption);
        else
            RefreshSeries();
    } else if (action == QLatin1String("DATASETCHANGING")) {
        TDBChart* chart = DBChart();
        bool removed = false;
        for (int i = chart->SeriesCount() - 1; i >= 0; --i)
            if (TDataSet* d = chart->Series(i)->DataSource(); d && IsDataChangedFor(parms, *d)) {
                removeGraph(i);
                removed = true;
            }
        if (removed)
            UpdateChartAxes(chart);
    } else if (action == QLatin1String("DATACHANGED")) {
        if (CurrentSource() && IsDataChangedFor(parms, *CurrentSource()))
            applySourceChoice();
        if (Loading)
            return;
        if (!RemoveItemsOf())
            return;
        TDBChart* chart = DBChart();
        for (int i = 0; i < chart->SeriesCount(); ++i)
            if (TDataSet* d = chart->Series(i)->DataSource(); d && IsDataChangedFor(parms, *d)) {
                RefreshSeries();
                break;
            }
    }
}
