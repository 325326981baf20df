#include "core/viewer/RtfReader.h"

#include "platform/classlib/Cp1252.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <climits>
#include <vector>

namespace rtf {

namespace {

// Control words longer than this are cut (their remaining letters are
// read past); numbers are clamped to what an int holds.
constexpr int kMaxWordLength = 32;
constexpr int kMaxFallbackChars = 16;
// Sizes are in half points: 24 is 12 points.
constexpr int kDefaultHalfPoints = 24;

// Text is shown. Skip hides everything until its group closes. ColorTable sends characters to
// colorTableChar and accepts only the channel words.
enum class Destination { Text, Skip, ColorTable };

// The whole state is copied on '{' and restored on '}', so a \b or a Skip destination set inside a
// group ends with that group.
struct State {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = kDefaultHalfPoints;
    int color = 0; // index into the colour table; 0 is the automatic colour
    Qt::Alignment alignment = Qt::AlignLeft;
    int fallbackChars = 1; // \ucN
};

// The character format that a run of text is written with.
struct RunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = kDefaultHalfPoints;
    int color = 0;
    // Runs are split only where one of these five values changes; alignment is not part of a run
    // because it belongs to the block.
    bool operator==(const RunFormat&) const = default;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // hexEscape takes -1 to mean that the escape is broken.
    return -1;
}

// Destinations whose content is not shown.
bool isSkippedDestination(const QByteArray& word)
{
    // Words are compared whole and with case, so "Info" or "headerx" is not skipped.
    static const char* const skipped[] = {
        "fonttbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "filetbl", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "xmlnsdecl", "themedata", "colorschememapping", "latentstyles",
        "datastore", "pgdsctbl", "fldinst", "private", "bkmkstart", "bkmkend", "shp", "shpinst",
        "nonshppict", "userprops", "docvar", "template", "comment", "title", "subject", "author",
        "operator", "keywords", "doccomm", "company", "mmathPr", "xe", "tc", "atnid", "atnauthor",
        "annotation", "objdata", "objclass", "result", "buptim", "creatim", "printim", "revtim",
    };
    for (const char* s : skipped)
        if (word == s)
            return true;
    return false;
}

class Reader {
public:
    Reader(const QByteArray& data, QTextDocument& document)
        : m_data(data), m_cursor(&document)
    {
    }

    void run();

private:
    // --- Input ---
    bool atEnd() const { return m_pos >= m_data.size(); }
    // Called only after atEnd() has returned false.
    char peek() const { return m_data.at(m_pos); }

    // --- Groups ---
    void openGroup();
    void closeGroup();

    // --- Control words and symbols ---
    void controlSequence();
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    void hexEscape();

