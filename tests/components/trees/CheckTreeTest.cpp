// The check tree's states: clicks on boxes, the options that carry a state
// to children and parents, and the operations the dataset windows use.
#include "components/trees/ChkTreeV.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

// The fixture builds a five-node tree in which root has no box (StateIndex -1) and the other four
// nodes start unchecked.
class CheckTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.SetBounds(0, 0, 300, 300);
        // Counting change events lets each test tell clicks, which raise the event, from states
        // set in code, which are expected to raise none.
        tree.OnChangeCheckState = [this](TObject*) { ++changes; };
        // Filters (no box)
        //   Group (box)
        //     Leaf A, Leaf B (boxes)
        //   Single (box)
        root = tree.Items()->AddChild(nullptr, QStringLiteral("Filters"));
        group = tree.Items()->AddChild(root, QStringLiteral("Group"));
        leafA = tree.Items()->AddChild(group, QStringLiteral("Leaf A"));
        leafB = tree.Items()->AddChild(group, QStringLiteral("Leaf B"));
        single = tree.Items()->AddChild(root, QStringLiteral("Single"));
        // Root is left out of this loop, so it keeps StateIndex -1, the state of a node that never
        // had a box.
        for (TTreeNode* n : {group, leafA, leafB, single})
            tree.SetNodeCheckState(n, csUnchecked);
        // The tree is expanded and shown so that item rects are laid out and the simulated clicks
        // land on real rows.
        tree.FullExpand();
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    // A left click at the middle of the node's box, or of its text.
    void clickBox(TTreeNode* node)
    {
        const QRect box = tree.stateImageRect(node);
        // An empty rect means the node has no box to click, and the message names the failing
        // node.
        ASSERT_FALSE(box.isEmpty()) << node->Text().toStdString();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }
    void clickText(TTreeNode* node)
    {
        const QRect item = tree.visualItemRect(node);
        // The click point is three pixels inside the right end of the row, well away from the box
        // at its left.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(item.right() - 3, item.center().y()));
    }
    // StateIndex is -1 for a node that never had a box; otherwise it holds one of the cs… values.
    int state(TTreeNode* node) const { return node->StateIndex(); }

    TCheckTreeView tree;
    TTreeNode* root = nullptr;
    TTreeNode* group = nullptr;
    TTreeNode* leafA = nullptr;
    TTreeNode* leafB = nullptr;
    TTreeNode* single = nullptr;
    int changes = 0;
};

TEST_F(CheckTree, NextStateTable)
{
    const struct {
        bool allowGrayed;
        int from;
        int to;
    } table[] = {
        {false, csUnchecked, csChecked}, {false, csGrayed, csChecked}, {false, csChecked, csUnchecked},
        {true, csUnchecked, csGrayed},   {true, csGrayed, csChecked},  {true, csChecked, csUnchecked},
    };
    for (const auto& row : table) {
        tree.SetAllowGrayed(row.allowGrayed);
        EXPECT_EQ(tree.NextCheckState(row.from), row.to) << "grayed " << row.allowGrayed << " from " << row.from;
    }
}

TEST_F(CheckTree, ClickOnABoxMovesItsStateAndTellsOnce)
{
    clickBox(single);
    EXPECT_EQ(state(single), csChecked);
    // Each click raises the change event exactly once.
    EXPECT_EQ(changes, 1);
    clickBox(single);
    EXPECT_EQ(state(single), csUnchecked);
    EXPECT_EQ(changes, 2);

    // Without the grayed state a grayed box is checked by a click.
    tree.SetNodeCheckState(single, csGrayed);
    clickBox(single);
    EXPECT_EQ(state(single), csChecked);

    // With it, an unchecked box goes through grayed first.
    tree.SetAllowGrayed(true);
    tree.SetNodeCheckState(single, csUnchecked);
    clickBox(single);
    EXPECT_EQ(state(single), csGrayed);
    clickBox(single);
    EXPECT_EQ(state(single), csChecked);
    clickBox(single);
    EXPECT_EQ(state(single), csUnchecked);
    // The total is six: two clicks, then one, then three. The SetNodeCheckState calls in between
    // add nothing.
    EXPECT_EQ(changes, 6);
}

