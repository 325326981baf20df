/*
 * Draws the four 16x16 node pictures of the relation tree with QPainter and adds them to a new
 * image list. The order of the Add calls is the image index each picture gets, and it has to match
 * relation::TNodeImage: group 0, table 1, detail 2, link 3.
 */
#include "dbtools/explorer/RelationImages.h"

#include "components/trees/ImgList.h"

#include <QImage>
#include <QPainter>

namespace {

QImage blank()
{
    // A transparent ARGB start, so only the strokes drawn later show over the tree's background.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage groupImage()
{
    QImage image = blank();
    QPainter p(&image);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 214, 90));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 6, 2);
    return image;
}

QImage tableImage()
{
    QImage image = blank();
    QPainter p(&image);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 11);
    p.fillRect(2, 3, 12, 3, QColor(0, 0, 160));
    p.drawLine(1, 9, 14, 9);
    p.drawLine(6, 6, 6, 13);
    return image;
}

QImage detailImage()
{
    // The detail picture is the table picture with a green downward arrow drawn over its lower
    // right corner.
    QImage image = tableImage();
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawLine(11, 8, 11, 14);
    p.drawLine(8, 11, 11, 14);
    p.drawLine(14, 11, 11, 14);
    return image;
}

QImage linkImage()
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 0, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 4.5, 8, 6));
    p.drawEllipse(QRectF(6.5, 5.5, 8, 6));
    return image;
}

} // namespace

TImageList* MakeRelationImages(TComponent* owner)
{
    auto* list = new TImageList(owner);
    // Reordering these calls shifts every index, and nodes then show the wrong picture.
    list->Add(groupImage());
    list->Add(tableImage());
    list->Add(detailImage());
    list->Add(linkImage());
    return list;
}
