/*
 * Builds repeatable test pictures and encodes them as GIF, TIFF and PCX bytes, with options that
 * switch on particular variants of each format. Random drives the palettes and the pixel patterns,
 * so a seed always yields the same picture. One LZW encoder serves both GIF and TIFF. An
 * LzwFlavour picks bit order, width growth and clearing, BitWriter packs the codes, and the
 * encoder tracks the decoder's table to choose each code's width. writeTiff places strips first,
 * then tag values too big for an entry, then the directory, and patches the directory's offset
 * into the header last; writePcx writes a 128-byte header, run-length lines and an optional
 * trailing palette.
 */
#include "PictureWriters.h"

#include <algorithm>
#include <vector>

namespace picturewriters {

namespace {

// A small linear congruential generator: the same pictures on every run.
class Random {
public:
    // Multiplying spreads neighbouring seeds across the state space before the first step.
    explicit Random(quint32 seed) : m_state(seed * 2654435761u + 1) {}
    // The low bits of a power-of-two LCG repeat with short periods, so only the upper 24 bits are
    // returned.
    quint32 next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    quint32 m_state;
};

// Three draws per colour, red, green and blue in order; the same seed always gives the same
// palette.
QList<QRgb> makePalette(int colors, quint32 seed)
{
    Random random(seed);
    QList<QRgb> palette;
    for (int i = 0; i < colors; ++i)
        palette.append(qRgb(int(random.next() & 255), int(random.next() & 255), int(random.next() & 255)));
    return palette;
}

// Packs variable-width codes into bytes, either from the most significant bit down (TIFF) or from
// the least significant bit up (GIF); each code must fit in its width.
class BitWriter {
public:
    explicit BitWriter(bool msbFirst) : m_msbFirst(msbFirst) {}
    void put(int code, int width)
    {
        if (m_msbFirst) {
            // Only the low m_count bits are pending, at most 7 + 12 = 19, so bits pushed off the
            // top of the 32 have already been written.
            m_bits = m_bits << width | quint32(code);
            m_count += width;
            while (m_count >= 8) {
                m_count -= 8;
                m_out.append(char((m_bits >> m_count) & 255));
            }
        } else {
            // Each code sits above the pending bits, and full bytes leave from the bottom.
            m_bits |= quint32(code) << m_count;
            m_count += width;
            while (m_count >= 8) {
                m_out.append(char(m_bits & 255));
                m_bits >>= 8;
                m_count -= 8;
            }
        }
    }
    // Pads the last partial byte with zero bits: in MSB order the pending bits move to the top of
    // the byte, in LSB order they stay at the bottom.
    QByteArray finish()
    {
        if (m_count > 0)
            m_out.append(char(m_msbFirst ? (m_bits << (8 - m_count)) & 255 : m_bits & 255));
        m_count = 0;
        return m_out;
    }

private:
    bool m_msbFirst;
    quint32 m_bits = 0;
    int m_count = 0;
    QByteArray m_out;
};

// Settings that tell the GIF and TIFF variants of LZW apart.
struct LzwFlavour {
    int minCodeSize;
    bool msbFirst;      // TIFF packs codes from the most significant bit
    bool earlyChange;   // TIFF widens codes one code early
    int maxEntries;     // the encoder adds entries below this code
    // Emit a clear code before the first data code.
    bool initialClear;
    // When the table is full, emit a clear and start over; otherwise keep encoding with the frozen
    // table.
    bool clearWhenFull;
    // Close the stream with the end-of-information code.
    bool endCode;
};

// An LZW encoder whose code widths follow what the decoder will have in its
// table when it reads each code.
QByteArray lzwEncode(const uchar* data, qint64 size, const LzwFlavour& flavour)
{
    // With code size 2, clear is 4, end is 5 and the first free entry is 6.
    const int clear = 1 << flavour.minCodeSize;
    const int end = clear + 1;
    const int firstFree = clear + 2;
    BitWriter bits(flavour.msbFirst);

    // Mirror of the decoder: the width it reads with, the entry it will add next, and whether it
    // has a previous code to extend.
    int decoderWidth = flavour.minCodeSize + 1;
    int decoderNext = firstFree;
    bool decoderHasPrevious = false;
    auto emitCode = [&](int code) {
        // The code goes out at the width the decoder has before it adds the entry this code
        // completes.
        bits.put(code, decoderWidth);
        if (code == clear) {
            decoderWidth = flavour.minCodeSize + 1;
            decoderNext = firstFree;
            decoderHasPrevious = false;
            return;
        }
        if (code == end)
            return;
        // The decoder adds an entry for every data code after the first since a clear, up to 4,096
        // entries. Its width grows once the next entry reaches 1 << width: with code size 2,
        // reaching 8 moves from 3 to 4 bits, or one entry earlier under early change, capped at
        // 12.
        if (decoderHasPrevious && decoderNext < 4096) {
            ++decoderNext;
            const int reach = flavour.earlyChange ? decoderNext + 1 : decoderNext;
            if (reach == 1 << decoderWidth && decoderWidth < 12)
                ++decoderWidth;
        }
        decoderHasPrevious = true;
    };

    // Entries are (generation << 12 | code), so that a clear costs nothing
    // and the table is set up once for every encoding of the process.
    static std::vector<quint32> table(size_t(4096) * 256, 0);
    // The generation gets the 20 bits above the 12-bit code; generation 0 is never live, so zeroed
    // slots always read as empty.
    static quint32 lastGeneration = 0;
    auto nextGeneration = [] {
        // Once all 2^20 - 1 generations are used, the slots are wiped and numbering restarts at 1.
        if (++lastGeneration == 1u << 20) {  // the generation field is full
            std::fill(table.begin(), table.end(), 0);
            lastGeneration = 1;
        }
        return lastGeneration;
    };
    quint32 generation = nextGeneration();
    // The encoder's own next code, which stops at maxEntries, unlike decoderNext.
    int next = firstFree;
    if (flavour.initialClear)
        emitCode(clear);
    if (size > 0) {
        // current is the code of the longest string matched so far; a single byte is its own code.
        int current = data[0];
        for (qint64 i = 1; i < size; ++i) {
            const int k = data[i];
            quint32& slot = table[size_t(current) * 256 + size_t(k)];
            // A slot stamped with this generation means current followed by k is already in the
            // table, so the match grows.
            if (slot >> 12 == generation) {
                current = int(slot & 0xFFF);
                continue;
            }
            // The match ends: its code goes out and current plus k becomes the next entry; with
            // the table full, either a clear resets both sides or the table stays as it is.
            emitCode(current);
            if (next < flavour.maxEntries) {
                slot = generation << 12 | quint32(next++);
            } else if (flavour.clearWhenFull) {
                emitCode(clear);
                generation = nextGeneration();
                next = firstFree;
            }
            current = k;
        }
        // Flushes the last match; empty input yields only the optional clear and end codes.
        emitCode(current);
    }
    if (flavour.endCode)
        emitCode(end);
    return bits.finish();
}

void put16le(QByteArray& out, int value)
{
    out.append(char(value & 255));
    out.append(char((value >> 8) & 255));
}

// Writes exactly entries colours as RGB triples, padding past the list with black.
void appendColorTable(QByteArray& out, const QList<QRgb>& colors, int entries)
{
    for (int i = 0; i < entries; ++i) {
        const QRgb c = i < colors.size() ? colors[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
}

// ---- TIFF ----

class TiffBuffer {
public:
    // Writes 16- and 32-bit values in the byte order fixed at construction.
    explicit TiffBuffer(bool bigEndian) : m_bigEndian(bigEndian) {}
    QByteArray& bytes() { return m_bytes; }
    void put16(int value)
    {
        if (m_bigEndian) {
            m_bytes.append(char((value >> 8) & 255));
            m_bytes.append(char(value & 255));
        } else {
            m_bytes.append(char(value & 255));
            m_bytes.append(char((value >> 8) & 255));
        }
    }
    void put32(quint32 value)
    {
        if (m_bigEndian) {
            put16(int(value >> 16));
            put16(int(value & 0xFFFF));
        } else {
            put16(int(value & 0xFFFF));
            put16(int(value >> 16));
        }
    }
    // TIFF type 3 (SHORT) takes 2 bytes, 4 (LONG) 4 bytes, and any other type a single byte,
    // matching typeSize.
    void putValue(int type, quint32 value)
    {
        if (type == 3)
            put16(int(value));
        else if (type == 4)
            put32(value);
        else
            m_bytes.append(char(value & 255));
    }
    // Keeps the next offset even, as TIFF expects of strip and value offsets.
    void align() { if (m_bytes.size() & 1) m_bytes.append('\0'); }

private:
    bool m_bigEndian;
    QByteArray m_bytes;
};

// One directory entry; offset is filled in only when the values are written out of line.
struct TiffEntryOut {
    int tag;
    int type;
    std::vector<quint32> values;
    quint32 offset = 0;  // of the values when they do not fit in the entry
};

int typeSize(int type)
{
    return type == 3 ? 2 : type == 4 ? 4 : 1;
}

// PackBits: runs of 3 to 128 become the header 257 - run read as a signed byte, e.g. run 3 gives
// 254, that is -2, meaning 1 - (-2) = 3 copies. Other bytes go as literals of up to 128 with
// header count - 1, stopping where three equal bytes begin, so pairs stay inside literals.
QByteArray packBits(const uchar* row, int length)
{
    QByteArray out;
    int i = 0;
    while (i < length) {
        int run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.append(char(257 - run));
            out.append(char(row[i]));
            i += run;
            continue;
        }
        int literal = 0;
        // At least one byte is taken, as no run of three can start at i once run < 3.
        while (i + literal < length && literal < 128) {
            if (i + literal + 2 < length && row[i + literal] == row[i + literal + 1]
                && row[i + literal] == row[i + literal + 2])
                break;
            ++literal;
        }
        out.append(char(literal - 1));
        out.append(reinterpret_cast<const char*>(row + i), literal);
        i += literal;
    }
    return out;
}

// ---- PCX ----

void appendPcxLine(QByteArray& out, const uchar* line, int length)
{
    int i = 0;
    while (i < length) {
        int run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || line[i] >= 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(line[i]));
        i += run;
    }
}

} // namespace

// A blocky pattern of 9-pixel columns and 13-pixel rows shifted by 40x30 tiles, with about one
// pixel in 23 replaced by a random index; colors must be positive.
QImage makeIndexedPicture(int width, int height, int colors, quint32 seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(makePalette(colors, seed));
    Random random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int value = (x / 9 + y / 13 + ((x / 40) ^ (y / 30))) % colors;
            if (random.next() % 23 == 0)
                value = int(random.next() % quint32(colors));
            row[x] = uchar(value);
        }
    }
    return image;
}