TEST_F(CheckTree, ClicksOutsideABoxChangeNothing)
{
    clickText(single);
    EXPECT_EQ(state(single), csUnchecked);
    const QRect item = tree.visualItemRect(root);
    // Four pixels inside the left edge of the root row is where a box would be, but root has none.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(item.left() + 4, item.center().y()));
    EXPECT_EQ(state(root), -1) << "a node without a box gets none";
    // The point (150, 290) lies below the five rows, so the click hits no node.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(150, 290)); // below the nodes
    EXPECT_EQ(changes, 0);
}

TEST_F(CheckTree, BoxOfANodeWithAPictureIsLeftOfThePicture)
{
    TImageList images;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    images.Add(picture);
    images.Add(picture);
    tree.SetImages(&images);
    // Two identical pictures are added, and single is given the one at index 1.
    single->SetImages(1);
    // Pending events are processed so that the new picture is laid out before the rects are read.
    QApplication::processEvents();

    const QRect box = tree.stateImageRect(single);
    const QRect item = tree.visualItemRect(single);
    // The box starts at the row's left edge, with the picture to its right.
    EXPECT_EQ(box.left(), item.left());
    // A click on the picture, just right of the box, is no click on the box.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(box.right() + 6, box.center().y()));
    EXPECT_EQ(state(single), csUnchecked);
    clickBox(single);
    EXPECT_EQ(state(single), csChecked);
}

TEST_F(CheckTree, AutoCheckAndUncheckCarryTheStateToDirectChildren)
{
    // With AutoCheckChild on, checking group also checks leafA and leafB.
    tree.SetAutoCheckChild(true);
    clickBox(group);
    EXPECT_EQ(state(group), csChecked);
    EXPECT_EQ(state(leafA), csChecked);
    EXPECT_EQ(state(leafB), csChecked);

    // Unchecking leaves the children alone unless asked to.
    clickBox(group);
    EXPECT_EQ(state(group), csUnchecked);
    EXPECT_EQ(state(leafA), csChecked);

    tree.SetAutoUnCheckChild(true);
    // These two clicks take group from unchecked to checked (the children are already checked) and
    // back to unchecked. With AutoUnCheckChild now on, that uncheck reaches both leaves.
    clickBox(group);
    clickBox(group);
    EXPECT_EQ(state(leafA), csUnchecked);
    EXPECT_EQ(state(leafB), csUnchecked);

    // Without the options the children keep their states.
    tree.SetAutoCheckChild(false);
    // Group goes from unchecked to checked, but with AutoCheckChild off the leaves stay unchecked.
    clickBox(group);
    EXPECT_EQ(state(leafA), csUnchecked);
}

TEST_F(CheckTree, ChildrenWithoutABoxFollowTheirParentToo)
{
    tree.SetAutoCheckChild(true);
    tree.SetAutoUnCheckChild(true);
    // These are the two ways a node can lack a box: the csNoBox state and a raw StateIndex of -1.
    // Both leaves still follow group.
    tree.SetNodeCheckState(leafA, csNoBox);
    leafB->SetStateIndex(-1);
    clickBox(group);
    EXPECT_EQ(state(group), csChecked);
    EXPECT_EQ(state(leafA), csChecked);
    EXPECT_EQ(state(leafB), csChecked);
    clickBox(group);
    EXPECT_EQ(state(leafA), csUnchecked);
    EXPECT_EQ(state(leafB), csUnchecked);
}

TEST_F(CheckTree, AutoGrayParentFollowsTheChildren)
{
    tree.SetAutoGrayParent(true);
    // With leafA checked and leafB unchecked, group turns grayed. Checking leafB turns it checked,
    // and unchecking leafA turns it grayed again.
    clickBox(leafA);
    EXPECT_EQ(state(group), csGrayed) << "children differ";
    clickBox(leafB);
    EXPECT_EQ(state(group), csChecked) << "children agree";
    clickBox(leafA);
    EXPECT_EQ(state(group), csGrayed);
    EXPECT_EQ(state(root), -1) << "the grandparent is not touched";

    // A parent without a box takes the state of its children all the same.
    clickBox(single);
    EXPECT_EQ(state(root), csGrayed) << "Group grayed, Single checked";
    // Group is set from code here, so root is recomputed only by the next click. That click
    // unchecks single, leaving both of root's children unchecked.
    tree.SetNodeCheckState(group, csUnchecked);
    clickBox(single);
    EXPECT_EQ(state(root), csUnchecked) << "both children unchecked";
}

