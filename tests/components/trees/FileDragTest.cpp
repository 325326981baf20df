// Files dropped on the owner window are listed with their names and
// extensions.
#include "components/trees/Filedrag.h"
#include "platform/controls/Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The helper sends an enter event and then a drop event synchronously, and returns whether the
// drop was accepted.
bool drop(QWidget& window, const QStringList& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    // A drop reaches the window that took the drag when it entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

TEST(FileDrag, DroppedFilesAreListedWithNamesAndExtensions)
{
    TForm form;
    // The drag is created with the form as its owner, and the test expects this alone to turn on
    // drops for the form.
    auto* drag = new TFileDrag(&form);
    int drops = 0;
    drag->OnDrop = [&](TObject*) { ++drops; };
    EXPECT_TRUE(drag->EnableDrop());
    EXPECT_TRUE(form.acceptDrops());

    EXPECT_TRUE(drop(form, {"/data/in/report.2024.pdf", "/data/in/README", "/tmp/photo.PNG"}));
    // A single drop of three files raises OnDrop once.
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(drag->FileCount(), 3);
    EXPECT_EQ(drag->NameWithPath().toQStringList(),
              (QStringList{"/data/in/report.2024.pdf", "/data/in/README", "/tmp/photo.PNG"}));
    EXPECT_EQ(drag->NameOnly().toQStringList(), (QStringList{"report.2024.pdf", "README", "photo.PNG"}));
    // The extension is everything after the first dot of the file name: "report.2024.pdf" gives
    // "2024.pdf", "README" gives an empty text, and the case of "PNG" is kept.
    EXPECT_EQ(drag->Extension().toQStringList(), (QStringList{"2024.pdf", "", "PNG"}));

    // A second drop replaces the lists.
    drop(form, {"/a/b.txt"});
    // The count is 1, not 4, so the second drop replaced the earlier lists instead of adding to
    // them.
    EXPECT_EQ(drag->FileCount(), 1);
    EXPECT_EQ(drag->NameOnly().toQStringList(), QStringList{"b.txt"});
}

TEST(FileDrag, NothingIsTakenWhileDropIsOff)
{
    TForm form;
    auto* drag = new TFileDrag(&form);
    int drops = 0;
    drag->OnDrop = [&](TObject*) { ++drops; };
    // Switching drop off also clears acceptDrops on the form, so the drop below raises no OnDrop.
    drag->SetEnableDrop(false);
    EXPECT_FALSE(form.acceptDrops());
    drop(form, {"/a/b.txt"});
    EXPECT_EQ(drops, 0);
    drag->SetEnableDrop(true);
    drop(form, {"/a/b.txt"});
    EXPECT_EQ(drops, 1);
}

TEST(FileDrag, WithoutAWindowedOwnerDropIsOff)
{
    TFileDrag alone;
    // With no owner window there is nothing to take drops, so EnableDrop reports false.
    EXPECT_FALSE(alone.EnableDrop());
    alone.HandleDrop({"/x/y.z"}); // a drop handed in directly still lists
    EXPECT_EQ(alone.NameOnly().toQStringList(), QStringList{"y.z"});
}

TEST(FileDrag, RemovedDragLeavesTheWindowWithoutDrops)
{
    TForm form;
    auto* drag = new TFileDrag(&form);
    EXPECT_TRUE(form.acceptDrops());
    // Deleting the drag clears acceptDrops on the form, and the helper's drop then comes back
    // unaccepted.
    delete drag;
    EXPECT_FALSE(form.acceptDrops());
    EXPECT_FALSE(drop(form, {"/a/b.txt"}));
}

} // namespace