// Red rises across the width (qMax avoids division by zero when width is 1) with about one pixel
// in 17 random, green steps every 8 rows and alternates in 32-pixel columns, and blue forms a
// 16-pixel checkerboard.
QImage makeRgbPicture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    Random random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool noisy = random.next() % 17 == 0;
            row[3 * x] = uchar(noisy ? random.next() : quint32(x * 255 / qMax(1, width - 1)));
            row[3 * x + 1] = uchar((y / 8) * 16 + ((x / 32) & 1) * 40);
            row[3 * x + 2] = uchar(((x / 16) ^ (y / 16)) & 1 ? 200 : 30);
        }
    }
    return image;
}

// Every pixel is random, so few strings repeat and the LZW table fills quickly.
QImage makeNoisePicture(int width, int height, int colors, quint32 seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(makePalette(colors, seed));
    Random random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(random.next() % quint32(colors));
    return image;
}

QByteArray gifLzw(const QByteArray& pixels, int minCodeSize, const GifOptions& options)
{
    // GIF packs codes LSB first, widens them without early change and may use all 4,096 entries;
    // deferredClear turns off the clear on a full table.
    const LzwFlavour flavour{minCodeSize, false, false, 4096, options.initialClear, !options.deferredClear,
                             options.endCode};
    return lzwEncode(reinterpret_cast<const uchar*>(pixels.constData()), pixels.size(), flavour);
}

