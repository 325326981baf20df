// Export filters: the sub-items a filter holds, reading them back, the
// field list applied to a grid, and the list's component stream.
#include "components/trees/ListView.h"
#include "platform/classlib/Exceptions.h"
#include "reports/ExportFilters.h"

#include <QBuffer>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// Builds one grid column entry with a display text and a field name, checked unless told
// otherwise.
TExportFieldEntry entry(const char* text, const char* name, bool checked = true)
{
    TExportFieldEntry e;
    e.text = QString::fromLatin1(text);
    e.fieldName = QString::fromLatin1(name);
    e.checked = checked;
    return e;
}

TExportFilterSettings sampleSettings()
{
    // Every setting differs from its default, so the sub-item check below covers each one.
    TExportFilterSettings s;
    s.fields = {entry("Name", "NAME"), entry("City", "CITY", false)};
    s.separator = QStringLiteral("^T");
    s.quoted = true;
    s.titleFont = QStringLiteral("Times New Roman - 10 - [ Bold Italic ] - Black");
    s.dataFont = QStringLiteral("Arial - 8 - [ ] - Black");
    s.verticalSpace = 9;
    s.horizontalSpace = 16;
    s.cellBorder = 2;
    s.landscape = true;
    s.shortTitles = true;
    s.placement = TRowPlacement::Stretch;
    return s;
}

} // namespace

TEST(ExportFilters, SubItemsHoldTheSettingsInTheirFixedOrder)
{
    // Twelve sub-items in a fixed order. The field list is written as a check digit, the field
    // name and ";" for each field, and flags appear as single capital letters.
    const QStringList expected{"1NAME;0CITY;",
                               "^T",
                               "Q",
                               "Times New Roman - 10 - [ Bold Italic ] - Black",
                               "Arial - 8 - [ ] - Black",
                               "9",
                               "16",
                               "2",
                               "L",
                               " ",
                               "S",
                               "A"};
    EXPECT_EQ(FilterSubItems(sampleSettings()), expected);

    TExportFilterSettings back;
    ReadFilterSubItems(expected, back);
    // Fields are copied in from sampleSettings before encoding again, so this round trip compares
    // what ReadFilterSubItems put in the other eleven sub-items.
    const QStringList again = FilterSubItems([&] {
        back.fields = sampleSettings().fields;
        return back;
    }());
    EXPECT_EQ(again, expected);
}

TEST(ExportFilters, BadNumbersAndLowerCaseFlagsReadBackAsDefaults)
{
    struct Case {
        QStringList sub;
        int vertical, horizontal, border;
        bool quoted, landscape;
        TRowPlacement placement;
    } cases[] = {
        {{"", ",", "Q", "", "", "abc", "x", "?", "L", " ", " ", "C"}, 8, 12, 0, true, true, TRowPlacement::Center},
        {{"", ",", "q", "", "", "4", "20", "3", "l", "G", "S", "a"}, 4, 20, 3, false, false, TRowPlacement::Normal},
        {{"", ","}, 8, 12, 0, false, false, TRowPlacement::Normal}, // an item with too few sub-items
    };
    for (const Case& c : cases) {
        TExportFilterSettings s;
        ReadFilterSubItems(c.sub, s);
        EXPECT_EQ(s.verticalSpace, c.vertical) << c.sub.join('|').toStdString();
        EXPECT_EQ(s.horizontalSpace, c.horizontal);
        EXPECT_EQ(s.cellBorder, c.border);
        EXPECT_EQ(s.quoted, c.quoted);
        EXPECT_EQ(s.landscape, c.landscape);
        EXPECT_EQ(s.placement, c.placement);
    }
}

TEST(ExportFilters, StoredFieldListReordersTheGridColumnsAndAppendsTheRest)
{
    const std::vector<TExportFieldEntry> grid{entry("Zip", "ZIP"), entry("City", "CITY"), entry("Name", "NAME"),
                                              entry("Phone", "PHONE")};
    // Listed fields come first, in list order and with their stored check state. PHONE is not
    // listed, so it is appended unchecked even though its grid entry was checked.
    const auto result = ApplyFieldList(QStringLiteral("1NAME;0CITY;1ZIP;"), grid, grid);
    ASSERT_EQ(result.size(), 4u);
    const std::pair<const char*, bool> expected[] = {{"NAME", true}, {"CITY", false}, {"ZIP", true}, {"PHONE", false}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result[i].fieldName, expected[i].first);
        EXPECT_EQ(result[i].checked, expected[i].second) << i;
    }
}

TEST(ExportFilters, FieldListIgnoresUnknownNamesAndMatchesWithoutCase)
{
    const std::vector<TExportFieldEntry> grid{entry("Zip", "ZIP"), entry("Zip again", "ZIP"), entry("City", "CITY")};
    // "gone" is not among the fields; "zip" names two grid columns.
    const auto result = ApplyFieldList(QStringLiteral(" 1gone ; 0zip;"), grid, grid);
    // The entry " 1gone " is trimmed and skipped, while "zip" matches both ZIP columns regardless
    // of case, and both take its 0. CITY is not listed, so it is appended unchecked.
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].text, "Zip");
    EXPECT_EQ(result[1].text, "Zip again");
    EXPECT_FALSE(result[0].checked);
    EXPECT_FALSE(result[1].checked);
    EXPECT_EQ(result[2].text, "City");
    EXPECT_FALSE(result[2].checked);
}

