/*
 * Keeps an ordered list of owned items, each pointing back at its collection through m_collection.
 * Items join through insertItem, which links the item, gives it a new ID and reports the change.
 * They leave through removeItem, or through Clear and the destructor, which unlink and delete them
 * directly. Each structural change shrinks the ItemAs cast cache to the first position it touches.
 * Changes are reported through Update unless BeginUpdate has deferred them to the matching
 * EndUpdate.
 */
#include "platform/classlib/Collection.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

#include <algorithm>

QV_DEFINE_CLASS_NOPROPS(TCollectionItem, TPersistent)
QV_DEFINE_CLASS_NOPROPS(TCollection, TPersistent)

// --- TCollectionItem ---

TCollectionItem::TCollectionItem(TCollection* collection)
{
    // The item joins at the end; insertItem sets m_collection and the item's ID.
    if (collection)
        collection->insertItem(this, collection->Count());
}

TCollectionItem::~TCollectionItem()
{
    // Clear and the collection's destructor null m_collection before deleting, so an item freed by
    // them skips removeItem.
    if (m_collection)
        m_collection->removeItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection)
{
    // Staying in the same collection keeps position and ID; a move elsewhere puts the item at the
    // new end with a fresh ID.
    if (collection == m_collection)
        return;
    if (m_collection)
        m_collection->removeItem(this);
    if (collection)
        collection->insertItem(this, collection->Count());
}

int TCollectionItem::Index() const
{
    return m_collection ? m_collection->indexOf(this) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    if (!m_collection)
        return;
    auto& items = m_collection->m_items;
    const int current = Index();
    // Out-of-range targets are clamped, so SetIndex(99) in a three-item collection moves the item
    // to position 2.
    index = std::clamp(index, 0, int(items.size()) - 1);
    if (index == current)
        return;
    // Every item between the old and new positions shifts, so the cache keeps only what lies
    // before both; a move from 4 to 1 keeps at most item 0 checked.
    m_collection->uncheckFrom(std::min(current, index));
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    // A move reports the whole collection as changed, not only this item.
    Changed(true);
}

QString TCollectionItem::DisplayName() const
{
    return ClassName();
}

void TCollectionItem::Changed(bool allItems)
{
    if (m_collection)
        m_collection->changed(allItems ? nullptr : this);
}

// --- TCollection ---

TCollection::TCollection(const TClassInfo& itemClass, TPersistent* owner)
    : m_itemClass(&itemClass), m_owner(owner)
{
}

TCollection::TCollection(const TClassInfo& itemClass, ItemFactory factory, TPersistent* owner)
    : m_itemClass(&itemClass), m_factory(std::move(factory)), m_owner(owner)
{
}

TCollection::~TCollection()
{
    ++m_updateCount; // nobody to tell any more
    uncheckFrom(0);
    while (!m_items.empty()) {
        TCollectionItem* last = m_items.back();
        m_items.pop_back();
        // With the back link cleared first, the item's destructor does not search for itself or
        // report an extraction.
        last->m_collection = nullptr;
        delete last;
    }
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[std::size_t(index)];
}

void TCollection::noteChecked(int index, const std::type_info& type) const
{
    // One type is remembered: a list read as another type is cast as before.
    if (m_checkedType != &type) {
        // While a prefix is cached for another type, lookups as this type are cast every time
        // until the prefix is reset to zero.
        if (m_checkedCount > 0)
            return;
        m_checkedType = &type;
    }
    // Only the item right after the checked prefix extends it, so reading 0, 1, 2 in order grows
    // it; reading index 5 with a prefix of 2 is not recorded.
    if (index == m_checkedCount)
        ++m_checkedCount;
}

TCollectionItem* TCollection::createItem() const
{
    TCollectionItem* item = nullptr;
    if (m_factory) {
        item = m_factory();
    } else {
        TPersistent* made = m_itemClass->create(nullptr);
        item = dynamic_cast<TCollectionItem*>(made);
        // An object of the wrong class is freed here, so the throw below does not leak it.
        if (made && !item)
            delete made;
    }
    if (!item)
        throw EInvalidOperation(QStringLiteral("Cannot create an item of class %1").arg(m_itemClass->name()));
    return item;
}

TCollectionItem* TCollection::Add()
{
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    TCollectionItem* item = createItem();
    // That item already sits at the end with an ID, so SetIndex only moves it; insertItem would
    // unlink it and give it another ID.
    if (item->m_collection == this) // the item's constructor joined us already
        item->SetIndex(index);
    else
        insertItem(item, index);
    return item;
}

void TCollection::Delete(int index)
{
    // Items checks the index first, so an out-of-range Delete raises EListError before anything is
    // freed.
    delete Items(index); // the item's destructor removes it
}

void TCollection::Clear()
{
    if (m_items.empty())
        return;
    BeginUpdate();
    uncheckFrom(0);
    while (!m_items.empty()) {
        TCollectionItem* last = m_items.back();
        // Deleting is reported while the item is still listed and linked; the change report waits
        // for EndUpdate, giving one report for the whole clear.
        Notify(last, TCollectionNotification::Deleting);
        m_items.pop_back();
        last->m_collection = nullptr;
        delete last;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : m_items)
        if (item->m_id == id)
            return item;
    return nullptr;
}

void TCollection::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TCollection*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Without this, Clear would free the very items about to be copied.
    if (other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : other->m_items)
            Add()->Assign(*item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::EndUpdate()
{
    // Extra EndUpdate calls leave the count at zero instead of going negative; the last balanced
    // call reports a whole-collection change.
    if (m_updateCount > 0 && --m_updateCount == 0)
        changed(nullptr);
}

void TCollection::insertItem(TCollectionItem* item, int index)
{
    // An item still in another collection leaves it first, with that collection's Extracting
    // notice and change report.
    if (item->m_collection)
        item->m_collection->removeItem(item);
    index = std::clamp(index, 0, Count());
    uncheckFrom(index);
    m_items.insert(m_items.begin() + index, item);
    item->m_collection = this;
    // The counter only grows, so an ID freed by a removal is not handed out again by this
    // collection.
    item->m_id = m_nextId++;
    Notify(item, TCollectionNotification::Added);
    changed(nullptr);
}

void TCollection::removeItem(TCollectionItem* item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    // An item not in the list is ignored, so a second removal does nothing.
    if (it == m_items.end())
        return;
    // An item leaving from its base destructor is no longer of its own class.
    uncheckFrom(int(it - m_items.begin()));
    Notify(item, TCollectionNotification::Extracting);
    m_items.erase(it);
    item->m_collection = nullptr;
    changed(nullptr);
}

void TCollection::changed(TCollectionItem* item)
{
    if (m_updateCount == 0)
        Update(item);
}

int TCollection::indexOf(const TCollectionItem* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}
