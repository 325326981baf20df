// The page coder: frozen code bytes of fixed inputs, round trips, and
// damaged code that must be refused rather than read past its end.
#include "platform/classlib/Exceptions.h"
#include "platform/report/QRCompress.h"
#include "platform/report/QRStream.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace {

QByteArray encode(const QByteArray& plain)
{
    auto store = TQRStream::CreateInMemory(1 << 30);
    {
        TQRCompress coder(store.get(), true);
        for (char c : plain)
            coder.EncodeSymbol(quint8(c));
    } // freeing flushes the last byte
    QByteArray out(int(store->Size()), '\0');
    store->Seek(0, TSeekOrigin::Beginning);
    store->ReadBuffer(out.data(), out.size());
    return out;
}

QByteArray decode(const QByteArray& code, int count)
{
    auto store = TQRStream::CreateInMemory(1 << 30);
    store->WriteBuffer(code.constData(), code.size());
    store->Seek(0, TSeekOrigin::Beginning);
    TQRCompress coder(store.get(), false, code.size());
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(coder.DecodeSymbol()));
    return out;
}

} // namespace

TEST(QRCompress, FrozenCodes)
{
    // The first three are the format's own examples (the initial tree gives
    // bytes 0 to 254 eight-bit codes, 255 a nine-bit one, first bit in the
    // low end of a byte). The last two were frozen from this coder after
    // checking their first byte by hand against the initial tree: 'a' (leaf
    // 353, path 01100010) gives 0x46 and ' ' (leaf 288, path 00100001) 0x84.
    struct Case {
        QByteArray plain;
        QByteArray code;
    } cases[] = {
        {QByteArray("abc"), QByteArray::fromHex("463d01")},
        {QByteArray(1, '\0'), QByteArray::fromHex("80")},
        {QByteArray(1, '\xff'), QByteArray::fromHex("0000")},
        {QByteArray(), QByteArray()},
        {QByteArray("aaaaaaaa"), QByteArray::fromHex("46c507")},
        {QByteArray(" EMF"), QByteArray::fromHex("8462bb0f")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.plain).toHex(), c.code.toHex()) << c.plain.toHex().constData();
        EXPECT_EQ(decode(c.code, int(c.plain.size())), c.plain);
    }
}

TEST(QRCompress, RoundTripsEveryByteValueAndSkewedData)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QByteArray skewed;
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i)
        skewed.append(char(rng.bounded(100) < 90 ? 0 : rng.bounded(256)));
    for (const QByteArray& plain : {all, all + all, skewed}) {
        const QByteArray code = encode(plain);
        EXPECT_EQ(decode(code, int(plain.size())), plain);
    }
    // Repetitive data shrinks: the tree adapts.
    EXPECT_LT(encode(skewed).size(), skewed.size() / 2);
}

TEST(QRCompress, CodeRunningPastItsEndIsRefused)
{
    const QByteArray code = encode(QByteArray("some text to code"));
    EXPECT_THROW(decode(code, 200), EReadError);
    EXPECT_THROW(decode(QByteArray(), 1), EReadError);
}
