// The row store's two ways out: decodeRow, which writes a row over the
// values of the record before it (reusing their text storage), must give
// what value() gives for each column alone, whatever the slot held before.
// Texts longer than a block move the row being built into a new block.

#include "platform/classlib/DateTime.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/RowStore.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// A value as a driver hands it over.
struct Cell {
    enum Kind { Null, Int, Double, Date, Bool, Text, Bytes } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;
};

const TFieldType ColumnTypes[] = {ftInteger, ftLargeint, ftFloat, ftDate, ftString, ftMemo,
                                  ftBoolean, ftSmallint, ftBlob,    ftCurrency};
constexpr int ColumnCount = int(std::size(ColumnTypes));

// Texts that test the decoder: empty, the lengths around its 4- and 8-byte
// steps, non-ASCII at the start, middle and end, a 4-byte sequence, broken
// UTF-8, a byte order mark, a text longer than a first block.
QList<QByteArray> sampleTexts()
{
    QList<QByteArray> texts = {"", "a", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghi", "Customer 12345",
                               "sixteen chars!!!", "seventeen chars!!", "M\xC3\xBCller", "\xC3\x84pfel",
                               "caf\xC3\xA9", "emoji \xF0\x9F\x98\x80 end", "bad \xFF\xFE bytes", "cut \xE2\x82",
                               "\xEF\xBB\xBF" "bom", "mid\xEF\xBB\xBF" "bom", "\xC3\xA9\xEF\xBB\xBF", "O'Brien",
                               QByteArray("nul\0inside", 11), QByteArray(20000, 'x')};
    return texts;
}

// The cell of row `r`, column `c`: each slot meets every kind in turn.
Cell cellAt(int r, int c)
{
    const auto texts = sampleTexts();
    Cell cell;
    switch ((r + c) % 9) {
    case 0: cell.kind = Cell::Null; break;
    case 1: cell.kind = Cell::Int; cell.i = (r % 2 ? -1 : 1) * (r * 7919 + c); break;
    case 2: cell.kind = Cell::Int; cell.i = qint64(r + 1) * 3000000007LL; break; // beyond 32 bits
    case 3: cell.kind = Cell::Double; cell.d = r * 0.37 - c; break;
    case 4: cell.kind = Cell::Date; cell.d = 45000.25 + r; break;
    case 5: cell.kind = Cell::Bool; cell.i = r % 2; break;
    case 6: case 7: cell.kind = Cell::Text; cell.bytes = texts[(r * 3 + c) % texts.size()]; break;
    default: cell.kind = Cell::Bytes; cell.bytes = QByteArray("\x00\x01\xFFz", 4).repeated(1 + r % 3); break;
    }
    return cell;
}

void addCell(RowStore& sink, const Cell& cell)
{
    switch (cell.kind) {
    case Cell::Null: sink.addNull(); break;
    case Cell::Int: sink.addInt(cell.i); break;
    case Cell::Double: sink.addDouble(cell.d); break;
    case Cell::Date: sink.addDateTime(cell.d); break;
    case Cell::Bool: sink.addBool(cell.i != 0); break;
    case Cell::Text: sink.addText(cell.bytes.constData(), cell.bytes.size()); break;
    case Cell::Bytes: sink.addBytes(cell.bytes.constData(), cell.bytes.size()); break;
    }
}

constexpr int RowCount = 120;

void fillWithAdds(RowStore& store)
{
    for (int r = 0; r < RowCount; ++r) {
        store.beginRow();
        for (int c = 0; c < ColumnCount; ++c)
            addCell(store, cellAt(r, c));
        store.endRow();
    }
}

