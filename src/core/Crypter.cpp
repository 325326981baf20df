/*
 * Builds the project-file cipher in three layers. TPseudoRandomGen mixes its 32 state bytes into a
 * new byte that is pushed in at the front. TCipherState seeds the generator from a key and rotates
 * its output into key bytes. It either adds those bytes to whole bytes (block mode) or steps
 * characters within 32..255 (text mode), and it switches rotations whenever a plain byte equals
 * the marker. TCrypter holds one TCipherState. Every cipher call starts with Reset, but only
 * SetupKey reseeds the generator, so output depends on what ran since the last SetupKey.
 */
#include "core/Crypter.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <QIODevice>
#include <cstring>

// ---------------------------------------------------------------------------
// Generator

std::uint8_t TPseudoRandomGen::Step()
{
    // Starts from the last state byte and XORs in the products of the even bytes 4..28 with byte
    // 30. It then adds the products of the odd bytes 5..29 with byte 1, plus one each time, all
    // modulo 256.
    std::uint8_t b = m_s[31];
    for (int i = 2; i <= 14; ++i)
        b ^= std::uint8_t(m_s[2 * i] * m_s[30]);
    for (int i = 2; i <= 14; ++i)
        b = std::uint8_t(b + m_s[2 * i + 1] * m_s[1] + 1);
    std::memmove(m_s.data() + 1, m_s.data(), 31);
    m_s[0] = b;
    return b;
}

void TPseudoRandomGen::Seed(const SeedBytes& bytes)
{
    m_s = bytes;
    for (int i = 0; i < 33; ++i)
        Step();
}

std::uint8_t TPseudoRandomGen::Next()
{
    Step();
    // The byte returned is the one produced 31 steps earlier. Mapping 0 to 1 keeps every key byte
    // nonzero, because rotating a nonzero byte leaves it nonzero.
    return m_s[31] == 0 ? 1 : m_s[31];
}

// ---------------------------------------------------------------------------
// Cipher state

void TCipherState::SetupKey(const QByteArray& keyBytes)
{
    const QByteArray key = keyBytes.isEmpty() ? QByteArray(1, TCrypter::kDefaultKey) : keyBytes;
    const int length = int(key.size());
    TPseudoRandomGen::SeedBytes seed{};
    int position = 0;
    int multiplier = 1;
    // Fills the 32 seed bytes by cycling through the key and raises the multiplier after each full
    // pass. For a 3-byte key, seed bytes 0..2 use 1, bytes 3..5 use 2, and bytes 30 and 31 use 11.
    for (int j = 0; j < 32; ++j) {
        seed[std::size_t(j)] = std::uint8_t(std::uint8_t(key[position]) * multiplier);
        if (++position == length) {
            position = 0;
            ++multiplier;
        }
    }
    // Keys longer than 32 bytes fold their tail onto the seed: a 40-byte key adds its bytes 32..39
    // to seed bytes 0..7.
    for (int i = 32; i < length; ++i)
        seed[std::size_t((i - 32) % 32)] += std::uint8_t(key[i]);
    m_gen.Seed(seed);
}

void TCipherState::Rekey(std::uint8_t x)
{
    m_marker = x;
    for (int i = 0; i < 4; ++i)
        m_rot[std::size_t(i)] = std::uint8_t((x >> (2 * i)) & 3);
}

void TCipherState::Reset()
{
    Rekey(TCrypter::kInitialMarker);
}

std::uint8_t TCipherState::keyByte(int c)
{
    const unsigned v = m_gen.Next();
    // Rotates right by 1 to 4 places, so neither shift is 0 or 8. For v = 1 and a count of 0, the
    // result is 0x80.
    const unsigned r = m_rot[std::size_t(c)] + 1u;
    return std::uint8_t((v >> r) | (v << (8 - r)));
}

