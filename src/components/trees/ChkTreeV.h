#pragma once
// TCheckTreeView: a tree view whose nodes carry three-state check boxes,
// kept as their state image index: -1 or 0 no box, 1 unchecked, 2 grayed,
// 3 checked. A click on a node's box moves it to its next state; options
// let checking a node check or uncheck its children and gray its parent.

#include "components/trees/CustomTreeV.h"

enum TCheckState { csNoBox = 0, csUnchecked = 1, csGrayed = 2, csChecked = 3 };

class TCheckTreeView : public TCustomTreeView {
    QV_CLASS(TCheckTreeView)
public:
    explicit TCheckTreeView(TComponent* owner = nullptr);

    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool on);
    bool AllowChildOnly() const { return m_allowChildOnly; }
    void SetAllowChildOnly(bool on);
    bool AutoCheckChild() const { return m_autoCheckChild; }
    void SetAutoCheckChild(bool on) { m_autoCheckChild = on; }
    bool AutoUnCheckChild() const { return m_autoUnCheckChild; }
    void SetAutoUnCheckChild(bool on) { m_autoUnCheckChild = on; }
    bool AutoGrayParent() const { return m_autoGrayParent; }
    void SetAutoGrayParent(bool on) { m_autoGrayParent = on; }

    // Sets a state of 0 to 3; other values and a missing node are ignored.
    // Raises no event.
    void SetNodeCheckState(TTreeNode* node, int state);
    // 1, 2 or 3; 0 for a node without a box or no node.
    int GetNodeCheckState(const TTreeNode* node) const;
    // Gives every node that may have a box (state index not negative) the state.
    void SetAllCheckState(int state);
    // The first node whose text equals `text`, else the first whose text
    // without leading and trailing blanks does, else nullptr.
    TTreeNode* FindNodeByText(const QString& text) const;
    // The first node whose data is `data`, or nullptr.
    TTreeNode* FindNodeByData(const TObject* data) const;

    // The state a click on a node's box leads to.
    int NextCheckState(int state) const;
    // What a click on the box of `node` does: the next state, the children
    // and parent rules, then OnChangeCheckState. Nothing for a node without a box.
    void ToggleNode(TTreeNode* node);

    QIcon stateIconAt(int index) const override;
    void Loaded() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    TNotifyEvent OnChangeCheckState;

private:
    bool m_allowGrayed = false;
    bool m_allowChildOnly = false;
    bool m_autoCheckChild = false;
    bool m_autoUnCheckChild = false;
    bool m_autoGrayParent = false;
    QIcon m_stateIcons[4];
};