TEST(ExportFilters, ColumnsSharingATitleOrAFieldStayApart)
{
    // Two columns titled "Name" on two fields, and two columns on one field.
    const std::vector<TExportFieldEntry> grid{entry("Name", "FIRST"), entry("Name", "LAST"), entry("Qty", "QTY"),
                                              entry("Qty again", "QTY")};
    // Matching is by field name only. Each list entry takes the next unused column with that
    // field, so the first QTY entry goes to "Qty" and the second to "Qty again". FIRST is not
    // listed, so it is appended unchecked.
    const auto result = ApplyFieldList(QStringLiteral("0LAST;1QTY;0QTY;"), grid, grid);
    ASSERT_EQ(result.size(), 4u);
    const std::tuple<const char*, const char*, bool> expected[] = {
        {"Name", "LAST", false}, {"Qty", "QTY", true}, {"Qty again", "QTY", false}, {"Name", "FIRST", false}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result[i].text, std::get<0>(expected[i])) << i;
        EXPECT_EQ(result[i].fieldName, std::get<1>(expected[i])) << i;
        EXPECT_EQ(result[i].checked, std::get<2>(expected[i])) << i;
    }
}

TEST(ExportFilters, AFilterThatCannotBeStoredWholeIsRefused)
{
    // The sample fits. Thirty long field names push the field list past kMaxStoredText and yield a
    // problem that mentions the fields, and a 300-character filter name is refused as well.
    TExportFilterSettings s = sampleSettings();
    EXPECT_TRUE(FilterStorageProblem(QStringLiteral("Clients"), s).isEmpty());
    s.fields.clear();
    for (int i = 0; s.fields.size() < 30; ++i)
        s.fields.push_back(entry("Column", QStringLiteral("A_RATHER_LONG_NAME_%1").arg(i).toLatin1().constData()));
    ASSERT_GT(FieldListText(s.fields).size(), kMaxStoredText);
    EXPECT_TRUE(FilterStorageProblem(QStringLiteral("Clients"), s).contains(QStringLiteral("fields")));
    EXPECT_FALSE(FilterStorageProblem(QString(300, QLatin1Char('n')), sampleSettings()).isEmpty());
}

TEST(ExportFilters, SavingUnderAnEmptyOrExistingNameNamesOrReplaces)
{
    TListView list;
    TExportFilterSettings s = sampleSettings();
    // An empty name is saved with the caption " No Name".
    TListItem* first = SaveFilter(list, QString(), s);
    EXPECT_EQ(first->Caption(), " No Name");
    SaveFilter(list, QStringLiteral("Clients"), s);
    s.separator = QStringLiteral(";");
    // "CLIENTS" matches "Clients" regardless of case, so the existing second item is replaced in
    // place. It takes the new caption and the new separator, and the list stays at two items.
    TListItem* again = SaveFilter(list, QStringLiteral("CLIENTS"), s);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(again, list.Item(1));
    EXPECT_EQ(again->Caption(), "CLIENTS");
    EXPECT_EQ(again->SubItems().value(1), ";");
    EXPECT_EQ(again->SubItems().size(), 12);
}

TEST(ExportFilters, FilterListRoundTripsThroughItsComponentStream)
{
    TListView list;
    list.SetName(QStringLiteral("ListViewExports"));
    SaveFilter(list, QStringLiteral("Clients"), sampleSettings());
    SaveFilter(list, QStringLiteral("Orders"), TExportFilterSettings{});
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Writes the whole list as one record, starting directly with the "TPF0" bytes checked below.
    SaveFilters(list, stream);
    // The record alone: no resource header before it.
    EXPECT_TRUE(stream.data().startsWith("TPF0"));

    TListView read;
    // The reading list is given the same name as the list that was saved.
    read.SetName(QStringLiteral("ListViewExports"));
    // Left at the end on purpose: LoadFilters must still read from the start of the stream.
    stream.seek(stream.size()); // reading starts at the stream's start wherever it stands
    LoadFilters(read, stream);
    ASSERT_EQ(read.ItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Item(i)->Caption(), list.Item(i)->Caption());
        EXPECT_EQ(read.Item(i)->SubItems(), list.Item(i)->SubItems());
    }
}

TEST(ExportFilters, DamagedStreamRaisesAndLeavesNoFilters)
{
    TListView list;
    SaveFilter(list, QStringLiteral("Old"), TExportFilterSettings{});
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    SaveFilters(list, stream);
    QByteArray bytes = stream.data();
    // Cutting off the last third of the bytes leaves a truncated record.
    bytes.chop(bytes.size() / 3);
    QBuffer damaged(&bytes);
    damaged.open(QIODevice::ReadOnly);
    TListView read;
    // An item present before the load must be gone after the failed load, so a damaged stream
    // leaves the list empty rather than half filled.
    SaveFilter(read, QStringLiteral("Before"), TExportFilterSettings{});
    EXPECT_THROW(LoadFilters(read, damaged), EReadError);
    EXPECT_EQ(read.ItemCount(), 0);
}