    // --- Output ---
    // A character of the text, unless it is one of the fallback characters
    // after a unicode escape.
    void text(QChar c);
    // A character that is never a fallback (unicode escapes, line breaks).
    void put(QChar c);
    void paragraph();
    void flush();
    void colorTableChar(char c);
    bool fallbackPending()
    {
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return true;
        }
        return false;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    State m_state;
    int m_overflow = 0;      // groups opened beyond kMaxDepth
    int m_fallbackLeft = 0;  // fallback characters still to skip
    QString m_run;
    RunFormat m_runFormat;
    Qt::Alignment m_textAlignment = Qt::AlignLeft; // of the last text written
    std::vector<QColor> m_colors; // entry 0 is the automatic colour
    // Channels of the colour table entry being read; they are reset after each ';'.
    int m_red = 0, m_green = 0, m_blue = 0;
    // Whether a channel word came since the last ';'. An entry without one becomes an invalid
    // QColor, which flush treats as the automatic colour.
    bool m_colorGiven = false;
};

void Reader::run()
{
    // One edit block makes the whole load a single undo step.
    m_cursor.beginEditBlock();
    while (!atEnd()) {
        // Every branch moves m_pos forward at least one byte, and controlSequence and hexEscape
        // move it further, so the loop always ends.
        const char c = m_data.at(m_pos++);
        switch (c) {
        case '{': openGroup(); break;
        case '}': closeGroup(); break;
        case '\\': controlSequence(); break;
        case '\r':
        case '\n': break; // line ends in the source mean nothing
        default:
            if (m_state.destination == Destination::ColorTable)
                colorTableChar(c);
            else
                text(c == '\t' ? QChar('\t') : cp1252::toUnicode(static_cast<unsigned char>(c)));
            break;
        }
    }
    // The last run is written before the final block gets its alignment.
    flush();
    // The last paragraph has no \par: it keeps the alignment its text had
    // (the closing braces have put the outer state back by now).
    QTextBlockFormat block = m_cursor.blockFormat();
    block.setAlignment(m_textAlignment);
    m_cursor.setBlockFormat(block);
    m_cursor.endEditBlock();
}

void Reader::openGroup()
{
    // Fallback counting never runs across a brace: the count is reset on both '{' and '}'.
    m_fallbackLeft = 0;
    // Past kMaxDepth nothing is pushed; m_overflow counts these braces so that their matching '}'s
    // restore nothing.
    if (int(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_state);
}

void Reader::closeGroup()
{
    m_fallbackLeft = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return; // an unbalanced brace: ignored
    m_state = m_stack.back();
    m_stack.pop_back();
}

void Reader::controlSequence()
{
    if (atEnd())
        return;
    const char c = peek();
    // A non-letter after '\' is a control symbol of exactly one character.
    if (!isLetter(c)) {
        ++m_pos;
        controlSymbol(c);
        return;
    }
    QByteArray word;
    while (!atEnd() && isLetter(peek())) {
        // Letters past kMaxWordLength are read but not kept, so a cut word has 32 letters and
        // matches none of the shorter known words.
        if (word.size() < kMaxWordLength)
            word.append(peek());
        ++m_pos;
    }
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    // A '-' counts as a sign only when a digit follows it; otherwise it is left in the input as
    // text.
    if (!atEnd() && peek() == '-' && m_pos + 1 < m_data.size() && isDigit(m_data.at(m_pos + 1))) {
        negative = true;
        ++m_pos;
    }
    while (!atEnd() && isDigit(peek())) {
        hasParam = true;
        // The cap at 2^31 stops the value from overflowing however many digits follow:
        // \fs99999999999 ends at 2^31, which becomes INT_MAX below and then 3276 in controlWord.
        value = qMin<qint64>(value * 10 + (peek() - '0'), qint64(1) << 31);
        ++m_pos;
    }
    if (!atEnd() && peek() == ' ')
        ++m_pos; // the delimiter belongs to the word
    const qint64 signedValue = negative ? -value : value;
    // With that cap, -2^31 passes through exactly as INT_MIN, while the positive side is cut to
    // INT_MAX.
    controlWord(word, hasParam, int(qBound(qint64(INT_MIN), signedValue, qint64(INT_MAX))));
}

void Reader::controlSymbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}': text(QChar(c)); break;
    case '\'': hexEscape(); break;
    case '~': text(QChar(0x00A0)); break;
    case '_': text(QChar(0x2011)); break;
    // \bin inside such a group is still read past, because controlWord checks for it before it
    // checks Skip.
    case '*': m_state.destination = Destination::Skip; break; // no optional destination is shown
    case '\r':
    case '\n': paragraph(); break;
    case '-': // optional hyphen
    // The optional hyphen and unknown symbols show nothing, but they still use up one fallback
    // character.
    default: fallbackPending(); break;
    }
}

void Reader::hexEscape()
{
    // Both hex digits must be present; otherwise m_pos stays where it is, and the bytes after \'
    // are read as ordinary input.
    int value = -1;
    if (m_pos + 1 < m_data.size()) {
        const int high = hexValue(m_data.at(m_pos)), low = hexValue(m_data.at(m_pos + 1));
        if (high >= 0 && low >= 0) {
            value = high * 16 + low;
            m_pos += 2;
        }
    }
    if (value < 0)
        return; // a broken escape: dropped
    // The return comes before text(), so an escape inside the colour table uses up no fallback
    // count.
    if (m_state.destination == Destination::ColorTable)
        return;
    text(cp1252::toUnicode(static_cast<unsigned char>(value)));
}

