/*
 * Implements the tree view on a one-column QTreeWidget. A private item delegate draws each node's
 * state image in a 16-pixel strip left of the normal item, moves the editor past that strip and
 * passes edited text through OnEdited. The constructor routes the node collection's add and delete
 * callbacks and the widget's current, expanded and collapsed signals to the component's events.
 * When an "-ing" event refuses a change, the code undoes it under m_reverting so the undo raises
 * no events. Text sorting happens on insertion, in SetSortType and in Loaded.
 */
#include "components/trees/CustomTreeV.h"

#include "components/trees/LocaleCompare.h"
#include "platform/classlib/ClassInfo.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

const TEnumInfo kSortTypeInfo{QStringLiteral("TSortType"), {"stNone", "stData", "stText", "stBoth"}};

QV_DEFINE_CLASS_NOPROPS(TCustomTreeView, TWinControl)

// Draws the state image left of the node's own picture and text, asks for
// image indexes before painting, and hands edited texts to OnEdited.
class TCustomTreeView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TCustomTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TTreeNode* node = asTreeNode(m_view->itemFromIndex(index));
        QStyleOptionViewItem rest(option);
        if (node) {
            // Raised on every paint before drawing, so a handler can set the node's image index
            // for this paint; OnGetSelectedIndex fires only for selected rows.
            m_view->OnGetImageIndex(m_view, node);
            if (option.state & QStyle::State_Selected)
                m_view->OnGetSelectedIndex(m_view, node);
            const QIcon state = m_view->stateIconAt(node->StateIndex());
            if (!state.isNull()) {
                const int w = kStateImageWidth;
                // The box is centred vertically: a 24-pixel row puts it at top + 4.
                const QRect box(option.rect.left(), option.rect.top() + (option.rect.height() - w) / 2, w, w);
                state.paint(painter, box);
                rest.rect.setLeft(option.rect.left() + w);
            }
        }
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const TTreeNode* node = asTreeNode(m_view->itemFromIndex(index));
        // Widens the row by the state strip and makes it at least 16 pixels high.
        if (node && !m_view->stateIconAt(node->StateIndex()).isNull())
            size = QSize(size.width() + kStateImageWidth, std::max(size.height(), kStateImageWidth));
        return size;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyleOptionViewItem rest(option);
        const TTreeNode* node = asTreeNode(m_view->itemFromIndex(index));
        // The editor starts right of the state strip so it does not cover the check box.
        if (node && !m_view->stateIconAt(node->StateIndex()).isNull())
            rest.rect.setLeft(option.rect.left() + kStateImageWidth);
        QStyledItemDelegate::updateEditorGeometry(editor, rest, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        TTreeNode* node = asTreeNode(m_view->itemFromIndex(index));
        // Editors other than line edits, and items that are not nodes, get the default behaviour.
        if (!line || !node) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // OnEdited receives the text by reference; whatever it leaves there is what the model
        // stores.
        QString text = line->text();
        m_view->OnEdited(m_view, node, text);
        model->setData(index, text, Qt::EditRole);
    }

