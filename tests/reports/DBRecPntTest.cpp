// The record painter: titles, measuring on the first 100 records, the
// table row with its stop rule, centring and stretching, alignment by
// field type, cells, cards, fields that are missing, and its stored
// properties.
#include "DrawnRecords.h"
#include "GeneratedDataSet.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/report/Canvas.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/QRPicture.h"
#include "reports/DBRecPnt.h"
#include "reports/RegisterReports.h"

#include <gtest/gtest.h>

using reporttest::TGeneratedDataSet;
using reportstest::Drawn;
using reportstest::drawnOf;

namespace {

// Record 120 lies past the first 100 records that measuring reads, so its long name cannot widen
// the NAME column. ColumnsAreMeasuredOnTheFirstHundredRecordsOnly depends on this to see the value
// clipped.
constexpr int kLongRecord = 120; // its name is wider than any of the first 100
const QString kLongName = QStringLiteral("A name far wider than every name of the first hundred records");

// Measures text on a scratch metafile canvas with a copy of the given font, so the tests work out
// the widths they expect without asking the painter.
int textWidth(const TFont& font, const QString& text)
{
    TMetafile scratch;
    TMetafileCanvas canvas(scratch);
    canvas.Font.Assign(font);
    return canvas.TextWidth(text);
}

class PainterTest : public ::testing::Test {
protected:
    // Builds 150 rows of four fields: CUSTNO is i+1, NAME is "Name n" except at record 120, CODE
    // is always "AB" in a string field of size 4, and SINCE steps one day per row. With these
    // fonts and a VOffSet of 6, the tests below expect 17-pixel rows.
    void SetUp() override
    {
        data->define({{"CUSTNO", ftInteger, 0}, {"NAME", ftString, 20}, {"CODE", ftString, 4}, {"SINCE", ftDateTime, 0}},
                     150, [](qint64 i, RowStore& s) {
                         s.addInt(i + 1);
                         s.addText(i + 1 == kLongRecord ? kLongName : QStringLiteral("Name %1").arg(i + 1));
                         s.addText(QStringLiteral("AB"));
                         s.addDateTime(36526.5 + double(i));
                     });
        painter->SetDataSet(data);
        // As the report forms stream it.
        painter->FontHead()->SetName("Arial");
        painter->FontHead()->SetHeight(-11);
        painter->FontHead()->SetStyle({fsBold});
        painter->FontRec()->SetName("Arial");
        painter->FontRec()->SetHeight(-11);
        painter->SetVOffSet(6);
        // CODE has size 4, so with 5 it counts as short enough to centre;
        // ValuesAreAlignedByTheirFieldType lowers this to 3 to see it go left.
        painter->SetMaxSizeToCent(5);
    }

    // The field list holds one name per line, so "A;B" becomes "A\nB".
    void useFields(const QString& names) { painter->FieldList()->SetText(QString(names).replace(';', '\n')); }
    Drawn header() const { return drawnOf(headerPicture.Metafile()); }
    Drawn record() const { return drawnOf(recordPicture.Metafile()); }
    int rec(const QString& text) const { return textWidth(*painter->FontRec(), text); }

