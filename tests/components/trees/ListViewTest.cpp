// The list view: its items in the platform's stored layout (golden bytes),
// hostile item data, check boxes, item data that is never an address in a
// stream, and captions edited in place.
#include "components/trees/ListView.h"
#include "components/trees/RegisterTrees.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/RegisterControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QtEndian>

namespace {

QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Two filters as the export dialog keeps them: a checked one with two
// sub-items and an item without any.
QByteArray goldenItems()
{
    // Each caption and sub-item is a length byte followed by its characters: 6 for Orders, 12 for
    // 1NAME;0CITY; and 1 for the comma. The fourth 32-bit field, 12 bytes into the item, is the
    // sub-item count, 2 here. The fifth, 16 bytes in, is the data slot and holds 0.
    QByteArray item1 = int32(2) + int32(1) + int32(-1) + int32(2) + int32(0) + QByteArray("\x06Orders")
                       + QByteArray("\x0c" "1NAME;0CITY;") + QByteArray("\x01,");
    // The second item has no sub-items, so its count field is 0 and only its caption follows the
    // fields.
    QByteArray item2 = int32(-1) + int32(-1) + int32(-1) + int32(0) + int32(0) + QByteArray("\x01" "B");
    QByteArray images("\xff\xff\xff\xff", 4); // one Int16 -1 per sub-item
    QByteArray body = int32(2) + item1 + item2 + images;
    // The leading size counts its own four bytes. Item 1 is 20 + 7 + 13 + 2 = 42 bytes and item 2
    // is 20 + 2 = 22, so the body is 4 + 42 + 22 + 4 = 72 and the size field holds 76.
    return int32(qint32(4 + body.size())) + body;
}

class ListViewTest : public ::testing::Test {
protected:
    // Classes are registered before each test so that ReadComponent can create a TListView from
    // the class name stored in the stream.
    void SetUp() override
    {
        registerClasslibClasses();
        registerControlClasses();
        registerTreeClasses();
    }

    // Builds the two items that goldenItems describes. The data pointer goes into the first item's
    // data slot so that the tests can show it is never written out.
    static void fill(TListView& view, TObject* data)
    {
        TListItem* orders = view.Items()->Add(QStringLiteral("Orders"), {QStringLiteral("1NAME;0CITY;"), QStringLiteral(",")});
        orders->SetImageIndex(2);
        orders->SetChecked(true);
        orders->SetData(data);
        view.Items()->Add(QStringLiteral("B"));
    }
};

TEST_F(ListViewTest, ItemsAreStoredInThePlatformLayout)
{
    TObject marker;
    TListView view;
    view.SetName(QStringLiteral("ListViewExports"));
    view.SetViewStyle(vsReport);
    view.SetCheckboxes(true);
    fill(view, &marker);
    EXPECT_EQ(view.Items()->SaveData().toHex(), goldenItems().toHex()) << "the data slot holds 0, not the address";

    // In the component stream: the nested property "Items.Data", binary.
    const QByteArray stream = WriteComponent(&view);
    // The leading 10 is the length of Items.Data, which is how the stream stores the property
    // name.
    const QByteArray name("\x0aItems.Data");
    const qsizetype at = stream.indexOf(name);
    ASSERT_GE(at, 0);
    const qsizetype value = at + name.size();
    EXPECT_EQ(int(std::uint8_t(stream[value])), 10) << "binary value";
    // After the one type byte comes a 32-bit length, which must equal the 76 bytes of the golden
    // data.
    EXPECT_EQ(qFromLittleEndian<qint32>(stream.constData() + value + 1), goldenItems().size());
    // The data itself starts 5 bytes past the name: one type byte and four length bytes.
    EXPECT_EQ(stream.mid(value + 5, goldenItems().size()).toHex(), goldenItems().toHex());

    // Read back by class name: items, sub-items, checks; no data.
    std::unique_ptr<TComponent> made(ReadComponent(stream, nullptr));
    auto* copy = dynamic_cast<TListView*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Checkboxes());
    EXPECT_EQ(copy->ViewStyle(), vsReport);
    ASSERT_EQ(copy->Items()->Count(), 2);
    EXPECT_EQ(copy->Item(0)->Caption(), QStringLiteral("Orders"));
    EXPECT_EQ(copy->Item(0)->SubItems(), QStringList({"1NAME;0CITY;", ","}));
    EXPECT_TRUE(copy->Item(0)->Checked());
    EXPECT_EQ(copy->Item(0)->ImageIndex(), 2);
    // The data slot was written as 0, so the read item has no data even though the original item
    // pointed at marker.
    EXPECT_EQ(copy->Item(0)->Data(), nullptr);
    EXPECT_FALSE(copy->Item(1)->Checked());
    // Writing the copy gives the same bytes, so the read neither loses nor changes anything the
    // writer stores.
    EXPECT_EQ(WriteComponent(copy), stream);

    // An empty list stores no item data at all.
    TListView empty;
    EXPECT_LT(WriteComponent(&empty).indexOf("Items.Data"), 0);
}

TEST_F(ListViewTest, StoredDataIsNeverReadBackAsAnAddress)
{
    QByteArray data = goldenItems();
    // Offset 8 skips the total size and the item count, and 16 more bytes reach the first item's
    // data slot. Even a nonzero value there must read back as a null pointer.
    qToLittleEndian<qint32>(0x12345678, data.data() + 8 + 16); // the first item's data slot
    TListView view;
    view.Items()->LoadData(data);
    ASSERT_EQ(view.Items()->Count(), 2);
    EXPECT_EQ(view.Item(0)->Data(), nullptr);
}

