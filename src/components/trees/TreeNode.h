#pragma once
// TTreeNode: an item of the program's tree views with the platform's node
// vocabulary: an image and a selected image by index, a state image, and a
// data object attached to the node. The icon comes from the tree view's
// image list, so a node only stores indexes. The state image (check boxes
// of the check tree) is drawn by the tree view's delegate: index -1 or 0
// shows none.

#include "platform/classlib/TObject.h"

#include <QIcon>
#include <QTreeWidgetItem>

// Implemented by tree views that own an image list.
class TImageIndexSource {
public:
    virtual ~TImageIndexSource() = default;
    virtual QIcon iconAt(int index) const = 0;
};

class TTreeNode : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    explicit TTreeNode(const QString& text = QString());

    QString Text() const { return text(0); }
    void SetText(const QString& text) { setText(0, text); }

    int ImageIndex() const { return m_image; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index);
    // Both images at once, as most nodes use one picture for both.
    void SetImages(int index);
    int StateIndex() const { return m_state; }
    void SetStateIndex(int index);
    int OverlayIndex() const { return m_overlay; }
    void SetOverlayIndex(int index) { m_overlay = index; }

    TObject* Data() const { return m_data; }
    void SetData(TObject* data) { m_data = data; }

    TTreeNode* Parent() const;
    int Count() const { return childCount(); }
    TTreeNode* Item(int index) const;
    int Index() const;
    int Level() const;
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    TTreeNode* GetFirstChild() const { return Item(0); }
    bool HasChildren() const { return childCount() > 0; }
    // The next node in tree order (depth first), or nullptr after the last.
    TTreeNode* GetNext() const;
    // Adds a child node at the end and returns it.
    TTreeNode* AddChild(const QString& text);

    QVariant data(int column, int role) const override;

private:
    int m_image = -1;
    int m_selected = -1;
    int m_state = -1;
    int m_overlay = -1;
    TObject* m_data = nullptr;
};

// The node of a tree widget item, or nullptr for items of another kind.
TTreeNode* asTreeNode(QTreeWidgetItem* item);
