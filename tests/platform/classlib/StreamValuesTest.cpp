// Values of every kind as the writer lays them out and the reader takes
// them back.

#include "StreamBytes.h"
#include "StreamTestClasses.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Writer.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Runs write against a writer over an empty buffer and returns the bytes it produced.
QByteArray written(const std::function<void(TWriter&)>& write)
{
    QByteArray out;
    TWriter writer(out);
    write(writer);
    return out;
}

} // namespace

TEST(StreamValues, IntegersTakeTheSmallestKind)
{
    // Each case gives the value, the kind byte expected first, and the payload size that follows
    // it.
    struct Case {
        qint64 value;
        int kind;
        int size;
    };
    // Values on both sides of each boundary: -128..127 fit kind 2 with one byte, -32768..32767 fit
    // kind 3 with two, the 32-bit range fits kind 4 with four, and anything beyond it needs kind
    // 19 with eight.
    const Case cases[] = {
        {0, 2, 1},          {127, 2, 1},         {-128, 2, 1},         {128, 3, 2},
        {-129, 3, 2},       {32767, 3, 2},       {-32768, 3, 2},       {32768, 4, 4},
        {-32769, 4, 4},     {2147483647, 4, 4},  {-2147483648LL, 4, 4}, {2147483648LL, 19, 8},
        {std::numeric_limits<qint64>::min(), 19, 8},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = written([&](TWriter& w) { w.WriteInteger(c.value); });
        // The total is one kind byte plus the payload.
        ASSERT_EQ(bytes.size(), 1 + c.size) << c.value;
        EXPECT_EQ(int(quint8(bytes[0])), c.kind) << c.value;
        TReader reader(bytes);
        // ReadInt64 accepts every integer kind and must consume the whole value.
        EXPECT_EQ(reader.ReadInt64(), c.value);
        EXPECT_EQ(reader.Position(), bytes.size());
        // A second reader starts again from the beginning, because the first has already consumed
        // the value.
        TReader narrow(bytes);
        // ReadInteger refuses the 8-byte kind rather than truncating it.
        if (c.kind == 19)
            EXPECT_THROW(narrow.ReadInteger(), EReadError);
        else
            EXPECT_EQ(narrow.ReadInteger(), c.value);
    }
    // -2 fits one byte, stored in two's complement as 0xFE; 0x12345678 takes four bytes, lowest
    // first: 78 56 34 12.
    EXPECT_EQ(written([](TWriter& w) { w.WriteInteger(-2); }), QByteArray("\x02\xFE", 2));
    EXPECT_EQ(written([](TWriter& w) { w.WriteInteger(0x12345678); }), QByteArray("\x04\x78\x56\x34\x12", 5));
}

TEST(StreamValues, StringsUseCodePage1252AndTheirLengthDecidesTheKind)
{
    // "é€" is written as kind 6, a length byte of 2, then one code page 1252 byte per character.
    EXPECT_EQ(written([](TWriter& w) { w.WriteString(QStringLiteral("é€")); }), QByteArray("\x06\x02\xE9\x80"));

    const QString short255(255, QLatin1Char('a'));
    const QString long256(256, QLatin1Char('b'));
    const QByteArray s = written([&](TWriter& w) { w.WriteString(short255); });
    // 255 characters still fit a short string: kind 6 with a length byte of 0xFF.
    EXPECT_EQ(s.left(2), QByteArray("\x06\xFF"));
    EXPECT_EQ(s.size(), 2 + 255);
    const QByteArray l = written([&](TWriter& w) { w.WriteString(long256); });
    // 256 characters need kind 0x0C with a 4-byte little-endian length, here 00 01 00 00.
    EXPECT_EQ(l.left(5), QByteArray("\x0C\x00\x01\x00\x00", 5));
    EXPECT_EQ(l.size(), 5 + 256);

    const QByteArray wide = written([](TWriter& w) { w.WriteWideString(QStringLiteral("Aж")); });
    // The wide kind 0x12 carries a 4-byte count of UTF-16 units, 2 here, then each unit lowest
    // byte first, so 'A' is 41 00.
    EXPECT_EQ(wide, QByteArray("\x12\x02\x00\x00\x00\x41\x00\x36\x04", 9));

    // ReadString takes the short, long and wide kinds alike and ends exactly at the end of each
    // value.
    for (const QByteArray& bytes : {s, l, wide}) {
        TReader reader(bytes);
        const QString text = reader.ReadString();
        EXPECT_EQ(reader.Position(), bytes.size());
        EXPECT_TRUE(text == short255 || text == long256 || text == QStringLiteral("Aж"));
    }
    // A character outside code page 1252 makes WriteString throw EEncodingError.
    EXPECT_THROW(written([](TWriter& w) { w.WriteString(QStringLiteral("Ж")); }), EEncodingError);
}

