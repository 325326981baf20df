/*
 * Builds each single-byte code page once, from the table rows included into pageTables, and keeps
 * the pages in a map by number. Each page converts between its bytes and UTF-8 or QString. Bytes
 * below 0x80 pass through as ASCII in every direction, and a high byte b maps to entry b - 0x80 of
 * the page's 128-entry table. The constructor encodes each high byte's UTF-8 form once, so
 * appendUtf8 only copies bytes, while fromUtf8 searches the table linearly for each non-ASCII
 * character. The language-byte maps translate between a header byte and a page number, and
 * byNumber then finds the page itself.
 */
#include "platform/dbengine/legacy/CodePage.h"

#include <map>
#include <memory>
#include <vector>

namespace legacy {
namespace {

// One row of the included tables: the page number and the Unicode character of each byte 0x80 to
// 0xFF, in byte order.
struct PageTable {
    int number;
    std::array<char16_t, 128> high;
};

// Built on the first call as a function-local static from the rows the include expands to; later
// calls return the same vector.
const std::vector<PageTable>& pageTables()
{
    static const std::vector<PageTable> tables = {
#include "platform/dbengine/legacy/CodePageTables.inc"
    };
    return tables;
}

// Writes the UTF-8 form of c into out and answers its byte count. Only 1, 2 or 3 bytes are
// produced, which is enough for any char16_t from a page table: 0xE9 gives C3 A9, and 0x20AC gives
// E2 82 AC.
int utf8Encode(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
}

} // namespace

// Stores each high byte's UTF-8 bytes in the first three chars of m_utf8[i] and their count in the
// fourth, which appendUtf8 reads back.
CodePage::CodePage(int number, const std::array<char16_t, 128>& high) : m_number(number), m_high(high)
{
    for (size_t i = 0; i < 128; ++i) {
        char buf[4] = {};
        int n = utf8Encode(high[i], buf);
        m_utf8[i] = {buf[0], buf[1], buf[2], char(n)};
    }
}

const CodePage* CodePage::byNumber(int number)
{
    // Every page is built on the first call and lives for the rest of the program, so the returned
    // pointers stay valid. A number repeated in the table keeps its first row, since emplace does
    // not replace an existing key.
    static const std::map<int, std::unique_ptr<CodePage>> pages = [] {
        std::map<int, std::unique_ptr<CodePage>> m;
        for (const PageTable& t : pageTables())
            m.emplace(t.number, std::make_unique<CodePage>(t.number, t.high));
        return m;
    }();
    auto it = pages.find(number);
    return it == pages.end() ? nullptr : it->second.get();
}

// A byte absent from the map answers 0. Several bytes name the same page, so this is not the
// inverse of languageByteOf.
int CodePage::numberOfLanguageByte(unsigned char id)
{
    static const std::map<unsigned char, int> ids = {
        {0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x08, 865}, {0x09, 437}, {0x0A, 850}, {0x0B, 437}, {0x0D, 437},
        {0x0E, 850}, {0x0F, 437}, {0x10, 850}, {0x11, 437}, {0x12, 850}, {0x13, 932}, {0x14, 850}, {0x15, 437},
        {0x16, 850}, {0x17, 865}, {0x18, 437}, {0x19, 437}, {0x1A, 850}, {0x1B, 437}, {0x1C, 863}, {0x1D, 850},
        {0x1F, 852}, {0x22, 852}, {0x23, 852}, {0x24, 860}, {0x25, 850}, {0x26, 866}, {0x37, 850}, {0x40, 852},
        {0x4D, 936}, {0x4E, 949}, {0x4F, 950}, {0x50, 874}, {0x57, 1252}, {0x58, 1252}, {0x59, 1252}, {0x64, 852},
        {0x65, 866}, {0x66, 865}, {0x67, 861}, {0x6A, 737}, {0x6B, 857}, {0x78, 950}, {0x79, 949}, {0x7A, 936},
        {0x7B, 932}, {0x7C, 874}, {0x7D, 1255}, {0x7E, 1256}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
        {0xCB, 1253}, {0xCC, 1257},
    };
    auto it = ids.find(id);
    return it == ids.end() ? 0 : it->second;
}

// Gives one byte per page. A page without an entry answers 0, which create then writes as the
// header's language byte.
unsigned char CodePage::languageByteOf(int number)
{
    static const std::map<int, unsigned char> bytes = {
        {437, 0x01}, {850, 0x02}, {1252, 0x03}, {852, 0x64}, {866, 0x65}, {865, 0x66}, {861, 0x67}, {737, 0x6A},
        {857, 0x6B}, {860, 0x24}, {863, 0x1C}, {874, 0x7C}, {1250, 0xC8}, {1251, 0xC9}, {1253, 0xCB}, {1254, 0xCA},
        {1255, 0x7D}, {1256, 0x7E}, {1257, 0xCC},
    };
    auto it = bytes.find(number);
    return it == bytes.end() ? 0 : it->second;
}

// Grows out by the worst case of three bytes per input byte, writes through a raw pointer, then
// shrinks out to what was written; text already in out is kept. For example, 4 input bytes reserve
// 12, and if all of them are ASCII, 4 are left.
void CodePage::appendUtf8(const char* bytes, size_t length, std::string& out) const
{
    const size_t start = out.size();
    out.resize(start + length * 3);
    char* w = out.data() + start;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            *w++ = char(b);
        } else {
            const auto& u = m_utf8[b - 0x80];
            const int n = u[3];
            for (int k = 0; k < n; ++k)
                *w++ = u[size_t(k)];
        }
    }
    out.resize(size_t(w - out.data()));
}

// Gives one QChar per byte, so the result always has length characters.
QString CodePage::toUnicode(const char* bytes, size_t length) const
{
    QString s(qsizetype(length), Qt::Uninitialized);
    QChar* w = s.data();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        w[i] = b < 0x80 ? QChar(b) : QChar(m_high[b - 0x80]);
    }
    return s;
}

// Decodes UTF-8 one sequence at a time and looks each non-ASCII code point up among the page's 128
// characters, writing 0x80 plus its index. A malformed or cut-off sequence sets bad to U+FFFD.
// U+FFFD itself is never searched for, so it always fails. out is cleared first and holds the
// bytes converted so far when false is returned.
bool CodePage::fromUtf8(const char* utf8, size_t length, std::string& out, char32_t& bad) const
{
    out.clear();
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        int n;
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            bad = 0xFFFD;
            return false;
        }
        // A lead byte whose sequence would run past the input's end is refused before any of its
        // continuation bytes are read.
        if (i + size_t(n) > length) {
            bad = 0xFFFD;
            return false;
        }
        for (int k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        i += size_t(n);
        int found = -1;
        if (c != 0xFFFD)
            for (int k = 0; k < 128; ++k)
                if (m_high[size_t(k)] == c) {
                    found = k;
                    break;
                }
        if (found < 0) {
            bad = c;
            return false;
        }
        out.push_back(char(0x80 + found));
    }
    return true;
}

} // namespace legacy