TEST_F(ListViewTest, CaptionsAreCutAt255Characters)
{
    TListView view;
    // The caption has 300 characters and the sub-item 256, both more than a one-byte length can
    // hold.
    view.Items()->Add(QString(300, QLatin1Char('x')), {QString(256, QLatin1Char('y'))});
    TListView copy;
    copy.Items()->LoadData(view.Items()->SaveData());
    // Both come back cut to 255 characters, the largest value a length byte can give.
    EXPECT_EQ(copy.Item(0)->Caption().size(), 255);
    EXPECT_EQ(copy.Item(0)->SubItems().value(0).size(), 255);
}

TEST_F(ListViewTest, DamagedItemDataIsRefusedAndLeavesNoItems)
{
    const QByteArray good = goldenItems();
    // Copies the golden data and overwrites one 32-bit field at the given offset.
    auto with = [&good](qsizetype at, qint32 v) {
        QByteArray b = good;
        qToLittleEndian(v, b.data() + at);
        return b;
    };
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"total size does not match", with(0, good.size() + 1)},
        {"more items than bytes", with(4, 1000000)},
        {"negative item count", with(4, -1)},
        {"negative sub-item count", with(8 + 12, -1)},
        {"sub-item count beyond the data", with(8 + 12, 200)},
        {"sub-item pictures missing", good.left(good.size() - 2)},
        {"cut inside a caption", good.left(30)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        QByteArray data = c.data;
        // Every case except the size mismatch gets its total size rewritten to its real length, so
        // a cut buffer fails for its named reason and not because of the size. Data shorter than 4
        // bytes, the empty case, is left as it is. For the caption case, 30 bytes end inside the
        // first caption, just after its length byte at offset 28 and the letter O.
        if (data.size() >= 4 && qstrcmp(c.name, "total size does not match") != 0)
            qToLittleEndian<qint32>(qint32(data.size()), data.data()); // only the named fault remains
        TListView view;
        // The existing item shows that a refused load leaves the list empty, holding neither old
        // nor partly read items.
        view.Items()->Add(QStringLiteral("old"));
        EXPECT_THROW(view.Items()->LoadData(data), EReadError) << c.name;
        EXPECT_EQ(view.Items()->Count(), 0) << c.name;
    }
}

TEST_F(ListViewTest, CheckBoxesShowAndTellTheirChanges)
{
    TListView view;
    int changes = 0;
    TListItem* changed = nullptr;
    // The handler also checks that every change it receives is a state change.
    view.OnChange = [&](TObject*, TListItem* item, TItemChange change) {
        ++changes;
        changed = item;
        EXPECT_EQ(change, ctState);
    };
    TListItem* item = view.Items()->Add(QStringLiteral("Series 1"));
    // Without check boxes the item has no check-state role at all, so no box is drawn.
    EXPECT_FALSE(item->data(0, Qt::CheckStateRole).isValid()) << "no box without check boxes";
    view.SetCheckboxes(true);
    EXPECT_EQ(item->data(0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // What a click on the box does.
    item->setData(0, Qt::CheckStateRole, int(Qt::Checked));
    EXPECT_TRUE(item->Checked());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changed, item);
    item->SetChecked(false); // from code: no event
    EXPECT_EQ(changes, 1);
}

TEST_F(ListViewTest, CaptionsAreEditedInPlaceUnlessReadOnly)
{
    TListView view;
    view.SetViewStyle(vsReport);
    view.Columns()->Add()->SetCaption(QStringLiteral("Column"));
    TListItem* item = view.Items()->Add(QStringLiteral("Old name"), {QStringLiteral("sub")});
    view.show();
    // The line editor needs a shown window, so the test waits until the view is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QString seen;
    // Allowing the edit in OnEditing is what lets EditCaption open the line editor.
    view.OnEditing = [](TObject*, TListItem*, bool& allow) { allow = true; };
    // OnEdited receives the typed text by reference. Whatever it leaves there, here the trimmed
    // text, becomes the caption.
    view.OnEdited = [&](TObject*, TListItem*, QString& text) {
        seen = text;
        text = text.trimmed();
    };
    ASSERT_TRUE(view.EditCaption(item));
    // EditCaption opened a line editor as a child of the view; it is looked up here so that text
    // can be typed into it.
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("  New name  "));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits after the key
    EXPECT_EQ(seen, QStringLiteral("  New name  "));
    EXPECT_EQ(item->Caption(), QStringLiteral("New name")) << "the handler's text is stored";

    // A handler that refuses makes EditCaption return false. After the handler is cleared,
    // read-only mode refuses the edit on its own.
    view.OnEditing = [](TObject*, TListItem*, bool& allow) { allow = false; };
    EXPECT_FALSE(view.EditCaption(item));
    view.OnEditing.clear();
    view.SetReadOnly(true);
    EXPECT_FALSE(view.EditCaption(item));
}

TEST_F(ListViewTest, LargeIconStyleShowsCaptionsOnly)
{
    TListView view;
    view.Columns()->Add()->SetCaption(QStringLiteral("Source"));
    view.Columns()->Add()->SetCaption(QStringLiteral("Type"));
    view.SetViewStyle(vsReport);
    EXPECT_FALSE(view.isHeaderHidden());
    EXPECT_FALSE(view.isColumnHidden(1));
    // Switching to the icon style hides the header and the second column and sets 32-by-32 icons.
    view.SetViewStyle(vsIcon);
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_EQ(view.iconSize(), QSize(32, 32));
}

} // namespace
