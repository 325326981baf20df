#pragma once
// A chart's picture as files and clipboard data: a bitmap, an enhanced
// metafile and a Windows metafile (both holding the picture as one
// device-independent bitmap), and printing on one page.

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QString>

class QPrinter;
class TDBChart;

namespace chartout {

// The documents of a picture.
QByteArray EmfOf(const QImage& image);
QByteArray WmfOf(const QImage& image);

// Writes the chart, at its shown size, to a file; raises EWriteError
// naming the file when it cannot be written (an old file stays whole).
void SaveToBitmapFile(TDBChart& chart, const QString& path);
void SaveToMetafile(TDBChart& chart, const QString& path);
void SaveToMetafileEnh(TDBChart& chart, const QString& path);

// Puts the chart on the clipboard: as a picture, and as an enhanced
// metafile (with the picture beside it for programs that take only those).
void CopyToClipboardBitmap(TDBChart& chart);
void CopyToClipboardMetafile(TDBChart& chart);
// The clipboard type of an enhanced metafile.
extern const char* const kEmfMimeType;

// Prints the chart on one page of `printer` in that orientation; the
// printer's orientation is given back afterwards.
void Print(TDBChart& chart, QPrinter& printer, QPageLayout::Orientation orientation);

} // namespace chartout
