#pragma once
// TCollection: an owned, ordered list of items of one class (grid columns,
// parameters, index definitions). Items are persistent objects whose
// published properties are written in a component stream as the
// collection value: for each item a list of its properties.
//
// A collection is created with the class information of its items (the
// class must be default-constructible or constructible from a
// TCollection*) or with a factory, and is usually published with
// TClassBuilder::collection:
//
//   class TColumn : public TCollectionItem { QV_CLASS(TColumn) ... };
//   TCollection m_columns{TColumn::staticClassInfo(), this};

#include "platform/classlib/Persistent.h"

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <vector>

class TClassInfo;
class TCollection;

class TCollectionItem : public TPersistent {
    QV_CLASS(TCollectionItem)
public:
    TCollectionItem() = default;
    // Adds the new item at the end of `collection` (when given).
    explicit TCollectionItem(TCollection* collection);
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;
    // Leaves its collection.
    ~TCollectionItem() override;

    TCollection* Collection() const { return m_collection; }
    // Moves the item into another collection (at its end), or out of any.
    void SetCollection(TCollection* collection);
    // Position in the collection, -1 when it has none.
    int Index() const;
    // Moves the item to another position (clamped to the collection).
    void SetIndex(int index);
    // A number unique within the collection, given when the item joins it.
    int ID() const { return m_id; }
    // The text a designer shows for the item; the class name by default.
    virtual QString DisplayName() const;

protected:
    // Tells the collection that this item (or, with `allItems`, every
    // item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* m_collection = nullptr;
    int m_id = 0;
};

enum class TCollectionNotification { Added, Extracting, Deleting };

class TCollection : public TPersistent {
    QV_CLASS(TCollection)
public:
    using ItemFactory = std::function<TCollectionItem*()>;

    // Items are created from `itemClass` (see the header comment).
    explicit TCollection(const TClassInfo& itemClass, TPersistent* owner = nullptr);
    // Items are created by `factory`; `itemClass` names their class.
    TCollection(const TClassInfo& itemClass, ItemFactory factory, TPersistent* owner = nullptr);
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;
    ~TCollection() override;

    const TClassInfo& ItemClass() const { return *m_itemClass; }
    // The object that publishes this collection (for designers), or nullptr.
    TPersistent* Owner() const { return m_owner; }

    int Count() const { return int(m_items.size()); }
    // Raises EListError when the index is out of range.
    TCollectionItem* Items(int index) const;
    template <class T>
    T* ItemAs(int index) const
    {
        TCollectionItem* item = Items(index);
        // Typed lists are read item by item in loops, many times over: the
        // leading items already found to be a T need no cast check again
        // until the list changes around them.
        if (index < m_checkedCount && m_checkedType == &typeid(T))
            return static_cast<T*>(item);
        T* typed = dynamic_cast<T*>(item);
        if (typed)
            noteChecked(index, typeid(T));
        return typed;
    }

    // A new item at the end / at `index` (0..Count).
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    // Frees the item at `index`.
    void Delete(int index);
    // Frees every item.
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    // Replaces the items with copies of `source`'s items (a TCollection).
    void Assign(const TPersistent& source) override;

    // Changes between BeginUpdate and EndUpdate are reported once.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

protected:
    // Called after an item (nullptr: the whole collection) changed, unless
    // updates are deferred.
    virtual void Update(TCollectionItem* item) { (void)item; }
    // Called when an item joins or is about to leave the collection.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action)
    {
        (void)item;
        (void)action;
    }

private:
    friend class TCollectionItem;
    void noteChecked(int index, const std::type_info& type) const;
    // The items from `index` on may no longer be what they were checked to be.
    void uncheckFrom(int index) const { m_checkedCount = std::min(m_checkedCount, std::max(0, index)); }
    TCollectionItem* createItem() const;
    void insertItem(TCollectionItem* item, int index);
    void removeItem(TCollectionItem* item);
    void changed(TCollectionItem* item);
    int indexOf(const TCollectionItem* item) const;

    const TClassInfo* m_itemClass;
    ItemFactory m_factory;
    TPersistent* m_owner;
    std::vector<TCollectionItem*> m_items;
    int m_nextId = 0;
    int m_updateCount = 0;
    // The first m_checkedCount items are known to be of m_checkedType.
    mutable const std::type_info* m_checkedType = nullptr;
    mutable int m_checkedCount = 0;
};
