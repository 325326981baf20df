/*
 * Builds a list view on a QTreeWidget: each item is a top-level TListItem whose caption is column
 * 0 and whose sub-items fill the following columns, and TListColumns drives the header. TListItems
 * is a thin front over the view's top-level items and also streams them as the binary Data
 * property in a fixed little-endian layout. A caption edit passes through the view's edit
 * override, which asks OnEditing, then the CaptionDelegate, then captionEdited, which fires
 * OnEdited and then OnChange. A check click reaches checkChanged through TListItem::setData. Icons
 * are looked up by image index in the small or the large image list according to the view style,
 * and the view repaints when either list reports a change.
 */
#include "components/trees/ListView.h"

#include "components/trees/ListViewProps.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Filer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QtEndian>

const TEnumInfo kViewStyleInfo{QStringLiteral("TViewStyle"), {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};

QV_DEFINE_CLASS(TListColumn, TCollectionItem, [](TClassBuilder<TListColumn>& b) {
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TListColumn::Alignment,
                              &TListColumn::SetAlignment, taLeftJustify);
    b.string(QStringLiteral("Caption"), &TListColumn::Caption, &TListColumn::SetCaption);
    b.integer(QStringLiteral("Width"), &TListColumn::Width, &TListColumn::SetWidth, 50);
})

QV_DEFINE_CLASS_NOPROPS(TListItems, TPersistent)

QV_DEFINE_CLASS(TListView, TWinControl, [](TClassBuilder<TListView>& b) { publishListView(b); })

// ---------------------------------------------------------------- columns

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// The view pointer lets any column change rebuild the header.
TListColumns::TListColumns(TListView* view)
    : TCollection(TListColumn::staticClassInfo(), [] { return new TListColumn(); }, nullptr), m_view(view)
{
}

void TListColumns::Update(TCollectionItem*)
{
    // The changed item is ignored; any change rebuilds the whole header.
    m_view->columnsChanged();
}

// ---------------------------------------------------------------- items

TListItem::TListItem(const QString& caption) : QTreeWidgetItem(kType)
{
    setText(0, caption);
}

TListView* TListItem::view() const
{
    return dynamic_cast<TListView*>(treeWidget());
}

void TListItem::SetSubItems(const QStringList& subItems)
{
    // Old sub-item texts are blanked first so a shorter list leaves no stale columns. Going from 3
    // sub-items to 1 clears columns 1 to 3 and then sets column 1.
    for (int i = 0; i < m_subItems.size(); ++i)
        setText(i + 1, QString());
    m_subItems = subItems;
    for (int i = 0; i < m_subItems.size(); ++i)
        setText(i + 1, m_subItems[i]);
}

void TListItem::AddSubItem(const QString& text)
{
    m_subItems << text;
    // The column index equals the new count, so the first sub-item lands in column 1.
    setText(int(m_subItems.size()), text);
}

void TListItem::SetImageIndex(int index)
{
    m_image = index;
    // The index is kept outside the QTreeWidgetItem's data, so emitDataChanged is what makes the
    // view ask data() again and redraw the icon.
    emitDataChanged();
}

void TListItem::SetStateIndex(int index)
{
    m_state = index;
    emitDataChanged();
}

QString TListItem::TextOfColumn(int column) const
{
    if (column <= 0)
        return Caption();
    // QStringList::value gives an empty string past the end, so column 5 of an item with two
    // sub-items reads as empty.
    return m_subItems.value(column - 1);
}