    // Both data and painter are created with owner as their owner;
    // WithoutADatasetNothingIsMeasuredOrPainted deletes data early and sets the pointer to null.
    TComponent owner;
    TGeneratedDataSet* data = new TGeneratedDataSet(&owner);
    TDBRecordPainter* painter = new TDBRecordPainter(&owner);
    // Mutable so the const helpers header() and record() can read these pictures' metafiles.
    mutable TQRPicture headerPicture;
    mutable TQRPicture recordPicture;
};

// Each case pairs a field name with its title. The first letter is raised and the rest lowered
// ("CUSTNO" to "Custno", "cUSTNO" to "Custno"), but a name whose second letter is already lower
// case keeps its case after the first letter ("CustNo"). A single letter is only raised, and an
// empty name stays empty.
TEST(RecordPainterTitles, MakeTitleCapitalisesUnlessTheSecondLetterIsLowerCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CUSTNO", "Custno"}, {"ID", "Id"}, {"CustNo", "CustNo"}, {"X1", "X1"}, {"x", "X"}, {"", ""}, {"cUSTNO", "Custno"},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(TDBRecordPainter::MakeTitle(name), QString(title)) << name;
}

// FieldTitle looks first in ShortTitleList by NAME=, and only while ShortTitle is on. It then
// takes the TitleList line at the field's index if that line is not empty, and otherwise makes a
// title from the field name.
TEST(RecordPainterTitles, ShortTitleThenTitleListThenMadeTitle)
{
    TDBRecordPainter painter;
    painter.FieldList()->SetText("CUSTNO\nNAME");
    painter.TitleList()->Add(QString()); // as the default report streams it
    painter.ShortTitleList()->Add("CUSTNO=Cust.");
    EXPECT_EQ(painter.FieldTitle(0), "Custno"); // ShortTitle off
    painter.SetShortTitle(true);
    EXPECT_EQ(painter.FieldTitle(0), "Cust.");
    EXPECT_EQ(painter.FieldTitle(1), "Name"); // no short title, no title line
    painter.TitleList()->Add("Customer name");
    EXPECT_EQ(painter.FieldTitle(1), "Customer name");
    painter.ShortTitleList()->Clear();
    EXPECT_EQ(painter.FieldTitle(0), "Custno"); // the empty line gives no title
}

// With no field names given, PrepareBands opens the dataset and writes every field name into
// FieldList. The header then shows a made title for each, in dataset order.
TEST_F(PainterTest, AnEmptyFieldListPaintsEveryFieldAndStaysFilled)
{
    ASSERT_FALSE(data->Active());
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    EXPECT_TRUE(data->Active()); // opened for measuring
    EXPECT_EQ(painter->FieldList()->toQStringList(), QStringList({"CUSTNO", "NAME", "CODE", "SINCE"}));
    EXPECT_EQ(header().textList(), QStringList({"Custno", "Name", "Code", "Since"}));
    // After measuring, the cursor is back on record 1, so the PaintRecord below paints that
    // record.
    EXPECT_EQ(data->RecNo(), 1);
    painter->PaintRecord(&recordPicture, 2000);
    const QStringList texts = record().textList();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "1");
    EXPECT_EQ(texts[1], "Name 1");
    EXPECT_EQ(texts[3], data->FieldByName("SINCE")->DisplayText());
}

TEST_F(PainterTest, HeightsComeFromTheFontsAndTheVerticalSpace)
{
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    EXPECT_EQ(painter->TitleRowHeight(), 17);
    EXPECT_EQ(painter->RecordHeight(), 17);
    painter->PaintRecord(&recordPicture, 2000);
    EXPECT_EQ(headerPicture.Height(), 17);
    EXPECT_EQ(recordPicture.Height(), 17);
    EXPECT_EQ(recordPicture.Width(), 2000);
    // Record cells reach one pixel below the picture's height.
    EXPECT_EQ(record().texts.at(0).clip.bottom, 18);
    EXPECT_EQ(record().texts.at(0).at.y(), 3);

    // Without a title row, the title height drops to 1 rather than 0.
    painter->SetPaintHead(false);
    painter->MeasureColumns(&headerPicture, &recordPicture);
    EXPECT_EQ(painter->TitleRowHeight(), 1);
}

// A column's width is the widest of its title in the head font and its values in the record font
// over records 1 to 100, plus 10. Each cell then spans that width plus another 10, which the
// TotalWidth check shows for one column.
TEST_F(PainterTest, ColumnsAreMeasuredOnTheFirstHundredRecordsOnly)
{
    useFields("NAME");
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    int widest = textWidth(*painter->FontHead(), "Name") + 10;
    for (int i = 1; i <= 100; ++i)
        widest = std::max(widest, rec(QStringLiteral("Name %1").arg(i)) + 10);
    EXPECT_EQ(painter->ColumnWidth(0), widest);
    EXPECT_EQ(painter->TotalWidth(), widest + 10);

    // Record 120's value is wider than its column: it is clipped to the cell.
    data->SetRecNo(kLongRecord);
    painter->PaintRecord(&recordPicture, 2000);
    const Drawn drawn = record();
    ASSERT_EQ(drawn.textList(), QStringList({kLongName}));
    const auto& text = drawn.texts[0];
    EXPECT_TRUE(text.clipped);
    EXPECT_EQ(text.clip.left, 0);
    EXPECT_EQ(text.clip.right, widest + 10);
    EXPECT_GT(text.at.x() + rec(kLongName), text.clip.right);
}

