#pragma once
// The project-file cipher: a byte stream cipher and a text cipher driven by
// a 32-byte pseudo-random generator. Project files are enciphered with it,
// so every step below is part of the file format and must not change.
//
// Key material is never logged, shown or put into exception messages.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

class QIODevice;

// The default of the program setting that holds the project-file key (25
// characters). Every project file is enciphered and deciphered with the
// configured key; a file is read only with the key it was written with.
inline constexpr QStringView kDefaultProjectFileKey = u"Kq7vMx2RpZ4tLw9NbC3hYs8Fd";

class TPseudoRandomGen {
public:
    using SeedBytes = std::array<std::uint8_t, 32>;

    // Advances the state by one byte and returns it.
    std::uint8_t Step();
    // Takes the 32 bytes as state, then steps 33 times.
    void Seed(const SeedBytes& bytes);
    // Steps, then returns the oldest state byte (1 in place of 0).
    std::uint8_t Next();

    const SeedBytes& state() const { return m_s; }

private:
    SeedBytes m_s{};
};

// The state of one cipher run: the generator and the rotation state (the
// marker byte and four 2-bit rotation counts).
class TCipherState {
public:
    // Seeds the generator from the key's code-page bytes; an empty key means
    // the built-in default key.
    void SetupKey(const QByteArray& key);
    void Rekey(std::uint8_t x);
    void Reset(); // Rekey with the initial marker byte
    // The key byte for position counter c (0..3).
    std::uint8_t keyByte(int c);

    void encryptBlock(const std::uint8_t* in, std::uint8_t* out, int n);
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out, int n);
    QByteArray encryptText(const QByteArray& text);
    QByteArray decryptText(const QByteArray& text);

    TPseudoRandomGen& generator() { return m_gen; }
    std::uint8_t marker() const { return m_marker; }

private:
    TPseudoRandomGen m_gen;
    std::uint8_t m_marker = 0;
    std::array<std::uint8_t, 4> m_rot{};
};

// Text mode steps within the characters 32..255 (255 is followed by 32).
// Moving a character up or down by `steps` places.
std::uint8_t cipherStepUp(std::uint8_t ch, std::uint8_t steps);
std::uint8_t cipherStepDown(std::uint8_t ch, std::uint8_t steps);

class TCrypter : public TComponent {
    QV_CLASS(TCrypter)
public:
    static constexpr int kPieceSize = 4096;
    // Built-in default key (used for an empty key and for the Key
    // property's stored form) and the initial marker byte.
    static constexpr char kDefaultKey = 'Q';
    static constexpr std::uint8_t kInitialMarker = 0xB5;

    explicit TCrypter(TComponent* owner = nullptr);

    // --- Published properties ---
    // The key. Its stored form is the key enciphered in text mode with the
    // built-in default key: while the component is written to a stream the
    // getter gives that form, and while it is read the setter takes the
    // streamed text as that form, so a stream never holds the key in the
    // clear. Setting a key with a character other than a tab or 32..255 (one
    // that the text cipher cannot give back) raises EConvertError, one that
    // code page 1252 lacks EEncodingError; neither message quotes the key.
    QString Key() const;
    void SetKey(const QString& key);
    QString ClearText() const { return m_clearText; }
    // Enciphers the text with the key into CryptoText.
    void SetClearText(const QString& text);
    QString CryptoText() const { return m_cryptoText; }
    // Deciphers the text with the key into ClearText.
    void SetCryptoText(const QString& text);
    // Fired before each piece of the stream modes with the piece's size.
    TEvent<TCrypter*, int> OnReadData;

    // --- Stream modes: the whole source (from its start) into the
    // destination, in pieces of 4096 bytes; the result has the same length.
    // Return the number of bytes written, -1 when reading or writing fails.
    qint64 EncryptStream(QIODevice& source, QIODevice& destination);
    qint64 DecryptStream(QIODevice& source, QIODevice& destination);

    // --- Building blocks (text in code page 1252) ---
    void SetupKey(const QString& key);
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out, int n);
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out, int n);
    // Text mode after a SetupKey made by the caller. Only tabs and the
    // characters 32..255 come back unchanged.
    QString EncryptText(const QString& text);
    QString DecryptTextRaw(const QString& text);
    // SetupKey with the key, then DecryptTextRaw.
    QString DecryptText(const QString& text);
    void Rekey(std::uint8_t x) { m_state.Rekey(x); }
    void Reset() { m_state.Reset(); }

    TPseudoRandomGen& Generator() { return m_state.generator(); }

private:
    qint64 runStream(QIODevice& source, QIODevice& destination, bool encrypt);

    TCipherState m_state;
    QString m_storedKey; // the key enciphered with the built-in default key
    QString m_clearText;
    QString m_cryptoText;
    std::array<std::uint8_t, kPieceSize> m_piece{};
};
