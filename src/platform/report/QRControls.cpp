/*
 * Publishes the enumerations and properties of the printable controls to the class registry and
 * implements how each control draws itself. Print is the entry point: it skips disabled controls
 * and calls the subclass's PrintContent. For labels and system data, PrintContent goes through
 * PrintText to place, fill and draw a text. SetParentBand keeps a control and its band's control
 * list in step, mirroring the band's own bookkeeping. The destructor detaches the control from its
 * band so the band does not keep a freed control.
 */
#include "platform/report/QRControls.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/report/Canvas.h"
#include "platform/report/QRBands.h"
#include "platform/report/QuickRep.h"

#include <QDateTime>
#include <QLocale>

const TEnumInfo& qrAlignmentEnumInfo()
{
    // Names are in the declaration order of TQRAlignment, one per value.
    static const TEnumInfo info{QStringLiteral("TAlignment"), {"taLeftJustify", "taRightJustify", "taCenter"}};
    return info;
}

const TEnumInfo& qrSysDataEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TQRSysDataType"),
                                {"qrsTime", "qrsDate", "qrsDateTime", "qrsPageNumber", "qrsReportTitle",
                                 "qrsDetailCount", "qrsDetailNo"}};
    return info;
}

const TEnumInfo& qrShapeEnumInfo()
{
    static const TEnumInfo info{QStringLiteral("TQRShapeType"),
                                {"qrsRectangle", "qrsCircle", "qrsVertLine", "qrsHorLine", "qrsTopAndBottom",
                                 "qrsRightAndLeft"}};
    return info;
}

QV_DEFINE_CLASS(TQRPrintable, TComponent, [](auto& b) {
    // The defaults registered here match the member initialisers in the header, such as left
    // justify, white colour and enabled.
    b.enumeration("Alignment", qrAlignmentEnumInfo(), &TQRPrintable::Alignment, &TQRPrintable::SetAlignment,
                  std::optional<TQRAlignment>(TQRAlignment::taLeftJustify));
    b.boolean("AlignToBand", &TQRPrintable::AlignToBand, &TQRPrintable::SetAlignToBand, false);
    b.boolean("AutoSize", &TQRPrintable::AutoSize, &TQRPrintable::SetAutoSize, false);
    b.intIdent("Color", colorIdentMap(), &TQRPrintable::Color, &TQRPrintable::SetColor, clWhite);
    b.boolean("Enabled", &TQRPrintable::Enabled, &TQRPrintable::SetEnabled, true);
    b.object("Font", &TQRPrintable::Font);
    b.integer("Height", &TQRPrintable::Height, &TQRPrintable::SetHeight, std::nullopt);
    b.integer("Left", &TQRPrintable::Left, &TQRPrintable::SetLeft, std::nullopt);
    b.integer("Top", &TQRPrintable::Top, &TQRPrintable::SetTop, std::nullopt);
    b.boolean("Transparent", &TQRPrintable::Transparent, &TQRPrintable::SetTransparent, false);
    b.integer("Width", &TQRPrintable::Width, &TQRPrintable::SetWidth, std::nullopt);
})

QV_DEFINE_CLASS(TQRLabel, TQRPrintable, [](auto& b) {
    b.string("Caption", &TQRLabel::Caption, &TQRLabel::SetCaption);
})

QV_DEFINE_CLASS(TQRSysData, TQRPrintable, [](auto& b) {
    b.enumeration("Data", qrSysDataEnumInfo(), &TQRSysData::Data, &TQRSysData::SetData,
                  std::optional<TQRSysDataType>(TQRSysDataType::qrsTime));
    b.string("Text", &TQRSysData::Text, &TQRSysData::SetText);
})

QV_DEFINE_CLASS(TQRShape, TQRPrintable, [](auto& b) {
    b.object("Brush", &TQRShape::Brush);
    b.object("Pen", &TQRShape::Pen);
    b.enumeration("Shape", qrShapeEnumInfo(), &TQRShape::Shape, &TQRShape::SetShape,
                  std::optional<TQRShapeType>(TQRShapeType::qrsRectangle));
})

