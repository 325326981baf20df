/*
 * Keeps a report's pages in a stream laid out as a header followed by linked page records of the
 * form [number][next][payload][back link]. AddPage writes records by appending through
 * BeginPageRecord and EndPageRecord; EndPageRecord patches the next field once the record's end is
 * known. LoadFromFile checks a file through a temporary list and adopts its stream only when the
 * file is sound. GetPage finds a record with recordOf, which walks checked links from the nearest
 * known record and remembers every 32nd record it passes in m_marks. The public entry points
 * serialise on the recursive m_lock.
 */
#include "platform/report/QRPageList.h"

#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfTypes.h"
#include "platform/report/Metafile.h"
#include "platform/report/QRCompress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>
#include <utility>

namespace {

// The picture of the record at `start` and the back link that follows it,
// in one read.
QByteArray readPicture(TQRStream& stream, qint64 start, qint64 payload, qint32& backLink)
{
    // The four extra bytes hold the back link. For example, a record at 128 whose next field is
    // 1140 has a payload of 1000, so 1004 bytes are read from offset 136.
    QByteArray picture(qsizetype(payload + 4), Qt::Uninitialized);
    stream.ReadAt(start + 8, picture.data(), picture.size());
    backLink = qFromLittleEndian<qint32>(picture.constData() + payload);
    picture.truncate(qsizetype(payload));
    return picture;
}

QString tr(const char* text) { return QCoreApplication::translate("TQRPageList", text); }

// A coder deleted on every way out of a block, and forgotten by the list.
class CoderScope {
public:
    // Puts the coder into the list's m_coder for the length of the block; the destructor deletes
    // it and nulls the slot on every way out, including an exception.
    CoderScope(TQRCompress*& slot, TQRCompress* coder) : m_slot(slot) { m_slot = coder; }
    ~CoderScope()
    {
        delete m_slot;
        m_slot = nullptr;
    }
    CoderScope(const CoderScope&) = delete;
    CoderScope& operator=(const CoderScope&) = delete;

private:
    TQRCompress*& m_slot;
};

// Probes read at these offsets: "EMF" and a zero byte there means that a
// plain first page starts right after a 124-byte header.
constexpr qint64 kLegacyProbe = 173;
constexpr qint64 kProbe = 177;
// A page record without payload: page number, next offset, back link.
constexpr qint64 kRecordOverhead = 12;
// No page picture is larger than this; a coded length beyond it is damage
// (it would otherwise make the reader allocate whatever a file claims).
constexpr qint64 kMaxPageBytes = qint64(256) << 20;

} // namespace

// --- Header ---

QByteArray SavedReportHeader::toBytes() const
{
    // Bytes that no field covers (5 to 7, 12 to 15 and 127) stay zero.
    QByteArray b(kSavedReportHeaderSize, '\0');
    uchar* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian<qint16>(FormatNumber, p + 0);
    qToLittleEndian<qint16>(VersionNumber, p + 2);
    p[4] = Reserved1;
    qToLittleEndian<qint32>(PageCount, p + 8);
    quint64 time;
    // The double is copied bit for bit, so the file holds its IEEE bytes in little-endian order.
    std::memcpy(&time, &CreationTime, 8);
    qToLittleEndian<quint64>(time, p + 16);
    p[24] = Reserved2;
    p[25] = Compression;
    std::memcpy(p + 26, Reserved3.data(), Reserved3.size());
    return b;
}

SavedReportHeader SavedReportHeader::fromBytes(const uchar* p)
{
    SavedReportHeader h;
    h.FormatNumber = qFromLittleEndian<qint16>(p + 0);
    h.VersionNumber = qFromLittleEndian<qint16>(p + 2);
    h.Reserved1 = p[4];
    h.PageCount = qFromLittleEndian<qint32>(p + 8);
    const quint64 time = qFromLittleEndian<quint64>(p + 16);
    std::memcpy(&h.CreationTime, &time, 8);
    h.Reserved2 = p[24];
    h.Compression = p[25];
    std::memcpy(h.Reserved3.data(), p + 26, h.Reserved3.size());
    return h;
}

