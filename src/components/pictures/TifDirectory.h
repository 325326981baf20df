#pragma once
// The first image file directory of a TIFF file: its entries, and their
// values read with the stored type and byte order, from the entry itself
// when they fit in its four bytes, else from the offset it holds.

#include <QtGlobal>
#include <vector>

enum TTiffTag : quint16 {
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagPlanarConfig = 284,
    kTagPredictor = 317,
    kTagColorMap = 320,
    kTagTileOffsets = 324,
};

struct TTiffEntry {
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    qint64 field = 0;  // position of the entry's four value bytes
};

class TTiffDirectory {
public:
    // Checks the byte-order mark and reads the first directory; raises
    // ETifException for a file that is not a TIFF or ends early.
    TTiffDirectory(const uchar* data, qint64 size);

    const TTiffEntry* find(quint16 tag) const;
    // Value `index` of an entry of type BYTE, SHORT or LONG (other types
    // are "Bad data"); index must be below the entry's count.
    quint32 value(const TTiffEntry& entry, quint32 index) const;
    // The first value of the tag, or fallback when the file lacks it.
    quint32 number(quint16 tag, quint32 fallback) const;

    quint16 u16At(qint64 pos) const;
    quint32 u32At(qint64 pos) const;

private:
    const uchar* m_data;
    qint64 m_size;
    bool m_bigEndian = false;
    std::vector<TTiffEntry> m_entries;
};
