// The ordinary tree view: finding nodes, tool-tips, events that may refuse
// a change, sorting and the nodes' stored form.
#include "components/trees/MyTreeV.h"
#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QtEndian>

namespace {

TEST(MyTreeView, FindsNodesByExactText)
{
    TMyTreeView tree;
    // Builds Project with Databases/Orders and Data Forms/Orders, so the text Orders appears twice
    // at the same depth in different branches.
    TTreeNode* root = tree.Items()->AddChild(nullptr, QStringLiteral("Project"));
    TTreeNode* bases = tree.Items()->AddChild(root, QStringLiteral("Databases"));
    TTreeNode* orders = tree.Items()->AddChild(bases, QStringLiteral("Orders"));
    TTreeNode* forms = tree.Items()->AddChild(root, QStringLiteral("Data Forms"));
    TTreeNode* orders2 = tree.Items()->AddChild(forms, QStringLiteral("Orders"));
    (void)orders2;

    // Databases was added before Data Forms, so its Orders comes first in tree order and is the
    // node returned.
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("Orders")), orders) << "the first in tree order";
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("orders")), nullptr) << "letter case counts";
    // The trailing space means no match: texts are compared whole, neither trimmed nor matched by
    // prefix.
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("Orders ")), nullptr);
    EXPECT_TRUE(tree.NodeExists(QStringLiteral("Data Forms")));
    EXPECT_FALSE(tree.NodeExists(QStringLiteral("data forms")));
    EXPECT_TRUE(tree.ChildExists(bases, QStringLiteral("Orders")));
    // Orders sits two levels below root, so ChildExists on root does not find it.
    EXPECT_FALSE(tree.ChildExists(root, QStringLiteral("Orders"))) << "only direct children";
    // A null parent does not stand for the top level: Project is a top-level node, yet the answer
    // is false.
    EXPECT_FALSE(tree.ChildExists(nullptr, QStringLiteral("Project")));
}

TEST(MyTreeView, ToolTipsForTextsThatDoNotFitOnlyWhenSwitchedOn)
{
    TMyTreeView tree;
    // A width of 80 pixels is too narrow for the long text but wide enough for Ok.
    tree.SetBounds(0, 0, 80, 100);
    TTreeNode* longNode =
        tree.Items()->AddChild(nullptr, QStringLiteral("A node text far too long to fit into the narrow view"));
    TTreeNode* shortNode = tree.Items()->AddChild(nullptr, QStringLiteral("Ok"));
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // The points are the centres of the two rows as laid out once the window is exposed.
    const QPoint onLong = tree.visualItemRect(longNode).center();
    const QPoint onShort = tree.visualItemRect(shortNode).center();

    EXPECT_FALSE(tree.ShowToolTip());
    EXPECT_EQ(tree.toolTipAt(onLong), QString()) << "tool-tips are off in a new tree";
    tree.SetShowToolTip(true);
    EXPECT_EQ(tree.toolTipAt(onLong), longNode->Text());
    EXPECT_EQ(tree.toolTipAt(onShort), QString()) << "a text that fits needs none";
    // Turning off SetToolTips silences the tips even though ShowToolTip is still on, so both
    // switches must be on for a tip to show.
    tree.SetToolTips(false);
    EXPECT_EQ(tree.toolTipAt(onLong), QString());
}

TEST(MyTreeView, ChangingAndExpandingMayBeRefused)
{
    TMyTreeView tree;
    TTreeNode* a = tree.Items()->AddChild(nullptr, QStringLiteral("A"));
    TTreeNode* b = tree.Items()->AddChild(nullptr, QStringLiteral("B"));
    tree.Items()->AddChild(a, QStringLiteral("A1"));
    QStringList log;
    // Selecting b is refused, while selecting any other node, here a, is allowed.
    tree.OnChanging = [&](TObject*, TTreeNode* node, bool& allow) { allow = node != b; };
    tree.OnChange = [&](TObject*, TTreeNode* node) { log << QStringLiteral("change ") + node->Text(); };
    // Every expansion is refused until this handler is cleared.
    tree.OnExpanding = [&](TObject*, TTreeNode*, bool& allow) { allow = false; };
    tree.OnExpanded = [&](TObject*, TTreeNode* node) { log << QStringLiteral("expanded ") + node->Text(); };

    tree.SetSelected(a);
    tree.SetSelected(b);
    // The log checked below has no entry for B, so a refused change raises no OnChange either.
    EXPECT_EQ(tree.Selected(), a) << "the refused change is undone";
    a->setExpanded(true);
    EXPECT_FALSE(a->isExpanded());
    tree.OnExpanding.clear();
    a->setExpanded(true);
    EXPECT_TRUE(a->isExpanded());
    // The refused expansion left no entry; only the allowed one reached OnExpanded.
    EXPECT_EQ(log, (QStringList{"change A", "expanded A"}));
}

