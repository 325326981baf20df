#include "components/trees/LstVSort.h"

#include "components/trees/LocaleCompare.h"
#include "platform/classlib/DateTime.h"
#include "platform/controls/ControlProps.h"

#include <QHeaderView>
#include <algorithm>
#include <optional>

const TEnumInfo kViewStyleInfo{QStringLiteral("TViewStyle"), {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};

QV_DEFINE_CLASS(TListColumn, TCollectionItem, [](TClassBuilder<TListColumn>& b) {
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TListColumn::Alignment,
                              &TListColumn::SetAlignment, taLeftJustify);
    b.string(QStringLiteral("Caption"), &TListColumn::Caption, &TListColumn::SetCaption);
    b.integer(QStringLiteral("Width"), &TListColumn::Width, &TListColumn::SetWidth, 50);
})

QV_DEFINE_CLASS(TColSortListView, TWinControl, [](TClassBuilder<TColSortListView>& b) {
    props::Align(b);
    props::Anchors(b);
    b.enumeration<TBorderStyle>(QStringLiteral("BorderStyle"), kBorderStyleInfo, &TColSortListView::BorderStyle,
                                &TColSortListView::SetBorderStyle, bsSingle);
    props::Color(b, clWindow);
    b.collection<TListColumns>(QStringLiteral("Columns"), &TColSortListView::Columns);
    b.boolean(QStringLiteral("ColumnClick"), &TColSortListView::ColumnClick, &TColSortListView::SetColumnClick, true);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    b.boolean(QStringLiteral("GridLines"), &TColSortListView::GridLines, &TColSortListView::SetGridLines, false);
    b.boolean(QStringLiteral("HideSelection"), &TColSortListView::HideSelection, &TColSortListView::SetHideSelection,
              true);
    b.component<TImageList>(QStringLiteral("LargeImages"), &TColSortListView::LargeImages,
                            &TColSortListView::SetLargeImages);
    b.boolean(QStringLiteral("MultiSelect"), &TColSortListView::MultiSelect, &TColSortListView::SetMultiSelect, false);
    b.boolean(QStringLiteral("ReadOnly"), &TColSortListView::ReadOnly, &TColSortListView::SetReadOnly, false);
    b.boolean(QStringLiteral("RowSelect"), &TColSortListView::RowSelect, &TColSortListView::SetRowSelect, false);
    props::ParentColor(b, false);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ShowColumnHeaders"), &TColSortListView::ShowColumnHeaders,
              &TColSortListView::SetShowColumnHeaders, true);
    props::ShowHint(b);
    b.component<TImageList>(QStringLiteral("SmallImages"), &TColSortListView::SmallImages,
                            &TColSortListView::SetSmallImages);
    props::TabOrder(b);
    props::TabStop(b, true);
    b.enumeration<TViewStyle>(QStringLiteral("ViewStyle"), kViewStyleInfo, &TColSortListView::ViewStyle,
                              &TColSortListView::SetViewStyle, vsIcon);
    props::Visible(b);
    props::OnClick(b);
    b.event(QStringLiteral("OnColumnClick"), &TColSortListView::OnColumnClick);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    props::MouseEvents(b);
})

// ---------------------------------------------------------------- columns

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

TListColumns::TListColumns(TColSortListView* view)
    : TCollection(TListColumn::staticClassInfo(), [] { return new TListColumn(); }, nullptr), m_view(view)
{
}

void TListColumns::Update(TCollectionItem*)
{
    m_view->columnsChanged();
}

// ---------------------------------------------------------------- items

TListItem::TListItem(const QString& caption) : QTreeWidgetItem(kType)
{
    setText(0, caption);
}

void TListItem::SetSubItems(const QStringList& subItems)
{
    for (int i = 0; i < m_subItems.size(); ++i)
        setText(i + 1, QString());
    m_subItems = subItems;
    for (int i = 0; i < m_subItems.size(); ++i)
        setText(i + 1, m_subItems[i]);
}

void TListItem::AddSubItem(const QString& text)
{
    m_subItems << text;
    setText(int(m_subItems.size()), text);
}

void TListItem::SetImageIndex(int index)
{
    m_image = index;
    emitDataChanged();
}

QString TListItem::TextOfColumn(int column) const
{
    if (column <= 0)
        return Caption();
    return m_subItems.value(column - 1);
}

