// The image combo box: item height from the image list, pictures drawn
// before the text, and the reference let go when the list goes.
#include "components/controls/ImgCbBox.h"
#include "components/trees/ImgList.h"
#include "platform/classlib/ComponentStream.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Makes an image of one colour, so a drawn picture can be found by testing single pixels.
QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(ImageComboBox, ItemHeightFollowsTheImagesAndTheReferenceIsDroppedWithTheList)
{
    TComponent owner;
    auto* combo = new TImageComboBox(&owner);
    // With no image list the height is 20; with a 24-pixel list it becomes 28, the image height
    // plus 4.
    EXPECT_EQ(combo->ItemHeight(), 20);
    auto* images = new TImageList(&owner);
    images->SetHeight(24);
    images->SetWidth(24);
    combo->SetImageList(images);
    EXPECT_EQ(combo->ItemHeight(), 28);
    // The list is deleted while the combo still refers to it; the combo must clear its pointer
    // instead of keeping a dangling one.
    delete images;
    EXPECT_EQ(combo->ImageList(), nullptr);
}

TEST(ImageComboBox, ItemsWithAPictureDrawItBeforeTheirText)
{
    TComponent owner;
    auto* combo = new TImageComboBox(&owner);
    auto* images = new TImageList(&owner);
    images->Add(solid(16, 16, Qt::red));
    combo->SetImageList(images);
    combo->Items()->Add("with picture");
    combo->Items()->Add("plain");

    // Canvas of one 200 x 20 item row, refilled white before each draw, so item 1's check cannot
    // see item 0's pixels.
    QImage canvas(200, 20, QImage::Format_ARGB32);
    auto draw = [&](int index) {
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        combo->DrawItem(p, index, QRect(0, 0, 200, 20), TOwnerDrawState{});
    };
    draw(0);
    // The red 16 x 16 picture covers x 5 to 20 and y 2 to 17: (5,2) and (20,17) are its corners,
    // and (4,2) lies just left of it.
    EXPECT_EQ(canvas.pixelColor(5, 2), QColor(Qt::red));   // the picture at x 5, y top + 2
    EXPECT_EQ(canvas.pixelColor(20, 17), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(4, 2), QColor(Qt::white));
    draw(1);
    EXPECT_EQ(canvas.pixelColor(5, 2), QColor(Qt::white)); // no picture for item 1
}

TEST(ImageComboBox, ImageListReferenceIsStoredByName)
{
    TComponent owner;
    owner.SetName("Form");
    auto* images = new TImageList(&owner);
    images->SetName("ImageListExp");
    auto* combo = new TImageComboBox(&owner);
    combo->SetName("CBExportMode");
    combo->SetImageList(images);
    const QByteArray stream = WriteComponent(combo);
    // Only the presence of both texts in the stream is checked, not where they sit in it.
    EXPECT_TRUE(stream.contains("ImageList"));
    EXPECT_TRUE(stream.contains("ImageListExp"));
}
