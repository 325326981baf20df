/*
 * Implements the check-box tree: it draws its own three check pictures, which take the place of
 * any StateImages list, and keeps each node's check state in its state index. A click reaches
 * ToggleNode through MouseUp, which applies the next state and the child and parent rules, then
 * fires the change event. The AllowGrayed and AllowChildOnly setters rewrite existing states at
 * once. While loading they leave that to Loaded, which normalises every node after the base
 * class's Loaded. The other public methods read, set or search nodes without raising events.
 */
#include "components/trees/ChkTreeV.h"

#include "components/trees/CustomTreeVProps.h"

#include <QPainter>
#include <QPixmap>

QV_DEFINE_CLASS(TCheckTreeView, TCustomTreeView, [](TClassBuilder<TCheckTreeView>& b) {
    b.boolean(QStringLiteral("AllowGrayed"), &TCheckTreeView::AllowGrayed, &TCheckTreeView::SetAllowGrayed, false);
    b.boolean(QStringLiteral("AllowChildOnly"), &TCheckTreeView::AllowChildOnly, &TCheckTreeView::SetAllowChildOnly,
              false);
    b.boolean(QStringLiteral("AutoCheckChild"), &TCheckTreeView::AutoCheckChild, &TCheckTreeView::SetAutoCheckChild,
              false);
    b.boolean(QStringLiteral("AutoUnCheckChild"), &TCheckTreeView::AutoUnCheckChild,
              &TCheckTreeView::SetAutoUnCheckChild, false);
    b.boolean(QStringLiteral("AutoGrayParent"), &TCheckTreeView::AutoGrayParent, &TCheckTreeView::SetAutoGrayParent,
              false);
    b.event(QStringLiteral("OnChangeCheckState"), &TCheckTreeView::OnChangeCheckState);
    publishTreeView(b, false);
})

namespace {
// A 16 x 16 check box picture: a sunken white square, with a tick, or a
// gray square for the grayed state.
QIcon checkBoxPicture(int state)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(state == csGrayed ? QColor(192, 192, 192) : QColor(Qt::white));
    p.drawRect(2, 2, 11, 11);
    // The grayed state gets a dark gray tick on the gray square, the checked state a black one.
    if (state == csChecked || state == csGrayed) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(state == csChecked ? QColor(Qt::black) : QColor(96, 96, 96), 2));
        p.drawPolyline(QPolygon({QPoint(4, 7), QPoint(7, 10), QPoint(12, 4)}));
    }
    return QIcon(pm);
}
} // namespace

TCheckTreeView::TCheckTreeView(TComponent* owner) : TCustomTreeView(owner)
{
    // Index 0 is never shown (no box); 1 and 0 share the unchecked picture.
    m_stateIcons[0] = checkBoxPicture(csUnchecked);
    m_stateIcons[1] = checkBoxPicture(csUnchecked);
    m_stateIcons[2] = checkBoxPicture(csGrayed);
    m_stateIcons[3] = checkBoxPicture(csChecked);
}

QIcon TCheckTreeView::stateIconAt(int index) const
{
    // Only 1 to 3 have a picture, so index 0 and negative indexes draw no box and add no width to
    // the row.
    if (index <= 0 || index > 3)
        return QIcon();
    return m_stateIcons[index];
}

void TCheckTreeView::SetAllowGrayed(bool on)
{
    if (on == m_allowGrayed)
        return;
    m_allowGrayed = on;
    if (on || isLoading())
        return; // Loaded settles the states
    // Without a grayed state every node that is neither unchecked nor
    // checked (grayed, or without a box) becomes unchecked.
    Items()->forEach([](TTreeNode* node) {
        if (node->StateIndex() != csUnchecked && node->StateIndex() != csChecked)
            node->SetStateIndex(csUnchecked);
    });
}

void TCheckTreeView::SetAllowChildOnly(bool on)
{
    if (on == m_allowChildOnly)
        return;
    m_allowChildOnly = on;
    if (isLoading())
        return; // Loaded settles the states
    // Nodes that never have a box (a negative state) keep none either way.
    Items()->forEach([on](TTreeNode* node) {
        if (node->StateIndex() < 0)
            return;
        // Every node that may have a box is reset and loses its check. With the option on, a
        // parent becomes 0 (no box) and a leaf 1; with it off, every such node becomes 1.
        node->SetStateIndex(on && node->HasChildren() ? csNoBox : csUnchecked);
    });
}