QByteArray tiffLzw(const QByteArray& bytes, bool clearWhenFull)
{
    // Like common encoders, clear two codes before the table's end.
    const LzwFlavour flavour{8, true, true, clearWhenFull ? 4094 : 4096, true, clearWhenFull, true};
    return lzwEncode(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), flavour);
}

// tableBits is the smallest width whose power of two covers the palette, at least 1: 16 colours
// give 4, and 2 colours give 1 but code size 2, as the code size never drops below 2 unless
// options.minCodeSize sets it.
QByteArray writeGif(const QImage& source, const GifOptions& options)
{
    const QList<QRgb> colors = source.colorTable();
    int tableBits = 1;
    while ((1 << tableBits) < colors.size())
        ++tableBits;
    const int minCodeSize = options.minCodeSize ? options.minCodeSize : qMax(2, tableBits);
    const int width = source.width();
    const int height = source.height();

    QByteArray out = "GIF" + options.version;
    put16le(out, width);
    put16le(out, height);
    // 0x80 marks a global table, 0x70 sets the colour resolution field, and the low bits hold
    // tableBits - 1; the table itself gets 1 << tableBits entries.
    out.append(char(options.globalTable ? 0x80 | 0x70 | (tableBits - 1) : 0x70));
    out.append('\0');
    out.append('\0');
    if (options.globalTable)
        appendColorTable(out, colors, 1 << tableBits);
    // Extension blocks between the table and the image, which the decoder must skip.
    if (options.extensions) {
        out.append(QByteArray::fromHex("21f904000a000000"));     // graphic control
        out.append(QByteArray::fromHex("21fe0568656c6c6f00"));   // comment "hello"
        out.append(QByteArray::fromHex("21ff0b"));                // application
        out.append("NETSCAPE2.0");
        out.append(QByteArray::fromHex("03010000" "00"));
    }
    out.append(char(0x2C));
    put16le(out, 0);
    put16le(out, 0);
    put16le(out, width);
    put16le(out, height);
    // The same flag layout for a local table, plus 0x40 for interlace.
    out.append(char((options.localTable ? 0x80 | (tableBits - 1) : 0) | (options.interlaced ? 0x40 : 0)));
    if (options.localTable)
        appendColorTable(out, colors, 1 << tableBits);

    QByteArray pixels;
    pixels.reserve(qsizetype(width) * height + options.extraPixels);
    auto addRow = [&](int y) { pixels.append(reinterpret_cast<const char*>(source.constScanLine(y)), width); };
    // Interlaced rows go out in the four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    if (options.interlaced) {
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                addRow(y);
    } else {
        for (int y = 0; y < height; ++y)
            addRow(y);
    }
    // extraPixels zero indices follow the last row, for a decoder that must stop there.
    pixels.append(QByteArray(options.extraPixels, '\0'));

    out.append(char(minCodeSize));
    const QByteArray codes = gifLzw(pixels, minCodeSize, options);
    // LZW bytes go out in sub-blocks of at most 255, each behind its length, then the zero
    // terminator and the ';' trailer.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype n = qMin<qsizetype>(255, codes.size() - at);
        out.append(char(n));
        out.append(codes.mid(at, n));
    }
    out.append('\0');
    out.append(';');
    return out;
}

