/*
 * Registers TDBRecordPainter's published properties for the component stream, measures a dataset's
 * columns or card lines, and paints the title row and the current record into the metafiles of
 * report pictures. PrepareBands runs MeasureColumns (or MeasureCard in card mode) and then
 * PaintHeader; PaintRecord, or PaintCard in card mode, is then run once per record. Measuring
 * fills m_columnWidths, m_titleRowHeight, m_recordHeight, m_totalWidth and the card widths and
 * line height, and the paint methods only read them, so they draw with stale or initial sizes
 * unless a measurement came first. Every read of a field value is guarded, so one unreadable value
 * leaves a gap instead of stopping the report.
 */
#include "reports/DBRecPnt.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"
#include "platform/report/Canvas.h"
#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/QRPicture.h"

#include <QCoreApplication>
#include <algorithm>

// The names are listed in the order of the TRecPaintMode values, so the position of a name in the
// stream is the value it stands for.
const TEnumInfo& recPaintModeEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TRecPaintMode"), {"rpmNormal", "rpmCenter", "rpmStretch"}};
    return info;
}

// Every property is always stored: none has a default.
QV_DEFINE_CLASS(TDBRecordPainter, TComponent, [](auto& b) {
    // Each property passes std::nullopt, and PaintMode below passes an empty optional, as its
    // default value.
    b.component("DataSet", &TDBRecordPainter::DataSet, &TDBRecordPainter::SetDataSet);
    b.intIdent("ColorHead", colorIdentMap(), &TDBRecordPainter::ColorHead, &TDBRecordPainter::SetColorHead,
               std::nullopt);
    b.intIdent("ColorRec", colorIdentMap(), &TDBRecordPainter::ColorRec, &TDBRecordPainter::SetColorRec,
               std::nullopt);
    // The fonts and the string lists are registered with a getter only, so reading a stream fills
    // the objects the painter owns.
    b.object("FontHead", &TDBRecordPainter::FontHead);
    b.object("FontRec", &TDBRecordPainter::FontRec);
    b.integer("HOffSet", &TDBRecordPainter::HOffSet, &TDBRecordPainter::SetHOffSet, std::nullopt);
    b.integer("VOffSet", &TDBRecordPainter::VOffSet, &TDBRecordPainter::SetVOffSet, std::nullopt);
    b.integer("BandOffSet", &TDBRecordPainter::BandOffSet, &TDBRecordPainter::SetBandOffSet, std::nullopt);
    b.integer("CellBorder", &TDBRecordPainter::CellBorder, &TDBRecordPainter::SetCellBorder, std::nullopt);
    b.boolean("SizeOnHead", &TDBRecordPainter::SizeOnHead, &TDBRecordPainter::SetSizeOnHead, std::nullopt);
    b.boolean("SizeOnRec", &TDBRecordPainter::SizeOnRec, &TDBRecordPainter::SetSizeOnRec, std::nullopt);
    b.boolean("GridOnHead", &TDBRecordPainter::GridOnHead, &TDBRecordPainter::SetGridOnHead, std::nullopt);
    b.boolean("GridOnRec", &TDBRecordPainter::GridOnRec, &TDBRecordPainter::SetGridOnRec, std::nullopt);
    b.boolean("ShortTitle", &TDBRecordPainter::ShortTitle, &TDBRecordPainter::SetShortTitle, std::nullopt);
    b.boolean("ListPaint", &TDBRecordPainter::ListPaint, &TDBRecordPainter::SetListPaint, std::nullopt);
    b.boolean("PaintHead", &TDBRecordPainter::PaintHead, &TDBRecordPainter::SetPaintHead, std::nullopt);
    b.integer("MaxSizeToCent", &TDBRecordPainter::MaxSizeToCent, &TDBRecordPainter::SetMaxSizeToCent,
              std::nullopt);
    b.enumeration("PaintMode", recPaintModeEnumInfo(), &TDBRecordPainter::PaintMode,
                  &TDBRecordPainter::SetPaintMode, std::optional<TRecPaintMode>());
    b.strings("FieldList", &TDBRecordPainter::FieldList);
    b.strings("TitleList", &TDBRecordPainter::TitleList);
    b.strings("ShortTitleList", &TDBRecordPainter::ShortTitleList);
})

