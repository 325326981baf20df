/*
 * Describes the chart parts and their enums to the class-information system. Each TEnumInfo gives
 * the stored names of one enum. Each QV_DEFINE_CLASS lists a part's properties with getter, setter
 * and default. The constructors at the end pass changes in nested parts up to the part that holds
 * them, so one OnChange reaches the holder.
 */
#include "platform/chart/ChartParts.h"

// The names follow enumerator order, so name i stands for enumerator value i; reordering either
// the table or the enum changes what stored files read back.
const TEnumInfo kSeriesMarksStyleInfo{
    QStringLiteral("TSeriesMarksStyle"),
    {"smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue", "smsLegend", "smsPercentTotal",
     "smsLabelPercentTotal", "smsXValue"}};
const TEnumInfo kSeriesPointerStyleInfo{
    QStringLiteral("TSeriesPointerStyle"),
    {"psRectangle", "psCircle", "psTriangle", "psDownTriangle", "psCross", "psDiagCross", "psStar", "psDiamond"}};
const TEnumInfo kChartListOrderInfo{QStringLiteral("TChartListOrder"), {"loNone", "loAscending", "loDescending"}};
const TEnumInfo kBackImageModeInfo{QStringLiteral("TBackImageMode"), {"pbmStretch", "pbmTile", "pbmCenter"}};
const TEnumInfo kBarStyleInfo{
    QStringLiteral("TBarStyle"),
    {"bsRectangle", "bsPyramid", "bsInvPyramid", "bsCilinder", "bsEllipse", "bsArrow", "bsRectGradient"}};
// The stored names use the ps prefix while the C++ enumerators use cps, so a stream says psDash
// for cpsDash.
const TEnumInfo kChartPenStyleInfo{QStringLiteral("TChartPenStyle"),
                                   {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                    "psSmallDots"}};
const TEnumInfo kPieOtherStyleInfo{QStringLiteral("TPieOtherStyle"), {"poNone", "poBelowPercent", "poBelowValue"}};

// Each default given in these descriptions equals the field's initial value in ChartParts.h, and
// the two must change together.
QV_DEFINE_CLASS(TChartTitle, TPersistent, [](TClassBuilder<TChartTitle>& b) {
    b.string(QStringLiteral("Caption"), &TChartTitle::Caption, &TChartTitle::SetCaption);
    b.object<TFont>(QStringLiteral("Font"), &TChartTitle::Font);
    b.boolean(QStringLiteral("Visible"), &TChartTitle::Visible, &TChartTitle::SetVisible, true);
})

QV_DEFINE_CLASS(TChartAxis, TPersistent, [](TClassBuilder<TChartAxis>& b) {
    b.integer(QStringLiteral("LabelsAngle"), &TChartAxis::LabelsAngle, &TChartAxis::SetLabelsAngle, 0);
    b.object<TChartTitle>(QStringLiteral("Title"), &TChartAxis::Title);
    b.boolean(QStringLiteral("Visible"), &TChartAxis::Visible, &TChartAxis::SetVisible, true);
})

QV_DEFINE_CLASS(TChartLegend, TPersistent, [](TClassBuilder<TChartLegend>& b) {
    b.boolean(QStringLiteral("Visible"), &TChartLegend::Visible, &TChartLegend::SetVisible, true);
})

QV_DEFINE_CLASS(TView3DOptions, TPersistent, [](TClassBuilder<TView3DOptions>& b) {
    b.integer(QStringLiteral("Elevation"), &TView3DOptions::Elevation, &TView3DOptions::SetElevation, 345);
    b.boolean(QStringLiteral("Orthogonal"), &TView3DOptions::Orthogonal, &TView3DOptions::SetOrthogonal, true);
    b.integer(QStringLiteral("Perspective"), &TView3DOptions::Perspective, &TView3DOptions::SetPerspective, 15);
    b.integer(QStringLiteral("Rotation"), &TView3DOptions::Rotation, &TView3DOptions::SetRotation, 345);
})

QV_DEFINE_CLASS(TChartWall, TPersistent, [](TClassBuilder<TChartWall>& b) {
    // Colour properties are integers mapped through colorIdentMap, so the TColor default is cast
    // to int.
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TChartWall::Color, &TChartWall::SetColor, int(clSilver));
    b.boolean(QStringLiteral("Transparent"), &TChartWall::Transparent, &TChartWall::SetTransparent, false);
})

