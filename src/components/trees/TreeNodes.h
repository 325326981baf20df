#pragma once
// TTreeNodes: the nodes of a tree view as one persistent value (the tree
// view's Items property). Nodes are numbered in tree order (depth first).
//
// Stored in component streams as the defined property "Items.Data", in the
// platform's node layout (little endian): the Int32 number of top-level
// nodes, then each node depth first as an Int32 size followed by that many
// bytes: ImageIndex, SelectedIndex, StateIndex, OverlayIndex, a data slot
// (always 0: objects are not stored) and the child count, all Int32, then
// the text as a short string (length byte, up to 255 code page 1252
// characters). The size is 25 plus the text's length.

#include "components/trees/TreeNode.h"
#include "platform/classlib/Persistent.h"

#include <functional>

class QTreeWidget;

class TTreeNodes : public TPersistent {
    QV_CLASS(TTreeNodes)
public:
    // How deep a stored tree may nest before reading refuses it.
    static constexpr int kMaxStoredDepth = 256;

    explicit TTreeNodes(QTreeWidget* tree);
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    QTreeWidget* tree() const { return m_tree; }

    // Number of nodes at every level.
    int Count() const;
    // The node at position `index` in tree order, or nullptr.
    TTreeNode* Item(int index) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    TTreeNode* GetFirstNode() const;

    // A new last child of `parent` (a new last top-level node for nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const QString& text, TObject* data);
    // A new last sibling of `sibling` (top level for nullptr).
    TTreeNode* Add(TTreeNode* sibling, const QString& text);
    // A new node placed just before `sibling` (at the end of the top level for nullptr).
    TTreeNode* Insert(TTreeNode* sibling, const QString& text);
    // Frees a node and its children; `OnDeletion` is told of each, children first.
    void Delete(TTreeNode* node);
    void Clear();

    // Calls `visit` for every node in tree order.
    void forEach(const std::function<void(TTreeNode*)>& visit) const;

    // Told of every node about to be freed by Delete or Clear.
    std::function<void(TTreeNode*)> OnDeletion;
    // Told after nodes were added.
    std::function<void(TTreeNode*)> OnAdded;

    // Copies the nodes (texts, indexes, data) of another TTreeNodes.
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    // The stored form, and reading it back (raises EReadError on bad data).
    QByteArray SaveData() const;
    void LoadData(const QByteArray& data);

private:
    void notifyDeletion(TTreeNode* node);

    QTreeWidget* m_tree;
};
