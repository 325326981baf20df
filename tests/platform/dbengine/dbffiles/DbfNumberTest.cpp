/*
 * Writes number texts into a two-field dBASE III table record and checks how decode reads them
 * back. Field F has 4 decimals and must give doubles equal in every bit to what std::from_chars
 * gives for the same text; malformed texts must read as null. Field W has no decimals and must
 * give 64-bit integers up to INT64_MAX, or a double when the text has a fraction.
 */
#include "platform/dbengine/legacy/DbfTable.h"

#include <QTemporaryDir>
#include <charconv>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Number fields hold their value as text; whatever shortcut reads it must
// give the double (or integer) the text means, bit for bit.
TEST(DbfNumbers, ReadAsTheirTextMeans)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N.DBF"));
    legacy::DbfTable::create(path, legacy::DbfFlavor::DBase3, {{QStringLiteral("F"), 'N', 24, 4, false}, {QStringLiteral("W"), 'N', 24, 0, false}},
                             1252);
    auto table = legacy::DbfTable::open(path, false);
    std::string record = table->blankRecord();
    // Right-aligns text in the field as the format stores it: the whole field is blanked, then the
    // text is copied so it ends on the field's last byte; e.g. "1." in the 24-byte F goes to bytes
    // 22 and 23. The text must not be longer than the field.
    auto put = [&](size_t field, const std::string& text) {
        const legacy::DbfField& f = table->fields()[field];
        std::memset(record.data() + f.offset, ' ', size_t(f.length));
        std::memcpy(record.data() + f.offset + f.length - int(text.size()), text.data(), text.size());
    };
    legacy::FieldValue v;
    for (const std::string text : {"0.1000", "-0.0500", "1.", "-.5", "123456789012.3456", "99999999999.9999", "0.0001", "-0.0000",
                                   "1234567890123456.7", "3.14159265358979323"}) {
        SCOPED_TRACE(text);
        put(0, text);
        table->decode(record.data(), 0, v);
        ASSERT_EQ(v.kind, legacy::FieldValue::Double);
        double expected = 0;
        // from_chars gives the double nearest the text; the byte comparison below also tells -0.0
        // from 0.0, so "-0.0000" must decode as negative zero.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(std::memcmp(&v.real, &expected, sizeof expected), 0) << v.real << " != " << expected;
    }
    // Checked on its own because std::from_chars does not accept a leading plus sign.
    put(0, "+2.50");
    table->decode(record.data(), 0, v);
    EXPECT_EQ(v.real, 2.5);
    // Texts that are not numbers decode as null rather than as a partial value.
    for (const std::string text : {"1.2.3", "12-3", "."}) {
        put(0, text);
        table->decode(record.data(), 0, v);
        EXPECT_EQ(v.kind, legacy::FieldValue::Null) << text;
    }
    // Whole numbers as integers, to the last of 19 digits; a fraction in a
    // field without decimals reads as a double.
    const std::pair<std::string, int64_t> whole[] = {{"-42", -42}, {"+7", 7}, {"123456789012345678", 123456789012345678},
                                                     {"9223372036854775807", INT64_MAX}};
    for (const auto& [text, expected] : whole) {
        put(1, text);
        table->decode(record.data(), 1, v);
        ASSERT_EQ(v.kind, legacy::FieldValue::Integer) << text;
        EXPECT_EQ(v.integer, expected) << text;
    }
    put(1, "2.5");
    table->decode(record.data(), 1, v);
    EXPECT_EQ(v.kind, legacy::FieldValue::Double);
    EXPECT_EQ(v.real, 2.5);
}

} // namespace
