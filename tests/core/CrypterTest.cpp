/*
 * Checks TCrypter and its pseudo-random generator against fixed known answers and round trips.
 * SetupKey fills the generator's state, and the block, stream and text calls all draw bytes from
 * that generator, so most tests call SetupKey again before each pass to start from the same state.
 * The stream calls work in pieces and report each piece through OnReadData. Text mode works on
 * characters within 32 to 255, checked against a step-by-step model. The Key property is
 * enciphered while writing and deciphered while loading, so the stream written for the key does
 * not contain it as typed.
 */
#include "core/Crypter.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// The vectors below are frozen: project files written with one build must be
// read by every later one. They were computed once and checked against an
// independent step-by-step model of the cipher.

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The output is allocated at the input's size; the block call fills it and never changes the
// length.
QByteArray encryptBlock(TCrypter& crypter, const QByteArray& plain)
{
    QByteArray out(plain.size(), '\0');
    crypter.EncryptBlock(reinterpret_cast<const std::uint8_t*>(plain.constData()),
                         reinterpret_cast<std::uint8_t*>(out.data()), int(plain.size()));
    return out;
}

// A fixed seed gives the same bytes on every run, so a failing size can be repeated. char(rng())
// keeps only the low 8 bits of each number.
QByteArray randomBytes(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, '\0');
    for (auto& c : b)
        c = char(rng());
    return b;
}

struct StreamRun {
    qint64 result;
    QByteArray out;
    std::vector<int> pieces;
};

StreamRun runStream(TCrypter& crypter, const QByteArray& input, bool encrypt)
{
    StreamRun run;
    // The handler records each piece size. It captures run by reference, so it is cleared before
    // run is returned.
    crypter.OnReadData = [&run](TCrypter*, int size) { run.pieces.push_back(size); };
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    // If the stream calls read from the current position, they would find nothing here and return
    // 0 for every size.
    source.seek(input.size()); // the stream modes start from the beginning
    QBuffer destination(&run.out);
    destination.open(QIODevice::WriteOnly);
    run.result = encrypt ? crypter.EncryptStream(source, destination) : crypter.DecryptStream(source, destination);
    crypter.OnReadData.clear();
    return run;
}

// The length is passed because the text contains a zero byte. Without it the array would stop
// there, dropping that byte and the two after it and leaving 22 bytes.
const QByteArray kBlockPlain("Quarvel \xb5project\xb5 file\x00\x01\xff", 25);

} // namespace

TEST(Crypter, GeneratorKnownAnswer)
{
    TPseudoRandomGen gen;
    TPseudoRandomGen::SeedBytes seed;
    // The seed bytes are 0 to 31, one at each position.
    for (int i = 0; i < 32; ++i)
        seed[std::size_t(i)] = std::uint8_t(i);
    gen.Seed(seed);
    std::vector<int> next;
    for (int i = 0; i < 8; ++i)
        next.push_back(gen.Next());
    // Next gives 1 in place of 0.
    EXPECT_EQ(next, (std::vector<int>{133, 1, 69, 1, 251, 202, 137, 238}));
}

TEST(Crypter, KeySetupKnownAnswer)
{
    TCrypter crypter;
    crypter.SetupKey(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCD"));
    const auto& s = crypter.Generator().state();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s.data()), 32),
              hex("826c9fba714c37af83ca8a2243949ca25a70719289ca02f677c6d43ed2eea350"));

    // An empty key is the built-in default key.
    TCrypter a, b;
    // The empty key and the one-character default key must give the same generator state.
    a.SetupKey(QString());
    b.SetupKey(QString(QChar(TCrypter::kDefaultKey)));
    EXPECT_EQ(a.Generator().state(), b.Generator().state());
}

TEST(Crypter, BlockModeKnownAnswerAndInPlaceInverse)
{
    TCrypter crypter;
    crypter.SetupKey(QStringLiteral("Secret"));
    const QByteArray coded = encryptBlock(crypter, kBlockPlain);
    EXPECT_EQ(coded, hex("6888231e09161cd6cbba2e317d2e4b971851d99a96751a673e"));

    // Encryption moved the generator on, so SetupKey returns it to the starting state before
    // decryption. Source and target are the same buffer, to show the call works in place.
    crypter.SetupKey(QStringLiteral("Secret"));
    QByteArray data = coded;
    auto* p = reinterpret_cast<std::uint8_t*>(data.data());
    crypter.DecryptBlock(p, p, int(data.size()));
    EXPECT_EQ(data, kBlockPlain);
}