void UpgradeHeader(const uchar* old, SavedReportHeader& h)
{
    // The older layout has no gap before the time field, so the time and every field after it sit
    // four bytes earlier than in the 128-byte layout. Reserved3 ends at byte 123.
    h.FormatNumber = qFromLittleEndian<qint16>(old + 0);
    h.VersionNumber = qFromLittleEndian<qint16>(old + 2);
    h.Reserved1 = old[4];
    h.PageCount = qFromLittleEndian<qint32>(old + 8);
    const quint64 time = qFromLittleEndian<quint64>(old + 12);
    std::memcpy(&h.CreationTime, &time, 8);
    h.Reserved2 = old[20];
    h.Compression = old[21];
    std::memcpy(h.Reserved3.data(), old + 22, h.Reserved3.size());
}

int ProbeHeaderSize(TQRStream& stream)
{
    const qint64 position = stream.Position();
    // The destructor seeks back to the saved position on any exit, including an exception thrown
    // by a short read.
    struct Restore {
        TQRStream& s;
        qint64 at;
        ~Restore() { s.Seek(at, TSeekOrigin::Beginning); }
    } restore{stream, position};
    char probe[4];
    stream.Seek(kLegacyProbe, TSeekOrigin::Beginning);
    stream.ReadBuffer(probe, 4);
    // The comparison covers four bytes, the terminating zero included.
    if (std::memcmp(probe, "EMF\0", 4) == 0)
        return kLegacySavedReportHeaderSize;
    stream.Seek(kProbe, TSeekOrigin::Beginning);
    stream.ReadBuffer(probe, 4);
    return kSavedReportHeaderSize;
}

double CurrentCreationTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    // The fraction of the day comes from the milliseconds since midnight; at noon it adds 43200000
    // / 86400000 = 0.5.
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// --- Page list ---

TQRPageList::TQRPageList() = default;

TQRPageList::~TQRPageList() { delete m_coder; }

void TQRPageList::SetStream(std::unique_ptr<TQRStream> stream)
{
    std::lock_guard lock(m_lock);
    m_stream = std::move(stream);
    // The first-page offset, the marks and the cached first picture all describe the old store, so
    // they are reset.
    m_firstPageOffset = kSavedReportHeaderSize;
    m_marks.clear();
    m_firstPicture = QByteArray();
}

void TQRPageList::damaged(const QString& what) const
{
    throw ESavedReportDamaged(tr("The saved report is damaged: %1.").arg(what));
}

void TQRPageList::WriteHeader()
{
    SavedReportHeader h;
    h.PageCount = m_pageCount;
    h.CreationTime = CurrentCreationTime();
    h.Compression = m_compression ? 1 : 0;
    const QByteArray bytes = h.toBytes();
    m_stream->Seek(0, TSeekOrigin::Beginning);
    m_stream->WriteBuffer(bytes.constData(), bytes.size());
    // The header written here is always the 128-byte layout, so the first record follows at 128.
    m_firstPageOffset = kSavedReportHeaderSize;
}

void TQRPageList::RewriteHeader()
{
    std::lock_guard lock(m_lock);
    if (m_stream)
        WriteHeader();
}

void TQRPageList::ReadHeader()
{
    m_stream->Seek(0, TSeekOrigin::Beginning);
    const int size = ProbeHeaderSize(*m_stream);
    uchar bytes[kSavedReportHeaderSize];
    m_stream->ReadBuffer(bytes, size);
    SavedReportHeader h;
    if (size == kLegacySavedReportHeaderSize)
        UpgradeHeader(bytes, h);
    else
        h = SavedReportHeader::fromBytes(bytes);
    m_firstPageOffset = size;
    m_pageCount = h.PageCount;
}

void TQRPageList::BeginPageRecord()
{
    // Each record is appended at the stream's end.
    m_recordStart = m_stream->Seek(0, TSeekOrigin::End);
    m_stream->WriteInt32(m_pageCount);
    m_nextField = m_stream->Position();
    // A placeholder, patched by EndPageRecord once the record's end is known.
    m_stream->WriteInt32(qint32(m_nextField));
}

