// The graph window's sources and its part in the broadcast: the datasets
// of the other windows, the graphs that depend on them, and reading the
// graphs again when their data change.
#include "analysis/graph/FChlGraph.h"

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

// A dataset the window refers to tells it when it goes.
void TFormNVXChildGraphic::followDataSet(TDataSet* dataSet)
{
    if (dataSet)
        FreeNotification(dataSet);
}

void TFormNVXChildGraphic::Notification(TComponent* component, TOperation operation)
{
    TFormNVXChildVoid::Notification(component, operation);
    if (operation == TOperation::Remove)
        if (auto* dataSet = dynamic_cast<TDataSet*>(component))
            dropDataSet(dataSet);
}

// A dataset that is freed leaves no reference behind: its source items
// go, and its graphs lose their dataset (the next check removes them).
void TFormNVXChildGraphic::dropDataSet(TDataSet* dataSet)
{
    if (TComboBox* sources = CBDataSrc()) {
        for (int i = sources->Items()->Count() - 1; i >= 0; --i)
            if (sources->Items()->Objects(i) == dataSet)
                sources->Items()->Delete(i);
    }
    if (TListView* list = ListViewGraph())
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->Item(i)->Data() == dataSet)
                list->Item(i)->SetData(nullptr);
    if (m_source == dataSet) {
        m_source = nullptr;
        updateButtons();
    }
}

void TFormNVXChildGraphic::addSourcesOf(TFormNVXChildVoid* window)
{
    TComboBox* sources = CBDataSrc();
    for (const auto& [name, dataSet] : SourcesOfWindow(window)) {
        sources->Items()->AddObject(name, dataSet);
        followDataSet(dataSet);
    }
}

void TFormNVXChildGraphic::RefreshDataSources()
{
    TComboBox* sources = CBDataSrc();
    const QString shown = sources->GetText();
    sources->Items()->Clear();
    for (TFormNVXChildVoid* window : OtherChildWindows(this))
        addSourcesOf(window);
    sources->SetItemIndex(sources->Items()->IndexOf(shown));
}

void TFormNVXChildGraphic::CBDataSrcChange(TObject*)
{
    applySourceChoice();
}

// The chosen item's dataset becomes the source; the field lists are filled
// with its fields, keeping the fields chosen before where they still exist.
void TFormNVXChildGraphic::applySourceChoice()
{
    TComboBox* sources = CBDataSrc();
    const int index = sources->ItemIndex();
    m_source = index >= 0 ? dynamic_cast<TDataSet*>(sources->Items()->Objects(index)) : nullptr;
    TComboBox* lists[] = {CBFieldObj(), CBFieldVal1(), CBFieldVal2()};
    QString kept[3];
    for (int i = 0; i < 3; ++i)
        kept[i] = lists[i]->GetText();
    QStringList names;
    if (m_source) {
        try {
            names = m_source->FieldNames();
        } catch (const Exception&) {
        }
    }
    for (int i = 0; i < 3; ++i) {
        lists[i]->Items()->Clear();
        for (const QString& name : names)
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
    auto* window = dynamic_cast<TFormNVXChildVoid*>(sender);
    if (!window || window == this)
        return;
    if (action == QLatin1String("OPEN")) {
        addSourcesOf(window);
    } else if (action == QLatin1String("CLOSE")) {
        const QString caption = window->Caption();
        // Only the closing window's own datasets leave the source list.
        TComboBox* sources = CBDataSrc();
        for (int i = sources->Items()->Count() - 1; i >= 0; --i) {
            auto* dataSet = dynamic_cast<TDataSet*>(sources->Items()->Objects(i));
            if (!SourceOfCaption(sources->Items()->Strings(i), caption) || (dataSet && dataSet->Owner() != window))
                continue;
            if (dataSet && dataSet == m_source) {
                m_source = nullptr;
                sources->SetItemIndex(-1);
                applySourceChoice();
            }
            sources->Items()->Delete(i);
        }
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
            followDataSet(replacement);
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
        if (m_source && IsDataChangedFor(parms, *m_source))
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
