#pragma once
// TCustomTreeView: the program's tree view control. A QTreeWidget of
// TTreeNode items that is also a stand-in control with the platform tree
// view's properties and events: node images from an image list, state
// images drawn left of them, editing of node texts, sorting, tool-tips for
// texts that do not fit, and the change, expand and collapse events (the
// "-ing" events may refuse the change).

#include "components/trees/ImgList.h"
#include "components/trees/TreeNodes.h"
#include "platform/controls/QtControl.h"

#include <QTreeWidget>

class TCustomTreeView;

enum TSortType { stNone, stData, stText, stBoth };
extern const TEnumInfo kSortTypeInfo;

using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;
using TTVChangingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVExpandedEvent = TEvent<TObject*, TTreeNode*>;
using TTVExpandingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVEditingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVEditedEvent = TEvent<TObject*, TTreeNode*, QString&>;
// Sender, node 1, node 2, data, comparison (negative, 0, positive).
using TTVCompareEvent = TEvent<TObject*, TTreeNode*, TTreeNode*, int, int&>;
// Sender, mouse position, handled.
using TContextPopupEvent = TEvent<TObject*, QPoint, bool&>;

class TCustomTreeView : public TQtControl<QTreeWidget, TWinControl>, public TImageIndexSource {
    QV_CLASS(TCustomTreeView)
public:
    static constexpr int kStateImageWidth = 16;

    explicit TCustomTreeView(TComponent* owner = nullptr);
    ~TCustomTreeView() override;

    TTreeNodes* Items() { return &m_items; }
    const TTreeNodes* Items() const { return &m_items; }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // The node at a point of the view (viewport coordinates), or nullptr.
    TTreeNode* GetNodeAt(int x, int y) const;
    void FullExpand();
    void FullCollapse();
    // Sorts every level by OnCompare, else by text.
    void AlphaSort();

    // --- Images ---
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* list);
    TImageList* StateImages() const { return m_stateImages; }
    void SetStateImages(TImageList* list);
    QIcon iconAt(int index) const override;
    // The picture of a state index; none for 0 and below.
    virtual QIcon stateIconAt(int index) const;
    // Where a node's state image is drawn (an empty rectangle when it has
    // none), in viewport coordinates.
    QRect stateImageRect(const TTreeNode* node) const;

    // --- Look and behaviour ---
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool on) { m_autoExpand = on; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    int ChangeDelay() const { return m_changeDelay; }
    void SetChangeDelay(int ms) { m_changeDelay = std::max(0, ms); }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool on);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool on) { m_hotTrack = on; }
    int Indent() const { return indentation(); }
    void SetIndent(int indent) { setIndentation(std::max(0, indent)); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool RightClickSelect() const { return m_rightClickSelect; }
    void SetRightClickSelect(bool on) { m_rightClickSelect = on; }
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool on) { m_rowSelect = on; viewport()->update(); }
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool on);
    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool on) { m_showLines = on; viewport()->update(); }
    bool ShowRoot() const { return m_showRoot; }
    void SetShowRoot(bool on);
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType type);
    bool ToolTips() const { return m_toolTips; }
    void SetToolTips(bool on) { m_toolTips = on; }
    // The tool-tip shown at a viewport point: the full text of a node that
    // does not fit, empty when none is shown.
    QString toolTipAt(const QPoint& pos) const;

    // --- Events ---
    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandedEvent OnCollapsed;
    TTVExpandingEvent OnCollapsing;
    TTVExpandedEvent OnExpanded;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnDeletion;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCompareEvent OnCompare;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    TContextPopupEvent OnContextPopup;

    void Loaded() override;

protected:
    // Whether tool-tips for texts that do not fit are shown.
    virtual bool toolTipsShown() const { return m_toolTips; }
    void Notification(TComponent* component, TOperation operation) override;
    bool fillsBackground() const override { return false; }
    void applyBackground() override;
    bool viewportEvent(QEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    int compareNodes(TTreeNode* a, TTreeNode* b) const;
    // A node was expanded (by the user or in code) and allowed to: fires
    // OnExpanded. Trees that fill levels on demand read them here first.
    virtual void Expand(TTreeNode* node) { OnExpanded(this, node); }

private:
    class Delegate;
    friend class Delegate;
    void watchImages(TImageList*& slot, TImageList* list);
    void currentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void itemExpandedChanged(QTreeWidgetItem* item, bool expanded);
    void sortChildren(QTreeWidgetItem* parent);
    void applyRootDecoration();

    TTreeNodes m_items;
    TImageList* m_images = nullptr;
    TImageList* m_stateImages = nullptr;
    bool m_autoExpand = false;
    TBorderStyle m_borderStyle = bsSingle;
    int m_borderWidth = 0;
    int m_changeDelay = 0;
    bool m_hideSelection = true;
    bool m_hotTrack = false;
    bool m_readOnly = false;
    bool m_rightClickSelect = false;
    bool m_rowSelect = false;
    bool m_showButtons = true;
    bool m_showLines = true;
    bool m_showRoot = true;
    TSortType m_sortType = stNone;
    bool m_toolTips = true;
    bool m_reverting = false; // undoing a change an "-ing" event refused
};