void Reader::controlWord(const QByteArray& word, bool hasParam, int param)
{
    State& s = m_state;
    // This comes before the Skip check because binary bytes must be jumped over even in a hidden
    // group; otherwise they would be read as RTF. The jump stops at the end of the data.
    if (word == "bin") {
        // Binary data of the given length follows: read past it.
        const qint64 length = hasParam ? qMax(0, param) : 0;
        m_pos += qsizetype(qMin<qint64>(length, m_data.size() - m_pos));
        return;
    }
    if (s.destination == Destination::Skip)
        return;
    // \colortbl starts a new table and drops any earlier one.
    if (word == "colortbl") {
        s.destination = Destination::ColorTable;
        m_colors.clear();
        m_colorGiven = false;
        m_red = m_green = m_blue = 0;
        return;
    }
    if (s.destination == Destination::ColorTable) {
        // A channel word with no number gives 0; values are clamped to 0..255.
        const int channel = qBound(0, param, 255);
        if (word == "red")
            m_red = channel, m_colorGiven = true;
        else if (word == "green")
            m_green = channel, m_colorGiven = true;
        else if (word == "blue")
            m_blue = channel, m_colorGiven = true;
        return;
    }
    if (isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    // A word that stands for a character counts as one fallback character.
    auto special = [this](QChar c) { text(c); };
    if (word == "par" || word == "sect" || word == "page" || word == "row") {
        m_fallbackLeft = 0;
        paragraph();
    } else if (word == "line") {
        m_fallbackLeft = 0;
        put(QChar::LineSeparator);
    } else if (word == "tab" || word == "cell") {
        special('\t');
    } else if (word == "emdash") {
        special(QChar(0x2014));
    } else if (word == "endash") {
        special(QChar(0x2013));
    } else if (word == "bullet") {
        special(QChar(0x2022));
    } else if (word == "lquote") {
        special(QChar(0x2018));
    } else if (word == "rquote") {
        special(QChar(0x2019));
    } else if (word == "ldblquote") {
        special(QChar(0x201C));
    } else if (word == "rdblquote") {
        special(QChar(0x201D));
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
        special(QChar(' '));
    } else if (word == "u") {
        // Signed 16-bit values stand for the characters above 32767.
        const int code = param < 0 ? param + 65536 : param;
        if (hasParam && code >= 0 && code <= 0xFFFF) {
            put(QChar(char16_t(code)));
            // The count is set after put, so it applies only to what follows.
            m_fallbackLeft = s.fallbackChars;
        }
    } else if (word == "uc") {
        s.fallbackChars = qBound(0, param, kMaxFallbackChars);
    } else if (word == "b") {
        // \b on its own or \b1 turns bold on; \b0 turns it off.
        s.bold = !hasParam || param != 0;
    } else if (word == "i") {
        s.italic = !hasParam || param != 0;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash"
               || word == "ulth" || word == "ulwave") {
        s.underline = !hasParam || param != 0;
    } else if (word == "ulnone") {
        s.underline = false;
    } else if (word == "fs") {
        // 2..3276 half points is 1 to 1638 points; \fs with no number goes back to 12 points.
        s.halfPoints = hasParam ? qBound(2, param, 3276) : kDefaultHalfPoints;
    } else if (word == "cf") {
        // A negative index becomes 0, the automatic colour; flush checks indexes past the table.
        s.color = qMax(0, param);
    } else if (word == "plain") {
        s.bold = s.italic = s.underline = false;
        s.halfPoints = kDefaultHalfPoints;
        s.color = 0;
    } else if (word == "pard") {
        // Alignment is the only paragraph property kept, so \pard resets only that.
        s.alignment = Qt::AlignLeft;
    } else if (word == "ql") {
        s.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        s.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        s.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        s.alignment = Qt::AlignJustify;
    } else {
        // An unknown word also uses up one pending fallback character.
        fallbackPending(); // any other word: not shown
    }
}

void Reader::colorTableChar(char c)
{
    // Only ';' matters here, and it closes an entry. A table that starts with a lone ';' therefore
    // has an invalid QColor at index 0.
    if (c != ';')
        return;
    // Entries past kMaxColors are dropped, but the channels are still reset.
    if (int(m_colors.size()) < kMaxColors)
        m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
    m_colorGiven = false;
    m_red = m_green = m_blue = 0;
}

void Reader::text(QChar c)
{
    if (fallbackPending())
        return;
    put(c);
}

void Reader::put(QChar c)
{
    // Characters outside Text are dropped here; by this point text() has already used up any
    // fallback count.
    if (m_state.destination != Destination::Text)
        return;
    // Stored for run(), which gives the last block this alignment because it has no \par.
    m_textAlignment = m_state.alignment;
    const RunFormat format{m_state.bold, m_state.italic, m_state.underline, m_state.halfPoints, m_state.color};
    // A format change ends the current run, so each insertText carries exactly one format.
    if (!(format == m_runFormat)) {
        flush();
        m_runFormat = format;
    }
    m_run.append(c);
}

void Reader::flush()
{
    if (m_run.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontWeight(m_runFormat.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_runFormat.italic);
    format.setFontUnderline(m_runFormat.underline);
    // Half points become points: \fs21 gives 10.5.
    format.setFontPointSize(m_runFormat.halfPoints / 2.0);
    // Colour 0, an index past the table, or an entry without channels leaves the foreground unset,
    // so the default text colour shows.
    if (m_runFormat.color > 0 && size_t(m_runFormat.color) < m_colors.size() && m_colors[size_t(m_runFormat.color)].isValid())
        format.setForeground(m_colors[size_t(m_runFormat.color)]);
    m_cursor.insertText(m_run, format);
    m_run.clear();
}

void Reader::paragraph()
{
    if (m_state.destination != Destination::Text)
        return;
    flush();
    // The alignment goes on the block being ended. insertBlock then starts the next block with the
    // current block format, so that block begins with the same alignment.
    QTextBlockFormat block = m_cursor.blockFormat();
    block.setAlignment(m_state.alignment);
    m_cursor.setBlockFormat(block);
    m_cursor.insertBlock();
    // This is set even for an empty paragraph, so run() gives the last block the alignment in
    // force here.
    m_textAlignment = m_state.alignment;
}

} // namespace

bool IsRtf(const QByteArray& data)
{
    qsizetype i = 0;
    // Leading spaces, tabs and line ends are skipped before the check.
    while (i < data.size() && (data.at(i) == ' ' || data.at(i) == '\t' || data.at(i) == '\r' || data.at(i) == '\n'))
        ++i;
    // mid past the end gives a shorter array, so data shorter than five bytes after the white
    // space is not RTF.
    return data.mid(i, 5) == "{\\rtf";
}

void ReadRtf(const QByteArray& data, QTextDocument& document)
{
    // The document is cleared first, so the reader's cursor starts writing into an empty document.
    document.clear();
    Reader reader(data, document);
    reader.run();
}

} // namespace rtf
