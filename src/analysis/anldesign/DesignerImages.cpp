/*
 * Draws the inspectors' tree images in code and returns them as one new list of 16 images, each 16
 * by 16 on a transparent ground. Index 0 is a framed rectangle with a dark band along its top,
 * index 1 is a folder-like shape, and indexes 2 to 15 are coloured marks whose hue and shape both
 * change from one index to the next.
 */
#include "analysis/anldesign/DesignerImages.h"

#include "components/trees/ImgList.h"

#include <QImage>
#include <QPainter>

TImageList* MakeInspectorImages()
{
    auto* list = new TImageList(nullptr);
    list->SetWidth(16);
    list->SetHeight(16);
    // The window, a folder-like group, then marks of distinct hues and
    // shapes, so that neighbouring kinds differ at a glance.
    for (int index = 0; index < 16; ++index) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (index == 0) {
            painter.setPen(Qt::darkBlue);
            painter.setBrush(QColor(220, 230, 250));
            painter.drawRect(1, 2, 13, 11);
            painter.fillRect(2, 3, 12, 3, Qt::darkBlue);
        } else if (index == 1) {
            painter.setPen(QColor(150, 110, 20));
            painter.setBrush(QColor(245, 205, 90));
            painter.drawRect(1, 4, 13, 9);
            painter.drawRect(1, 2, 6, 2);
        } else {
            // The hue steps 47 degrees per index and wraps at 360, so neighbours land far apart on
            // the colour wheel: index 2 gives 94, index 8 gives 376 % 360 = 16.
            const QColor colour = QColor::fromHsv((index * 47) % 360, 170, 200);
            painter.setPen(colour.darker(160));
            painter.setBrush(colour);
            // The shape cycles with the index: index 2 gives a triangle, 3 a circle, 4 a square,
            // then the cycle repeats.
            switch (index % 3) {
            case 0: painter.drawEllipse(2, 2, 12, 12); break;
            case 1: painter.drawRect(2, 2, 11, 11); break;
            default: painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)})); break;
            }
        }
        // The painter is ended before Add takes the image, so every stroke is already in the image
        // that is stored.
        painter.end();
        list->Add(image);
    }
    return list;
}
