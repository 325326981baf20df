#include "analysis/anldesign/DotGridPattern.h"

#include "components/pattern/PatPanel.h"
#include "platform/classlib/Colors.h"

#include <QImage>

TPatternHolder* MakeDotGridPattern(TComponent* owner)
{
    // A 16 x 16 tile: black dots on white, the white shown as button face.
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(Qt::white);
    for (int y = 0; y < 16; y += 4)
        for (int x = 0; x < 16; x += 4)
            tile.setPixel(x, y, qRgb(0, 0, 0));
    auto* holder = new TPatternHolder(owner);
    holder->SetSubstColor(clWhite);
    holder->SetColor(clBtnFace);
    TBitmap bitmap;
    bitmap.setImage(tile);
    holder->SetPattern(bitmap);
    return holder;
}