void TCipherState::encryptBlock(const std::uint8_t* in, std::uint8_t* out, int n)
{
    Reset();
    int c = 0;
    std::uint8_t previous = 0; // the plain byte before i (in may be out)
    for (int i = 0; i < n; ++i) {
        const std::uint8_t plain = in[i];
        out[i] = std::uint8_t(plain + keyByte(c));
        // The first byte never rekeys. A rekey takes effect from the next byte and uses the plain
        // byte that came before the marker.
        if (i >= 1 && plain == m_marker)
            Rekey(previous);
        previous = plain;
        c = (c + 1) & 3;
    }
}

void TCipherState::decryptBlock(const std::uint8_t* in, std::uint8_t* out, int n)
{
    Reset();
    int c = 0;
    std::uint8_t previous = 0;
    for (int i = 0; i < n; ++i) {
        // Rekey decisions use the recovered plain bytes, the same ones encryption saw, so both
        // directions switch at the same positions.
        const std::uint8_t plain = std::uint8_t(in[i] - keyByte(c));
        out[i] = plain;
        if (i >= 1 && plain == m_marker)
            Rekey(previous);
        previous = plain;
        c = (c + 1) & 3;
    }
}

namespace {
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kTabCipher = 15;
} // namespace

std::uint8_t cipherStepUp(std::uint8_t ch, std::uint8_t steps)
{
    const int v = ch + steps;
    if (v <= 255)
        return std::uint8_t(v);
    return std::uint8_t(32 + (v - 256) % 224); // the step past 255 lands on 32
}

std::uint8_t cipherStepDown(std::uint8_t ch, std::uint8_t steps)
{
    // Undoes cipherStepUp within 32..255: 36 stepped down by 10 gives 250, just as 250 stepped up
    // by 10 gives 36.
    if (ch >= 32)
        return std::uint8_t(32 + ((ch - 32 - steps) % 224 + 224) % 224);
    if (steps <= ch)
        return std::uint8_t(ch - steps);
    // Below 32 the byte wraps from 0 to 255 and then stays within 32..255.
    const int left = steps - ch - 1;
    return std::uint8_t(32 + ((223 - left) % 224 + 224) % 224);
}

QByteArray TCipherState::encryptText(const QByteArray& text)
{
    Reset();
    QByteArray out(text.size(), Qt::Uninitialized);
    int c = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::uint8_t plain = std::uint8_t(text[i]);
        // A tab becomes 15 without a call to keyByte, so the generator does not advance for tabs.
        // decryptText skips keyByte for 15 in the same way, while c still advances in both.
        out[i] = char(plain == kTab ? kTabCipher : cipherStepUp(plain, keyByte(c)));
        if (i >= 1 && plain == m_marker)
            Rekey(std::uint8_t(text[i - 1]));
        c = (c + 1) & 3;
    }
    return out;
}

QByteArray TCipherState::decryptText(const QByteArray& text)
{
    Reset();
    QByteArray out(text.size(), Qt::Uninitialized);
    int c = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::uint8_t coded = std::uint8_t(text[i]);
        const std::uint8_t plain = coded == kTabCipher ? kTab : cipherStepDown(coded, keyByte(c));
        out[i] = char(plain);
        if (i >= 1 && plain == m_marker)
            Rekey(std::uint8_t(out[i - 1]));
        c = (c + 1) & 3;
    }
    return out;
}

// ---------------------------------------------------------------------------
// TCrypter

QV_DEFINE_CLASS(TCrypter, TComponent, [](TClassBuilder<TCrypter>& b) {
    b.string(QStringLiteral("Key"), &TCrypter::Key, &TCrypter::SetKey);
    b.string(QStringLiteral("ClearText"), &TCrypter::ClearText, &TCrypter::SetClearText);
    b.string(QStringLiteral("CryptoText"), &TCrypter::CryptoText, &TCrypter::SetCryptoText);
    b.event(QStringLiteral("OnReadData"), &TCrypter::OnReadData);
})

namespace {

// Code-page bytes of a key; the message never quotes the key.
QByteArray keyBytes(const QString& key)
{
    auto bytes = cp1252::encode(key);
    if (!bytes)
        throw EEncodingError(QStringLiteral("The key holds a character that cannot be stored."));
    return *bytes;
}

QByteArray textBytes(const QString& text)
{
    return cp1252::encodeChecked(text);
}

} // namespace