namespace {

// Before any measurement, ColumnWidth answers from 128 columns of 100 pixels each; MeasureColumns
// replaces these with one entry per field.
constexpr int kInitialColumns = 128;
constexpr int kInitialColumnWidth = 100;
// The number of records whose values can widen a column, so measuring a large dataset stays
// bounded.
constexpr int kMeasuredRecords = 100;
// Space between the title column and the value column of a card.
constexpr int kCardGap = 10;

// A canvas to measure text on; what it records is thrown away.
struct TMeasuringCanvas {
    // Declared before canvas: members are built in declaration order, and the canvas is bound to
    // this metafile.
    TMetafile scratch;
    TMetafileCanvas canvas{scratch};
    explicit TMeasuringCanvas(const TFont& font) { canvas.Font.Assign(font); }
};

// Only these three types get the centring rule in PaintRecord; every other non-date type is
// right-aligned.
bool isStringField(const TField* field)
{
    switch (field->DataType()) {
    case ftString: case ftFixedChar: case ftWideString: return true;
    default: return false;
    }
}

QString textOf(const TField* field) { return field->DisplayText(); }

// Turns an exclusive right and bottom edge into QRect's inclusive corners: cellRect(0, 0, 20, 16)
// spans pixels 0 to 19 by 0 to 15, which is 20 by 16.
QRect cellRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

TDBRecordPainter::TDBRecordPainter(TComponent* owner)
    : TComponent(owner), m_columnWidths(kInitialColumns, kInitialColumnWidth)
{
    m_fontHead.SetName(QStringLiteral("Times New Roman"));
    m_fontHead.SetSize(10);
    m_fontHead.SetStyle({fsBold, fsItalic});
    m_fontRec.SetName(QStringLiteral("Arial"));
}

TDBRecordPainter::~TDBRecordPainter() = default;

void TDBRecordPainter::SetDataSet(TDataSet* dataSet) { setReference(m_dataSet, dataSet); }

void TDBRecordPainter::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Without this the painter would keep pointing at a freed dataset; the methods that use
    // m_dataSet test it for null first.
    if (operation == TOperation::Remove && component == m_dataSet)
        m_dataSet = nullptr;
}