QV_DEFINE_CLASS(TQRImage, TQRPrintable, [](auto& b) {
    b.boolean("Center", &TQRImage::Center, &TQRImage::SetCenter, false);
    b.boolean("Stretch", &TQRImage::Stretch, &TQRImage::SetStretch, false);
})

// --- Printable ---

TQRPrintable::TQRPrintable(TComponent* owner) : TComponent(owner) { m_font.SetColor(clBlack); }

TQRPrintable::~TQRPrintable()
{
    // Detaching here keeps the band's control list free of a control being destroyed.
    if (m_band)
        m_band->removeControl(this);
}

void TQRPrintable::SetParentBand(TQRBand* band)
{
    // An unchanged band returns early, and the old band is left before the new one is joined, so
    // through this method a control sits in at most one band's list.
    if (band == m_band)
        return;
    if (m_band)
        m_band->removeControl(this);
    m_band = band;
    if (m_band)
        m_band->addControl(this);
}

void TQRPrintable::SetParentComponent(TComponent* parent) { SetParentBand(dynamic_cast<TQRBand*>(parent)); }
TComponent* TQRPrintable::GetParentComponent() const { return m_band; }

void TQRPrintable::Print(const TQRPrintContext& context)
{
    if (m_enabled)
        PrintContent(context);
}

void TQRPrintable::PrintText(const TQRPrintContext& c, const QString& text)
{
    TCanvas& canvas = c.canvas;
    // The font goes onto the canvas first because TextWidth and TextHeight below measure with it.
    canvas.Font.Assign(m_font);
    const int textWidth = canvas.TextWidth(text);
    int areaLeft = c.bandLeft + m_left;
    int areaWidth = m_autoSize ? textWidth : m_width;
    // Alignment to the band replaces the control's own area with the whole band width, starting at
    // the band's left edge.
    if (m_alignToBand) {
        areaLeft = c.bandLeft;
        areaWidth = c.bandWidth;
    }
    // Example: bandLeft 10, Left 20, Width 100 and a text 40 wide give x 30 for left, 90 for right
    // and 60 for centred alignment.
    int x = areaLeft;
    if (m_alignment == TQRAlignment::taRightJustify)
        x = areaLeft + areaWidth - textWidth;
    else if (m_alignment == TQRAlignment::taCenter)
        x = areaLeft + (areaWidth - textWidth) / 2;
    const int y = c.bandTop + m_top;
    const int height = m_autoSize ? canvas.TextHeight(text) : m_height;
    // The filled box follows the text itself when the control is auto-sized or band-aligned, and
    // the control's fixed rectangle otherwise.
    const int boxLeft = m_alignToBand || m_autoSize ? x : c.bandLeft + m_left;
    const int boxWidth = m_alignToBand || m_autoSize ? textWidth : m_width;
    // White and clNone count as no colour, so a control left at its default colour paints no
    // background.
    if (!m_transparent && m_color != clWhite && m_color != clNone) {
        canvas.Brush.Style = TCanvasBrush::bsSolid;
        canvas.Brush.Color = m_color;
        canvas.FillRect(boxLeft, y, boxLeft + boxWidth, y + height);
    }
    canvas.Brush.Style = TCanvasBrush::bsClear;
    // A fixed-size control passes its own rectangle to TextRect; auto-sized or band-aligned text
    // goes out through TextOut with no rectangle.
    if (m_autoSize || m_alignToBand)
        canvas.TextOut(x, y, text);
    else
        canvas.TextRect(QRect(c.bandLeft + m_left, y, m_width, m_height), x, y, text);
}

// --- Label ---

TQRLabel::TQRLabel(TComponent* owner) : TQRPrintable(owner) {}

void TQRLabel::PrintContent(const TQRPrintContext& context) { PrintText(context, m_caption); }

// --- System data ---

TQRSysData::TQRSysData(TComponent* owner) : TQRPrintable(owner) {}

