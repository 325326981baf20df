#pragma once
// TColSortListView: a list view in report style (a caption column and
// sub-item columns) that sorts its items by the column whose header is
// clicked: a second click on the same column reverses the order.
//
// Items compare by a code (column + 1) * 1000 + kind + 1, negative for a
// descending sort: column 0 compares the captions, column n the sub-item
// n - 1 (an empty text where an item has fewer). Each column has a kind:
// text (the locale's case-sensitive comparison), integer, date, time or
// date and time (texts that do not read as such sort before those that do).

#include "components/trees/ImgList.h"
#include "platform/classlib/Collection.h"
#include "platform/controls/QtControl.h"

#include <QStringList>
#include <QTreeWidget>
#include <array>

class TColSortListView;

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
    explicit TListColumns(TColSortListView* view);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TColSortListView* m_view;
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
    TObject* Data() const { return m_data; }
    void SetData(TObject* data) { m_data = data; }
    // The caption for column 0, else the sub-item of the column (empty
    // where the item has fewer).
    QString TextOfColumn(int column) const;

    QVariant data(int column, int role) const override;

private:
    QStringList m_subItems;
    int m_image = -1;
    TObject* m_data = nullptr;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
extern const TEnumInfo kViewStyleInfo;

enum TColumnSortKind { skText = 0, skInteger = 1, skDate = 2, skTime = 3, skDateTime = 4 };

using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;

class TColSortListView : public TQtControl<QTreeWidget, TWinControl> {
    QV_CLASS(TColSortListView)
public:
    static constexpr int kMaxSortColumns = 65;

    explicit TColSortListView(TComponent* owner = nullptr);
    ~TColSortListView() override;

    TListColumns* Columns() { return &m_columns; }
    // --- Items ---
    int ItemCount() const { return topLevelItemCount(); }
    TListItem* Item(int index) const;
    TListItem* AddItem(const QString& caption, const QStringList& subItems = {});
    void ClearItems() { clear(); }
    TListItem* Selected() const;

    // --- Sorting ---
    int SortColumn() const { return m_sortColumn; }
    // +1 ascending, -1 descending.
    int SortDirection() const { return m_sortDirection; }
    TColumnSortKind ColumnKind(int column) const;
    void SetColumnKind(int column, TColumnSortKind kind);
    // What a click on a column header does: choose the column and the
    // direction, sort, then OnColumnClick.
    void ColumnClicked(int column);
    // Sorts the items by the current column and direction.
    void SortItems();
    // The comparison of two items under a sort code (see the header comment).
    static int CompareItems(const TListItem& a, const TListItem& b, int code);

    // --- Published values ---
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool ColumnClick() const { return m_columnClick; }
    void SetColumnClick(bool on);
    bool GridLines() const { return m_gridLines; }
    void SetGridLines(bool on) { m_gridLines = on; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool on) { m_hideSelection = on; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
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
    QIcon iconAt(int index) const;

    TLVColumnClickEvent OnColumnClick;

    // Called by the columns when they change.
    void columnsChanged();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool fillsBackground() const override { return false; }
    void applyBackground() override;

private:
    void applyHeader();
    void setImageList(TImageList*& slot, TImageList* list);

    TListColumns m_columns;
    std::array<TColumnSortKind, kMaxSortColumns> m_kinds{};
    int m_sortColumn = 0;
    int m_sortDirection = 1;
    TBorderStyle m_borderStyle = bsSingle;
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
