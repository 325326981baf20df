#pragma once
// Small pictures for the report tests.
#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"

#include <QString>

namespace reporttest {

// A page of `widthMM` x `heightMM` (in 0.01 mm) with a little drawing on it
// that differs by `seed`.
inline TMetafile makePage(int seed, int widthMM = 21000, int heightMM = 29700)
{
    TMetafile page;
    page.SetMMWidth(widthMM);
    page.SetMMHeight(heightMM);
    TMetafileCanvas canvas(page);
    canvas.Brush.Style = TCanvasBrush::bsClear;
    canvas.Font.SetName(QStringLiteral("Arial"));
    canvas.Font.SetHeight(-13);
    canvas.TextOut(40, 40, QStringLiteral("Page %1").arg(seed));
    canvas.Brush.Style = TCanvasBrush::bsSolid;
    canvas.Brush.Color = RGB(200, 220, 255);
    canvas.Rectangle(40, 80 + seed, 300, 120 + seed);
    canvas.Finish();
    return page;
}

} // namespace reporttest