void TQRPageList::EndPageRecord()
{
    // The back link is the record's own start, which is how a reader walks backwards and how the
    // file's last four bytes name the last record.
    m_stream->WriteInt32(qint32(m_recordStart));
    const qint64 end = m_stream->Position();
    // Record offsets are stored as qint32, so an end beyond 0x7FFFFFFF cannot be linked.
    if (end > 0x7FFFFFFF)
        throw EWriteError(tr("The report is too large to be stored (more than 2 GB)."));
    m_stream->Seek(m_nextField, TSeekOrigin::Beginning);
    m_stream->WriteInt32(qint32(end));
    // The stream is returned to the end so that the next record appends.
    m_stream->Seek(end, TSeekOrigin::Beginning);
}

void TQRPageList::AddPage(const TMetafile& page)
{
    std::lock_guard lock(m_lock);
    if (!m_stream)
        throw EInvalidOperation(tr("The report has no page store."));
    // The count is raised first, so the record carries the new 1-based page number.
    ++m_pageCount;
    // The header goes in with the first page, before any record is appended after it.
    if (m_pageCount == 1)
        WriteHeader();
    if (!m_compression) {
        BeginPageRecord();
        page.SaveToStream(*m_stream);
        EndPageRecord();
        return;
    }
    const QByteArray plain = page.Data();
    BeginPageRecord();
    CoderScope scope(m_coder, new TQRCompress(m_stream.get(), true));
    // A coded record starts with the plain length, which GetPage uses as its symbol count.
    m_stream->WriteInt32(qint32(plain.size()));
    for (char c : plain)
        m_coder->EncodeSymbol(quint8(c));
    m_coder->Flush();
    EndPageRecord();
}

void TQRPageList::SeekFirstPage() { m_stream->Seek(m_firstPageOffset, TSeekOrigin::Beginning); }

void TQRPageList::SeekLastPage()
{
    const qint64 size = m_stream->Size();
    if (size < m_firstPageOffset + kRecordOverhead)
        damaged(tr("it has no page records"));
    // The file's last four bytes are the last record's back link, which is that record's start.
    m_stream->Seek(size - 4, TSeekOrigin::Beginning);
    const qint32 last = m_stream->ReadInt32();
    if (last < m_firstPageOffset || last > size - kRecordOverhead)
        damaged(tr("its last page link points outside the file"));
    m_stream->Seek(last, TSeekOrigin::Beginning);
}

void TQRPageList::SeekPage(int n) { m_stream->Seek(recordOf(n), TSeekOrigin::Beginning); }

void TQRPageList::rememberRecord(int page, qint64 offset)
{
    // Only pages 1, 33, 65 and so on are kept; page 33 goes to index 1. Entries added by the
    // resize are 0, which means not reached yet.
    if ((page - 1) % MarkStride != 0)
        return;
    const size_t index = size_t((page - 1) / MarkStride);
    if (index >= m_marks.size())
        m_marks.resize(index + 1, 0);
    m_marks[index] = offset;
}