TEST(StreamValues, FloatKindsAndTheirConversions)
{
    const QByteArray ext = written([](TWriter& w) { w.WriteFloat(1.0); });
    // The extended kind 5 is followed by ten bytes.
    EXPECT_EQ(ext, QByteArray("\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F", 11));
    const QByteArray single = written([](TWriter& w) { w.WriteSingle(1.5); });
    EXPECT_EQ(single, QByteArray("\x0F\x00\x00\xC0\x3F", 5));
    const QByteArray currency = written([](TWriter& w) { w.WriteCurrency(15000); }); // 1.5
    // The currency payload is the 8-byte integer 15000 (0x3A98), which ReadFloat returns as 1.5,
    // so one unit is a ten-thousandth.
    EXPECT_EQ(currency, QByteArray("\x10\x98\x3A\x00\x00\x00\x00\x00\x00", 9));
    const QByteArray date = written([](TWriter& w) { w.WriteDate(2.0); });
    EXPECT_EQ(date, QByteArray("\x11\x00\x00\x00\x00\x00\x00\x00\x40", 9));

    EXPECT_EQ(TReader(ext).ReadFloat(), 1.0);
    EXPECT_EQ(TReader(single).ReadSingle(), 1.5);
    EXPECT_EQ(TReader(currency).ReadFloat(), 1.5);
    EXPECT_EQ(TReader(currency).ReadCurrency(), 15000);
    EXPECT_EQ(TReader(date).ReadDate(), 2.0);
    // Integers are accepted where numbers are expected; currency counts whole units.
    EXPECT_EQ(TReader(QByteArray("\x02\x07", 2)).ReadFloat(), 7.0);
    EXPECT_EQ(TReader(QByteArray("\x02\x07", 2)).ReadCurrency(), 70000);
    // A string where a number is expected fails with EReadError.
    EXPECT_THROW(TReader(QByteArray("\x06\x01x", 3)).ReadFloat(), EReadError);
}

TEST(StreamValues, IdentifiersSetsBinaryAndConstants)
{
    // An identifier is written as kind 7, a length byte, then the text.
    EXPECT_EQ(written([](TWriter& w) { w.WriteIdent(QStringLiteral("clRed")); }), QByteArray("\x07\x05" "clRed"));
    const QByteArray set = written([](TWriter& w) { w.WriteSet({QStringLiteral("fsBold"), QStringLiteral("fsItalic")}); });
    // A set is kind 0x0B, then each name with a length byte, then a 0 byte: 1 + 1 + 6 + 1 + 8 + 1
    // = 18 bytes.
    EXPECT_EQ(set, QByteArray("\x0B\x06" "fsBold" "\x08" "fsItalic" "\x00", 18));
    EXPECT_EQ(TReader(set).ReadSet(), (QStringList{"fsBold", "fsItalic"}));
    const QByteArray empty = written([](TWriter& w) { w.WriteSet({}); });
    // An empty set is just the kind byte and the terminating 0.
    EXPECT_EQ(empty, QByteArray("\x0B\x00", 2));
    const QByteArray binary = written([](TWriter& w) { w.WriteBinary(QByteArray("\x00\x01", 2)); });
    // Binary data is kind 0x0A, a 4-byte little-endian length, then the bytes as they are.
    EXPECT_EQ(binary, QByteArray("\x0A\x02\x00\x00\x00\x00\x01", 7));
    EXPECT_EQ(TReader(binary).ReadBinary(), QByteArray("\x00\x01", 2));
    // nil, False and True are single kind bytes with no payload: 0x0D, 0x08 and 0x09.
    EXPECT_EQ(written([](TWriter& w) { w.WriteNil(); w.WriteBoolean(false); w.WriteBoolean(true); }),
              QByteArray("\x0D\x08\x09"));
    TReader constants(QByteArray("\x08\x09\x0D\x09", 4));
    EXPECT_FALSE(constants.ReadBoolean());
    EXPECT_TRUE(constants.ReadBoolean());
    // ReadIdent also accepts these constant kinds and returns them as the identifiers "nil" and
    // "True".
    EXPECT_EQ(constants.ReadIdent(), QStringLiteral("nil"));
    EXPECT_EQ(constants.ReadIdent(), QStringLiteral("True"));
}

TEST(StreamValues, SkipValuePassesOverEveryKind)
{
    TTestAll holder; // for a collection value
    static_cast<TTestItem*>(holder.Items()->Add())->SetCaption(QStringLiteral("c"));
    // A single outer list holds one value of every kind, including a collection and a nested empty
    // list; one SkipValue on it can reach the end only if every kind's length is measured
    // correctly.
    const QByteArray list = written([&](TWriter& w) {
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteInteger(1000);
        w.WriteInteger(100000);
        // 1 << 40 is outside the 32-bit range, so it takes the 8-byte kind.
        w.WriteInteger(qint64(1) << 40);
        w.WriteFloat(2.5);
        w.WriteSingle(2.5);
        w.WriteCurrency(1);
        w.WriteDate(1);
        w.WriteString(QStringLiteral("s"));
        // 300 characters force the long string kind.
        w.WriteString(QString(300, QLatin1Char('l')));
        w.WriteWideString(QStringLiteral("w"));
        w.WriteIdent(QStringLiteral("i"));
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteNil();
        w.WriteSet({QStringLiteral("a")});
        w.WriteBinary("bin");
        w.WriteCollection(*holder.Items());
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteListEnd();
    });
    TReader reader(list);
    reader.SkipValue();
    EXPECT_EQ(reader.Position(), list.size());
}