// Worked cases: "NAME" becomes "Name", "nAME" becomes "Name", "Name" stays, "x" becomes "X" and an
// empty name stays empty. The lower-case test covers only a to z, so a second character such as é
// still leads to capitalising.
QString TDBRecordPainter::MakeTitle(const QString& name)
{
    if (name.size() >= 2) {
        const QChar second = name.at(1);
        if (second >= QLatin1Char('a') && second <= QLatin1Char('z'))
            return name;
    }
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

// The order is: a short title found in ShortTitleList under the trimmed field name (only when
// ShortTitle is set), then a non-empty TitleList entry at the same index, then MakeTitle of the
// name. An index outside FieldList uses an empty name.
QString TDBRecordPainter::FieldTitle(int index) const
{
    const QString name = index >= 0 && index < m_fieldList.Count() ? m_fieldList[index].trimmed() : QString();
    if (m_shortTitle) {
        const QString shortTitle = m_shortTitleList.Values(name);
        if (!shortTitle.isEmpty())
            return shortTitle;
    }
    if (index >= 0 && index < m_titleList.Count() && !m_titleList[index].isEmpty())
        return m_titleList[index];
    return MakeTitle(name);
}

int TDBRecordPainter::ColumnWidth(int index) const
{
    if (index < 0 || index >= int(m_columnWidths.size()))
        return kInitialColumnWidth;
    return m_columnWidths[size_t(index)];
}

bool TDBRecordPainter::dataSetOpen() const { return m_dataSet && m_dataSet->Active(); }

// An exception from Open is swallowed; the result is whether the dataset ended up active.
bool TDBRecordPainter::openDataSet()
{
    if (!m_dataSet)
        return false;
    if (!m_dataSet->Active()) {
        try {
            m_dataSet->Open();
        } catch (const Exception&) {
            // A dataset that cannot be opened is simply not painted.
        }
    }
    return m_dataSet->Active();
}

// A FieldList the user filled is kept as it is; only an empty list takes every field name of the
// dataset.
void TDBRecordPainter::fillFieldList()
{
    if (m_fieldList.Count() == 0)
        m_fieldList.Assign(m_dataSet->FieldNames());
}

// Null when there is no dataset, the index is outside FieldList, or the trimmed name matches no
// field; the callers then skip that column or line.
TField* TDBRecordPainter::fieldAt(int index) const
{
    if (!m_dataSet || index < 0 || index >= m_fieldList.Count())
        return nullptr;
    return m_dataSet->FindField(m_fieldList[index].trimmed());
}

void TDBRecordPainter::forFirstRecords(const std::function<void()>& visit)
{
    // The destructor also runs when visit throws, so the dataset is always returned to its first
    // record and its controls are enabled again. An exception from First there is swallowed,
    // because a destructor must not throw.
    struct Controls {
        TDataSet* data;
        explicit Controls(TDataSet* d) : data(d) { data->DisableControls(); }
        ~Controls()
        {
            try {
                data->First();
            } catch (const Exception&) {
            }
            data->EnableControls();
        }
    } controls(m_dataSet);
    m_dataSet->First();
    for (int n = 0; n < kMeasuredRecords && !m_dataSet->Eof(); ++n) {
        visit();
        m_dataSet->Next();
    }
}

void TDBRecordPainter::MeasureColumns(TQRPicture* header, TQRPicture* record)
{
    // The heights are set before the dataset checks, so a painter with no dataset still gets them
    // from VOffSet and its fonts. Without PaintHead the title row is one pixel high.
    m_titleRowHeight = m_paintHead ? m_vOffSet - m_fontHead.Height() : 1;
    m_recordHeight = m_vOffSet - m_fontRec.Height();
    if (!m_dataSet)
        return;
    if (m_listPaint) {
        MeasureCard(header, record);
        return;
    }
    if (!openDataSet())
        return;
    fillFieldList();
    const int count = m_fieldList.Count();
    // Every width starts at zero and becomes the largest text width plus HOffSet over the title
    // and the measured values. For example, title 40 and widest value 55 with HOffSet 10 give 65.
    // With neither SizeOnHead nor SizeOnRec set, every width stays zero.
    m_columnWidths.assign(size_t(count), 0);

    if (m_sizeOnHead) {
        TMeasuringCanvas m(m_fontHead);
        for (int i = 0; i < count; ++i) {
            if (fieldAt(i))
                m_columnWidths[size_t(i)] = std::max(m_columnWidths[size_t(i)],
                                                     m.canvas.TextWidth(FieldTitle(i)) + m_hOffSet);
        }
    }
    if (m_sizeOnRec) {
        TMeasuringCanvas m(m_fontRec);
        forFirstRecords([&] {
            for (int i = 0; i < count; ++i) {
                try {
                    if (const TField* field = fieldAt(i))
                        m_columnWidths[size_t(i)] = std::max(m_columnWidths[size_t(i)],
                                                             m.canvas.TextWidth(textOf(field)) + m_hOffSet);
                } catch (const Exception&) {
                    // A value that cannot be read does not widen its column.
                }
            }
        });
    }
    // Each column adds its width plus another HOffSet: BandOffSet 5 with widths 65 and 30 and
    // HOffSet 10 gives 5 + 75 + 40 = 120.
    m_totalWidth = m_bandOffSet;
    for (int w : m_columnWidths)
        m_totalWidth += w + m_hOffSet;
}

// Card mode opens the dataset itself, since MeasureColumns leaves before its own open. The
// pictures are not used.
void TDBRecordPainter::MeasureCard(TQRPicture* header, TQRPicture* record)
{
    (void)header, (void)record;
    m_titleRowHeight = 1;
    if (!openDataSet())
        return;
    fillFieldList();
    const int count = m_fieldList.Count();
    // One line fits either font: every line takes the larger of the two heights, and four fields
    // with lines of 20 give a record 80 high.
    m_lineHeight = std::max(m_vOffSet - m_fontHead.Height(), m_vOffSet - m_fontRec.Height());
    m_recordHeight = count * m_lineHeight;

    m_titleColumnWidth = 0;
    // Titles are measured for every entry in FieldList, including names that match no field;
    // without PaintHead the title column is zero wide.
    if (m_paintHead) {
        TMeasuringCanvas m(m_fontHead);
        for (int i = 0; i < count; ++i)
            m_titleColumnWidth = std::max(m_titleColumnWidth, m.canvas.TextWidth(FieldTitle(i)) + m_hOffSet);
    }
    m_valueColumnWidth = 0;
    TMeasuringCanvas m(m_fontRec);
    forFirstRecords([&] {
        for (int i = 0; i < count; ++i) {
            try {
                if (const TField* field = fieldAt(i))
                    m_valueColumnWidth = std::max(m_valueColumnWidth, m.canvas.TextWidth(textOf(field)) + m_hOffSet);
            } catch (const Exception&) {
            }
        }
    });
    // The card's width is the two columns plus the gap between them, after the band offset.
    m_totalWidth = m_bandOffSet + m_titleColumnWidth + m_valueColumnWidth + kCardGap;
}

void TDBRecordPainter::PrepareBands(TQRPicture* header, TQRPicture* record, int bandWidth)
{
    if (!header || !record)
        throw EInvalidOperation(QCoreApplication::translate("TDBRecordPainter",
                                                            "The record painter needs a header and a record picture."));
    MeasureColumns(header, record);
    // In card mode the titles are painted inside each record, so the header picture is left alone.
    if (!m_listPaint && m_paintHead)
        PaintHeader(header, bandWidth);
}

// TotalWidth already includes BandOffSet. For example, band 600, total 200 and offset 5 give (600
// - 200) / 2 + 5 = 205. A table wider than the band gives a negative start, for example band 100
// and total 200 give -50.
int TDBRecordPainter::rowStart(int bandWidth) const
{
    if (m_paintMode == TRecPaintMode::rpmCenter)
        return (bandWidth - m_totalWidth) / 2 + m_bandOffSet;
    return m_bandOffSet;
}

// Stretch makes the picture as wide as the whole table, so no column is cut off; the other modes
// use the band's width.
int TDBRecordPainter::pictureWidth(int bandWidth) const
{
    return m_paintMode == TRecPaintMode::rpmStretch ? m_totalWidth : bandWidth;
}

// The fill is inset by CellBorder on every side. The brush is cleared again so that the text drawn
// next gets no background.
void TDBRecordPainter::drawCell(TCanvas& canvas, int left, int top, int right, int bottom, TColor color) const
{
    canvas.Brush.Style = TCanvasBrush::bsSolid;
    canvas.Brush.Color = color;
    canvas.Rectangle(left + m_cellBorder, top + m_cellBorder, right - m_cellBorder, bottom - m_cellBorder);
    canvas.Brush.Style = TCanvasBrush::bsClear;
}

namespace {
// The picture's metafile sized for a new drawing, with a canvas that uses
// a black pen and a clear brush.
struct TPictureDrawing {
    // Declared before canvas, so prepared() sizes the metafile before the canvas is built on it.
    TMetafile& metafile;
    TMetafileCanvas canvas;
    TPictureDrawing(TQRPicture* picture, int width, int height)
        : metafile(prepared(picture, width, height)), canvas(metafile)
    {
        canvas.Pen = TCanvasPen();
        canvas.Pen.Color = clBlack;
        canvas.Brush.Style = TCanvasBrush::bsClear;
    }
    static TMetafile& prepared(TQRPicture* picture, int width, int height)
    {
        TMetafile& mf = picture->Metafile();
        mf.SetWidth(width);
        mf.SetHeight(height);
        return mf;
    }
};
} // namespace

void TDBRecordPainter::PaintHeader(TQRPicture* header, int bandWidth)
{
    if (!header || !dataSetOpen())
        return;
    TPictureDrawing drawing(header, pictureWidth(bandWidth), m_titleRowHeight);
    TCanvas& canvas = drawing.canvas;
    canvas.Font.Assign(m_fontHead);
    const bool stretch = m_paintMode == TRecPaintMode::rpmStretch;
    int x = rowStart(bandWidth);
    for (int i = 0; i < m_fieldList.Count(); ++i) {
        const int width = ColumnWidth(i);
        // Outside stretch mode the row ends at the first column that does not fit. The test uses
        // the width without the HOffSet that the cell adds.
        if (!stretch && bandWidth < x + width)
            break;
        // A field that is not found takes no room: continue skips the advance of x.
        if (!fieldAt(i))
            continue;
        // Columns that start left of the picture (a centred table wider than the band) are not
        // drawn, but x still moves past them. A cell spans width + HOffSet: x 0, width 50 and
        // HOffSet 10 give a cell from 0 to 60 with its text at 5.
        if (x >= 0) {
            const int right = x + width + m_hOffSet;
            if (m_gridOnHead)
                drawCell(canvas, x, 0, right, m_titleRowHeight, m_colorHead);
            canvas.TextRect(cellRect(x, 0, right, m_titleRowHeight), x + m_hOffSet / 2, m_vOffSet / 2,
                            FieldTitle(i));
        }
        x += width + m_hOffSet;
    }
    drawing.canvas.Finish();
}

void TDBRecordPainter::PaintRecord(TQRPicture* record, int bandWidth)
{
    if (!record || !dataSetOpen())
        return;
    if (m_listPaint) {
        PaintCard(record, bandWidth);
        return;
    }
    TPictureDrawing drawing(record, pictureWidth(bandWidth), m_recordHeight);
    TCanvas& canvas = drawing.canvas;
    canvas.Font.Assign(m_fontRec);
    const bool stretch = m_paintMode == TRecPaintMode::rpmStretch;
    int x = rowStart(bandWidth);
    for (int i = 0; i < m_fieldList.Count(); ++i) {
        const int width = ColumnWidth(i);
        if (!stretch && bandWidth < x + width)
            break;
        try {
            const TField* field = fieldAt(i);
            if (!field)
                continue;
            if (x >= 0) {
                const int right = x + width + m_hOffSet;
                const QString text = textOf(field);
                int textX = x + m_hOffSet / 2;
                // Short string fields (DataSize at most MaxSizeToCent) are centred and longer ones
                // stay left. Date-time values stay left and every other type is right-aligned.
                // With x 0, width 50, HOffSet 10 and text 20 wide, a centred text starts at 5 + 15
                // = 20 and a right-aligned one at 5 + 30 = 35.
                if (isStringField(field)) {
                    if (field->DataSize() <= m_maxSizeToCent)
                        textX += (width - canvas.TextWidth(text)) / 2;
                } else if (field->DataType() != ftDateTime) {
                    textX += width - canvas.TextWidth(text);
                }
                if (m_gridOnRec)
                    drawCell(canvas, x, 0, right, m_recordHeight + 1, m_colorRec);
                canvas.TextRect(cellRect(x, 0, right, m_recordHeight + 1), textX, m_vOffSet / 2, text);
            }
        } catch (const Exception&) {
            // A value that cannot be read is left out; the others are painted.
        }
        // Outside the try, so a field whose value threw still moves x on by its column.
        x += width + m_hOffSet;
    }
    drawing.canvas.Finish();
}

// Each field's line is at i times LineHeight, so a name that matches no field leaves its line
// empty. There is no fit test and no test for a negative x here.
void TDBRecordPainter::PaintCard(TQRPicture* record, int bandWidth)
{
    TPictureDrawing drawing(record, pictureWidth(bandWidth), m_recordHeight);
    TCanvas& canvas = drawing.canvas;
    int x = rowStart(bandWidth);
    const int count = m_fieldList.Count();
    if (m_paintHead) {
        canvas.Font.Assign(m_fontHead);
        for (int i = 0; i < count; ++i) {
            if (!fieldAt(i))
                continue;
            const int y = i * m_lineHeight;
            const int right = x + m_titleColumnWidth + m_hOffSet;
            if (m_gridOnHead)
                drawCell(canvas, x, y, right, y + m_lineHeight, m_colorHead);
            const QString title = FieldTitle(i);
            // Titles are right-aligned in their column: x 0, HOffSet 10, title column 60 and title
            // 30 wide put the text at 5 + 60 - 30 = 35.
            canvas.TextRect(cellRect(x, y, right, y + m_lineHeight),
                            x + m_hOffSet / 2 + m_titleColumnWidth - canvas.TextWidth(title), y + m_vOffSet / 2,
                            title);
        }
    }
    // The values start after the title column and the fixed gap.
    x += m_titleColumnWidth + kCardGap;
    canvas.Font.Assign(m_fontRec);
    for (int i = 0; i < count; ++i) {
        try {
            const TField* field = fieldAt(i);
            if (!field)
                continue;
            const int y = i * m_lineHeight;
            const int right = x + m_valueColumnWidth + m_hOffSet;
            if (m_gridOnRec)
                drawCell(canvas, x, y, right, y + m_lineHeight, m_colorRec);
            canvas.TextRect(cellRect(x, y, right, y + m_lineHeight), x + m_hOffSet / 2, y + m_vOffSet / 2,
                            textOf(field));
        } catch (const Exception&) {
        }
    }
    drawing.canvas.Finish();
}
