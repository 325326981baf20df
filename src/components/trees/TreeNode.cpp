/*
 * Implements tree nodes that keep image indexes instead of icons. At paint time the owning tree
 * view, through TImageIndexSource, turns the index into an icon. The setters call emitDataChanged
 * so the view repaints. Navigation works through the parent item, or through the tree for
 * top-level nodes.
 */
#include "components/trees/TreeNode.h"

#include <QTreeWidget>

TTreeNode::TTreeNode(const QString& text)
    : QTreeWidgetItem(kType)
{
    setText(0, text);
}

void TTreeNode::SetImageIndex(int index)
{
    m_image = index;
    // Signals the view to ask for data again, so the new icon is drawn.
    emitDataChanged();
}

void TTreeNode::SetSelectedIndex(int index)
{
    m_selected = index;
    emitDataChanged();
}

void TTreeNode::SetImages(int index)
{
    m_image = index;
    m_selected = index;
    emitDataChanged();
}

void TTreeNode::SetStateIndex(int index)
{
    // An unchanged state returns early and skips the repaint.
    if (index == m_state)
        return;
    m_state = index;
    emitDataChanged();
}

TTreeNode* TTreeNode::Parent() const
{
    return asTreeNode(parent());
}

TTreeNode* TTreeNode::Item(int index) const
{
    return asTreeNode(child(index));
}

int TTreeNode::Index() const
{
    // Children are counted from their parent, top-level nodes from the tree; a detached node gives
    // -1.
    if (QTreeWidgetItem* p = parent())
        return p->indexOfChild(const_cast<TTreeNode*>(this));
    if (QTreeWidget* tree = treeWidget())
        return tree->indexOfTopLevelItem(const_cast<TTreeNode*>(this));
    return -1;
}

int TTreeNode::Level() const
{
    int level = 0;
    // Counts the ancestors: a top-level node is level 0, its children level 1.
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const int i = Index();
    // A detached node has no siblings; past the last child, child and topLevelItem give nullptr.
    if (i < 0)
        return nullptr;
    if (QTreeWidgetItem* p = parent())
        return asTreeNode(p->child(i + 1));
    if (QTreeWidget* tree = treeWidget())
        return asTreeNode(tree->topLevelItem(i + 1));
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const int i = Index();
    // Index 0 (first) and -1 (detached) both have no previous sibling.
    if (i <= 0)
        return nullptr;
    if (QTreeWidgetItem* p = parent())
        return asTreeNode(p->child(i - 1));
    if (QTreeWidget* tree = treeWidget())
        return asTreeNode(tree->topLevelItem(i - 1));
    return nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (childCount() > 0)
        return Item(0);
    // Without children, the node climbs its ancestors until one has a next sibling. For the last
    // child of a node A, that is A's next sibling.
    for (const TTreeNode* n = this; n; n = n->Parent())
        if (TTreeNode* sibling = n->GetNextSibling())
            return sibling;
    return nullptr;
}

TTreeNode* TTreeNode::AddChild(const QString& text)
{
    auto* node = new TTreeNode(text);
    addChild(node);
    return node;
}

QVariant TTreeNode::data(int column, int role) const
{
    if (role == Qt::DecorationRole && column == 0) {
        // Trees without an image index source show no icon at all.
        const auto* source = dynamic_cast<const TImageIndexSource*>(treeWidget());
        if (!source)
            return {};
        // The selected image is used only while the node is selected and has a selected index of 0
        // or above; otherwise the normal image.
        const bool selected = isSelected() && m_selected >= 0;
        const QIcon icon = source->iconAt(selected ? m_selected : m_image);
        // An index with no picture gives an empty value, so no icon is drawn.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return QTreeWidgetItem::data(column, role);
}

TTreeNode* asTreeNode(QTreeWidgetItem* item)
{
    return item && item->type() == TTreeNode::kType ? static_cast<TTreeNode*>(item) : nullptr;
}