TEST_F(CheckTree, AllowChildOnlyTakesTheBoxesOfParents)
{
    tree.SetNodeCheckState(single, csChecked);
    // AllowChildOnly takes the box from group, the one node with children that had a box, leaves
    // root at -1, and resets every leaf to unchecked, including the checked single.
    tree.SetAllowChildOnly(true);
    EXPECT_EQ(state(group), csNoBox);
    EXPECT_EQ(state(root), -1) << "a node that never had a box keeps none";
    EXPECT_EQ(state(leafA), csUnchecked);
    EXPECT_EQ(state(single), csUnchecked) << "changing the option resets every box";
    EXPECT_TRUE(tree.stateImageRect(group).isEmpty());
    clickBox(leafA);
    EXPECT_EQ(state(leafA), csChecked);

    // Turning the option off gives group an unchecked box again, while root stays without one.
    tree.SetAllowChildOnly(false);
    EXPECT_EQ(state(group), csUnchecked) << "parents get their box back";
    EXPECT_EQ(state(root), -1);
    EXPECT_EQ(state(leafA), csUnchecked);
}

TEST_F(CheckTree, SwitchingGrayedOffUnchecksEveryNodeNeitherCheckedNorUnchecked)
{
    tree.SetAllowGrayed(true);
    tree.SetNodeCheckState(leafA, csGrayed);
    tree.SetNodeCheckState(leafB, csChecked);
    tree.SetNodeCheckState(group, csNoBox);
    // Turning grayed off makes leafA unchecked and gives group (csNoBox) and root (-1) unchecked
    // boxes, while leafB keeps its checked state. None of this raises an event.
    tree.SetAllowGrayed(false);
    EXPECT_EQ(state(leafA), csUnchecked);
    EXPECT_EQ(state(leafB), csChecked);
    EXPECT_EQ(state(single), csUnchecked);
    EXPECT_EQ(state(group), csUnchecked) << "a node without a box gets an unchecked one";
    EXPECT_EQ(state(root), csUnchecked);
    EXPECT_EQ(changes, 0);
}

TEST_F(CheckTree, StatesSetFromCodeRaiseNoEvent)
{
    tree.SetNodeCheckState(leafA, csChecked);
    // A state of 4 and a null node are both ignored, so leafA stays checked.
    tree.SetNodeCheckState(leafA, 4); // ignored
    tree.SetNodeCheckState(nullptr, csChecked);
    EXPECT_EQ(tree.GetNodeCheckState(leafA), csChecked);
    // GetNodeCheckState reports 0 both for root, which has no box, and for a null node.
    EXPECT_EQ(tree.GetNodeCheckState(root), 0);
    EXPECT_EQ(tree.GetNodeCheckState(nullptr), 0);

    // SetAllCheckState skips root, which has no box, and sets the other four nodes without raising
    // an event.
    tree.SetAllCheckState(csChecked);
    EXPECT_EQ(state(root), -1);
    for (TTreeNode* n : {group, leafA, leafB, single})
        EXPECT_EQ(state(n), csChecked);
    EXPECT_EQ(changes, 0);
}

TEST_F(CheckTree, FindsNodesByTextThenTrimmedTextAndByData)
{
    TTreeNode* padded = tree.Items()->AddChild(root, QStringLiteral("  Orders  "));
    // No text equals "Orders" yet, so the padded node is found by its trimmed text. Once an exact
    // match exists, it wins over the trimmed one.
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("Orders")), padded);
    TTreeNode* exact = tree.Items()->AddChild(root, QStringLiteral("Orders"));
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("Orders")), exact) << "an exact text wins";
    // The search is case-sensitive, so "orders" matches neither node.
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("orders")), nullptr);

    TObject marker;
    leafB->SetData(&marker);
    EXPECT_EQ(tree.FindNodeByData(&marker), leafB);
    // A null pointer matches root, the first node, whose data was never set.
    EXPECT_EQ(tree.FindNodeByData(nullptr), root);
}

} // namespace