// Chooses 1 bit for Mono, 24 bits in 3 samples for RGB888, and otherwise 8 bits, or 4 when bits4
// is set.
QByteArray writeTiff(const QImage& source, const TiffOptions& options, bool bits4)
{
    const int width = source.width();
    const int height = source.height();
    int bitsPerPixel = 8;
    int samples = 1;
    if (source.format() == QImage::Format_Mono)
        bitsPerPixel = 1;
    else if (source.format() == QImage::Format_RGB888)
        bitsPerPixel = 24, samples = 3;
    else if (bits4)
        bitsPerPixel = 4;
    // Rows are padded to whole bytes: 33 pixels at 4 bits give (132 + 7) / 8 = 17.
    const int rowLength = (width * bitsPerPixel + 7) / 8;

    // The rows as the file stores them, predictor applied.
    std::vector<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row(rowLength, '\0');
        uchar* r = reinterpret_cast<uchar*>(row.data());
        const uchar* s = source.constScanLine(y);
        // Even pixels fill the high nibble, odd ones the low.
        if (bitsPerPixel == 4) {
            for (int x = 0; x < width; ++x)
                r[x / 2] = uchar(r[x / 2] | ((s[x] & 15) << ((x & 1) ? 0 : 4)));
        } else {
            std::copy(s, s + rowLength, r);
        }
        // Horizontal differencing runs from the row's end back, so each byte is reduced by its
        // still unchanged left neighbour; stepping by samples keeps RGB channels apart.
        if (options.predictor)
            for (int i = rowLength - 1; i >= samples; --i)
                r[i] = uchar(r[i] - r[i - samples]);
        rows.push_back(row);
    }

    // Zero or negative rowsPerStrip means one strip for the whole picture.
    const int rowsPerStrip = options.rowsPerStrip > 0 ? qMin(options.rowsPerStrip, height) : height;
    std::vector<QByteArray> strips;
    for (int first = 0; first < height; first += rowsPerStrip) {
        QByteArray raw;
        QByteArray packed;
        for (int y = first; y < qMin(height, first + rowsPerStrip); ++y) {
            raw.append(rows[size_t(y)]);
            packed.append(packBits(reinterpret_cast<const uchar*>(rows[size_t(y)].constData()), rowLength));
        }
        // Compression 5 is LZW and 32773 PackBits; any other value stores the rows raw.
        if (options.compression == 5)
            strips.push_back(tiffLzw(raw, options.lzwClearWhenFull));
        else if (options.compression == 32773)
            strips.push_back(packed);
        else
            strips.push_back(raw);
    }

    // Header: byte-order mark, 42, and a zero directory offset patched at the end.
    TiffBuffer file(options.bigEndian);
    file.bytes() = options.bigEndian ? QByteArray("MM") : QByteArray("II");
    file.put16(42);
    file.put32(0);  // the directory's offset, set at the end
    std::vector<quint32> offsets(strips.size());
    std::vector<quint32> counts(strips.size());
    for (size_t k = 0; k < strips.size(); ++k) {
        // reverseStrips writes the last strip first, but offsets and counts stay indexed by strip
        // number, so the directory still lists strips in order.
        const size_t i = options.reverseStrips ? strips.size() - 1 - k : k;
        offsets[i] = quint32(file.bytes().size());
        counts[i] = quint32(strips[i].size());
        file.bytes().append(strips[i]);
        file.align();
    }

    int photometric = options.photometric;
    const bool withMap = options.colorMap && (bitsPerPixel == 4 || bitsPerPixel == 8);
    // A negative photometric picks RGB (2) for 24 bits, palette (3) when a colour map is written,
    // and otherwise 1.
    if (photometric < 0)
        photometric = bitsPerPixel == 24 ? 2 : withMap ? 3 : 1;
    // Sizes above 65535 need LONG values.
    const int dimensionType = width > 65535 || height > 65535 ? 4 : 3;
    const int offsetType = options.shortOffsets ? 3 : 4;
    // Tags for width, length, bits per sample, compression, photometric, strip offsets, samples
    // per pixel, rows per strip and strip byte counts; 317 below is the predictor and 320 the
    // colour map.
    std::vector<TiffEntryOut> entries = {
        {256, dimensionType, {quint32(width)}},
        {257, dimensionType, {quint32(height)}},
        {258, 3, std::vector<quint32>(size_t(samples), quint32(bitsPerPixel / samples))},
        {259, 3, {quint32(options.compression)}},
        {262, 3, {quint32(photometric)}},
        {273, offsetType, offsets},
        {277, 3, {quint32(samples)}},
        {278, dimensionType, {quint32(rowsPerStrip)}},
        {279, offsetType, counts},
    };
    if (options.predictor)
        entries.push_back({317, 3, {2}});
    if (withMap) {
        // The high byte carries the colour; the low byte is set apart from
        // it on purpose.
        const int n = 1 << (bitsPerPixel == 4 ? 4 : 8);
        const QList<QRgb> colors = source.colorTable();
        // All reds first, then all greens, then all blues, n entries each, as 16-bit values.
        std::vector<quint32> map(size_t(3 * n), 0);
        for (int i = 0; i < n; ++i) {
            const QRgb c = i < colors.size() ? colors[i] : qRgb(0, 0, 0);
            map[size_t(i)] = quint32(qRed(c) << 8 | (qRed(c) ^ 0xA5));
            map[size_t(n + i)] = quint32(qGreen(c) << 8 | (qGreen(c) ^ 0x5A));
            map[size_t(2 * n + i)] = quint32(qBlue(c) << 8 | 0x01);
        }
        entries.push_back({320, 3, map});
    }
    // Each set tag replaces the entry of that tag or is appended, as one SHORT, or LONG when above
    // 65535; drops run afterwards, so a dropped tag is gone even if set.
    for (const QPair<int, quint32>& set : options.setTags) {
        const TiffEntryOut replacement{set.first, set.second > 65535 ? 4 : 3, {set.second}};
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const TiffEntryOut& e) { return e.tag == set.first; });
        if (same != entries.end())
            *same = replacement;
        else
            entries.push_back(replacement);
    }
    for (int tag : options.dropTags)
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const TiffEntryOut& e) { return e.tag == tag; }),
                      entries.end());
    // Values longer than 4 bytes go out before the directory, and their offsets are kept for the
    // entries.
    for (TiffEntryOut& entry : entries) {
        if (entry.values.size() * size_t(typeSize(entry.type)) <= 4)
            continue;
        entry.offset = quint32(file.bytes().size());
        for (quint32 v : entry.values)
            file.putValue(entry.type, v);
        file.align();
    }
    const quint32 directory = quint32(file.bytes().size());
    // Directory: the count, then 12 bytes per entry with values of 4 bytes or less written inline
    // and padded with zeros, then a zero next-directory offset.
    file.put16(int(entries.size()));
    for (const TiffEntryOut& entry : entries) {
        file.put16(entry.tag);
        file.put16(entry.type);
        file.put32(quint32(entry.values.size()));
        if (entry.values.size() * size_t(typeSize(entry.type)) <= 4) {
            const qsizetype start = file.bytes().size();
            for (quint32 v : entry.values)
                file.putValue(entry.type, v);
            while (file.bytes().size() < start + 4)
                file.bytes().append('\0');
        } else {
            file.put32(entry.offset);
        }
    }
    file.put32(0);
    // The directory's offset goes into bytes 4 to 7 in the file's byte order.
    QByteArray out = file.bytes();
    TiffBuffer offset(options.bigEndian);
    offset.put32(directory);
    out.replace(4, 4, offset.bytes());
    return out;
}