QVariant TListItem::data(int column, int role) const
{
    // The icon is not stored on the item but looked up in the view's current image list each time,
    // so swapping lists changes every icon at once.
    if (column == 0 && role == Qt::DecorationRole)
        if (const TListView* v = view()) {
            const QIcon icon = v->iconAt(m_image);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
    // Returning no value for the check role hides the box entirely, which is how the Checkboxes
    // setting takes effect.
    if (column == 0 && role == Qt::CheckStateRole) {
        const TListView* v = view();
        if (!v || !v->Checkboxes())
            return QVariant();
        return Checked() ? Qt::Checked : Qt::Unchecked;
    }
    return QTreeWidgetItem::data(column, role);
}

void TListItem::setData(int column, int role, const QVariant& value)
{
    if (column == 0 && role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        // The check role never reaches the base class; the state lives only in Checked(), and an
        // unchanged value returns early so OnChange fires only on a real toggle.
        if (checked == Checked())
            return;
        SetChecked(checked);
        if (TListView* v = view())
            v->checkChanged(this);
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

// ---------------------------------------------------------------- stored items

namespace {

// 20 bytes: image, state and overlay index, sub-item count and data.
constexpr int kItemFixedSize = 5 * 4; // the five Int32 values of an item

void putInt32(QByteArray& out, qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putInt16(QByteArray& out, qint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// A text as a length byte and at most 255 characters of code page 1252
// (a character it cannot hold becomes "?").
QByteArray shortString(const QString& text)
{
    QByteArray bytes;
    for (QChar ch : text.left(255)) {
        const std::optional<unsigned char> b = cp1252::fromUnicode(ch);
        bytes.append(char(b ? *b : '?'));
    }
    // The length byte is prepended after conversion; left(255) keeps it in one byte because each
    // QChar yields exactly one byte.
    bytes.prepend(char(bytes.size()));
    return bytes;
}

class ItemReader {
public:
    explicit ItemReader(const QByteArray& data) : m_data(data) {}
    qint32 int32()
    {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    qint16 int16()
    {
        need(2);
        const qint16 v = qFromLittleEndian<qint16>(m_data.constData() + m_pos);
        m_pos += 2;
        return v;
    }
    QString shortString()
    {
        need(1);
        // The length byte is read as unsigned, giving 0 to 255.
        const int length = static_cast<unsigned char>(m_data.at(m_pos++));
        need(length);
        const QString text = cp1252::decode(m_data.constData() + m_pos, length);
        m_pos += length;
        return text;
    }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    [[noreturn]] static void fail() { throw EReadError(QStringLiteral("List view item data is not valid")); }

private:
    void need(qsizetype n) const
    {
        // Every read calls need first, so running past the end throws EReadError instead of
        // reading outside the buffer.
        if (n < 0 || n > remaining())
            fail();
    }
    // The reader holds a reference, so the array must outlive it.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

} // namespace

TListItems::TListItems(TListView* view) : m_view(view) {}

int TListItems::Count() const
{
    return m_view->topLevelItemCount();
}

TListItem* TListItems::Item(int index) const
{
    return m_view->Item(index);
}

TListItem* TListItems::Add(const QString& caption, const QStringList& subItems)
{
    return m_view->AddItem(caption, subItems);
}

// An index outside 0..Count() appends, so Insert(-1, ...) and Insert(99, ...) on three items both
// go to position 3.
TListItem* TListItems::Insert(int index, const QString& caption)
{
    auto* item = new TListItem(caption);
    if (index < 0 || index > Count())
        index = Count();
    m_view->insertTopLevelItem(index, item);
    return item;
}

void TListItems::Delete(int index)
{
    // takeTopLevelItem gives null for a bad index, and deleting null does nothing.
    delete m_view->takeTopLevelItem(index);
}

void TListItems::Clear()
{
    m_view->clear();
}

void TListItems::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TListItems*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    Clear();
    for (int i = 0; i < other->Count(); ++i) {
        const TListItem* from = other->Item(i);
        TListItem* to = Add(from->Caption(), from->SubItems());
        to->SetImageIndex(from->ImageIndex());
        to->SetStateIndex(from->StateIndex());
        to->SetOverlayIndex(from->OverlayIndex());
        to->SetData(from->Data());
    }
}

// The layout is an Int32 total size that counts its own 8 header bytes, an Int32 item count, then
// for each item five Int32 values followed by the caption and sub-items as short strings, and
// finally one Int16 per sub-item across all items. One item "ab" with no sub-items gives a 23-byte
// body and a total of 31.
QByteArray TListItems::SaveData() const
{
    QByteArray body;
    int subItemCount = 0;
    for (int i = 0; i < Count(); ++i) {
        const TListItem* item = Item(i);
        putInt32(body, item->ImageIndex());
        putInt32(body, item->StateIndex());
        putInt32(body, item->OverlayIndex());
        putInt32(body, qint32(item->SubItems().size()));
        putInt32(body, 0); // data: an address is never stored
        body += shortString(item->Caption());
        for (const QString& sub : item->SubItems())
            body += shortString(sub);
        subItemCount += int(item->SubItems().size());
    }
    for (int i = 0; i < subItemCount; ++i)
        putInt16(body, -1); // sub-items carry no pictures here
    QByteArray out;
    putInt32(out, qint32(8 + body.size()));
    putInt32(out, Count());
    return out + body;
}

void TListItems::LoadData(const QByteArray& data)
{
    Clear();
    try {
        ItemReader reader(data);
        const qint32 size = reader.int32();
        const qint32 count = reader.int32();
        // Every item needs at least its five values and a caption length.
        if (size != data.size() || count < 0 || count > reader.remaining() / (kItemFixedSize + 1))
            ItemReader::fail();
        qint64 subItemTotal = 0;
        for (qint32 i = 0; i < count; ++i) {
            const qint32 image = reader.int32();
            const qint32 state = reader.int32();
            const qint32 overlay = reader.int32();
            const qint32 subCount = reader.int32();
            (void)reader.int32(); // data: never read back as an address
            // Each sub-item needs at least its length byte, so subCount cannot exceed the bytes
            // left.
            if (subCount < 0 || subCount > reader.remaining())
                ItemReader::fail();
            // The caption is read before the sub-items, in the order SaveData wrote them.
            TListItem* item = Add(reader.shortString());
            QStringList subItems;
            for (qint32 s = 0; s < subCount; ++s)
                subItems << reader.shortString();
            item->SetSubItems(subItems);
            item->SetImageIndex(image);
            item->SetStateIndex(state);
            item->SetOverlayIndex(overlay);
            subItemTotal += subCount;
        }
        // The trailing Int16 values, one per sub-item, must fill the rest exactly; their contents
        // are not read.
        if (reader.remaining() != subItemTotal * 2)
            ItemReader::fail();
    } catch (...) {
        Clear(); // nothing half-read stays
        throw;
    }
}

void TListItems::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& bytes) { LoadData(bytes); }, [this] { return SaveData(); },
        Count() > 0);
}

// ---------------------------------------------------------------- editing

namespace {
// Hands an edited caption to the view, which tells OnEdited first.
class CaptionDelegate : public QStyledItemDelegate {
public:
    explicit CaptionDelegate(TListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        auto* item = dynamic_cast<TListItem*>(m_view->itemFromIndex(index));
        if (!line || !item || index.column() != 0) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // The model is not written for caption edits; captionEdited sets the caption after
        // OnEdited has had a chance to change the text.
        m_view->captionEdited(item, line->text());
    }

private:
    TListView* m_view;
};
} // namespace

// ---------------------------------------------------------------- view

TListView::TListView(TComponent* owner)
    : TQtControl<QTreeWidget, TWinControl>(owner), m_columns(this), m_items(this)
{
    // With no root decoration and no expanding, rows form a flat list.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    setItemDelegate(new CaptionDelegate(this));
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    // Sets the default edit triggers: a click on a selected item, or the edit key.
    SetReadOnly(false);
    // Runs once so the view has one column even before any columns are defined.
    applyHeader();
    // The click is forwarded only while ColumnClick is on, and SetColumnClick also toggles whether
    // sections can be clicked.
    QObject::connect(header(), &QHeaderView::sectionClicked, [this](int section) {
        if (m_columnClick)
            ColumnClicked(section);
    });
}

void TListView::ColumnClicked(int column)
{
    // A section with no matching column, such as the single default column when none are defined,
    // passes null.
    OnColumnClick(this, column >= 0 && column < m_columns.Count() ? m_columns.Items(column) : nullptr);
}

TListView::~TListView()
{
    // The key is compared as a raw pointer, and with several base classes a TComponent pointer can
    // differ from this, so the cast is needed to match.
    if (m_smallImages)
        m_smallImages->UnRegisterChanges(static_cast<TComponent*>(this)); // the key WatchImageList used
    if (m_largeImages)
        m_largeImages->UnRegisterChanges(static_cast<TComponent*>(this)); // the key WatchImageList used
}

TListItem* TListView::Item(int index) const
{
    QTreeWidgetItem* item = topLevelItem(index);
    // The type check makes rows that are not TListItems read as null.
    return item && item->type() == TListItem::kType ? static_cast<TListItem*>(item) : nullptr;
}

TListItem* TListView::AddItem(const QString& caption, const QStringList& subItems)
{
    auto* item = new TListItem(caption);
    item->SetSubItems(subItems);
    addTopLevelItem(item);
    return item;
}

TListItem* TListView::Selected() const
{
    QTreeWidgetItem* item = currentItem();
    return item && item->type() == TListItem::kType ? static_cast<TListItem*>(item) : nullptr;
}

void TListView::SetSelected(TListItem* item)
{
    setCurrentItem(item);
}

bool TListView::EditCaption(TListItem* item)
{
    if (!item)
        return false;
    // AllEditTriggers makes the edit override skip the trigger test but still ask OnEditing.
    return edit(indexFromItem(item, 0), QAbstractItemView::AllEditTriggers, nullptr);
}

bool TListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Other triggers are vetted only when they are among the enabled ones; the base edit then
    // handles the rest.
    if (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger)) {
        auto* item = dynamic_cast<TListItem*>(itemFromIndex(index));
        // Only captions are edited, and only when the view allows it.
        if (!item || m_readOnly || index.column() != 0)
            return false;
        bool allow = true;
        OnEditing(this, item, allow);
        if (!allow)
            return false;
        // The editable flag is set only once OnEditing allows the edit, since QTreeWidget opens no
        // editor without it.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TListView::captionEdited(TListItem* item, const QString& text)
{
    QString caption = text;
    // OnEdited may change the caption through its reference before it is set, and OnChange then
    // reports ctText.
    OnEdited(this, item, caption);
    item->SetCaption(caption);
    OnChange(this, item, ctText);
}

void TListView::checkChanged(TListItem* item)
{
    OnChange(this, item, ctState);
}

void TListView::columnsChanged()
{
    applyHeader();
}

void TListView::applyHeader()
{
    // Keeps at least one column so captions show when no columns are defined.
    const int count = std::max(1, m_columns.Count());
    setColumnCount(count);
    QStringList captions;
    for (int i = 0; i < m_columns.Count(); ++i)
        captions << m_columns.Items(i)->Caption();
    setHeaderLabels(captions);
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TListColumn* column = m_columns.Items(i);
        // A negative width leaves the section at its current width.
        if (column->Width() >= 0)
            setColumnWidth(i, column->Width());
        const Qt::Alignment align = column->Alignment() == taRightJustify ? Qt::AlignRight
                                    : column->Alignment() == taCenter     ? Qt::AlignHCenter
                                                                          : Qt::AlignLeft;
        headerItem()->setTextAlignment(i, align | Qt::AlignVCenter);
    }
    // Other styles than report show the captions alone.
    for (int i = 1; i < count; ++i)
        setColumnHidden(i, m_viewStyle != vsReport);
    // The header shows only in report style with ShowColumnHeaders on.
    setHeaderHidden(!m_showColumnHeaders || m_viewStyle != vsReport);
}

void TListView::applyIconSize()
{
    // Icon style prefers the large list and falls back to the small one. With no list at all the
    // side is 32 in icon style and 16 otherwise.
    const TImageList* list = m_viewStyle == vsIcon && m_largeImages ? m_largeImages : m_smallImages;
    const int side = m_viewStyle == vsIcon ? 32 : 16;
    setIconSize(list ? QSize(list->Width(), list->Height()) : QSize(side, side));
}

void TListView::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TListView::SetCheckboxes(bool on)
{
    // Items show a box (and take a click on it) while the check state has
    // a value: see TListItem::data.
    m_checkboxes = on;
    viewport()->update();
}

void TListView::SetColumnClick(bool on)
{
    m_columnClick = on;
    header()->setSectionsClickable(on);
}

void TListView::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListView::SetReadOnly(bool on)
{
    m_readOnly = on;
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TListView::SetShowColumnHeaders(bool on)
{
    m_showColumnHeaders = on;
    applyHeader();
}

void TListView::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    applyHeader();
    applyIconSize();
}

void TListView::setImageList(TImageList*& slot, TImageList* list)
{
    if (slot == list)
        return;
    // The other slot is passed so that a list held by both slots keeps notifying the view.
    WatchImageList(*this, slot, list, &slot == &m_smallImages ? m_largeImages : m_smallImages,
                   [this] { viewport()->update(); });
    applyIconSize();
    viewport()->update();
}

void TListView::SetSmallImages(TImageList* list)
{
    setImageList(m_smallImages, list);
}

void TListView::SetLargeImages(TImageList* list)
{
    setImageList(m_largeImages, list);
}

QIcon TListView::iconAt(int index) const
{
    TImageList* list = m_viewStyle == vsIcon ? (m_largeImages ? m_largeImages : m_smallImages) : m_smallImages;
    return list ? list->iconAt(index) : QIcon();
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    // Clears whichever slot held the freed list, both if it was in both, and does not unregister
    // from it.
    if (component == m_smallImages)
        m_smallImages = nullptr;
    if (component == m_largeImages)
        m_largeImages = nullptr;
    applyIconSize();
}

void TListView::applyBackground() { applyBaseColor(); }