qint64 TQRPageList::recordOf(int n)
{
    const qint64 size = m_stream->Size();
    auto inside = [&](qint64 at) { return at >= m_firstPageOffset && at <= size - kRecordOverhead; };
    // The nearest pages on either side whose records are known: page 1,
    // the marks, and the last page (its record is named by the file's
    // last four bytes).
    int before = 1;
    qint64 beforeAt = m_firstPageOffset;
    // Example with n = 40: mark is 1. If m_marks[1] is known, before is 33. If m_marks[2] is
    // known, after is 65; 65 - 40 = 25 is not less than 40 - 33 = 7, so the walk goes forward
    // seven links.
    const int mark = (n - 1) / MarkStride;
    for (int i = std::min(mark, int(m_marks.size()) - 1); i >= 0; --i)
        if (m_marks[size_t(i)] > 0) {
            before = i * MarkStride + 1;
            beforeAt = m_marks[size_t(i)];
            break;
        }
    int after = -1;
    qint64 afterAt = -1;
    for (size_t i = size_t(mark) + 1; i < m_marks.size(); ++i)
        if (m_marks[i] > 0) {
            after = int(i) * MarkStride + 1;
            afterAt = m_marks[i];
            break;
        }
    // With no usable mark above n, the last page serves when it is nearer. For example, with a
    // page count of 45 and n = 40, 5 < 7, so the walk goes back five links from the last record.
    if ((after < 0 || after > m_pageCount) && m_pageCount - n < n - before) {
        if (size < m_firstPageOffset + kRecordOverhead)
            damaged(tr("it has no page records"));
        const qint32 last = m_stream->ReadInt32At(size - 4);
        if (!inside(last))
            damaged(tr("its last page link points outside the file"));
        after = m_pageCount;
        afterAt = last;
    }
    uchar b[12];
    if (after > 0 && after - n < n - before) {
        // Back links, from the record after: each must lead to the record
        // of the page before, whose own link leads back here.
        qint64 at = afterAt;
        for (int p = after; p > n; --p) {
            // The back link sits in the 4 bytes just before this record, so a whole previous
            // record must fit below at.
            if (!inside(at - kRecordOverhead))
                damaged(tr("the link before page %1 points outside the file").arg(p));
            const qint32 previous = m_stream->ReadInt32At(at - 4);
            // previous must end at or before at. This keeps each step strictly backwards, so a
            // loop of links cannot make the walk hang.
            if (!inside(previous) || previous > at - kRecordOverhead)
                damaged(tr("the link before page %1 points outside the file").arg(p));
            m_stream->ReadAt(previous, b, 8);
            const qint32 number = qFromLittleEndian<qint32>(b);
            const qint32 next = qFromLittleEndian<qint32>(b + 4);
            if (number != p - 1)
                damaged(tr("page %1 was found where page %2 should be").arg(number).arg(p - 1));
            if (next != at)
                damaged(tr("the link after page %1 points outside the file").arg(p - 1));
            at = previous;
            // Pages reached this way become marks for later calls.
            rememberRecord(p - 1, at);
        }
        return at;
    }
    // Forward links, from the record before: each must stay in the file
    // and lead to a record whose back link names the record left. The back
    // link and the next record's head are read together.
    qint64 at = beforeAt;
    // b holds the previous back link in bytes 0 to 3 and a record head (number, then next) in
    // bytes 4 to 11. When before equals n, nothing is read and beforeAt is returned.
    if (before < n)
        m_stream->ReadAt(at, b + 4, 8);
    for (int p = before; p < n; ++p) {
        const qint32 number = qFromLittleEndian<qint32>(b + 4);
        const qint32 next = qFromLittleEndian<qint32>(b + 8);
        if (number != p)
            damaged(tr("page %1 was found where page %2 should be").arg(number).arg(p));
        // Requiring next to be at least at + 12 makes every step move forward, so the walk ends.
        if (next < at + kRecordOverhead || !inside(next))
            damaged(tr("the link after page %1 points outside the file").arg(p));
        // One read takes the current record's back link and the following record's head;
        // inside(next) guarantees that all 12 bytes lie in the file.
        m_stream->ReadAt(next - 4, b, 12);
        if (qFromLittleEndian<qint32>(b) != at)
            damaged(tr("the back link of page %1 does not lead to its record").arg(p));
        at = next;
        rememberRecord(p + 1, at);
    }
    return at;
}