// A column is dropped once the band ends before the column's start plus its ColumnWidth; the
// trailing 10 of the cell is not needed. Worked: a band of w0+10+w1-1 loses CUSTNO, while w0+10+w1
// keeps it. The header follows the same rule.
TEST_F(PainterTest, AColumnThatDoesNotFitTheBandStopsTheRowUnlessStretched)
{
    useFields("NAME;CUSTNO");
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    const int w0 = painter->ColumnWidth(0), w1 = painter->ColumnWidth(1);

    painter->PaintHeader(&headerPicture, w0 + 10 + w1 - 1);
    EXPECT_EQ(header().textList(), QStringList({"Name"}));
    painter->PaintRecord(&recordPicture, w0 + 10 + w1 - 1);
    EXPECT_EQ(record().textList(), QStringList({"Name 1"}));
    painter->PaintRecord(&recordPicture, w0 + 10 + w1);
    EXPECT_EQ(record().textList(), QStringList({"Name 1", "1"}));

    // In stretch mode the band width passed in (10) is ignored. Both columns are painted, the
    // picture is widened to TotalWidth, and the row starts at BandOffSet 7, giving a total of 7 +
    // w0+10 + w1+10.
    painter->SetPaintMode(TRecPaintMode::rpmStretch);
    painter->SetBandOffSet(7);
    painter->PrepareBands(&headerPicture, &recordPicture, 10);
    EXPECT_EQ(painter->TotalWidth(), 7 + w0 + 10 + w1 + 10);
    EXPECT_EQ(header().textList(), QStringList({"Name", "Custno"}));
    painter->PaintRecord(&recordPicture, 10);
    EXPECT_EQ(record().textList(), QStringList({"Name 1", "1"}));
    EXPECT_EQ(recordPicture.Width(), painter->TotalWidth());
    EXPECT_EQ(record().texts[0].clip.left, 7);
}

// The row starts at (band - TotalWidth)/2. Here that start is negative, so the CODE cell begins
// left of the band and is not drawn. Its width still moves x on, so NAME's text stands at start +
// w0+10 + 5.
TEST_F(PainterTest, CentredRowsSkipTheColumnsLeftOfTheBandButStillAdvance)
{
    useFields("CODE;NAME;CUSTNO");
    painter->SetPaintMode(TRecPaintMode::rpmCenter);
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    const int w0 = painter->ColumnWidth(0);
    const int band = painter->TotalWidth() - (w0 + 10);
    const int start = (band - painter->TotalWidth()) / 2;
    ASSERT_LT(start, 0);
    painter->PaintRecord(&recordPicture, band);
    const Drawn drawn = record();
    ASSERT_FALSE(drawn.textList().contains("AB"));
    ASSERT_FALSE(drawn.texts.empty());
    EXPECT_EQ(drawn.texts[0].text, "Name 1");
    EXPECT_EQ(drawn.texts[0].at.x(), start + w0 + 10 + 5);

    // With room to spare the row stands in the middle of the band.
    painter->PaintRecord(&recordPicture, painter->TotalWidth() + 200);
    // 200 pixels to spare put the row start at (TotalWidth+200 - TotalWidth)/2 = 100.
    EXPECT_EQ(record().texts[0].clip.left, 100);
}

