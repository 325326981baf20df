#include "platform/dbengine/SqliteFold.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <sqlite3.h>

namespace {

constexpr qsizetype KeptFoldBytes = 1 << 16;

bool isAscii(const unsigned char* text, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i)
        if (text[i] & 0x80)
            return false;
    return true;
}

// ASCII folded: its capitals lowered.
void lowerAscii(const unsigned char* text, int size, char* out)
{
    for (int i = 0; i < size; ++i) {
        const char c = char(text[i]);
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
}

QByteArray foldUnicode(const char* text, int size)
{
    return QString::fromUtf8(text, size).toUpper().toCaseFolded().toUtf8();
}

// The folded text of `value` (text, or any value read as text); false when
// it could not be read (out of memory).
bool foldedText(sqlite3_value* value, QByteArray& folded)
{
    const auto* text = sqlite3_value_text(value);
    if (!text)
        return false;
    const int size = sqlite3_value_bytes(value);
    if (!isAscii(text, size_t(size))) {
        folded = foldUnicode(reinterpret_cast<const char*>(text), size);
        return true;
    }
    folded.resize(size);
    lowerAscii(text, size, folded.data());
    return true;
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Folded into a buffer kept from call to call; SQLite copies it into
    // the result's own memory, which it reuses row after row.
    static thread_local QByteArray folded;
    if (!foldedText(value, folded)) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
    // A long text's storage is not kept.
    if (folded.capacity() > KeptFoldBytes)
        folded = QByteArray();
}

void deletePattern(void* pattern) { delete static_cast<QByteArray*>(pattern); }

void likeFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    if (sqlite3_value_type(value) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The pattern is folded at the first row and kept while it stays the
    // same (a bound or literal pattern: the whole statement).
    auto* kept = static_cast<QByteArray*>(sqlite3_get_auxdata(context, 1));
    QByteArray* pattern = kept;
    if (!pattern) {
        pattern = new QByteArray;
        if (!foldedText(arguments[1], *pattern)) {
            delete pattern;
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    // LIKE's own limit on the length of a pattern.
    if (pattern->size() > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
    } else {
        const auto* text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        if (!text) {
            sqlite3_result_error_nomem(context);
        } else if (isAscii(text, size_t(size))) {
            // LIKE ignores the case of ASCII letters: the text as it is
            // matches as its folded copy would.
            sqlite3_result_int(context, sqlite3_strlike(pattern->constData(), reinterpret_cast<const char*>(text), '\\') == 0);
        } else {
            const QByteArray folded = foldUnicode(reinterpret_cast<const char*>(text), size);
            sqlite3_result_int(context, sqlite3_strlike(pattern->constData(), folded.constData(), '\\') == 0);
        }
    }
    // Handed over last: SQLite may free it at once.
    if (!kept)
        sqlite3_set_auxdata(context, 1, pattern, deletePattern);
}

} // namespace

void RegisterSqliteFoldFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "qv_fold", 1, flags, nullptr, foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qv_like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}
