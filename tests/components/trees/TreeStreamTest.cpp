// Forms holding the tree and list views, the image list, the folder
// chooser and the file drop are written to a component stream and read
// back; the check tree settles its boxes after loading.
#include "components/trees/BrowsFld.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/Filedrag.h"
#include "components/trees/LstVSort.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/RegisterTrees.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"
#include "platform/controls/RegisterControls.h"

#include <gtest/gtest.h>

namespace {

class TreeStream : public ::testing::Test {
protected:
    // Classes are registered so that ReadComponent can create each stored component from its class
    // name.
    void SetUp() override
    {
        registerClasslibClasses();
        registerControlClasses();
        registerTreeClasses();
    }

    // Creates a component owned by the form and names it; the stream writes it under that name,
    // and the test finds it by that name. Only controls also get the form as their parent, which
    // places them inside it.
    template <class T>
    static T* make(TForm& form, const char* name)
    {
        auto* c = new T(&form);
        c->SetName(QString::fromLatin1(name));
        if constexpr (std::is_base_of_v<TControl, T>)
            c->SetParent(&form);
        return c;
    }

    // The filter tree of a dataset window: a root and three groups
    // without boxes, and leaves with boxes.
    static TCheckTreeView* filterTree(TForm& form)
    {
        // The view is set to read-only so that the copy can show the setting is carried through
        // the stream.
        auto* tree = make<TCheckTreeView>(form, "TreeViewFilters");
        tree->SetReadOnly(true);
        TTreeNode* root = tree->Items()->AddChild(nullptr, QStringLiteral("Filters"));
        TTreeNode* all = tree->Items()->AddChild(root, QStringLiteral("All the Records"));
        tree->Items()->AddChild(root, QStringLiteral("Estern Filters"));
        TTreeNode* personal = tree->Items()->AddChild(root, QStringLiteral("Personal Filters"));
        TTreeNode* mine = tree->Items()->AddChild(personal, QStringLiteral("Mine"));
        TTreeNode* grayed = tree->Items()->AddChild(personal, QStringLiteral("Half"));
        TTreeNode* zero = tree->Items()->AddChild(personal, QStringLiteral("Zero"));
        (void)all;
        // The leaves get the states that the second test writes and reads back. The root and the
        // groups get no state here.
        mine->SetStateIndex(csChecked);
        grayed->SetStateIndex(csGrayed);
        zero->SetStateIndex(0);
        return tree;
    }
};

TEST_F(TreeStream, FormWithViewsRoundTrips)
{
    TForm original;
    original.SetName(QStringLiteral("FormAttach"));
    original.SetBounds(0, 0, 500, 400);
    // Two 16-by-16 pictures in different colours, so reading back the second one shows the images
    // kept both their order and their content.
    auto* images = make<TImageList>(original, "ImageListTree");
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    images->Add(picture);
    picture.fill(Qt::green);
    images->Add(picture);

    auto* tree = make<TMyTreeView>(original, "TreeProject");
    tree->SetBounds(0, 0, 200, 300);
    tree->SetImages(images);
    tree->SetShowToolTip(true);
    tree->SetIndent(25);
    TTreeNode* root = tree->Items()->AddChild(nullptr, QStringLiteral("Project"));
    // The value 1 passed to SetImages shows up as the selected index on the copy.
    root->SetImages(1);
    tree->Items()->AddChild(root, QStringLiteral("Databases"))->SetImageIndex(0);

    auto* list = make<TColSortListView>(original, "ListViewAttach");
    list->SetBounds(210, 0, 280, 200);
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption(QStringLiteral("File"));
    TListColumn* size = list->Columns()->Add();
    size->SetCaption(QStringLiteral("Size"));
    size->SetWidth(80);
    size->SetAlignment(taRightJustify);

    auto* browse = make<TBrowserFold>(original, "BrowserFold1");
    browse->SetTitle(QStringLiteral("Choose the folder"));
    browse->SetRootFolder(foPersonal);
    // The default option set with the edit box added; it is compared as a whole after reading.
    browse->SetOptions(kDefaultBrowseOptions | browseFlag(bfEditBox));

    auto* drag = make<TFileDrag>(original, "FileDrag1");
    drag->SetEnableDrop(false);

    const QByteArray bytes = WriteComponent(&original);
    TForm copy;
    // Reading into an existing form fills it with new components that carry the names stored in
    // the stream.
    ReadComponent(bytes, &copy);
    // Writing the copy again gives the same bytes, so every stored property survived the round
    // trip.
    EXPECT_EQ(WriteComponent(&copy), bytes);

    auto* treeCopy = dynamic_cast<TMyTreeView*>(copy.FindComponent(QStringLiteral("TreeProject")));
    ASSERT_NE(treeCopy, nullptr);
    // The image-list reference is resolved by name to the copy's own image list, not left pointing
    // at the original.
    EXPECT_EQ(treeCopy->Images(), copy.FindComponent(QStringLiteral("ImageListTree")));
    ASSERT_NE(treeCopy->Images(), nullptr);
    EXPECT_EQ(treeCopy->Images()->Count(), 2);
    EXPECT_EQ(treeCopy->Images()->GetImage(1).pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(treeCopy->ShowToolTip());
    EXPECT_EQ(treeCopy->Indent(), 25);
    ASSERT_EQ(treeCopy->Items()->Count(), 2);
    EXPECT_EQ(treeCopy->Items()->Item(1)->Text(), QStringLiteral("Databases"));
    EXPECT_EQ(treeCopy->Items()->Item(1)->Parent(), treeCopy->Items()->Item(0));
    EXPECT_EQ(treeCopy->Items()->Item(0)->SelectedIndex(), 1);

    auto* listCopy = dynamic_cast<TColSortListView*>(copy.FindComponent(QStringLiteral("ListViewAttach")));
    ASSERT_NE(listCopy, nullptr);
    ASSERT_EQ(listCopy->Columns()->Count(), 2);
    EXPECT_EQ(listCopy->Columns()->Items(1)->Caption(), QStringLiteral("Size"));
    EXPECT_EQ(listCopy->Columns()->Items(1)->Width(), 80);
    // The column captions reach the header item, so they show as column titles and are not only
    // stored values.
    EXPECT_EQ(listCopy->headerItem()->text(1), QStringLiteral("Size"));
    EXPECT_EQ(listCopy->ViewStyle(), vsReport);

    auto* browseCopy = dynamic_cast<TBrowserFold*>(copy.FindComponent(QStringLiteral("BrowserFold1")));
    ASSERT_NE(browseCopy, nullptr);
    EXPECT_EQ(browseCopy->Title(), QStringLiteral("Choose the folder"));
    EXPECT_EQ(browseCopy->RootFolder(), foPersonal);
    EXPECT_EQ(browseCopy->Options(), kDefaultBrowseOptions | browseFlag(bfEditBox));

    auto* dragCopy = dynamic_cast<TFileDrag*>(copy.FindComponent(QStringLiteral("FileDrag1")));
    ASSERT_NE(dragCopy, nullptr);
    EXPECT_FALSE(dragCopy->EnableDrop());
    // EnableDrop set to false is applied to the form after loading, so the form accepts no drops.
    EXPECT_FALSE(copy.acceptDrops());
}

TEST_F(TreeStream, CheckTreeSettlesItsBoxesAfterLoading)
{
    // Each row gives the two options, the states expected after loading for the grayed leaf and
    // the leaf without a box, and the state stored for Personal Filters together with the state
    // expected for it.
    const struct {
        bool allowGrayed;
        bool childOnly;
        int half;     // the stored grayed leaf
        int zero;     // the stored leaf without a box
        int personalStored; // the group that has children
        int personal;
    } cases[] = {
        {false, false, csUnchecked, csUnchecked, -1, -1},
        {true, false, csGrayed, csGrayed, csGrayed, csGrayed},
        {false, true, csUnchecked, csUnchecked, csGrayed, csNoBox},
        {false, true, csUnchecked, csUnchecked, -1, -1},
    };
    // The rows in order: with neither option, both unusual leaves read back unchecked. With
    // AllowGrayed, both read back grayed and a grayed group stays grayed. With AllowChildOnly, a
    // grayed group comes back with no box, and a group stored with no state still has none.
    for (const auto& c : cases) {
        TForm original;
        original.SetName(QStringLiteral("FormTable"));
        TCheckTreeView* tree = filterTree(original);
        tree->SetAllowGrayed(c.allowGrayed);
        tree->SetAllowChildOnly(c.childOnly);
        // The option setters reset the boxes; store the states under test.
        TTreeNode* personal = tree->FindNodeByText(QStringLiteral("Personal Filters"));
        // The first three items and Personal Filters are set back to no state; only then is the
        // row's state for Personal Filters stored.
        for (TTreeNode* n : {tree->Items()->Item(0), tree->Items()->Item(1), tree->Items()->Item(2), personal})
            n->SetStateIndex(-1);
        personal->SetStateIndex(c.personalStored);
        tree->FindNodeByText(QStringLiteral("Mine"))->SetStateIndex(csChecked);
        tree->FindNodeByText(QStringLiteral("Half"))->SetStateIndex(csGrayed);
        tree->FindNodeByText(QStringLiteral("Zero"))->SetStateIndex(0);
        // Only this write records the states; the checks below come from what loading does to
        // them.
        const QByteArray bytes = WriteComponent(&original);

        TForm copy;
        ReadComponent(bytes, &copy);
        auto* read = dynamic_cast<TCheckTreeView*>(copy.FindComponent(QStringLiteral("TreeViewFilters")));
        ASSERT_NE(read, nullptr);
        // ReadOnly, AllowGrayed and AllowChildOnly all come through the stream unchanged.
        EXPECT_TRUE(read->ReadOnly());
        EXPECT_EQ(read->AllowGrayed(), c.allowGrayed);
        EXPECT_EQ(read->AllowChildOnly(), c.childOnly);
        // The checked leaf reads back checked in every row.
        EXPECT_EQ(read->FindNodeByText(QStringLiteral("Mine"))->StateIndex(), csChecked);
        EXPECT_EQ(read->FindNodeByText(QStringLiteral("Half"))->StateIndex(), c.half);
        EXPECT_EQ(read->FindNodeByText(QStringLiteral("Zero"))->StateIndex(), c.zero);
        EXPECT_EQ(read->FindNodeByText(QStringLiteral("Personal Filters"))->StateIndex(), c.personal);
        // The root stays without a box in every row.
        EXPECT_EQ(read->FindNodeByText(QStringLiteral("Filters"))->StateIndex(), -1);
    }
}

} // namespace