TCrypter::TCrypter(TComponent* owner) : TComponent(owner)
{
    // Block calls made before any SetupKey run with the built-in default key.
    m_state.SetupKey(QByteArray());
    m_state.Reset();
}

QString TCrypter::Key() const
{
    // While writing, the stored enciphered form goes to the stream. Otherwise a separate state
    // seeded with the default key deciphers it, leaving m_state untouched.
    if (isWriting())
        return m_storedKey;
    TCipherState state;
    state.SetupKey(QByteArray());
    return cp1252::decode(state.decryptText(keyBytes(m_storedKey)));
}

void TCrypter::SetKey(const QString& key)
{
    if (isLoading()) {
        m_storedKey = key;
        return;
    }
    const QByteArray bytes = keyBytes(key);
    // Control characters other than the tab cannot come back through the text cipher, so they are
    // refused before anything is stored.
    for (char ch : bytes)
        if (std::uint8_t(ch) < 32 && std::uint8_t(ch) != kTab)
            throw EConvertError(QStringLiteral("The key may hold only printable characters and tabs."));
    TCipherState state;
    state.SetupKey(QByteArray());
    m_storedKey = cp1252::decode(state.encryptText(bytes));
}

void TCrypter::SetClearText(const QString& text)
{
    if (text == m_clearText)
        return;
    // Reseeding with the key makes CryptoText depend only on the key and the text.
    SetupKey(Key());
    m_cryptoText = EncryptText(text);
    m_clearText = text;
}

void TCrypter::SetCryptoText(const QString& text)
{
    if (text == m_cryptoText)
        return;
    // Seeded with the key first, so that the result does not depend on what
    // the generator did before.
    m_clearText = DecryptText(text);
    m_cryptoText = text;
}

void TCrypter::SetupKey(const QString& key)
{
    m_state.SetupKey(keyBytes(key));
}

void TCrypter::EncryptBlock(const std::uint8_t* in, std::uint8_t* out, int n)
{
    m_state.encryptBlock(in, out, n);
}

void TCrypter::DecryptBlock(const std::uint8_t* in, std::uint8_t* out, int n)
{
    m_state.decryptBlock(in, out, n);
}

QString TCrypter::EncryptText(const QString& text)
{
    return cp1252::decode(m_state.encryptText(textBytes(text)));
}

QString TCrypter::DecryptTextRaw(const QString& text)
{
    return cp1252::decode(m_state.decryptText(textBytes(text)));
}

QString TCrypter::DecryptText(const QString& text)
{
    SetupKey(Key());
    return DecryptTextRaw(text);
}

qint64 TCrypter::EncryptStream(QIODevice& source, QIODevice& destination)
{
    return runStream(source, destination, true);
}

qint64 TCrypter::DecryptStream(QIODevice& source, QIODevice& destination)
{
    return runStream(source, destination, false);
}

qint64 TCrypter::runStream(QIODevice& source, QIODevice& destination, bool encrypt)
{
    SetupKey(Key());
    // A sequential source is read from where it stands, and any other source is rewound first. A
    // failed seek returns -1 before anything is written.
    if (!source.isSequential() && !source.seek(0))
        return -1;
    qint64 written = 0;
    char* const piece = reinterpret_cast<char*>(m_piece.data());
    for (;;) {
        int size = 0;
        while (size < kPieceSize) {
            const qint64 n = source.read(piece + size, kPieceSize - size);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            size += int(n);
        }
        if (size == 0)
            break;
        OnReadData(this, size);
        // Each piece starts again from Reset; the generator runs on.
        if (encrypt)
            m_state.encryptBlock(m_piece.data(), m_piece.data(), size);
        else
            m_state.decryptBlock(m_piece.data(), m_piece.data(), size);
        if (destination.write(piece, size) != size)
            return -1;
        written += size;
        if (size < kPieceSize)
            break;
    }
    return written;
}