// Cell starts add each ColumnWidth plus 10, and text stands 5 inside the cell. A string no longer
// than MaxSizeToCent is centred within ColumnWidth, a number is set against its right edge, and
// date-times and longer strings start at its left edge.
TEST_F(PainterTest, ValuesAreAlignedByTheirFieldType)
{
    useFields("CODE;CUSTNO;SINCE;NAME");
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    data->SetRecNo(42);
    const int w[] = {painter->ColumnWidth(0), painter->ColumnWidth(1), painter->ColumnWidth(2), painter->ColumnWidth(3)};
    const int x[] = {0, w[0] + 10, w[0] + w[1] + 20, w[0] + w[1] + w[2] + 30};
    const QString since = data->FieldByName("SINCE")->DisplayText();

    painter->PaintRecord(&recordPicture, 2000);
    Drawn drawn = record();
    ASSERT_EQ(drawn.texts.size(), 4u);
    EXPECT_EQ(drawn.texts[0].at.x(), x[0] + 5 + (w[0] - rec("AB")) / 2); // string of size 4: centred
    EXPECT_EQ(drawn.texts[1].at.x(), x[1] + 5 + w[1] - rec("42"));       // number: right
    EXPECT_EQ(drawn.texts[2].at.x(), x[2] + 5);                           // date and time: left
    EXPECT_EQ(drawn.texts[2].text, since);
    EXPECT_EQ(drawn.texts[3].at.x(), x[3] + 5);                           // longer string: left

    painter->SetMaxSizeToCent(3); // the value at creation
    painter->PaintRecord(&recordPicture, 2000);
    EXPECT_EQ(record().texts[0].at.x(), x[0] + 5);
}

// Each cell rectangle is its span shrunk by CellBorder 2 on every side, and it is filled with
// ColorHead or ColorRec. Header cells end at the picture height of 17; record cells end at 18, one
// pixel lower.
TEST_F(PainterTest, GridCellsAreFilledRectanglesShrunkByTheCellBorder)
{
    useFields("CUSTNO;NAME");
    painter->SetGridOnHead(true);
    painter->SetGridOnRec(true);
    painter->SetColorHead(RGB(255, 255, 0));
    painter->SetColorRec(RGB(200, 220, 240));
    painter->SetCellBorder(2);
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    painter->PaintRecord(&recordPicture, 2000);
    const int w0 = painter->ColumnWidth(0), w1 = painter->ColumnWidth(1);

    const Drawn rows[] = {header(), record()};
    const TColor colours[] = {RGB(255, 255, 0), RGB(200, 220, 240)};
    const int bottoms[] = {17, 18};
    for (int r = 0; r < 2; ++r) {
        const Drawn& d = rows[r];
        ASSERT_EQ(d.rects.size(), 2u);
        EXPECT_EQ(d.rects[0].box, (emf::RectL{2, 2, w0 + 10 - 2, bottoms[r] - 2}));
        EXPECT_EQ(d.rects[1].box, (emf::RectL{w0 + 10 + 2, 2, w0 + w1 + 20 - 2, bottoms[r] - 2}));
        EXPECT_EQ(d.rects[1].brush, drawnColor(colours[r]));
        EXPECT_FALSE(d.rects[1].hollow);
        ASSERT_EQ(d.texts.size(), 2u); // text after its cell, on a clear brush
    }
    painter->SetGridOnRec(false);
    painter->PaintRecord(&recordPicture, 2000);
    EXPECT_TRUE(record().rects.empty());
}

// In card mode each field takes a 17-pixel line holding a title then a value, so the record is 2
// lines tall and the header picture stays empty. The title column is the widest head-font title
// plus 10; titles end at its right side, and values start 10 past it, 5 in.
TEST_F(PainterTest, CardsHaveOneLinePerFieldWithTitlesRightAligned)
{
    useFields("CUSTNO;NAME");
    painter->SetListPaint(true);
    painter->SetBandOffSet(20);
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    EXPECT_EQ(painter->TitleRowHeight(), 1);
    EXPECT_EQ(painter->LineHeight(), 17);
    EXPECT_EQ(painter->RecordHeight(), 2 * 17);
    EXPECT_TRUE(headerPicture.Empty()); // no title row in card mode
    const int titles = painter->TitleColumnWidth();
    EXPECT_EQ(titles, textWidth(*painter->FontHead(), "Custno") + 10);
    EXPECT_EQ(painter->TotalWidth(), 20 + titles + painter->ValueColumnWidth() + 10);

    painter->PaintRecord(&recordPicture, 2000);
    Drawn drawn = record();
    ASSERT_EQ(drawn.textList(), QStringList({"Custno", "Name", "1", "Name 1"}));
    EXPECT_EQ(drawn.texts[1].at, QPoint(20 + 5 + titles - textWidth(*painter->FontHead(), "Name"), 17 + 3));
    EXPECT_EQ(drawn.texts[3].at, QPoint(20 + titles + 10 + 5, 17 + 3));
    EXPECT_EQ(recordPicture.Height(), 34);

    // With the titles gone the title column no longer takes room, so values begin at BandOffSet 20
    // plus 10 plus 5.
    painter->SetPaintHead(false);
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    painter->PaintRecord(&recordPicture, 2000);
    drawn = record();
    ASSERT_EQ(drawn.textList(), QStringList({"1", "Name 1"}));
    EXPECT_EQ(drawn.texts[0].at.x(), 20 + 10 + 5); // 10 right of the row start
}

