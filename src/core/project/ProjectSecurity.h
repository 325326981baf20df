#pragma once
// Passwords of secured projects. The security lines keep their layout
// ("MASTERPASS=<value>", "<USER>=<value>§<rights>") but a value written by
// this program is a salted PBKDF2-SHA256 hash, never the password itself.
// Values written by older programs hold the upper-cased password in the
// clear and are still accepted when read.
//
// Hashed form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" (the
// iteration count is always the one this program uses), all in
// lower case, so it can never equal an upper-cased legacy password; it holds
// neither "=" nor the section sign, so the line still splits as before.

#include <QString>

namespace ProjectSecurity {

// Hashes a password (callers upper-case it first, as the check does).
QString HashPassword(const QString& password);
// True when `stored` is a hash made by HashPassword.
bool IsHashed(const QString& stored);
// False for a value that claims to be a hash but is not one HashPassword
// makes (another iteration count, a damaged salt or hash): a project file
// holding one is refused.
bool IsAcceptableStoredValue(const QString& stored);
// True when `password` matches the stored value: a hash is verified, a
// legacy value compared exactly.
bool VerifyPassword(const QString& password, const QString& stored);

} // namespace ProjectSecurity