std::unique_ptr<TMetafile> TQRPageList::GetPage(int n)
{
    if (n < 1 || n > m_pageCount)
        return nullptr;
    std::lock_guard lock(m_lock);
    if (!m_stream)
        return nullptr;
    try {
        // The picture cached by LoadFromFile is taken with std::exchange, so it serves once and
        // its memory is released.
        if (n == 1 && !m_firstPicture.isNull())
            return pictureOfPage(std::exchange(m_firstPicture, QByteArray()), 1);
        const qint64 start = recordOf(n);
        const qint64 size = m_stream->Size();
        uchar head[8];
        m_stream->ReadAt(start, head, 8);
        const qint32 number = qFromLittleEndian<qint32>(head);
        const qint32 next = qFromLittleEndian<qint32>(head + 4);
        if (number != n)
            damaged(tr("page %1 was found where page %2 should be").arg(number).arg(n));
        if (next < start + kRecordOverhead || next > size)
            damaged(tr("the record of page %1 points outside the file").arg(n));
        // The payload lies between the 8-byte head and the 4-byte back link.
        const qint64 payload = next - start - kRecordOverhead;
        if (!m_compression) {
            if (payload > kMaxPageBytes)
                damaged(tr("page %1 is larger than a page can be").arg(n));
            qint32 backLink;
            auto page = pictureOfPage(readPicture(*m_stream, start, payload, backLink), n);
            if (backLink != start)
                damaged(tr("the back link of page %1 does not lead to its record").arg(n));
            // After a fetch the stream stands at the next record.
            m_stream->Seek(next, TSeekOrigin::Beginning);
            return page;
        }
        // A coded page: decoded from the file.
        if (payload < 4)
            damaged(tr("the record of page %1 is too short").arg(n));
        m_stream->Seek(start + 8, TSeekOrigin::Beginning);
        const qint32 count = m_stream->ReadInt32();
        // Every coded byte takes at least one bit.
        if (count < 0 || qint64(count) > (payload - 4) * 8 || count > kMaxPageBytes)
            damaged(tr("page %1 gives an invalid length (%2)").arg(n).arg(count));
        QByteArray plain(count, Qt::Uninitialized);
        {
            // The decoder is given next - 4, where the record's back link starts.
            CoderScope scope(m_coder, new TQRCompress(m_stream.get(), false, next - 4));
            for (qint32 i = 0; i < count; ++i)
                plain[i] = char(m_coder->DecodeSymbol());
        }
        auto page = std::make_unique<TMetafile>();
        page->SetData(plain);
        // This runs after the inner block ends, so the decoder is already deleted and m_coder is
        // null.
        if (m_stream->ReadInt32At(next - 4) != start)
            damaged(tr("the back link of page %1 does not lead to its record").arg(n));
        m_stream->Seek(next, TSeekOrigin::Beginning);
        return page;
    } catch (const ESavedReportDamaged&) {
        throw;
    } catch (const EReadError& e) {
        // A short read or an unsound picture: the page is damaged.
        throw ESavedReportDamaged(tr("The saved report is damaged: page %1: %2").arg(n).arg(e.message()));
    }
}

std::unique_ptr<TMetafile> TQRPageList::pictureOfPage(const QByteArray& picture, int n) const
{
    auto page = std::make_unique<TMetafile>();
    // LoadFromStored returns the number of bytes it consumed; a picture that leaves bytes over is
    // treated as damage too.
    if (page->LoadFromStored(picture) != picture.size())
        damaged(tr("the picture of page %1 does not fill its record").arg(n));
    return page;
}