QVariant TListItem::data(int column, int role) const
{
    if (role == Qt::DecorationRole && column == 0)
        if (const auto* view = dynamic_cast<const TColSortListView*>(treeWidget())) {
            const QIcon icon = view->iconAt(m_image);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
    return QTreeWidgetItem::data(column, role);
}

// ---------------------------------------------------------------- view

TColSortListView::TColSortListView(TComponent* owner)
    : TQtControl<QTreeWidget, TWinControl>(owner), m_columns(this)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false); // the view sorts by its own comparison
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    m_kinds.fill(skText);
    applyHeader();
    QObject::connect(header(), &QHeaderView::sectionClicked, [this](int section) {
        if (m_columnClick)
            ColumnClicked(section);
    });
}

TColSortListView::~TColSortListView()
{
    if (m_smallImages)
        m_smallImages->UnRegisterChanges(this);
    if (m_largeImages)
        m_largeImages->UnRegisterChanges(this);
}

TListItem* TColSortListView::Item(int index) const
{
    QTreeWidgetItem* item = topLevelItem(index);
    return item && item->type() == TListItem::kType ? static_cast<TListItem*>(item) : nullptr;
}

TListItem* TColSortListView::AddItem(const QString& caption, const QStringList& subItems)
{
    auto* item = new TListItem(caption);
    item->SetSubItems(subItems);
    addTopLevelItem(item);
    return item;
}

TListItem* TColSortListView::Selected() const
{
    QTreeWidgetItem* item = currentItem();
    return item && item->type() == TListItem::kType ? static_cast<TListItem*>(item) : nullptr;
}

TColumnSortKind TColSortListView::ColumnKind(int column) const
{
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
    if (column == m_sortColumn) {
        m_sortDirection = -m_sortDirection;
    } else {
        m_sortColumn = column;
        m_sortDirection = 1;
    }
    SortItems();
    TListColumn* clicked = column >= 0 && column < m_columns.Count() ? m_columns.Items(column) : nullptr;
    OnColumnClick(this, clicked);
}

void TColSortListView::SortItems()
{
    const int code = ((m_sortColumn + 1) * 1000 + int(ColumnKind(m_sortColumn)) + 1) * m_sortDirection;
    QList<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items << takeTopLevelItem(0);
    std::stable_sort(items.begin(), items.end(), [code](QTreeWidgetItem* x, QTreeWidgetItem* y) {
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
    result = result < 0 ? -1 : result > 0 ? 1 : 0;
    return code < 0 ? -result : result;
}

void TColSortListView::columnsChanged()
{
    applyHeader();
}

void TColSortListView::applyHeader()
{
    const int count = std::max(1, m_columns.Count());
    setColumnCount(count);
    QStringList captions;
    for (int i = 0; i < m_columns.Count(); ++i)
        captions << m_columns.Items(i)->Caption();
    setHeaderLabels(captions);
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TListColumn* column = m_columns.Items(i);
        if (column->Width() >= 0)
            setColumnWidth(i, column->Width());
        const Qt::Alignment align = column->Alignment() == taRightJustify ? Qt::AlignRight
                                    : column->Alignment() == taCenter     ? Qt::AlignHCenter
                                                                          : Qt::AlignLeft;
        headerItem()->setTextAlignment(i, align | Qt::AlignVCenter);
    }
    setHeaderHidden(!m_showColumnHeaders || m_viewStyle != vsReport);
}

void TColSortListView::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TColSortListView::SetColumnClick(bool on)
{
    m_columnClick = on;
    header()->setSectionsClickable(on);
}

void TColSortListView::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TColSortListView::SetShowColumnHeaders(bool on)
{
    m_showColumnHeaders = on;
    applyHeader();
}

void TColSortListView::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    applyHeader();
}

void TColSortListView::setImageList(TImageList*& slot, TImageList* list)
{
    if (slot == list)
        return;
    TImageList* const old = slot;
    TImageList* const other = &slot == &m_smallImages ? m_largeImages : m_smallImages;
    slot = list;
    if (old && old != other) {
        old->UnRegisterChanges(this);
        RemoveFreeNotification(old);
    }
    if (list) {
        FreeNotification(list);
        list->RegisterChanges(this, [this] { viewport()->update(); });
    }
    viewport()->update();
}

void TColSortListView::SetSmallImages(TImageList* list)
{
    setImageList(m_smallImages, list);
}

void TColSortListView::SetLargeImages(TImageList* list)
{
    setImageList(m_largeImages, list);
}

QIcon TColSortListView::iconAt(int index) const
{
    TImageList* list = m_viewStyle == vsIcon ? (m_largeImages ? m_largeImages : m_smallImages) : m_smallImages;
    return list ? list->iconAt(index) : QIcon();
}

void TColSortListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_smallImages)
        m_smallImages = nullptr;
    if (component == m_largeImages)
        m_largeImages = nullptr;
}

void TColSortListView::applyBackground() { applyBaseColor(); }