private:
    TCustomTreeView* m_view;
};

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TQtControl<QTreeWidget, TWinControl>(owner), m_items(this)
{
    // These set the defaults the published properties start from. SetReadOnly(false) and
    // SetHideSelection(true) are called rather than just stored because they also set the edit
    // triggers and the inactive palette.
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setItemDelegate(new Delegate(this));
    setIndentation(19);
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    SetReadOnly(false);
    SetHideSelection(true);
    // The view's deletion event is raised through the node collection's callback.
    m_items.OnDeletion = [this](TTreeNode* node) { OnDeletion(this, node); };
    m_items.OnAdded = [this](TTreeNode* node) {
        // Only stText and stBoth keep a level ordered as nodes arrive; stNone and stData leave the
        // node where it was added.
        if (m_sortType == stText || m_sortType == stBoth) {
            // Keep the level in order by placing the new node where it belongs.
            QTreeWidgetItem* parent = node->parent();
            const int count = parent ? parent->childCount() : topLevelItemCount();
            int at = 0;
            // Scans the level for the first sibling that sorts after the new node; if none does,
            // the node goes to the last position. For example, with siblings a and c and b added
            // at index 2, c is the first after b, so at becomes 1 and b moves between them.
            while (at < count - 1) {
                auto* other = asTreeNode(parent ? parent->child(at) : topLevelItem(at));
                if (other && other != node && compareNodes(node, other) < 0)
                    break;
                ++at;
            }
            if (at != node->Index()) {
                if (parent) {
                    parent->takeChild(node->Index());
                    parent->insertChild(at, node);
                } else {
                    takeTopLevelItem(node->Index());
                    insertTopLevelItem(at, node);
                }
            }
        }
    };
    // The widget's signals go to private handlers that raise the component events.
    QObject::connect(this, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { currentChanged(current, previous); });
    QObject::connect(this, &QTreeWidget::itemExpanded,
                     [this](QTreeWidgetItem* item) { itemExpandedChanged(item, true); });
    QObject::connect(this, &QTreeWidget::itemCollapsed,
                     [this](QTreeWidgetItem* item) { itemExpandedChanged(item, false); });
}

TCustomTreeView::~TCustomTreeView()
{
    // Both callbacks capture this, so they are cleared before the members, the node collection
    // among them, are destroyed.
    m_items.OnDeletion = nullptr;
    m_items.OnAdded = nullptr;
    if (m_images)
        m_images->UnRegisterChanges(static_cast<TComponent*>(this)); // the key WatchImageList used
    if (m_stateImages)
        m_stateImages->UnRegisterChanges(static_cast<TComponent*>(this)); // the key WatchImageList used
}

