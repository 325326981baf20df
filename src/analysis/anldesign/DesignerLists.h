#pragma once
// The drop-down lists of the inspector pages that offer the designed
// window's own components: an empty first item standing for none, then
// one item per accepted component of the window, in component order, with
// the component's name as text and the component as the item's object.
//
// The external-source list of the calculators adds "Sorgente Esterna"
// (the source the user picks in the running module) after the empty item.
// Choosing from it gives the calculator its source and, in its Tag, minus
// the item's index: 0 for none, -1 for the external source, -2 and below
// for one of the window's datasets.

#include <QString>
#include <functional>

class QComboBox;
class TComponent;
class TDataSet;

inline const QString kExternSourceItem = QStringLiteral("Sorgente Esterna");

// Fills `list` with the empty item and the components of `owner` that
// `accept` takes (all when it is empty); selects the item of `current`
// (the empty one when `current` is not listed).
void FillComponentList(QComboBox* list, const TComponent* owner, const std::function<bool(TComponent*)>& accept,
                       const TComponent* current);

template <class T>
void FillComponentListOf(QComboBox* list, const TComponent* owner, const TComponent* current)
{
    FillComponentList(list, owner, [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; }, current);
}

// Every dataset of `owner` (queries and memory tables).
void FillDataSetList(QComboBox* list, const TComponent* owner, const TComponent* current);

// The object of the selected item (nullptr for none or for the external
// source), and that of a given item.
TComponent* SelectedComponent(const QComboBox* list);
TComponent* ItemComponent(const QComboBox* list, int index);

// The calculators' source list: "", "Sorgente Esterna", then the datasets
// of `owner`. A `tag` of -1 selects "Sorgente Esterna", else the item of
// `current`.
void FillExternSourceList(QComboBox* list, const TComponent* owner, const TDataSet* current, int tag);

struct TSourceChoice {
    TDataSet* dataSet = nullptr;
    int tag = 0;
};
// What the selected item of an external-source list gives the calculator.
TSourceChoice ExternSourceChoice(const QComboBox* list);
