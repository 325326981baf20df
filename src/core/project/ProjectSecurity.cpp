#include "core/project/ProjectSecurity.h"


#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace ProjectSecurity {
namespace {

constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kScheme("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    // Passwords are text of the project's code page; hash their UTF-8 form so
    // that any character is accepted.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kHashBytes);
}

// Compares without leaving a timing trace of where two hashes differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, Parsed& out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    // Only the count this program writes: a file must not be able to make
    // each password check as slow as it likes.
    if (!ok || out.iterations != kIterations)
        return false;
    out.salt = QByteArray::fromHex(parts[2].toLatin1());
    out.hash = QByteArray::fromHex(parts[3].toLatin1());
    return !out.salt.isEmpty() && out.hash.size() == kHashBytes;
}

} // namespace

QString HashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = derive(password, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool IsHashed(const QString& stored)
{
    Parsed p;
    return parse(stored, p);
}

bool IsAcceptableStoredValue(const QString& stored)
{
    return !stored.startsWith(QString(kScheme) + QLatin1Char('$')) || IsHashed(stored);
}

bool VerifyPassword(const QString& password, const QString& stored)
{
    Parsed p;
    if (parse(stored, p))
        return constantTimeEquals(derive(password, p.salt, p.iterations), p.hash);
    return password == stored;
}

} // namespace ProjectSecurity
