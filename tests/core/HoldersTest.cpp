#include "core/CoreClasses.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The value of the defined property "StreamHLData" in a stream: the kind
// byte and the binary value's own length, then its data.
struct BinaryValue {
    int kind = -1;
    qint32 length = -1;
    QByteArray data;
};

BinaryValue findStreamHLData(const QByteArray& stream)
{
    BinaryValue v;
    const QByteArray name("\x0cStreamHLData");
    const qsizetype at = stream.indexOf(name);
    if (at < 0)
        return v;
    const qsizetype value = at + name.size();
    v.kind = std::uint8_t(stream[value]);
    v.length = qFromLittleEndian<qint32>(stream.constData() + value + 1);
    v.data = stream.mid(value + 5, v.length);
    return v;
}

} // namespace

TEST(StringHolder, LinesTravelThroughAComponentStream)
{
    registerCoreClasses();
    TStringHolder holder;
    holder.SetName(QStringLiteral("SHHelpTopics"));
    holder.Strings()->SetText(QStringLiteral("TFormNVXChildTable=htmfiles\\Interfac\\Childs\\FChlDSet.htm\r\nMainForm=x\r\n"));
    const QByteArray stream = WriteComponentRes(QStringLiteral("SHHelpTopics"), &holder);

    TStringHolder into;
    ReadComponentRes(stream, &into);
    EXPECT_EQ(into.StringsList().toQStringList(), holder.StringsList().toQStringList());

    // Created by class name from the stream.
    std::unique_ptr<TComponent> made(ReadComponentRes(stream, nullptr));
    auto* typed = dynamic_cast<TStringHolder*>(made.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->StringsList().Count(), 2);

    TStringList other(QStringList{"x", "y"});
    into.SetStrings(other);
    other.Add(QStringLiteral("z"));
    EXPECT_EQ(into.StringsList().Count(), 2); // a copy, not the same list
}

TEST(StreamHolder, BytesAreStoredWithTheirCount)
{
    registerCoreClasses();
    const QByteArray payload("\x00\x01\xff definition \x80", 17);
    TStreamHolder holder;
    holder.GetStream()->write(payload);
    EXPECT_EQ(holder.GetDataSize(), payload.size());
    const QByteArray stream = WriteComponentRes(QStringLiteral("HOLD"), &holder);

    const BinaryValue value = findStreamHLData(stream);
    EXPECT_EQ(value.kind, 10); // binary
    EXPECT_EQ(value.length, 4 + payload.size());
    EXPECT_EQ(qFromLittleEndian<qint32>(value.data.constData()), payload.size());
    EXPECT_EQ(value.data.mid(4), payload);

    TStreamHolder into;
    into.GetStream()->write("old contents that must go");
    ReadComponentRes(stream, &into);
    EXPECT_EQ(into.Data(), payload);
    EXPECT_EQ(into.GetStream()->pos(), 0);
}

TEST(StreamHolder, EmptyHolderWritesCountZero)
{
    TStreamHolder holder;
    const QByteArray stream = WriteComponentRes(QStringLiteral("HOLD"), &holder);
    const BinaryValue value = findStreamHLData(stream);
    EXPECT_EQ(value.kind, 10);
    EXPECT_EQ(value.length, 4);
    EXPECT_EQ(value.data, QByteArray(4, '\0'));
    // DataSize has no default, so an empty holder writes it too: the
    // property name, an integer kind byte and the value 0.
    const qsizetype size = stream.indexOf(QByteArray("\x08" "DataSize"));
    ASSERT_GE(size, 0) << "DataSize must be written for an empty holder";
    EXPECT_LT(size, stream.indexOf("\x0cStreamHLData")) << "published values come before defined ones";
    EXPECT_EQ(stream.mid(size + 9, 2), QByteArray("\x02\x00", 2)) << "Int8 value 0";

    TStreamHolder into;
    into.GetStream()->write("xyz");
    ReadComponentRes(stream, &into);
    EXPECT_EQ(into.GetDataSize(), 0);
}

TEST(StreamHolder, CountBeyondTheBytesIsRefused)
{
    TStreamHolder holder;
    holder.GetStream()->write("abcd");
    QByteArray stream = WriteComponentRes(QStringLiteral("HOLD"), &holder);
    const qsizetype count = stream.indexOf("\x0cStreamHLData") + 13 + 5;
    qToLittleEndian<qint32>(5, stream.data() + count); // five bytes claimed, four present

    TStreamHolder into;
    EXPECT_THROW(ReadComponentRes(stream, &into), EReadError);

    qToLittleEndian<qint32>(-3, stream.data() + count); // a negative count is no bytes
    ReadComponentRes(stream, &into);
    EXPECT_EQ(into.GetDataSize(), 0);
}

// A stored DataSize is a number of the stream's choosing: reading it
// allocates nothing, the bytes that follow size the holder.
TEST(StreamHolder, ReadDataSizeNeverAllocatesWhatTheStreamClaims)
{
    registerCoreClasses();
    QByteArray big("TPF0\x0dTStreamHolder\x03" "Big\x08" "DataSize\x04\xff\xff\xff\x7f\x00\x00", 38);
    TStreamHolder into;
    ReadComponent(big, &into);
    EXPECT_EQ(into.GetDataSize(), 0);
    EXPECT_LT(into.Data().capacity(), 4096);

    // With its data the holder takes the data's size, whatever DataSize said.
    TStreamHolder holder;
    holder.GetStream()->write("abcd");
    QByteArray stream = WriteComponentRes(QStringLiteral("HOLD"), &holder);
    const qsizetype size = stream.indexOf(QByteArray("\x08" "DataSize")) + 9;
    ASSERT_EQ(stream.mid(size, 2), QByteArray("\x02\x04", 2));
    stream[size + 1] = char(0x7f);
    ReadComponentRes(stream, &into);
    EXPECT_EQ(into.Data(), QByteArray("abcd"));
}

TEST(StreamHolder, DataSizeCutsOrExtendsWithZeros)
{
    TStreamHolder holder;
    holder.GetStream()->write("abcdef");
    holder.SetDataSize(3);
    EXPECT_EQ(holder.Data(), QByteArray("abc"));
    EXPECT_EQ(holder.GetStream()->pos(), 3);
    holder.SetDataSize(5);
    EXPECT_EQ(holder.Data(), QByteArray("abc\0\0", 5));
}
