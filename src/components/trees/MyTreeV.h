#pragma once
// TMyTreeView: the program's ordinary tree view (project tree, inspectors,
// alias manager, relation analyser): its tool-tips can be switched off and
// it finds nodes by their exact text.

#include "components/trees/CustomTreeV.h"

class TMyTreeView : public TCustomTreeView {
    QV_CLASS(TMyTreeView)
public:
    explicit TMyTreeView(TComponent* owner = nullptr);

    bool ShowToolTip() const { return m_showToolTip; }
    void SetShowToolTip(bool on) { m_showToolTip = on; }

    // Whether one of `node`'s direct children has exactly that text (false
    // for no node). Texts are compared exactly, letter case included.
    bool ChildExists(const TTreeNode* node, const QString& text) const;
    // Whether any node has exactly that text.
    bool NodeExists(const QString& text) const;
    // The first node in tree order with exactly that text, or nullptr.
    TTreeNode* FindNodeByText(const QString& text) const;

protected:
    bool toolTipsShown() const override { return m_showToolTip && ToolTips(); }

private:
    bool m_showToolTip = false;
};