// Returns an empty string when both ends are sound, else the fault in words. The records between
// the first and the last are not visited here; recordOf checks them as they are reached.
QString TQRPageList::checkEnds(TQRStream& stream, int headerSize, int count, QByteArray& firstPicture)
{
    const qint64 size = stream.Size();
    if (size - headerSize < kRecordOverhead)
        return tr("page %1 is missing (the file ends at %2 bytes)").arg(1).arg(size);
    uchar head[8];
    stream.ReadAt(headerSize, head, 8);
    qint32 number = qFromLittleEndian<qint32>(head);
    qint32 next = qFromLittleEndian<qint32>(head + 4);
    if (number != 1)
        return tr("the record of page %1 holds page number %2").arg(1).arg(number);
    if (next < headerSize + kRecordOverhead || next > size)
        return tr("the link of page %1 points outside the file").arg(1);
    // Page 1 is shown first: its picture and back link are read together.
    const qint64 picture = next - headerSize - kRecordOverhead;
    qint32 backLink;
    // A picture over 256 MiB is not read; only its back link is checked.
    if (picture <= kMaxPageBytes) {
        firstPicture = readPicture(stream, headerSize, picture, backLink);
    } else {
        backLink = stream.ReadInt32At(next - 4);
    }
    if (backLink != headerSize)
        return tr("the back link of page %1 does not lead to its record").arg(1);
    // With one page, its record must end exactly at the end of the file.
    if (count == 1)
        return next == size ? QString() : tr("%1 bytes follow the last page").arg(size - next);
    if (size - next < kRecordOverhead)
        return tr("page %1 is missing (the file ends at %2 bytes)").arg(2).arg(size);
    // The last record, named by the file's last four bytes: it must hold
    // the last page and end the file.
    const qint32 last = stream.ReadInt32At(size - 4);
    // The last record must start at or after the end of the first and leave room for its own 12
    // bytes.
    if (last < next || last > size - kRecordOverhead)
        return tr("its last page link points outside the file");
    stream.ReadAt(last, head, 8);
    number = qFromLittleEndian<qint32>(head);
    next = qFromLittleEndian<qint32>(head + 4);
    if (number != count)
        return tr("the record of page %1 holds page number %2").arg(count).arg(number);
    if (next != size)
        return next < size ? tr("%1 bytes follow the last page").arg(size - next)
                           : tr("the link of page %1 points outside the file").arg(count);
    return QString();
}

void TQRPageList::LoadFromFile(const QString& path)
{
    std::unique_ptr<TQRStream> store = TQRStream::CreateOnFile(path);
    const QString name = QDir::toNativeSeparators(path);
    auto refuse = [&name](const QString& why) {
        throw ESavedReportDamaged(tr("\"%1\" is not a saved report or is damaged: %2.").arg(name, why));
    };
    const qint64 size = store->Size();
    // A file shorter than the legacy probe plus 4 bytes cannot hold a header with its probe.
    if (size < kLegacyProbe + 4)
        refuse(tr("the file is too short (%1 bytes)").arg(size));
    // Record links are qint32, so no larger file can be addressed.
    if (size > 0x7FFFFFFF)
        refuse(tr("the file is larger than 2 GB"));
    // On any refusal the probe, and with it the new store, is destroyed, leaving this list's
    // stream and pages as they were.
    TQRPageList probe; // reads the header without touching this list
    probe.m_stream = std::move(store);
    try {
        probe.ReadHeader();
    } catch (const EReadError&) {
        refuse(tr("the file is too short (%1 bytes)").arg(size));
    }
    const int count = probe.m_pageCount;
    if (count < 1)
        refuse(tr("it holds no pages (page count %1)").arg(count));
    // Each record takes at least 12 bytes. For example, a 1128-byte file after a 128-byte header
    // can hold at most 1000 / 12 = 83 pages.
    if (count > (size - probe.m_firstPageOffset) / kRecordOverhead)
        refuse(tr("its page count (%1) is larger than the file can hold").arg(count));
    QByteArray firstPicture;
    const QString fault = checkEnds(*probe.m_stream, probe.m_firstPageOffset, count, firstPicture);
    if (!fault.isEmpty())
        refuse(fault);

    // The lock is taken only for the swap; the checks above touch nothing in this list.
    std::lock_guard lock(m_lock);
    m_stream = std::move(probe.m_stream);
    m_pageCount = count;
    m_firstPageOffset = probe.m_firstPageOffset;
    m_marks.clear();
    // Coded pages are decoded from the file.
    m_firstPicture = m_compression ? QByteArray() : firstPicture;
    SeekFirstPage();
}

void TQRPageList::SaveToFile(const QString& path)
{
    std::lock_guard lock(m_lock);
    if (!m_stream)
        throw EInvalidOperation(tr("There is no report to save."));
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed save leaves
    // any existing file at path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(tr("Cannot create file \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    m_stream->CopyToFileStream(file);
    if (!file.commit())
        throw EWriteError(tr("Cannot write file \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