TEST(MyTreeView, SortedTreeKeepsEachLevelInOrder)
{
    TMyTreeView tree;
    // The nodes are added out of order and in mixed letter case before sorting is switched on.
    for (const char* text : {"Delta", "alpha", "Charlie", "Bravo"})
        tree.Items()->AddChild(nullptr, QString::fromLatin1(text));
    // Switching the sort type on sorts the existing nodes at once. Because alpha lands before
    // Bravo, the text order ignores letter case.
    tree.SetSortType(stText);
    auto order = [&] {
        QStringList texts;
        // forEach visits nodes in tree order, which for these top-level nodes is the order they
        // are shown in.
        tree.Items()->forEach([&](TTreeNode* n) { texts << n->Text(); });
        return texts;
    };
    EXPECT_EQ(order(), (QStringList{"alpha", "Bravo", "Charlie", "Delta"}));
    tree.Items()->AddChild(nullptr, QStringLiteral("Beta"));
    EXPECT_EQ(order(), (QStringList{"alpha", "Beta", "Bravo", "Charlie", "Delta"})) << "a new node goes in place";

    // A comparison handler decides the order when one is assigned.
    tree.OnCompare = [](TObject*, TTreeNode* x, TTreeNode* y, int, int& result) {
        // Orders nodes by text length: Beta has 4 characters, alpha, Bravo and Delta have 5, and
        // Charlie has 7. The order among equal lengths is not checked.
        result = int(x->Text().size()) - int(y->Text().size());
    };
    // AlphaSort sorts again, now using OnCompare in place of the text order.
    tree.AlphaSort();
    EXPECT_EQ(order().first(), QStringLiteral("Beta"));
    EXPECT_EQ(order().last(), QStringLiteral("Charlie"));
}

TEST(MyTreeView, DeletingTellsOfEveryNodeChildrenFirst)
{
    TMyTreeView tree;
    TTreeNode* a = tree.Items()->AddChild(nullptr, QStringLiteral("A"));
    tree.Items()->AddChild(a, QStringLiteral("A1"));
    tree.Items()->AddChild(nullptr, QStringLiteral("B"));
    QStringList deleted;
    tree.OnDeletion = [&](TObject*, TTreeNode* node) { deleted << node->Text(); };
    // Deleting A raises OnDeletion for its child A1 before A itself.
    tree.Items()->Delete(a);
    EXPECT_EQ(deleted, (QStringList{"A1", "A"}));
    // Count covers nodes at every level, so once A and A1 are gone only B remains.
    EXPECT_EQ(tree.Items()->Count(), 1);
    tree.Items()->Clear();
    EXPECT_EQ(deleted.last(), QStringLiteral("B"));
    EXPECT_EQ(tree.Items()->Count(), 0);
}

TEST(TreeNodes, StoredLayoutOfOneNode)
{
    TMyTreeView tree;
    TTreeNode* node = tree.Items()->AddChild(nullptr, QStringLiteral("Caf\u00e9"));
    node->SetImageIndex(4);
    node->SetSelectedIndex(5);
    node->SetStateIndex(3);
    const QByteArray data = tree.Items()->SaveData();
    // The data holds one top-level count, one node size, six 32-bit fields, a length byte and 4
    // caption bytes: 4 + 4 + 24 + 1 + 4 = 37.
    ASSERT_EQ(data.size(), 4 + 4 + 24 + 1 + 4);
    auto at = [&](int offset) { return qFromLittleEndian<qint32>(data.constData() + offset); };
    EXPECT_EQ(at(0), 1);      // top-level nodes
    // The node size covers the 24 field bytes and the 5 caption bytes but not its own four bytes.
    EXPECT_EQ(at(4), 25 + 4); // node size
    EXPECT_EQ(at(8), 4);      // image
    EXPECT_EQ(at(12), 5);     // selected image
    EXPECT_EQ(at(16), 3);     // state image
    // The overlay index was never set, so it is stored as -1.
    EXPECT_EQ(at(20), -1);    // overlay
    EXPECT_EQ(at(24), 0);     // data slot
    EXPECT_EQ(at(28), 0);     // children
    // The caption is a length byte followed by one byte per character, so é takes a single byte.
    EXPECT_EQ(data.mid(32), QByteArray("\x04" "Caf\xe9"));
}

TEST(TreeNodes, DamagedDataIsRefusedAndLeavesNoNodes)
{
    TMyTreeView source;
    TTreeNode* a = source.Items()->AddChild(nullptr, QStringLiteral("A"));
    source.Items()->AddChild(a, QStringLiteral("A1"));
    const QByteArray good = source.Items()->SaveData();

    TMyTreeView tree;
    tree.Items()->LoadData(good);
    // Count is 2 because A1 is counted along with A.
    EXPECT_EQ(tree.Items()->Count(), 2);

    QByteArray cut = good.left(good.size() - 1);
    QByteArray hugeCount = good;
    // Offset 4 skips the top-level count. The next 24 bytes are A's size and five of its fields,
    // which lands on A's child count.
    qToLittleEndian<qint32>(1000000, hugeCount.data() + 4 + 24); // A claims a million children
    QByteArray badSize = good;
    // A node size of 7 is too small to hold the node's 24 bytes of fields.
    qToLittleEndian<qint32>(7, badSize.data() + 4);
    QByteArray trailing = good + QByteArray("x");
    // The first bad buffer follows a good load of two nodes, and the count must still drop to 0,
    // so a refused load clears the tree instead of keeping the old nodes. The single byte is too
    // short to hold the top-level count.
    for (const QByteArray& bad : {cut, hugeCount, badSize, trailing, QByteArray("\x01")}) {
        EXPECT_THROW(tree.Items()->LoadData(bad), EReadError);
        EXPECT_EQ(tree.Items()->Count(), 0);
    }
}

} // namespace