QString TQRSysData::Value(const TQuickRep& report) const
{
    // The clock is read on every call, and the default QLocale chooses the short formats.
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString value;
    switch (m_data) {
    case TQRSysDataType::qrsTime: value = locale.toString(now.time(), QLocale::ShortFormat); break;
    case TQRSysDataType::qrsDate: value = locale.toString(now.date(), QLocale::ShortFormat); break;
    case TQRSysDataType::qrsDateTime:
        value = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                + locale.toString(now.time(), QLocale::ShortFormat);
        break;
    case TQRSysDataType::qrsPageNumber: value = QString::number(report.PageNumber()); break;
    case TQRSysDataType::qrsReportTitle: value = report.ReportTitle(); break;
    case TQRSysDataType::qrsDetailCount: value = QString::number(report.RecordCount()); break;
    case TQRSysDataType::qrsDetailNo: value = QString::number(report.RecordNumber()); break;
    }
    // The prefix comes first: Text "Page " with page 3 gives "Page 3", and an empty Text gives the
    // value alone.
    return m_text + value;
}

void TQRSysData::PrintContent(const TQRPrintContext& context) { PrintText(context, Value(context.report)); }

// --- Shape ---

TQRShape::TQRShape(TComponent* owner) : TQRPrintable(owner) {}

void TQRShape::PrintContent(const TQRPrintContext& c)
{
    TCanvas& canvas = c.canvas;
    canvas.Pen = m_pen.pen();
    canvas.Brush = m_brush.brush();
    const int l = c.bandLeft + Left(), t = c.bandTop + Top();
    const int r = l + Width(), b = t + Height();
    switch (m_shape) {
    case TQRShapeType::qrsRectangle: canvas.Rectangle(l, t, r, b); break;
    case TQRShapeType::qrsCircle: canvas.Ellipse(l, t, r, b); break;
    // Lines use the midpoint: Left 10 and Width 20 on a band at 0 put the vertical line at x 20.
    case TQRShapeType::qrsVertLine:
        canvas.MoveTo((l + r) / 2, t);
        canvas.LineTo((l + r) / 2, b);
        break;
    case TQRShapeType::qrsHorLine:
        canvas.MoveTo(l, (t + b) / 2);
        canvas.LineTo(r, (t + b) / 2);
        break;
    case TQRShapeType::qrsTopAndBottom:
        canvas.MoveTo(l, t);
        canvas.LineTo(r, t);
        // The second line sits at b - 1 so it stays inside the height: Top 0 and Height 17 draw at
        // rows 0 and 16.
        canvas.MoveTo(l, b - 1);
        canvas.LineTo(r, b - 1);
        break;
    case TQRShapeType::qrsRightAndLeft:
        canvas.MoveTo(l, t);
        canvas.LineTo(l, b);
        canvas.MoveTo(r - 1, t);
        canvas.LineTo(r - 1, b);
        break;
    }
}

// --- Image ---

TQRImage::TQRImage(TComponent* owner) : TQRPrintable(owner) {}

void TQRImage::PrintContent(const TQRPrintContext& c)
{
    if (m_picture.Empty())
        return;
    const int l = c.bandLeft + Left(), t = c.bandTop + Top();
    // AutoSize takes the picture's own size as the area; otherwise the area is the control's Width
    // and Height.
    int w = AutoSize() ? m_picture.Width() : Width();
    int h = AutoSize() ? m_picture.Height() : Height();
    QRect dest(l, t, w, h);
    // Unstretched, the picture keeps its natural size at the area's top-left, or is centred on the
    // area when Center is set.
    if (!m_stretch) {
        QRect natural(l, t, m_picture.Width(), m_picture.Height());
        if (m_center)
            natural.moveCenter(dest.center());
        dest = natural;
    }
    // An empty rectangle returns before SaveState, so no saved state is left unmatched.
    if (dest.isEmpty())
        return;
    TCanvas& canvas = c.canvas;
    canvas.SaveState();
    // The clip keeps a larger or centred picture inside the control's area.
    canvas.IntersectClipRect(l, t, l + w, t + h);
    if (m_picture.IsMetafile())
        canvas.StretchDraw(dest.left(), dest.top(), dest.right() + 1, dest.bottom() + 1, m_picture.Metafile());
    else
        canvas.StretchDraw(dest.left(), dest.top(), dest.right() + 1, dest.bottom() + 1, m_picture.Image());
    canvas.RestoreState();
}