TEST(Crypter, StreamModesKeepLengthAndRoundTrip)
{
    // The sizes are 0, 1 and values around the 4096-byte mark where the next test finds a piece
    // boundary.
    for (const int n : {0, 1, 4095, 4096, 4097}) {
        const QByteArray plain = randomBytes(n, unsigned(n) + 7);
        TCrypter crypter;
        crypter.SetKey(QStringLiteral("Stream key"));
        const StreamRun enc = runStream(crypter, plain, true);
        EXPECT_EQ(enc.result, n);
        ASSERT_EQ(enc.out.size(), n);
        // An empty output equals an empty input, so the difference is checked only when there are
        // bytes.
        if (n > 0) {
            EXPECT_NE(enc.out, plain) << n;
        }
        // Decrypting on the same crypter with no SetupKey in between still round trips, so each
        // stream call starts from the key given to SetKey.
        const StreamRun dec = runStream(crypter, enc.out, false);
        EXPECT_EQ(dec.result, n);
        EXPECT_EQ(dec.out, plain) << n;

        std::vector<int> expectedPieces;
        // One entry per full piece plus one for the rest: with 4096-byte pieces, 4097 gives {4096,
        // 1} and 0 gives no entries.
        for (int left = n; left > 0; left -= TCrypter::kPieceSize)
            expectedPieces.push_back(std::min(left, TCrypter::kPieceSize));
        EXPECT_EQ(enc.pieces, expectedPieces) << n;
        EXPECT_EQ(dec.pieces, expectedPieces) << n;
    }
}

TEST(Crypter, SecondPieceRestartsFromResetWhileGeneratorRunsOn)
{
    // 4097 bytes make one full piece plus a single byte.
    const QByteArray plain = randomBytes(4097, 3);
    TCrypter crypter;
    crypter.SetKey(QStringLiteral("Stream key"));
    const QByteArray streamed = runStream(crypter, plain, true).out;

    crypter.SetupKey(QStringLiteral("Stream key"));
    // Two block calls after one SetupKey reproduce the stream's bytes, so each block call starts
    // again from its reset point while the generator keeps running, just as the stream does for
    // each piece.
    QByteArray piecewise = encryptBlock(crypter, plain.left(4096));
    piecewise += encryptBlock(crypter, plain.mid(4096));
    crypter.SetupKey(QStringLiteral("Stream key"));
    const QByteArray oneBlock = encryptBlock(crypter, plain); // no Reset at 4096
    crypter.SetupKey(QStringLiteral("Stream key"));
    const QByteArray reseeded = encryptBlock(crypter, plain.mid(4096)); // generator restarted

    EXPECT_EQ(streamed, piecewise);
    // The first piece matches the single block call; the results part only from byte 4096 on.
    EXPECT_EQ(streamed.left(4096), oneBlock.left(4096));
    // The data is chosen so that each wrong way gives another last byte.
    ASSERT_NE(piecewise[4096], oneBlock[4096]);
    ASSERT_NE(piecewise[4096], reseeded[0]);
}

TEST(Crypter, TextModeKnownAnswer)
{
    TCrypter crypter;
    // The plain text is decoded from single bytes, so each character stands for one byte value.
    const QString plain = cp1252::decode(QByteArray("Tab\there \xb5 and \xb5x~"));
    crypter.SetupKey(QStringLiteral("Secret"));
    const QString coded = crypter.EncryptText(plain);
    // The coded text is turned back into single bytes so it can be compared with the expected hex.
    EXPECT_EQ(cp1252::encodeChecked(coded), hex("6b74440fc1f8dec68dcbb23dcfed59bd9be1"));
    crypter.SetupKey(QStringLiteral("Secret"));
    // DecryptTextRaw undoes the encryption here; the next test uses DecryptText instead.
    EXPECT_EQ(crypter.DecryptTextRaw(coded), plain);
}

TEST(Crypter, TextModeGivesBackTabsAndPrintableCharactersOnly)
{
    QByteArray bytes;
    for (int round = 0; round < 3; ++round) {
        // Every byte value from 32 to 255 in three rounds, with a tab after each multiple of 17.
        // That is 14 tabs per round, 238 characters per round and 714 in all.
        for (int c = 32; c <= 255; ++c) {
            bytes.append(char(c));
            if (c % 17 == 0)
                bytes.append('\t');
        }
    }
    const QString plain = cp1252::decode(bytes);
    TCrypter crypter;
    crypter.SetKey(QStringLiteral("Text key"));
    // The generator is set up from the stored key before each text pass.
    crypter.SetupKey(crypter.Key());
    const QString coded = crypter.EncryptText(plain);
    // Text mode keeps the length: one coded character for each plain one.
    EXPECT_EQ(coded.size(), plain.size());
    EXPECT_EQ(crypter.DecryptText(coded), plain);

    const QString withLineFeeds = QStringLiteral("first line\nsecond line\nthird\n");
    crypter.SetupKey(crypter.Key());
    // A line feed lies outside the tab and the 32-to-255 range, so text containing line feeds does
    // not come back unchanged.
    EXPECT_NE(crypter.DecryptText(crypter.EncryptText(withLineFeeds)), withLineFeeds);
}

