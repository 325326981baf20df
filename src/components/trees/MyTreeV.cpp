/*
 * Publishes ShowToolTip ahead of the common tree view properties. It finds nodes by exact text in
 * the first column.
 */
#include "components/trees/MyTreeV.h"

#include "components/trees/CustomTreeVProps.h"

QV_DEFINE_CLASS(TMyTreeView, TCustomTreeView, [](TClassBuilder<TMyTreeView>& b) {
    b.boolean(QStringLiteral("ShowToolTip"), &TMyTreeView::ShowToolTip, &TMyTreeView::SetShowToolTip, false);
    publishTreeView(b, true);
})

TMyTreeView::TMyTreeView(TComponent* owner) : TCustomTreeView(owner) {}

bool TMyTreeView::ChildExists(const TTreeNode* node, const QString& text) const
{
    if (!node)
        return false;
    // Only direct children are checked, not deeper descendants.
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return true;
    return false;
}

bool TMyTreeView::NodeExists(const QString& text) const
{
    return FindNodeByText(text) != nullptr;
}

TTreeNode* TMyTreeView::FindNodeByText(const QString& text) const
{
    // The iterator needs a non-const tree and walks every item depth first, so the first match in
    // tree order wins.
    for (QTreeWidgetItemIterator it(const_cast<TMyTreeView*>(this)); *it; ++it)
        if ((*it)->text(0) == text)
            if (TTreeNode* node = asTreeNode(*it))
                return node;
    return nullptr;
}
