/*
 * Fills and reads the inspector pages' drop-downs of components. Each item keeps its component's
 * address as an integer in the item data, and the empty first item keeps a null address. The
 * readers turn an item back into its component through that data, and the external-source
 * functions build the calculators' tag from an item's position.
 */
#include "analysis/anldesign/DesignerLists.h"

#include "platform/classlib/Component.h"
#include "platform/dbengine/DataSet.h"

#include <QComboBox>

namespace {

QVariant objectData(const TComponent* component)
{
    // The address is stored as a quintptr, so the QVariant needs no registered component type;
    // ItemComponent casts it back.
    return QVariant::fromValue(reinterpret_cast<quintptr>(component));
}

int indexOfObject(const QComboBox* list, const TComponent* component)
{
    if (!component)
        return -1;
    return list->findData(objectData(component));
}

} // namespace

void FillComponentList(QComboBox* list, const TComponent* owner, const std::function<bool(TComponent*)>& accept,
                       const TComponent* current)
{
    // Blocking signals keeps the clear and refill from firing the page's change handlers while the
    // list is rebuilt.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItem(QString(), objectData(nullptr));
    if (owner)
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* component = owner->Components(i);
            if (!accept || accept(component))
                list->addItem(component->Name(), objectData(component));
        }
    const int at = indexOfObject(list, current);
    // indexOfObject gives -1 for a null current and for one not listed, so either case selects the
    // empty item.
    list->setCurrentIndex(at < 0 ? 0 : at);
}

void FillDataSetList(QComboBox* list, const TComponent* owner, const TComponent* current)
{
    FillComponentListOf<TDataSet>(list, owner, current);
}

TComponent* ItemComponent(const QComboBox* list, int index)
{
    if (index < 0 || index >= list->count())
        return nullptr;
    return reinterpret_cast<TComponent*>(list->itemData(index).value<quintptr>());
}

TComponent* SelectedComponent(const QComboBox* list)
{
    return ItemComponent(list, list->currentIndex());
}

void FillExternSourceList(QComboBox* list, const TComponent* owner, const TDataSet* current, int tag)
{
    FillDataSetList(list, owner, current);
    const QSignalBlocker quiet(list);
    list->insertItem(1, kExternSourceItem, objectData(nullptr));
    if (tag == -1)
        list->setCurrentIndex(1);
}

TSourceChoice ExternSourceChoice(const QComboBox* list)
{
    const int index = list->currentIndex();
    // Index 0 (the empty item) and -1 (nothing selected) both give no dataset and tag 0.
    if (index <= 0)
        return {};
    // The tag is minus the index. The external item at 1 gives tag -1 and a null dataset, since
    // its data is null; the first dataset at 2 gives tag -2.
    return {dynamic_cast<TDataSet*>(ItemComponent(list, index)), -index};
}
