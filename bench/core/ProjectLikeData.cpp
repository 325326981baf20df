/*
 * Builds a byte buffer of a requested size that mixes CRLF text lines (SQL statements, settings,
 * an indented tree) with binary records of length-prefixed names, raw integers, doubles and zero
 * padding. One Generator draws every choice from a single Mersenne Twister seeded by the caller,
 * so the same seed and size give the same bytes. run picks a piece type at random, each piece
 * method appends to the shared output buffer, and the buffer is cut to the exact size at the end.
 */
#include "ProjectLikeData.h"

#include <array>
#include <cstring>
#include <random>

namespace {

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    QByteArray run(qsizetype size)
    {
        // The extra room lets the last piece run past the requested size before the cut without
        // growing the buffer.
        m_out.reserve(size + 4096);
        while (m_out.size() < size) {
            // Of ten draws, cases 0–2 and 6–8 take three each, 3–4 two, 5 and 9 one, so SQL lines
            // and component records each make up about 30% of the pieces.
            switch (pick(10)) {
            case 0: case 1: case 2: sqlLine(); break;
            case 3: case 4: settingsLines(); break;
            case 5: treeText(); break;
            case 6: case 7: case 8: componentRecord(); break;
            default: layoutRecord(); break;
            }
        }
        // The last piece is usually cut partway, so the data may end inside a line or a record.
        m_out.truncate(size);
        return m_out;
    }

private:
    // Yields 0 to n-1; n must not be zero.
    unsigned pick(unsigned n) { return unsigned(m_rng() % n); }

    template <std::size_t N>
    const char* oneOf(const std::array<const char*, N>& words) { return words[pick(unsigned(N))]; }

    void text(const char* s) { m_out.append(s); }
    void number(long v) { m_out.append(QByteArray::number(qlonglong(v))); }
    void crlf() { m_out.append("\r\n", 2); }
    void identifier()
    {
        static constexpr std::array<const char*, 16> stems{"CUST", "ORDER", "ITEM", "PRICE", "QTY", "NAME", "ADDR",
                                                          "CITY", "DATE", "CODE", "NOTE", "TOTAL", "VAT", "STOCK",
                                                          "SUPP", "ZIP"};
        text(oneOf(stems));
        // One identifier in three gets a number from 0 to 99 appended, e.g. QTY42.
        if (pick(3) == 0)
            number(long(pick(100)));
    }
    void bytes(const void* p, std::size_t n) { m_out.append(static_cast<const char*>(p), qsizetype(n)); }
    void u8(unsigned v) { m_out.append(char(v)); }
    // Copies the integer's bytes as they lie in memory, so their order follows the host.
    void i32(std::int32_t v) { bytes(&v, 4); }

    void sqlLine()
    {
        static constexpr std::array<const char*, 4> verbs{"SELECT ", "SELECT DISTINCT ", "UPDATE ", "DELETE FROM "};
        static constexpr std::array<const char*, 6> tables{"Customers", "Orders", "Items", "Suppliers", "Invoices",
                                                           "Stock"};
        text(oneOf(verbs));
        for (unsigned i = 0, n = 1 + pick(6); i < n; ++i) {
            if (i)
                text(", ");
            identifier();
        }
        text(" FROM ");
        text(oneOf(tables));
        text(" WHERE ");
        identifier();
        text(pick(2) ? " = '" : " >= '");
        // A quoted literal of 3 to 12 random lowercase letters, the least repetitive text the
        // generator makes.
        for (unsigned i = 0, n = 3 + pick(10); i < n; ++i)
            u8('a' + pick(26));
        text("' AND ");
        identifier();
        text(" > ");
        number(long(m_rng() % 100000));
        text(";");
        crlf();
    }

    void settingsLines()
    {
        static constexpr std::array<const char*, 6> keys{"Form.Size=", "Form.Position=", "Panel1=", "Grid.Width=",
                                                         "Splitter=", "Comp3="};
        text(pick(2) ? "Form.State=NORMAL" : "Form.State=MAXIM");
        crlf();
        // Two to five key lines, each with a first number below 1280 and a second below 1024.
        for (unsigned i = 0, n = 2 + pick(4); i < n; ++i) {
            text(oneOf(keys));
            number(long(pick(1280)));
            text(",");
            number(long(pick(1024)));
            crlf();
        }
    }

    void treeText()
    {
        static constexpr std::array<const char*, 7> folders{"DataBases", "Data Forms", "Analysis Mod.", "Reports",
                                                            "Batches", "Schemes", "Estern Mod."};
        text(oneOf(folders));
        crlf();
        for (unsigned i = 0, n = 1 + pick(8); i < n; ++i) {
            text("\t");
            if (pick(2))
                text("\t");
            identifier();
            text(" ");
            identifier();
            crlf();
        }
    }

    // A component record: class and property names as short strings, small
    // integer values, a double and zero padding.
    void componentRecord()
    {
        static constexpr std::array<const char*, 8> classes{"TEnhQuery", "TDataSource", "TDBGrid", "TLabel",
                                                            "TStringHolder", "TPanel", "TDBEdit", "TStreamHolder"};
        static constexpr std::array<const char*, 10> props{"Left", "Top", "Width", "Height", "Tag", "Caption",
                                                           "DatabaseName", "Font.Size", "Visible", "DataField"};
        const char* cls = oneOf(classes);
        // Names are written as one length byte followed by the characters, e.g. 6 then TLabel.
        u8(unsigned(std::strlen(cls)));
        text(cls);
        for (unsigned i = 0, n = 2 + pick(8); i < n; ++i) {
            const char* prop = oneOf(props);
            u8(unsigned(std::strlen(prop)));
            text(prop);
            // Each value starts with a type byte: 2 for two small bytes, 3 for a 4-byte integer
            // below 5000, 5 for an 8-byte double plus two zero bytes, 6 for the byte 4 then
            // identifier text.
            switch (pick(4)) {
            case 0: u8(2); u8(pick(256)); u8(pick(4)); break;
            case 1: u8(3); i32(std::int32_t(m_rng() % 5000)); break;
            case 2: {
                u8(5);
                const double d = double(m_rng() % 100000) / 100.0;
                bytes(&d, sizeof d);
                m_out.append(2, '\0');
                break;
            }
            default: u8(6); u8(4); identifier(); break;
            }
        }
        // Zero padding of 0 to 23 bytes ends the record.
        m_out.append(qsizetype(pick(24)), '\0');
    }

    void layoutRecord()
    {
        QByteArray record;
        // Swapping in an empty buffer makes settingsLines write only into record, and the second
        // swap restores the output; so the length goes first, e.g. 60 bytes of settings give the
        // integer 60 and then those 60 bytes.
        std::swap(record, m_out);
        settingsLines();
        std::swap(record, m_out);
        i32(std::int32_t(record.size()));
        m_out.append(record);
    }

    std::mt19937 m_rng;
    QByteArray m_out;
};

} // namespace

QByteArray makeProjectLikeData(qsizetype size, unsigned seed)
{
    return Generator(seed).run(size);
}
