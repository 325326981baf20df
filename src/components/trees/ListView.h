#pragma once
// TListView: the platform's list view as a control of its own: items with a
// caption, sub-items (one per further column), a picture, a check box and
// a data slot, shown in report style (columns under a header, small
// pictures) or large-icon style (large pictures, captions only). Captions
// can be edited in place unless the view is read-only.
//
// Stored in component streams with its published properties; the items go
// as the defined property "Items.Data" (see TListItems).

#include "components/trees/ImgList.h"
#include "platform/classlib/Collection.h"
#include "platform/classlib/Persistent.h"
#include "platform/controls/QtControl.h"

#include <QStringList>
#include <QTreeWidget>

class TListView;

class TListColumn : public TCollectionItem {
    QV_CLASS(TListColumn)
public:
    explicit TListColumn(TCollection* collection = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment) { m_alignment = alignment; Changed(false); }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; Changed(false); }
    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; Changed(false); }
    QString DisplayName() const override { return m_caption.isEmpty() ? TCollectionItem::DisplayName() : m_caption; }

private:
    TAlignment m_alignment = taLeftJustify;
    QString m_caption;
    int m_width = 50;
};

class TListColumns : public TCollection {
public:
    explicit TListColumns(TListView* view);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TListView* m_view;
};

class TListItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 2;

    explicit TListItem(const QString& caption = QString());

    QString Caption() const { return text(0); }
    void SetCaption(const QString& caption) { setText(0, caption); }
    const QStringList& SubItems() const { return m_subItems; }
    void SetSubItems(const QStringList& subItems);
    void AddSubItem(const QString& text);
    int ImageIndex() const { return m_image; }
    void SetImageIndex(int index);
    // With check boxes the state index holds the check: 1 checked, 0 not
    // (the platform's state pictures less one); -1 no state.
    int StateIndex() const { return m_state; }
    void SetStateIndex(int index);
    int OverlayIndex() const { return m_overlay; }
    void SetOverlayIndex(int index) { m_overlay = index; }
    bool Checked() const { return m_state == 1; }
    void SetChecked(bool on) { SetStateIndex(on ? 1 : 0); }
    // Run-time data (not owned). Never stored: an address means nothing
    // in another run.
    TObject* Data() const { return m_data; }
    void SetData(TObject* data) { m_data = data; }
    // The caption for column 0, else the sub-item of the column (empty
    // where the item has fewer).
    QString TextOfColumn(int column) const;

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    TListView* view() const;

    QStringList m_subItems;
    int m_image = -1;
    int m_state = -1;
    int m_overlay = -1;
    TObject* m_data = nullptr;
};

// The items of a list view as one persistent value (its Items property).
//
// Stored form, the defined property "Data" (little endian): the Int32 total
// size in bytes and the Int32 item count; per item five Int32 values (image
// index, state index, overlay index, number of sub-items, data: always 0)
// followed by the caption and each sub-item as a length byte and that many
// code page 1252 characters (cut at 255); then, after all items, one Int16
// sub-item image index (-1) per sub-item of every item.
class TListItems : public TPersistent {
    QV_CLASS(TListItems)
public:
    explicit TListItems(TListView* view);
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    int Count() const;
    TListItem* Item(int index) const;
    TListItem* Add(const QString& caption = QString(), const QStringList& subItems = {});
    // A new item placed at `index` (at the end when out of range).
    TListItem* Insert(int index, const QString& caption = QString());
    void Delete(int index);
    void Clear();

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    // The stored form, and reading it back (raises EReadError on bad data
    // and then leaves the list empty).
    QByteArray SaveData() const;
    void LoadData(const QByteArray& data);

private:
    TListView* m_view;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
extern const TEnumInfo kViewStyleInfo;

using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;
// The item whose caption is about to be edited; clear `allowEdit` to refuse.
using TLVEditingEvent = TEvent<TObject*, TListItem*, bool&>;
// The caption typed; the handler may change it before it is stored.
using TLVEditedEvent = TEvent<TObject*, TListItem*, QString&>;
// What changed in an item: its caption, its picture or its state (check).
enum TItemChange { ctText, ctImage, ctState };
using TLVChangeEvent = TEvent<TObject*, TListItem*, TItemChange>;

class TListView : public TQtControl<QTreeWidget, TWinControl> {
    QV_CLASS(TListView)
public:
    explicit TListView(TComponent* owner = nullptr);
    ~TListView() override;

    TListColumns* Columns() { return &m_columns; }
    TListItems* Items() { return &m_items; }
    // --- Items ---
    int ItemCount() const { return topLevelItemCount(); }
    TListItem* Item(int index) const;
    TListItem* AddItem(const QString& caption, const QStringList& subItems = {});
    void ClearItems() { clear(); }
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    // Starts editing the caption of `item` (nothing when read-only).
    bool EditCaption(TListItem* item);

    // --- Published values ---
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool on);
    bool ColumnClick() const { return m_columnClick; }
    void SetColumnClick(bool on);
    bool GridLines() const { return m_gridLines; }
    void SetGridLines(bool on) { m_gridLines = on; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool on) { m_hideSelection = on; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool on) { m_rowSelect = on; }
    bool ShowColumnHeaders() const { return m_showColumnHeaders; }
    void SetShowColumnHeaders(bool on);
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle style);
    TImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList* list);
    TImageList* LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList* list);
    // The picture of an image index in the current style.
    QIcon iconAt(int index) const;

    TLVColumnClickEvent OnColumnClick;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    // An item's caption was edited (ctText) or the user changed its check
    // (ctState).
    TLVChangeEvent OnChange;

    // What a click on a column header does (OnColumnClick here).
    virtual void ColumnClicked(int column);
    // Called by the columns when they change.
    void columnsChanged();
    // Called by the editor with the caption typed.
    void captionEdited(TListItem* item, const QString& text);
    // Called by an item whose check the user changed.
    void checkChanged(TListItem* item);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool fillsBackground() const override { return false; }
    void applyBackground() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void applyHeader();
    void applyIconSize();
    void setImageList(TImageList*& slot, TImageList* list);

    TListColumns m_columns;
    TListItems m_items;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_checkboxes = false;
    bool m_columnClick = true;
    bool m_gridLines = false;
    bool m_hideSelection = true;
    bool m_multiSelect = false;
    bool m_readOnly = false;
    bool m_rowSelect = false;
    bool m_showColumnHeaders = true;
    TViewStyle m_viewStyle = vsIcon;
    TImageList* m_smallImages = nullptr;
    TImageList* m_largeImages = nullptr;
};

// Publishes the list view's properties on a class of the list view family.
template <class T>
void publishListView(TClassBuilder<T>& b);