TEST(StreamValues, CollectionItemsAreListsOfProperties)
{
    // Registers the test classes before components are written and read.
    registerStreamTestClasses();
    TTestAll a;
    a.SetName(QStringLiteral("A"));
    static_cast<TTestItem*>(a.Items()->Add())->SetCaption(QStringLiteral("x"));
    static_cast<TTestItem*>(a.Items()->Add())->SetWidth(5);
    // Each item is a 1 byte, its properties, then a 0 byte. Only values that differ from the
    // defaults are written: the first item stores only Caption, the second only Width, because 64
    // and an empty caption are the defaults.
    const QByteArray expected = StreamBytes()
                                    .raw("TPF0")
                                    .record("TTestAll", "A")
                                    .str("Items").u8(14)
                                    .u8(1).stringProp("Caption", "x").u8(0)
                                    .u8(1).intProp("Width", 5).u8(0)
                                    .u8(0)
                                    .u8(0)
                                    .u8(0);
    EXPECT_EQ(WriteComponent(&a), expected);

    // Stored item indexes are accepted, and reading replaces the items.
    const QByteArray withIndexes = StreamBytes()
                                       .raw("TPF0")
                                       .record("TTestAll", "A")
                                       .str("Items").u8(14)
                                       .u8(2).u8(0).u8(1).stringProp("Caption", "p").u8(0)
                                       .u8(3).u16(1).u8(1).u8(0)
                                       .u8(0)
                                       .u8(0)
                                       .u8(0);
    // The first item carries index 0 as kind 2 and the second index 1 as kind 3 with two bytes.
    // The second item has no properties, and its Width comes back as 64, not the 5 set earlier,
    // which shows that the old items were replaced rather than updated.
    ReadComponent(withIndexes, &a);
    ASSERT_EQ(a.Items()->Count(), 2);
    EXPECT_EQ(a.Items()->ItemAs<TTestItem>(0)->Caption(), QStringLiteral("p"));
    EXPECT_EQ(a.Items()->ItemAs<TTestItem>(1)->Width(), 64);

    // An empty item list clears every item.
    const QByteArray emptied = StreamBytes().raw("TPF0").record("TTestAll", "A").str("Items").u8(14).u8(0).u8(0).u8(0);
    ReadComponent(emptied, &a);
    EXPECT_EQ(a.Items()->Count(), 0);
}

TEST(StreamValues, VariantsKeepTheirKind)
{
    const Variant values[] = {
        Variant(),                               // Nil
        Variant::Null(),                         // Null
        Variant(-3),
        Variant(qint64(5)),                      // Int64 even when small
        Variant(0.1),
        Variant::fromSingle(1.5f),
        Variant::fromCurrencyUnits(12345),
        Variant::fromDateTime(45000.25),
        Variant(QStringLiteral("é")),
        Variant(QStringLiteral("Ж")),            // beyond code page 1252: a wide string
        Variant(true),
        Variant::fromArray({Variant(1), Variant::fromArray({Variant(false)})}),
    };
    // The kind byte expected for each value above, by position: Nil is 13, like WriteNil, and Null
    // is 0. The small qint64 still takes the 8-byte kind 19, and "Ж" becomes the wide kind 18.
    const int kinds[] = {13, 0, 2, 19, 5, 15, 16, 17, 6, 18, 9, 1};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const QByteArray bytes = written([&](TWriter& w) { w.WriteVariant(values[i]); });
        EXPECT_EQ(int(quint8(bytes[0])), kinds[i]) << i;
        TReader reader(bytes);
        const Variant back = reader.ReadVariant();
        EXPECT_EQ(reader.Position(), bytes.size()) << i;
        // A value of type SmallInt is expected back as Integer; every other type must come back
        // unchanged.
        const TVarType expectedType = values[i].type() == TVarType::SmallInt ? TVarType::Integer : values[i].type();
        EXPECT_EQ(back.type(), expectedType) << i;
        // The other two conditions accept the Null and Nil values when both sides are null or both
        // are empty.
        EXPECT_TRUE(Variant::equals(back, values[i]) || (values[i].isNull() && back.isNull())
                    || (values[i].isEmpty() && back.isEmpty())) << i;
    }
}

TEST(StreamValues, NullInsideAnArrayIsRefused)
{
    QByteArray out;
    TWriter writer(out);
    // A Null on its own writes as kind 0, but inside an array it makes WriteVariant throw
    // EWriteError.
    EXPECT_THROW(writer.WriteVariant(Variant::fromArray({Variant(1), Variant::Null()})), EWriteError);
}
