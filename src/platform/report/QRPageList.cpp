#include "platform/report/QRPageList.h"

#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfTypes.h"
#include "platform/report/Metafile.h"
#include "platform/report/QRCompress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QScopeGuard>
#include <QtEndian>
#include <cstring>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TQRPageList", text); }

// A coder deleted on every way out of a block, and forgotten by the list.
class CoderScope {
public:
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
    QByteArray b(kSavedReportHeaderSize, '\0');
    uchar* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian<qint16>(FormatNumber, p + 0);
    qToLittleEndian<qint16>(VersionNumber, p + 2);
    p[4] = Reserved1;
    qToLittleEndian<qint32>(PageCount, p + 8);
    quint64 time;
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
    struct Restore {
        TQRStream& s;
        qint64 at;
        ~Restore() { s.Seek(at, TSeekOrigin::Beginning); }
    } restore{stream, position};
    char probe[4];
    stream.Seek(kLegacyProbe, TSeekOrigin::Beginning);
    stream.ReadBuffer(probe, 4);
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
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// --- Page list ---

TQRPageList::TQRPageList() = default;

TQRPageList::~TQRPageList() { delete m_coder; }

void TQRPageList::SetStream(std::unique_ptr<TQRStream> stream)
{
    std::lock_guard lock(m_lock);
    m_stream = std::move(stream);
    m_firstPageOffset = kSavedReportHeaderSize;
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
    m_recordStart = m_stream->Seek(0, TSeekOrigin::End);
    m_stream->WriteInt32(m_pageCount);
    m_nextField = m_stream->Position();
    m_stream->WriteInt32(qint32(m_nextField));
}

void TQRPageList::EndPageRecord()
{
    m_stream->WriteInt32(qint32(m_recordStart));
    const qint64 end = m_stream->Position();
    if (end > 0x7FFFFFFF)
        throw EWriteError(tr("The report is too large to be stored (more than 2 GB)."));
    m_stream->Seek(m_nextField, TSeekOrigin::Beginning);
    m_stream->WriteInt32(qint32(end));
    m_stream->Seek(end, TSeekOrigin::Beginning);
}

void TQRPageList::AddPage(const TMetafile& page)
{
    std::lock_guard lock(m_lock);
    if (!m_stream)
        throw EInvalidOperation(tr("The report has no page store."));
    ++m_pageCount;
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
    m_stream->Seek(size - 4, TSeekOrigin::Beginning);
    const qint32 last = m_stream->ReadInt32();
    if (last < m_firstPageOffset || last > size - kRecordOverhead)
        damaged(tr("its last page link points outside the file"));
    m_stream->Seek(last, TSeekOrigin::Beginning);
}

void TQRPageList::SeekPage(int n)
{
    if (n == 1) {
        SeekFirstPage();
        return;
    }
    if (n == m_pageCount) {
        SeekLastPage();
        return;
    }
    const qint64 size = m_stream->Size();
    if (m_stream->Position() >= size)
        SeekLastPage();
    // Every step must land on a record inside the file, and move in the
    // direction of the page: a link that does neither is damage.
    auto inside = [&](qint64 at) { return at >= m_firstPageOffset && at <= size - kRecordOverhead; };
    qint64 at = m_stream->Position();
    if (!inside(at))
        damaged(tr("page %1 cannot be reached").arg(n));
    qint32 k = m_stream->ReadInt32();
    m_stream->Seek(-4, TSeekOrigin::Current);
    int steps = 0;
    if (n > k) {
        for (;;) {
            at = m_stream->Position();
            k = m_stream->ReadInt32();
            if (k == n)
                break;
            const qint32 next = m_stream->ReadInt32();
            if (next <= at || !inside(next) || ++steps > m_pageCount)
                damaged(tr("the link after page %1 points outside the file").arg(k));
            m_stream->Seek(next, TSeekOrigin::Beginning);
        }
        m_stream->Seek(-4, TSeekOrigin::Current);
    } else if (n < k) {
        for (;;) {
            at = m_stream->Position();
            k = m_stream->ReadInt32();
            if (k == n)
                break;
            if (!inside(at - kRecordOverhead))
                damaged(tr("the link before page %1 points outside the file").arg(k));
            m_stream->Seek(-8, TSeekOrigin::Current);
            const qint32 previous = m_stream->ReadInt32();
            if (previous >= at || !inside(previous) || ++steps > m_pageCount)
                damaged(tr("the link before page %1 points outside the file").arg(k));
            m_stream->Seek(previous, TSeekOrigin::Beginning);
        }
        m_stream->Seek(-4, TSeekOrigin::Current);
    }
}

std::unique_ptr<TMetafile> TQRPageList::GetPage(int n)
{
    if (n < 1 || n > m_pageCount)
        return nullptr;
    std::lock_guard lock(m_lock);
    if (!m_stream)
        return nullptr;
    // Seeking walks from the current position, so a fetch that fails must
    // not leave it inside the damaged page: it goes back to a record start
    // known to be sound (the chain of records was checked when the file
    // was loaded, and pages added here are written by this list).
    qint64 resumeAt = m_firstPageOffset;
    bool fetched = false;
    const auto resume = qScopeGuard([&] {
        if (!fetched)
            m_stream->Seek(resumeAt, TSeekOrigin::Beginning);
    });
    try {
        SeekPage(n);
        const qint64 size = m_stream->Size();
        const qint64 start = m_stream->Position();
        const qint32 number = m_stream->ReadInt32();
        const qint32 next = m_stream->ReadInt32();
        if (number != n)
            damaged(tr("page %1 was found where page %2 should be").arg(number).arg(n));
        if (next < start + kRecordOverhead || next > size)
            damaged(tr("the record of page %1 points outside the file").arg(n));
        resumeAt = next;
        const qint64 payload = next - start - kRecordOverhead;
        auto page = std::make_unique<TMetafile>();
        if (!m_compression) {
            if (payload > kMaxPageBytes)
                damaged(tr("page %1 is larger than a page can be").arg(n));
            page->LoadFromStream(*m_stream, payload);
            if (m_stream->Position() != next - 4)
                damaged(tr("the picture of page %1 does not fill its record").arg(n));
        } else {
            if (payload < 4)
                damaged(tr("the record of page %1 is too short").arg(n));
            const qint32 count = m_stream->ReadInt32();
            // Every coded byte takes at least one bit.
            if (count < 0 || qint64(count) > (payload - 4) * 8 || count > kMaxPageBytes)
                damaged(tr("page %1 gives an invalid length (%2)").arg(n).arg(count));
            QByteArray plain(count, Qt::Uninitialized);
            {
                CoderScope scope(m_coder, new TQRCompress(m_stream.get(), false, next - 4));
                for (qint32 i = 0; i < count; ++i)
                    plain[i] = char(m_coder->DecodeSymbol());
            }
            page->SetData(plain);
        }
        m_stream->Seek(next - 4, TSeekOrigin::Beginning);
        m_stream->ReadInt32(); // the back link
        fetched = true;
        return page;
    } catch (const ESavedReportDamaged&) {
        throw;
    } catch (const EReadError& e) {
        // A short read or an unsound picture: the page is damaged.
        throw ESavedReportDamaged(tr("The saved report is damaged: page %1: %2").arg(n).arg(e.message()));
    }
}

QString TQRPageList::checkChain(TQRStream& stream, int headerSize, int count)
{
    const qint64 size = stream.Size();
    qint64 at = headerSize;
    for (int page = 1; page <= count; ++page) {
        if (size - at < kRecordOverhead)
            return tr("page %1 is missing (the file ends at %2 bytes)").arg(page).arg(size);
        stream.Seek(at, TSeekOrigin::Beginning);
        const qint32 number = stream.ReadInt32();
        const qint32 next = stream.ReadInt32();
        if (number != page)
            return tr("the record of page %1 holds page number %2").arg(page).arg(number);
        if (next < at + kRecordOverhead || next > size)
            return tr("the link of page %1 points outside the file").arg(page);
        stream.Seek(next - 4, TSeekOrigin::Beginning);
        if (stream.ReadInt32() != at)
            return tr("the back link of page %1 does not lead to its record").arg(page);
        at = next;
    }
    if (at != size)
        return tr("%1 bytes follow the last page").arg(size - at);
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
    if (size < kLegacyProbe + 4)
        refuse(tr("the file is too short (%1 bytes)").arg(size));
    if (size > 0x7FFFFFFF)
        refuse(tr("the file is larger than 2 GB"));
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
    if (count > (size - probe.m_firstPageOffset) / kRecordOverhead)
        refuse(tr("its page count (%1) is larger than the file can hold").arg(count));
    const QString fault = checkChain(*probe.m_stream, probe.m_firstPageOffset, count);
    if (!fault.isEmpty())
        refuse(fault);

    std::lock_guard lock(m_lock);
    m_stream = std::move(probe.m_stream);
    m_pageCount = count;
    m_firstPageOffset = probe.m_firstPageOffset;
    SeekFirstPage();
}

void TQRPageList::SaveToFile(const QString& path)
{
    std::lock_guard lock(m_lock);
    if (!m_stream)
        throw EInvalidOperation(tr("There is no report to save."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(tr("Cannot create file \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    m_stream->CopyToFileStream(file);
    if (!file.commit())
        throw EWriteError(tr("Cannot write file \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