::testing::AssertionResult sameValue(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << "kinds " << Variant::typeName(a.type()).toStdString() << " and "
                                             << Variant::typeName(b.type()).toStdString();
    if (a.isEmptyOrNull() || Variant::equals(a, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.toString().toStdString() << " and " << b.toString().toStdString();
}

} // namespace

TEST(RowStoreDecoding, DecodeRowGivesWhatValueGivesWhateverTheSlotsHeldBefore)
{
    const std::vector<TFieldType> types(std::begin(ColumnTypes), std::end(ColumnTypes));
    RowStore store;
    fillWithAdds(store);
    ASSERT_EQ(store.rowCount(), RowCount);
    std::vector<Variant> record;
    for (int r = 0; r < RowCount; ++r) {
        store.decodeRow(r, types, record);
        ASSERT_EQ(record.size(), types.size());
        for (int c = 0; c < ColumnCount; ++c) {
            const Variant expected = store.value(r, c, types[size_t(c)]);
            EXPECT_TRUE(sameValue(record[size_t(c)], expected)) << "row " << r << ", column " << c;
            const Cell cell = cellAt(r, c);
            if (cell.kind == Cell::Text) {
                EXPECT_EQ(record[size_t(c)].toString(), QString::fromUtf8(cell.bytes)) << "row " << r << ", column " << c;
                EXPECT_EQ(expected.toString(), QString::fromUtf8(cell.bytes)) << "row " << r << ", column " << c;
            }
        }
    }
}

TEST(RowStoreDecoding, AValueKeptFromARowStaysAsItWasWhenTheNextRowIsRead)
{
    RowStore store;
    for (const char* text : {"first text", "other text", "third"}) {
        store.beginRow();
        store.addText(text, qsizetype(strlen(text)));
        store.addInt(7);
        store.endRow();
    }
    const std::vector<TFieldType> types{ftString, ftInteger};
    std::vector<Variant> record;
    store.decodeRow(0, types, record);
    const Variant kept = record[0];
    QString keptText = record[0].toString();
    store.decodeRow(1, types, record);
    EXPECT_EQ(kept.toString(), QStringLiteral("first text"));
    EXPECT_EQ(keptText, QStringLiteral("first text"));
    EXPECT_EQ(record[0].toString(), QStringLiteral("other text"));
    store.decodeRow(2, types, record);
    EXPECT_EQ(record[0].toString(), QStringLiteral("third"));
    EXPECT_EQ(kept.toString(), QStringLiteral("first text"));
}

TEST(IsoDates, TheCommonFormsAreReadExactlyAndTheRestAsTheGeneralParserReadsThem)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const double march25 = EncodeDate(2024, 3, 25);
    const Case cases[] = {
        {"2024-03-25", march25},
        {"2024-03-25 13:45:30", march25 + EncodeTime(13, 45, 30)},
        {"2024-03-25T13:45:30", march25 + EncodeTime(13, 45, 30)},
        {"2024-03-25 23:59:60", march25 + 86400.0 / 86400.0},
        {"2000-02-29", EncodeDate(2000, 2, 29)},
        {"0001-01-01", EncodeDate(1, 1, 1)},
        {"9999-12-31", EncodeDate(9999, 12, 31)},
        {"1899-12-29 06:00:00", -1.25}, // before the epoch the time counts away from zero
        {"1900-02-29", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2023-13-01", std::nullopt},
        {"2023-00-10", std::nullopt},
        {"2023-01-00", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2024-03-25 24:00:00", std::nullopt},
        {"2024-03-25 12:60:00", std::nullopt},
        {"2024-03-2x", std::nullopt},
        {"2024/03/25", std::nullopt},
        {"2024-3-25", std::nullopt},
        // Other forms go to the general parser.
        {"13:45:30", EncodeTime(13, 45, 30)},
        {"2024-03-25 13:45:30.5", march25 + EncodeTime(13, 45, 30, 500)},
        {"2024-03-25T13:45:30Z", march25 + EncodeTime(13, 45, 30)},
        {"2024-03-25 1x:45:30", std::nullopt},
        {"\xEF\xBC\x92\x30\x32\x34-03-25", std::nullopt}, // a full-width digit
    };
    for (const Case& c : cases) {
        const auto got = dbdt::parseIsoAscii(c.text, qsizetype(strlen(c.text)));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.text;
        }
    }
}

TEST(IsoDates, TheFastFormsGiveWhatTheGeneralParserGivesForEveryDayOfTheCriticalYears)
{
    // Years around the leap-year rules (every 4th, not every 100th, every
    // 400th) and the ends of the range; days 0 and 29 to 32 of each month.
    const int years[] = {1, 2, 4, 99, 100, 104, 399, 400, 1600, 1700, 1899, 1900, 1999, 2000, 2023, 2024, 2100, 9999};
    int compared = 0;
    for (int y : years) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 0; d <= 32; ++d) {
                const QByteArray date = QByteArray::number(y).rightJustified(4, '0') + '-'
                                        + QByteArray::number(m).rightJustified(2, '0') + '-'
                                        + QByteArray::number(d).rightJustified(2, '0');
                for (const QByteArray& text : {date, date + " 07:30:15", date + "T23:59:59"}) {
                    const auto fast = dbdt::parseIsoAscii(text.constData(), text.size());
                    const auto general = dbdt::parseIso(QString::fromLatin1(text));
                    ASSERT_EQ(fast.has_value(), general.has_value()) << text.constData();
                    if (fast) {
                        EXPECT_NEAR(*fast, *general, 1e-9) << text.constData();
                        ++compared;
                    }
                }
            }
        }
    }
    int days = 0;
    for (int y : years)
        days += QDate::isLeapYear(y) ? 366 : 365;
    EXPECT_EQ(compared, 3 * days); // every real day was read, in each of the three forms
}

TEST(RowStoreBuilding, ARowLeftUnfinishedIsNotSeenAndTheNextRowStartsClean)
{
    // A driver may fail in the middle of a row (a read error): the values
    // it added stay out of the rows, whatever the next row holds.
    RowStore store;
    store.beginRow();
    store.addInt(1);
    store.addText("kept", 4);
    store.endRow();
    store.beginRow();
    store.addInt(99);
    store.addText("half a row", 10);
    store.beginRow();
    store.addInt(2);
    const QByteArray big(20000, 'y'); // moves the row into a new block
    store.addText(big.constData(), big.size());
    store.endRow();
    ASSERT_EQ(store.rowCount(), 2);
    const std::vector<TFieldType> types{ftInteger, ftString};
    std::vector<Variant> record;
    store.decodeRow(0, types, record);
    EXPECT_EQ(record[0].toInt(), 1);
    EXPECT_EQ(record[1].toString(), QStringLiteral("kept"));
    store.decodeRow(1, types, record);
    EXPECT_EQ(record[0].toInt(), 2);
    EXPECT_EQ(record[1].toString(), QString::fromLatin1(big));
}
