/*
 * Sorts a list view's items when a column header is clicked. ColumnClicked picks the column and
 * direction, and SortItems packs them into a code. CompareItems unpacks the code and compares one
 * column's texts, as text or as parsed values.
 */
#include "components/trees/LstVSort.h"

#include "components/trees/LocaleCompare.h"
#include "platform/classlib/DateTime.h"

#include <algorithm>
#include <optional>

// The list view's published properties, nothing of its own.
QV_DEFINE_CLASS_NOPROPS(TColSortListView, TListView)

TColSortListView::TColSortListView(TComponent* owner) : TListView(owner)
{
    // Every column starts as text until SetColumnKind says otherwise.
    m_kinds.fill(skText);
}

TColumnSortKind TColSortListView::ColumnKind(int column) const
{
    // Columns outside 0..64 always sort as text; SetColumnKind ignores them.
    if (column < 0 || column >= kMaxSortColumns)
        return skText;
    return m_kinds[std::size_t(column)];
}

void TColSortListView::SetColumnKind(int column, TColumnSortKind kind)
{
    if (column >= 0 && column < kMaxSortColumns)
        m_kinds[std::size_t(column)] = kind;
}

void TColSortListView::ColumnClicked(int column)
{
    // A repeated click flips the direction; a new column always starts ascending.
    if (column == m_sortColumn) {
        m_sortDirection = -m_sortDirection;
    } else {
        m_sortColumn = column;
        m_sortDirection = 1;
    }
    // The items are sorted before the OnColumnClick handler runs, so the handler sees the new
    // order.
    SortItems();
    TListView::ColumnClicked(column);
}

void TColSortListView::SortItems()
{
    // For column 2 as integer, descending: ((2 + 1) * 1000 + 1 + 1) * -1 = -3002. The added ones
    // keep the code nonzero, so its sign always carries the direction.
    const int code = ((m_sortColumn + 1) * 1000 + int(ColumnKind(m_sortColumn)) + 1) * m_sortDirection;
    QList<QTreeWidgetItem*> items;
    // All items are taken out, sorted as a list, and put back in the new order.
    while (topLevelItemCount() > 0)
        items << takeTopLevelItem(0);
    std::stable_sort(items.begin(), items.end(), [code](QTreeWidgetItem* x, QTreeWidgetItem* y) {
        // Items that are not TListItem compare equal to everything, and the stable sort keeps
        // their order.
        if (x->type() != TListItem::kType || y->type() != TListItem::kType)
            return false;
        return CompareItems(*static_cast<TListItem*>(x), *static_cast<TListItem*>(y), code) < 0;
    });
    addTopLevelItems(items);
}

namespace {
// A value of a sortable kind, or nothing when the text does not read as one.
std::optional<double> valueOf(const QString& text, int kind)
{
    bool ok = false;
    TDateTime value = 0;
    switch (kind) {
    case skInteger: {
        // Integers are read after trimming spaces, for example " 42 " reads as 42.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<double>(double(n)) : std::nullopt;
    }
    case skDate: ok = TryStrToDate(text.trimmed(), value); break;
    case skTime: ok = TryStrToTime(text.trimmed(), value); break;
    case skDateTime: ok = TryStrToDateTime(text.trimmed(), value); break;
    default: return std::nullopt;
    }
    return ok ? std::optional<double>(value) : std::nullopt;
}
} // namespace

// Decoding -3002: magnitude 3002, column 3002 / 1000 - 1 = 2, kind 3002 % 1000 - 1 = 1 (integer).
int TColSortListView::CompareItems(const TListItem& a, const TListItem& b, int code)
{
    const int magnitude = code < 0 ? -code : code;
    const int column = magnitude / 1000 - 1;
    const int kind = magnitude % 1000 - 1;
    const QString ta = a.TextOfColumn(column);
    const QString tb = b.TextOfColumn(column);
    int result = 0;
    if (kind == skText) {
        result = localeCompare(ta, tb);
    } else {
        const std::optional<double> va = valueOf(ta, kind);
        const std::optional<double> vb = valueOf(tb, kind);
        if (va && vb)
            result = *va < *vb ? -1 : *va > *vb ? 1 : 0;
        else if (va || vb)
            result = va ? 1 : -1; // texts that are not values come first
        else
            result = localeCompare(ta, tb);
    }
    // Reduced to -1, 0 or 1 before the sign of the code reverses it.
    result = result < 0 ? -1 : result > 0 ? 1 : 0;
    return code < 0 ? -result : result;
}