TEST(Crypter, TextStepsWrapWithin32To255)
{
    // The closed forms against the one-place-at-a-time definition.
    for (int ch = 0; ch < 256; ++ch)
        for (int k = 0; k < 256; ++k) {
            // The model moves one place per step around the ring 32 to 255: up from 255 wraps to
            // 32, and down from 32 wraps to 255. A value below 32 steps up by one, and down by one
            // modulo 256, so stepping down once from 0 gives 255.
            int up = ch, down = ch;
            for (int i = 0; i < k; ++i) {
                up = up == 255 ? 32 : up + 1;
                down = down == 32 ? 255 : (down + 255) % 256;
            }
            // All 65,536 pairs are checked; ASSERT stops at the first mismatch and prints the
            // pair.
            ASSERT_EQ(cipherStepUp(std::uint8_t(ch), std::uint8_t(k)), up) << ch << " " << k;
            ASSERT_EQ(cipherStepDown(std::uint8_t(ch), std::uint8_t(k)), down) << ch << " " << k;
        }
}

TEST(Crypter, KeyPropertyNeverStreamsTheKeyInTheClear)
{
    const QString key(kDefaultProjectFileKey.toString());
    ASSERT_EQ(key.size(), 25);
    TCrypter crypter;
    crypter.SetKey(key);
    EXPECT_EQ(crypter.Key(), key);

    const TPropInfo* prop = TCrypter::staticClassInfo().findProperty(QStringLiteral("Key"));
    ASSERT_NE(prop, nullptr);
    // While the writing flag is set, reading the property gives the enciphered form instead of the
    // key.
    crypter.setStateFlag(csWriting, true);
    const QString stored = prop->get(crypter).toString();
    crypter.setStateFlag(csWriting, false);
    EXPECT_EQ(cp1252::encodeChecked(stored), hex("e0ee454b5580dc89f39ad474e158fc52ec28562a8b7ebe5b7f"));

    TCrypter loaded;
    loaded.setStateFlag(csLoading, true);
    // While the loading flag is set, a stored value is deciphered, so the original key comes back.
    prop->set(loaded, stored);
    loaded.setStateFlag(csLoading, false);
    EXPECT_EQ(loaded.Key(), key);

    // Outside loading, a set value is the key itself.
    TCrypter typed;
    prop->set(typed, stored);
    EXPECT_EQ(typed.Key(), stored);
}

TEST(Crypter, KeysThatCannotComeBackAreRefusedWithoutQuotingThem)
{
    TCrypter crypter;
    crypter.SetKey(QStringLiteral("kept"));
    // A line break cannot be stored in a key and is refused with a conversion error.
    EXPECT_THROW(crypter.SetKey(QStringLiteral("line\nbreak")), EConvertError);
    try {
        // A character outside the code page is refused, and the error message must quote neither
        // the key nor that character.
        crypter.SetKey(QStringLiteral("abc\u4E2D"));
        FAIL() << "a key outside the code page was accepted";
    } catch (const EEncodingError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("abc")));
        EXPECT_FALSE(e.message().contains(QChar(0x4E2D)));
    }
    // Both refused calls left the earlier key in place.
    EXPECT_EQ(crypter.Key(), QStringLiteral("kept"));
}

TEST(Crypter, ClearAndCryptoTextFollowEachOther)
{
    TCrypter writer;
    writer.SetKey(QStringLiteral("Texts"));
    // Setting the clear text fills the crypto text using the key and a freshly set-up generator,
    // which is why SetupKey runs before the comparison.
    writer.SetClearText(QStringLiteral("Hello, world"));
    writer.SetupKey(QStringLiteral("Texts"));
    EXPECT_EQ(writer.CryptoText(), writer.EncryptText(QStringLiteral("Hello, world")));

    TCrypter reader;
    reader.SetKey(QStringLiteral("Texts"));
    reader.SetupKey(QStringLiteral("something else")); // whatever ran before
    // SetCryptoText decodes using Key, not whatever state the generator was left in.
    reader.SetCryptoText(writer.CryptoText());
    EXPECT_EQ(reader.ClearText(), QStringLiteral("Hello, world"));
}

TEST(Crypter, KeyTravelsEncipheredThroughAComponentStream)
{
    const QString key(kDefaultProjectFileKey.toString());
    TCrypter crypter;
    crypter.SetName(QStringLiteral("Crypter"));
    crypter.SetKey(key);
    // The crypter is written as a resource named CRYPTER.
    const QByteArray stream = WriteComponentRes(QStringLiteral("CRYPTER"), &crypter);
    // The key's Latin-1 bytes do not occur in the stream, while the enciphered bytes from the
    // property test do.
    EXPECT_FALSE(stream.contains(key.toLatin1()));
    EXPECT_TRUE(stream.contains(hex("e0ee454b5580dc89f39ad474e158fc52ec28562a8b7ebe5b7f")));

    TCrypter read;
    ReadComponentRes(stream, &read);
    // Reading the resource back deciphers the key.
    EXPECT_EQ(read.Key(), key);
}