void TCheckTreeView::Loaded()
{
    TCustomTreeView::Loaded();
    // Settles each node once loading ends. States 1 and 3 stay and negatives become -1. 0, 2 and
    // values above 3 become 0 for a parent under AllowChildOnly, else 2 when AllowGrayed allows
    // it, else 1.
    Items()->forEach([this](TTreeNode* node) {
        const int state = node->StateIndex();
        if (state == csUnchecked || state == csChecked)
            return;
        if (state < 0)
            node->SetStateIndex(-1);
        else if (m_allowChildOnly && node->HasChildren())
            node->SetStateIndex(csNoBox);
        else
            node->SetStateIndex(m_allowGrayed ? csGrayed : csUnchecked);
    });
}

void TCheckTreeView::SetNodeCheckState(TTreeNode* node, int state)
{
    // Unlike ToggleNode, no child or parent rule is applied.
    if (!node || state < 0 || state > 3)
        return;
    node->SetStateIndex(state);
}

int TCheckTreeView::GetNodeCheckState(const TTreeNode* node) const
{
    if (!node)
        return 0;
    const int state = node->StateIndex();
    // Negative states, 0 and anything above 3 all read as 0.
    return state >= csUnchecked && state <= csChecked ? state : 0;
}

void TCheckTreeView::SetAllCheckState(int state)
{
    if (state < 0 || state > 3)
        return;
    Items()->forEach([state](TTreeNode* node) {
        // A state of 0 removes the box from every node it reaches.
        if (node->StateIndex() >= 0)
            node->SetStateIndex(state);
    });
}

// Two full passes let an exact match anywhere beat an earlier trimmed one. With nodes " Apple"
// then "Apple", a search for Apple returns the second. Only the node's text is trimmed, not
// `text`.
TTreeNode* TCheckTreeView::FindNodeByText(const QString& text) const
{
    TTreeNode* found = nullptr;
    Items()->forEach([&](TTreeNode* node) {
        if (!found && node->Text() == text)
            found = node;
    });
    if (found)
        return found;
    Items()->forEach([&](TTreeNode* node) {
        if (!found && node->Text().trimmed() == text)
            found = node;
    });
    return found;
}

// Compares pointers, so a nullptr `data` finds the first node that has no data.
TTreeNode* TCheckTreeView::FindNodeByData(const TObject* data) const
{
    TTreeNode* found = nullptr;
    Items()->forEach([&](TTreeNode* node) {
        if (!found && node->Data() == data)
            found = node;
    });
    return found;
}

int TCheckTreeView::NextCheckState(int state) const
{
    // With AllowGrayed the cycle is 1, 2, 3, 1, and any other value goes to 1. Without it, 3 goes
    // to 1 and everything else to 3, so a grayed node becomes checked.
    if (m_allowGrayed) {
        switch (state) {
        case csUnchecked: return csGrayed;
        case csGrayed: return csChecked;
        default: return csUnchecked;
        }
    }
    return state == csChecked ? csUnchecked : csChecked;
}

void TCheckTreeView::ToggleNode(TTreeNode* node)
{
    // Nodes with a state of 0 or below have no box; they are left alone and no event fires.
    if (!node || node->StateIndex() <= 0)
        return;
    const int state = NextCheckState(node->StateIndex());
    node->SetStateIndex(state);

    // The direct children follow the node, and the parent its children,
    // whether or not they had a box of their own.
    if ((m_autoCheckChild && state == csChecked) || (m_autoUnCheckChild && state == csUnchecked))
        for (int i = 0; i < node->Count(); ++i)
            if (TTreeNode* child = node->Item(i))
                child->SetStateIndex(state);

    // Only the direct parent is recomputed, not higher ancestors. It takes the first child's state
    // when every child shares it, else 2. Children at 3 and 1 make the parent 2; children all at 3
    // make it 3.
    TTreeNode* parent = node->Parent();
    if (m_autoGrayParent && parent) {
        const int first = parent->Item(0) ? parent->Item(0)->StateIndex() : state;
        bool same = true;
        for (int i = 1; i < parent->Count() && same; ++i)
            same = parent->Item(i) && parent->Item(i)->StateIndex() == first;
        parent->SetStateIndex(same ? first : csGrayed);
    }
    // Fires once per toggle, after the node, its children and its parent are updated.
    OnChangeCheckState(this);
}

void TCheckTreeView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTreeView::MouseUp(button, shift, x, y);
    // Mouse events of the view come in the coordinates of its item area.
    const QPoint pos(x, y);
    TTreeNode* node = GetNodeAt(pos.x(), pos.y());
    if (!node || node->StateIndex() <= 0)
        return;
    // Only a release inside the node's state image rectangle toggles; a release on the text does
    // nothing beyond the base handling.
    if (!stateImageRect(node).contains(pos))
        return;
    ToggleNode(node);
}
