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

#include "components/trees/ListView.h"

#include <array>

enum TColumnSortKind { skText = 0, skInteger = 1, skDate = 2, skTime = 3, skDateTime = 4 };

class TColSortListView : public TListView {
    QV_CLASS(TColSortListView)
public:
    static constexpr int kMaxSortColumns = 65;

    explicit TColSortListView(TComponent* owner = nullptr);

    // --- Sorting ---
    int SortColumn() const { return m_sortColumn; }
    // +1 ascending, -1 descending.
    int SortDirection() const { return m_sortDirection; }
    TColumnSortKind ColumnKind(int column) const;
    void SetColumnKind(int column, TColumnSortKind kind);
    // What a click on a column header does: choose the column and the
    // direction, sort, then OnColumnClick.
    void ColumnClicked(int column) override;
    // Sorts the items by the current column and direction.
    void SortItems();
    // The comparison of two items under a sort code (see the header comment).
    static int CompareItems(const TListItem& a, const TListItem& b, int code);

private:
    std::array<TColumnSortKind, kMaxSortColumns> m_kinds{};
    int m_sortColumn = 0;
    int m_sortDirection = 1;
};