QByteArray writePcx(const QImage& source, PcxKind kind, const PcxOptions& options)
{
    const int width = source.width();
    const int height = source.height();
    int bitsPerPlane = 1;
    int planes = 1;
    switch (kind) {
    case PcxKind::Mono: break;
    case PcxKind::Planar: planes = options.planes; break;
    case PcxKind::Packed4: bitsPerPlane = 4; break;
    case PcxKind::Indexed8: bitsPerPlane = 8; break;
    case PcxKind::Rgb: bitsPerPlane = 8; planes = 3; break;
    }
    // Bytes per line are rounded up to even: 37 mono pixels give 5, then 6.
    int bytesPerLine = (width * bitsPerPlane + 7) / 8;
    bytesPerLine += bytesPerLine & 1;

    // Header: manufacturer 10, the chosen version, encoding 1, bits per plane, xmax and ymax with
    // zero minima, 72 dpi, up to 16 colours at offset 16, planes at 65, bytes per line at 66, and
    // 1 at 68.
    QByteArray header(128, '\0');
    header[0] = char(10);
    header[1] = char(options.version);
    header[2] = char(1);
    header[3] = char(bitsPerPlane);
    auto set16 = [&](int at, int value) {
        header[at] = char(value & 255);
        header[at + 1] = char((value >> 8) & 255);
    };
    set16(8, width - 1);
    set16(10, height - 1);
    set16(12, 72);
    set16(14, 72);
    const QList<QRgb> colors = source.colorTable();
    for (int i = 0; i < 16 && i < colors.size(); ++i) {
        header[16 + 3 * i] = char(qRed(colors[i]));
        header[17 + 3 * i] = char(qGreen(colors[i]));
        header[18 + 3 * i] = char(qBlue(colors[i]));
    }
    header[65] = char(planes);
    set16(66, bytesPerLine);
    set16(68, 1);

    QByteArray out = header;
    // One scanline of all planes, plane p starting at p * bytesPerLine; zeroed for each row so
    // padding stays 0.
    std::vector<uchar> line(size_t(bytesPerLine) * size_t(planes));
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        const uchar* s = source.constScanLine(y);
        switch (kind) {
        case PcxKind::Mono:
            // Qt's Mono format already packs 8 pixels per byte, most significant bit first.
            std::copy(s, s + (width + 7) / 8, line.begin());
            break;
        case PcxKind::Planar:
            // Bit p of each index goes to plane p, leftmost pixel in the top bit.
            for (int x = 0; x < width; ++x)
                for (int p = 0; p < planes; ++p)
                    if ((s[x] >> p) & 1)
                        line[size_t(p * bytesPerLine + x / 8)] |= uchar(0x80 >> (x & 7));
            break;
        case PcxKind::Packed4:
            for (int x = 0; x < width; ++x)
                line[size_t(x / 2)] |= uchar((s[x] & 15) << ((x & 1) ? 0 : 4));
            break;
        case PcxKind::Indexed8:
            std::copy(s, s + width, line.begin());
            break;
        case PcxKind::Rgb:
            // Red, green and blue each get their own plane.
            for (int x = 0; x < width; ++x)
                for (int p = 0; p < 3; ++p)
                    line[size_t(p * bytesPerLine + x)] = s[3 * x + p];
            break;
        }
        appendPcxLine(out, line.data(), int(line.size()));
    }
    // Only 8-bit files of a version above 4 get the trailing palette: the marker 12, or 0 when
    // paletteMarker is off, then 256 colours padded with black.
    if (kind == PcxKind::Indexed8 && options.version > 4) {
        out.append(char(options.paletteMarker ? 12 : 0));
        appendColorTable(out, colors, 256);
    }
    return out;
}

} // namespace picturewriters