QV_DEFINE_CLASS(TSeriesMarks, TPersistent, [](TClassBuilder<TSeriesMarks>& b) {
    b.integer(QStringLiteral("ArrowLength"), &TSeriesMarks::ArrowLength, &TSeriesMarks::SetArrowLength, 0);
    b.boolean(QStringLiteral("FrameVisible"), &TSeriesMarks::FrameVisible, &TSeriesMarks::SetFrameVisible, true);
    b.enumeration<TSeriesMarksStyle>(QStringLiteral("Style"), kSeriesMarksStyleInfo, &TSeriesMarks::Style,
                                     &TSeriesMarks::SetStyle, smsLabel);
    b.boolean(QStringLiteral("Transparent"), &TSeriesMarks::Transparent, &TSeriesMarks::SetTransparent, false);
    b.boolean(QStringLiteral("Visible"), &TSeriesMarks::Visible, &TSeriesMarks::SetVisible, false);
})

QV_DEFINE_CLASS(TSeriesPointer, TPersistent, [](TClassBuilder<TSeriesPointer>& b) {
    b.integer(QStringLiteral("HorizSize"), &TSeriesPointer::HorizSize, &TSeriesPointer::SetHorizSize, 4);
    b.boolean(QStringLiteral("InflateMargins"), &TSeriesPointer::InflateMargins, &TSeriesPointer::SetInflateMargins,
              false);
    b.enumeration<TSeriesPointerStyle>(QStringLiteral("Style"), kSeriesPointerStyleInfo, &TSeriesPointer::Style,
                                       &TSeriesPointer::SetStyle, psRectangle);
    b.integer(QStringLiteral("VertSize"), &TSeriesPointer::VertSize, &TSeriesPointer::SetVertSize, 4);
    b.boolean(QStringLiteral("Visible"), &TSeriesPointer::Visible, &TSeriesPointer::SetVisible, false);
})

QV_DEFINE_CLASS(TChartPen, TPersistent, [](TClassBuilder<TChartPen>& b) {
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TChartPen::Color, &TChartPen::SetColor, int(clBlack));
    b.enumeration<TChartPenStyle>(QStringLiteral("Style"), kChartPenStyleInfo, &TChartPen::Style,
                                  &TChartPen::SetStyle, cpsSolid);
    b.integer(QStringLiteral("Width"), &TChartPen::Width, &TChartPen::SetWidth, 1);
})

QV_DEFINE_CLASS(TPieOtherSlice, TPersistent, [](TClassBuilder<TPieOtherSlice>& b) {
    b.enumeration<TPieOtherStyle>(QStringLiteral("Style"), kPieOtherStyleInfo, &TPieOtherSlice::Style,
                                  &TPieOtherSlice::SetStyle, poNone);
    b.string(QStringLiteral("Text"), &TPieOtherSlice::Text, &TPieOtherSlice::SetText);
    b.floating(QStringLiteral("Value"), &TPieOtherSlice::Value, &TPieOtherSlice::SetValue, 0.0);
})

QV_DEFINE_CLASS(TChartValueList, TPersistent, [](TClassBuilder<TChartValueList>& b) {
    b.boolean(QStringLiteral("DateTime"), &TChartValueList::DateTime, &TChartValueList::SetDateTime, false);
    b.floating(QStringLiteral("Multiplier"), &TChartValueList::Multiplier, &TChartValueList::SetMultiplier, 1.0);
    // Always written: a list is known by its name.
    b.string(QStringLiteral("Name"), &TChartValueList::Name, &TChartValueList::SetName, std::nullopt);
    b.enumeration<TChartListOrder>(QStringLiteral("Order"), kChartListOrderInfo, &TChartValueList::Order,
                                   &TChartValueList::SetOrder, loNone);
    b.string(QStringLiteral("ValueSource"), &TChartValueList::ValueSource, &TChartValueList::SetValueSource);
})

TChartTitle::TChartTitle()
{
    // Font changes are forwarded to the title's OnChange, so editing the font through Font()
    // redraws the holder just as SetCaption does. The check covers a title that has no holder yet.
    m_font.OnChange.bind(QString(), [this](TObject*) {
        if (OnChange)
            OnChange();
    });
}

TChartAxis::TChartAxis()
{
    // The axis takes over its title's OnChange and passes it on. A holder must listen to the axis,
    // since replacing Title()->OnChange would cut the axis off from its title's changes.
    m_title.OnChange = [this] {
        if (OnChange)
            OnChange();
    };
}

// Name and order are set directly, with no OnChange, because nothing can be listening during
// construction.
TChartValueList::TChartValueList(QString name, TChartListOrder order) : m_name(std::move(name)), m_order(order) {}