// NOPE is not a field of the dataset; the header and the record both drop it and keep the others
// in order.
TEST_F(PainterTest, AFieldThatCannotBeFoundIsSkippedAndTheOthersPainted)
{
    useFields("CUSTNO;NOPE;NAME");
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    EXPECT_EQ(header().textList(), QStringList({"Custno", "Name"}));
    painter->PaintRecord(&recordPicture, 2000);
    EXPECT_EQ(record().textList(), QStringList({"1", "Name 1"}));
}

TEST_F(PainterTest, WithoutADatasetNothingIsMeasuredOrPainted)
{
    delete data; // the painter forgets a dataset that is freed
    data = nullptr;
    EXPECT_EQ(painter->DataSet(), nullptr);
    // With no dataset, neither call draws anything and TotalWidth reads 100. A null header picture
    // still raises Exception.
    painter->PrepareBands(&headerPicture, &recordPicture, 2000);
    painter->PaintRecord(&recordPicture, 2000);
    EXPECT_TRUE(headerPicture.Empty());
    EXPECT_TRUE(recordPicture.Empty());
    EXPECT_EQ(painter->TotalWidth(), 100);
    EXPECT_THROW(painter->PrepareBands(nullptr, &recordPicture, 100), Exception);
}

// Own properties must come out in this order and none may carry a default value, so writing stores
// each of them even at its value of creation. The painter written keeps its fonts and
// MaxSizeToCent as made, so the copy reads back Times New Roman, italic, and 3.
TEST(RecordPainterStream, EveryPropertyIsStoredInItsOrder)
{
    std::vector<QString> names;
    for (const TPropInfo& p : TDBRecordPainter::staticClassInfo().ownProperties()) {
        names.push_back(p.name);
        EXPECT_FALSE(p.defaultValue.has_value()) << p.name.toStdString();
    }
    const std::vector<QString> expected = {
        "DataSet", "ColorHead", "ColorRec", "FontHead", "FontRec", "HOffSet", "VOffSet", "BandOffSet",
        "CellBorder", "SizeOnHead", "SizeOnRec", "GridOnHead", "GridOnRec", "ShortTitle", "ListPaint", "PaintHead",
        "MaxSizeToCent", "PaintMode", "FieldList", "TitleList", "ShortTitleList"};
    EXPECT_EQ(names, expected);

    RegisterReportsClasses();
    TComponent root;
    auto* painter = new TDBRecordPainter(&root);
    painter->SetName("DBRecPaintMaster");
    painter->SetPaintMode(TRecPaintMode::rpmStretch);
    painter->SetColorRec(RGB(1, 2, 3));
    painter->FieldList()->SetText("A\nB");
    painter->TitleList()->Add("Alpha");
    const QByteArray bytes = WriteComponent(painter);
    EXPECT_TRUE(bytes.contains("HOffSet")); // stored at its value of creation too
    EXPECT_TRUE(bytes.contains("GridOnRec"));

    TDBRecordPainter copy;
    ReadComponent(bytes, &copy);
    EXPECT_EQ(copy.PaintMode(), TRecPaintMode::rpmStretch);
    EXPECT_EQ(copy.ColorRec(), RGB(1, 2, 3));
    EXPECT_EQ(copy.FieldList()->toQStringList(), QStringList({"A", "B"}));
    EXPECT_EQ(copy.TitleList()->toQStringList(), QStringList({"Alpha"}));
    EXPECT_EQ(copy.FontHead()->Name(), "Times New Roman");
    EXPECT_TRUE(copy.FontHead()->Style().contains(fsItalic));
    EXPECT_EQ(copy.MaxSizeToCent(), 3);
}

} // namespace