TTreeNode* TCustomTreeView::Selected() const
{
    return asTreeNode(currentItem());
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    setCurrentItem(node);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const
{
    return asTreeNode(itemAt(x, y));
}

void TCustomTreeView::FullExpand()
{
    expandAll();
}

void TCustomTreeView::FullCollapse()
{
    collapseAll();
}

// --- images

void TCustomTreeView::watchImages(TImageList*& slot, TImageList* list)
{
    if (slot == list)
        return;
    WatchImageList(*this, slot, list, &slot == &m_images ? m_stateImages : m_images, [this] { viewport()->update(); });
    // Only the Images list sets the icon size; state pictures always use the fixed 16-pixel strip.
    if (list && &slot == &m_images)
        setIconSize(QSize(list->Width(), list->Height()));
    viewport()->update();
}

void TCustomTreeView::SetImages(TImageList* list)
{
    watchImages(m_images, list);
}

void TCustomTreeView::SetStateImages(TImageList* list)
{
    watchImages(m_stateImages, list);
}

QIcon TCustomTreeView::iconAt(int index) const
{
    return m_images ? m_images->iconAt(index) : QIcon();
}

QIcon TCustomTreeView::stateIconAt(int index) const
{
    // A state index of 0 or below means no state picture, and without a StateImages list no node
    // has one.
    if (index <= 0 || !m_stateImages)
        return QIcon();
    return m_stateImages->iconAt(index);
}

QRect TCustomTreeView::stateImageRect(const TTreeNode* node) const
{
    if (!node || stateIconAt(node->StateIndex()).isNull())
        return QRect();
    const QRect item = visualItemRect(node);
    // The strip spans the full row height at the item's left edge, where the delegate paints it.
    return QRect(item.left(), item.top(), kStateImageWidth, item.height());
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Only removals matter: a list being removed is dropped so later paints and lookups no longer
    // reach it.
    if (operation != TOperation::Remove)
        return;
    if (component == m_images)
        m_images = nullptr;
    if (component == m_stateImages)
        m_stateImages = nullptr;
}

// --- look

void TCustomTreeView::applyBackground() { applyBaseColor(); }

void TCustomTreeView::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomTreeView::SetBorderWidth(int width)
{
    // Negative widths count as 0; the width becomes an equal margin on all four sides of the
    // viewport.
    m_borderWidth = std::max(0, width);
    setViewportMargins(m_borderWidth, m_borderWidth, m_borderWidth, m_borderWidth);
}

void TCustomTreeView::SetHideSelection(bool on)
{
    m_hideSelection = on;
    // A hidden selection is not shown while the view has no focus.
    QPalette pal = palette();
    // The selection is hidden by giving the inactive highlight the active base and text colours,
    // so an unfocused selected row looks like any other. Turning the option off copies the active
    // highlight colours back.
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 on ? pal.color(QPalette::Active, QPalette::Base) : pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 on ? pal.color(QPalette::Active, QPalette::Text)
                    : pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void TCustomTreeView::SetReadOnly(bool on)
{
    m_readOnly = on;
    // Editing starts on a click on an already selected item or on the edit key; edit() checks the
    // flag again.
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TCustomTreeView::applyRootDecoration()
{
    // Root lines and buttons show only when both ShowRoot and ShowButtons are on.
    setRootIsDecorated(m_showRoot && m_showButtons);
}

void TCustomTreeView::SetShowButtons(bool on)
{
    m_showButtons = on;
    applyRootDecoration();
}

void TCustomTreeView::SetShowRoot(bool on)
{
    m_showRoot = on;
    applyRootDecoration();
}

// --- sorting

int TCustomTreeView::compareNodes(TTreeNode* a, TTreeNode* b) const
{
    // A handler decides the order. The data argument is always 0 here, and a handler that leaves
    // result alone makes the nodes equal.
    if (OnCompare) {
        int result = 0;
        OnCompare(const_cast<TCustomTreeView*>(this), a, b, 0, result);
        return result;
    }
    return localeCompare(a->Text(), b->Text());
}

void TCustomTreeView::sortChildren(QTreeWidgetItem* parent)
{
    // Takes every item of the level out, sorts the list and puts it back, then does the same for
    // each level below.
    QList<QTreeWidgetItem*> children = parent ? parent->takeChildren() : [this] {
        QList<QTreeWidgetItem*> top;
        while (topLevelItemCount() > 0)
            top << takeTopLevelItem(0);
        return top;
    }();
    std::stable_sort(children.begin(), children.end(), [this](QTreeWidgetItem* x, QTreeWidgetItem* y) {
        TTreeNode* a = asTreeNode(x);
        TTreeNode* b = asTreeNode(y);
        // An item that is not a tree node is never smaller than another, so it ranks equal to
        // everything.
        return a && b && compareNodes(a, b) < 0;
    });
    if (parent)
        parent->addChildren(children);
    else
        addTopLevelItems(children);
    for (QTreeWidgetItem* child : children)
        if (child->childCount() > 0)
            sortChildren(child);
}

void TCustomTreeView::AlphaSort()
{
    // Taking items out of the widget can change the current item, so it is remembered and set
    // again after the sort.
    QTreeWidgetItem* current = currentItem();
    sortChildren(nullptr);
    if (current)
        setCurrentItem(current);
}

void TCustomTreeView::SetSortType(TSortType type)
{
    if (type == m_sortType)
        return;
    m_sortType = type;
    // While loading, sorting waits for Loaded; stNone and stData never sort.
    if ((type == stText || type == stBoth) && !isLoading())
        AlphaSort();
}

void TCustomTreeView::Loaded()
{
    TWinControl::Loaded();
    if (m_sortType == stText || m_sortType == stBoth)
        AlphaSort();
}

// --- events

void TCustomTreeView::currentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Changes made during loading or while undoing a refusal raise no events.
    if (m_reverting || isLoading())
        return;
    TTreeNode* node = asTreeNode(current);
    if (OnChanging) {
        bool allow = true;
        OnChanging(this, node, allow);
        // Putting the previous item back re-enters this handler through the signal, and
        // m_reverting keeps that from raising events.
        if (!allow) {
            m_reverting = true;
            setCurrentItem(previous);
            m_reverting = false;
            return;
        }
    }
    // AutoExpand opens the newly current node before OnChange fires.
    if (m_autoExpand && current)
        current->setExpanded(true);
    OnChange(this, node);
}

void TCustomTreeView::itemExpandedChanged(QTreeWidgetItem* item, bool expanded)
{
    if (m_reverting)
        return;
    TTreeNode* node = asTreeNode(item);
    bool allow = true;
    if (expanded)
        OnExpanding(this, node, allow);
    else
        OnCollapsing(this, node, allow);
    // A refused expand collapses the item again, and a refused collapse expands it again.
    if (!allow) {
        m_reverting = true;
        item->setExpanded(!expanded);
        m_reverting = false;
        return;
    }
    // The virtual Expand raises OnExpanded, so a subclass can fill the node first; collapsing
    // raises OnCollapsed directly.
    if (expanded)
        Expand(node);
    else
        OnCollapsed(this, node);
}

bool TCustomTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // These checks apply only to triggers the view allows; other calls go straight to the base
    // class.
    if (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger)) {
        TTreeNode* node = asTreeNode(itemFromIndex(index));
        if (!node || m_readOnly)
            return false;
        // A click on a check box is not a click on the text.
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event);
            mouse && stateImageRect(node).contains(mouse->position().toPoint()))
            return false;
        bool allow = true;
        OnEditing(this, node, allow);
        if (!allow)
            return false;
        // A node becomes editable only once OnEditing has allowed it.
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TCustomTreeView::mousePressEvent(QMouseEvent* e)
{
    // Without RightClickSelect the base class never sees the press, so the current item stays
    // where it is, but MouseDown is still raised with the right button.
    if (e->button() == Qt::RightButton && !m_rightClickSelect) {
        // A right click leaves the selection where it is.
        const QPoint p = e->position().toPoint();
        MouseDown(mbRight, shiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        e->accept();
        return;
    }
    TQtControl<QTreeWidget, TWinControl>::mousePressEvent(e);
}

void TCustomTreeView::contextMenuEvent(QContextMenuEvent* e)
{
    // A handler that sets handled stops the default context menu.
    bool handled = false;
    OnContextPopup(this, e->pos(), handled);
    if (handled) {
        e->accept();
        return;
    }
    TQtControl<QTreeWidget, TWinControl>::contextMenuEvent(e);
}

QString TCustomTreeView::toolTipAt(const QPoint& pos) const
{
    if (!toolTipsShown())
        return QString();
    const TTreeNode* node = asTreeNode(itemAt(pos));
    if (!node)
        return QString();
    const QRect item = visualItemRect(node);
    // Estimates where the text starts: 4 pixels of margin, plus the 16-pixel state strip if shown,
    // plus the image and 4 if shown. An item at 40 with both pictures and 16-pixel icons gives 80.
    // A 150-pixel text then ends at 230, past a 200-pixel viewport, so the tool-tip shows.
    int textLeft = item.left() + 4;
    if (!stateIconAt(node->StateIndex()).isNull())
        textLeft += kStateImageWidth;
    if (!iconAt(node->ImageIndex()).isNull())
        textLeft += iconSize().width() + 4;
    const int textRight = textLeft + fontMetrics().horizontalAdvance(node->Text());
    return textRight > viewport()->width() ? node->Text() : QString();
}

bool TCustomTreeView::viewportEvent(QEvent* e)
{
    // Tool-tip events are always consumed. An empty text hides any tool-tip already shown, so the
    // widget's own item tool-tips never appear.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return TQtControl<QTreeWidget, TWinControl>::viewportEvent(e);
}
