#pragma once
// TQRPageList: the pages of a report in its page store, laid out exactly
// as a saved report file (".QVR"): a 128-byte header, then one record per
// page (page number, offset of the next record, the page's metafile,
// possibly coded, and a back link to the record's own start). Saving a
// report copies the store byte for byte; loading opens a file as the
// store. A file is outside input: loading checks the header and the first
// and last page records; a page is reached by walking the links from the
// nearest record already found, each link checked as it is crossed (stays
// inside the file, leads to the record whose neighbour it claims to be),
// and fetching a page checks its metafile. So a damaged or hostile file
// gives a clear message instead of a crash or a hang, and opening a report
// of many thousand pages reads only its ends.

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/TObject.h"
#include "platform/report/QRStream.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

class TMetafile;
class TQRCompress;

constexpr int kSavedReportHeaderSize = 128;
constexpr int kLegacySavedReportHeaderSize = 124;

// A saved report whose bytes are unsound: a broken link, a page record out
// of place or a page picture that is not a sound metafile. The message
// says what is wrong and, for a page, which one.
QUARVEL_EXCEPTION(ESavedReportDamaged, EReadError);

// The 128-byte header of a saved report file.
struct SavedReportHeader {
    qint16 FormatNumber = 3;
    qint16 VersionNumber = 307;
    quint8 Reserved1 = 0;
    qint32 PageCount = 0;
    double CreationTime = 0;   // days since 30 December 1899, local time
    quint8 Reserved2 = 0;
    quint8 Compression = 0;    // 1 when the pages are coded
    std::array<quint8, 101> Reserved3{};

    QByteArray toBytes() const;                       // 128 bytes
    static SavedReportHeader fromBytes(const uchar* bytes); // 128 bytes
};

// 124 for a file of the older layout, else 128; the stream's position is
// restored, also when a read fails.
int ProbeHeaderSize(TQRStream& stream);
// Moves the fields of a 124-byte header into the 128-byte layout.
void UpgradeHeader(const uchar* legacy, SavedReportHeader& header);
// The current local date and time as days since 30 December 1899.
double CurrentCreationTime();

class TQRPageList : public TObject {
public:
    TQRPageList();
    ~TQRPageList() override;

    bool Compression() const { return m_compression; }
    void SetCompression(bool on) { m_compression = on; }
    int PageCount() const { return m_pageCount; }
    TQRStream* Stream() const { return m_stream.get(); }
    // Hands the list a new store (the report's start); the old one is freed.
    void SetStream(std::unique_ptr<TQRStream> stream);

    void AddPage(const TMetafile& page);
    void RewriteHeader();
    // Page `number` (1 to the page count) as a new picture; none for a
    // number outside that range. Raises ESavedReportDamaged naming the
    // page when its record or picture is damaged; the other pages can
    // still be fetched.
    std::unique_ptr<TMetafile> GetPage(int number);
    // Opens a saved report file as the store. The file is checked whole
    // first; when it is unsound, ESavedReportDamaged says why and the list
    // keeps what it had.
    void LoadFromFile(const QString& path);
    // Writes the whole store to `path`, replacing the file atomically.
    void SaveToFile(const QString& path);
    void ResetPageCount() { m_pageCount = 0; }

    // Steps of the above.
    void WriteHeader();
    void ReadHeader();
    void SeekFirstPage();
    void SeekLastPage();
    void SeekPage(int number);
    void BeginPageRecord();
    void EndPageRecord();

private:
    // Checks the first and the last page record of a store that holds
    // `count` pages after a header of `headerSize` bytes; the fault found.
    // The first page's picture bytes, read with its record in one go, are
    // put in `firstPicture` (unless they are too many to be a page).
    static QString checkEnds(TQRStream& stream, int headerSize, int count, QByteArray& firstPicture);
    // Page n from its record's picture bytes; ESavedReportDamaged when
    // they are not one sound picture, EReadError from the picture checks.
    std::unique_ptr<TMetafile> pictureOfPage(const QByteArray& picture, int n) const;
    [[noreturn]] void damaged(const QString& what) const;
    // The offset of page n's record (1 to the page count), found from the
    // nearest known record; raises ESavedReportDamaged on a broken link.
    qint64 recordOf(int n);
    void rememberRecord(int page, qint64 offset);

    std::recursive_mutex m_lock;
    TQRCompress* m_coder = nullptr; // the page being coded or decoded
    bool m_compression = false;
    int m_pageCount = 0;
    std::unique_ptr<TQRStream> m_stream;
    int m_firstPageOffset = kSavedReportHeaderSize;
    qint64 m_recordStart = 0;  // R of the record being written
    qint64 m_nextField = 0;    // P of the record being written
    // Record offsets of the pages 1, 1 + Stride, 1 + 2 Stride ... reached
    // through checked links so far (0: not reached yet): a page is then at
    // most Stride / 2 links from one, and the list stays small whatever
    // the number of pages.
    static constexpr int MarkStride = 32;
    std::vector<qint64> m_marks;
    // Page 1's picture bytes read while loading, until page 1 is fetched.
    QByteArray m_firstPicture;
};
