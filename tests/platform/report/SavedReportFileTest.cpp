// The saved report file: byte-exact layout of 1, 2 and 3 pages, the older
// 124-byte header, paging back and forth, the paper guess, and damaged or
// hostile files, which must be refused with a message.
#include "ReportTestPages.h"

#include "platform/classlib/Exceptions.h"
#include "platform/report/QRPageList.h"
#include "platform/report/QRPaper.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <functional>

using reporttest::makePage;

namespace {

// Encodes v as four little-endian bytes, the byte order of every count, link and page number in
// the saved file; le32(307) gives 33 01 00 00.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// A failed open is recorded as a test failure, and the empty result then fails the size checks
// that follow.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT_TRUE in a void helper returns only from this helper, so on a failed open the caller goes
// on with whatever the file held before.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The file the format prescribes for these pages, built field by field.
QByteArray expectedFile(const std::vector<QByteArray>& pages, const QByteArray& creationTime)
{
    // Header of 128 bytes: format 3 and version 307 as 16-bit values, four zero bytes, the page
    // count at 8, four more zero bytes so the 8-byte creation time starts at 16, a reserved byte,
    // the coding flag at 25 (0 for plain pages), then zeros up to 128.
    QByteArray file;
    file += QByteArray::fromHex("0300") + QByteArray::fromHex("3301"); // 3, 307
    file += QByteArray(4, '\0');                                        // reserved, padding
    file += le32(qint32(pages.size()));
    file += QByteArray(4, '\0');
    file += creationTime;
    file += QByteArray(1, '\0') + QByteArray(1, '\0'); // reserved, plain pages
    file += QByteArray(102, '\0');
    EXPECT_EQ(file.size(), 128);
    // Each record is the page number, the offset of the next record, the metafile bytes and the
    // record's own start as a back link, so a record is 12 bytes longer than its page; with a
    // 100-byte first page, record 1 spans 128..239 and its next link is 240.
    for (size_t i = 0; i < pages.size(); ++i) {
        const qint32 start = qint32(file.size());
        file += le32(qint32(i + 1));
        file += le32(start + 12 + qint32(pages[i].size()));
        file += pages[i];
        file += le32(start);
    }
    return file;
}

QString savedReport(QTemporaryDir& dir, int pages, std::vector<QByteArray>* emfs = nullptr)
{
    // Pages go into a 100000-byte in-memory stream; RewriteHeader is called once the last page is
    // added and the count is final, before SaveToFile writes the stream to disk.
    TQRPageList list;
    list.SetStream(TQRStream::CreateInMemory(100000));
    for (int i = 1; i <= pages; ++i) {
        const TMetafile page = makePage(i);
        // When given, collects the plain metafile bytes of each page in page order, for callers
        // that compare them with the file.
        if (emfs)
            emfs->push_back(page.Data());
        list.AddPage(page);
    }
    list.RewriteHeader();
    const QString path = dir.filePath(QStringLiteral("r%1.QVR").arg(pages));
    list.SaveToFile(path);
    return path;
}

} // namespace

TEST(SavedReportFile, ByteExactFilesOfOneTwoAndThreePages)
{
    QTemporaryDir dir;
    for (int pages = 1; pages <= 3; ++pages) {
        std::vector<QByteArray> emfs;
        const QString path = savedReport(dir, pages, &emfs);
        const QByteArray actual = readFile(path);
        ASSERT_GE(actual.size(), 128);
        // The creation time is now, as days since 30 December 1899.
        double days;
        // The creation time is a double at offset 16; its raw little-endian bits are copied into a
        // double with memcpy rather than read through a cast pointer.
        quint64 bits = qFromLittleEndian<quint64>(actual.constData() + 16);
        std::memcpy(&days, &bits, 8);
        const QDateTime now = QDateTime::currentDateTime();
        const double expectedDays = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
        // 60 / 86400 of a day is one minute of tolerance between saving and checking.
        EXPECT_NEAR(days, expectedDays, 60.0 / 86400.0);
        // The file's own time bytes are put into the expected image, so this compares every other
        // byte exactly; comparing as hex makes a mismatch readable.
        EXPECT_EQ(actual.toHex(), expectedFile(emfs, actual.mid(16, 8)).toHex()) << pages << " pages";
        if (pages == 2) {
            const qint64 e1 = emfs[0].size(), e2 = emfs[1].size();
            // Two records add 2 × 12 bytes to the 128-byte header, giving 152 + e1 + e2; the last
            // four bytes are record 2's back link, its start at 128 + 12 + e1.
            EXPECT_EQ(actual.size(), 152 + e1 + e2);
            EXPECT_EQ(qFromLittleEndian<qint32>(actual.constData() + actual.size() - 4), 140 + e1);
        }
        // The same file loads back page for page.
        TQRPageList loaded;
        loaded.LoadFromFile(path);
        ASSERT_EQ(loaded.PageCount(), pages);
        for (int p = 1; p <= pages; ++p) {
            auto page = loaded.GetPage(p);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->Data(), emfs[size_t(p - 1)]);
        }
    }
}

TEST(SavedReportFile, PagingForwardBackwardAndOutOfRange)
{
    QTemporaryDir dir;
    std::vector<QByteArray> emfs;
    const QString path = savedReport(dir, 5, &emfs);
    TQRPageList list;
    list.LoadFromFile(path);
    // Fetches go back and forth and repeat pages, so a page reached after one further on is
    // checked as well as pages in file order.
    for (int p : {1, 2, 3, 2, 5, 4, 1, 3, 5, 2}) {
        auto page = list.GetPage(p);
        ASSERT_TRUE(page) << p;
        EXPECT_EQ(page->Data(), emfs[size_t(p - 1)]) << p;
    }
    // Pages run from 1 to the count; any number outside gives a null page rather than an
    // exception.
    EXPECT_EQ(list.GetPage(6), nullptr);
    EXPECT_EQ(list.GetPage(0), nullptr);
    EXPECT_EQ(list.GetPage(-3), nullptr);
}

TEST(SavedReportFile, CodedPagesRoundTrip)
{
    TQRPageList list;
    // With compression on, byte 25 of the header is 1 and each record holds a 32-bit plain length
    // right after its next link, at 136 for record 1.
    list.SetCompression(true);
    list.SetStream(TQRStream::CreateInMemory(100000));
    std::vector<QByteArray> emfs;
    for (int i = 1; i <= 3; ++i) {
        const TMetafile page = makePage(i);
        emfs.push_back(page.Data());
        list.AddPage(page);
    }
    list.RewriteHeader();
    QTemporaryDir dir;
    const QString path = dir.filePath("coded.QVR");
    list.SaveToFile(path);
    const QByteArray file = readFile(path);
    EXPECT_EQ(file.at(25), 1);
    // Record 1: the plain length, then the code.
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 136), emfs[0].size());
    // Coded records carry 16 bytes of framing (the 12 of a plain record plus the length), so a
    // file smaller than three plain pages with that framing shows the pages were shrunk.
    EXPECT_LT(file.size(), 128 + 3 * 16 + emfs[0].size() + emfs[1].size() + emfs[2].size());

    TQRPageList coded;
    // The reader has compression switched on as well; fetching in the order 3, 1, 2 checks that
    // coded records are found out of order.
    coded.SetCompression(true);
    coded.LoadFromFile(path);
    for (int p : {3, 1, 2})
        EXPECT_EQ(coded.GetPage(p)->Data(), emfs[size_t(p - 1)]);
    // A reader whose compression is off finds no metafile on page 1.
    TQRPageList plain;
    plain.LoadFromFile(path);
    EXPECT_THROW(plain.GetPage(1), EReadError);
}

TEST(SavedReportFile, LegacyHeaderOf124Bytes)
{
    const QByteArray emf = makePage(1).Data();
    // The older header is 124 bytes: format at 0, version at 2, page count at 8 and the creation
    // time directly at 12, without the four bytes that move it to 16 in the 128-byte layout; the
    // single record's back link is therefore 124.
    QByteArray file(124, '\0');
    qToLittleEndian<qint16>(3, file.data());
    qToLittleEndian<qint16>(307, file.data() + 2);
    qToLittleEndian<qint32>(1, file.data() + 8);
    const double time = 45000.5;
    std::memcpy(file.data() + 12, &time, 8);
    file += le32(1) + le32(124 + 12 + qint32(emf.size())) + emf + le32(124);

    QTemporaryDir dir;
    const QString path = dir.filePath("old.QVR");
    writeFile(path, file);
    TQRStream* raw;
    TQRPageList list;
    list.LoadFromFile(path);
    raw = list.Stream();
    // ProbeHeaderSize, run on the stream the list loaded, reports the older size, and the page
    // still loads from it.
    EXPECT_EQ(ProbeHeaderSize(*raw), 124);
    EXPECT_EQ(list.PageCount(), 1);
    EXPECT_EQ(list.GetPage(1)->Data(), emf);

    SavedReportHeader upgraded;
    // UpgradeHeader moves the older fields into the 128-byte header, whose toBytes gives the newer
    // layout.
    UpgradeHeader(reinterpret_cast<const uchar*>(file.constData()), upgraded);
    EXPECT_EQ(upgraded.FormatNumber, 3);
    EXPECT_EQ(upgraded.VersionNumber, 307);
    EXPECT_EQ(upgraded.PageCount, 1);
    EXPECT_EQ(upgraded.CreationTime, time);
    EXPECT_EQ(upgraded.toBytes().size(), 128);
}

TEST(SavedReportFile, PaperGuessFromFirstPage)
{
    // Sizes are written in millimetres and passed in 0.01 mm, rounded: 215.9 becomes 21590 and
    // 98.43 becomes 9843.
    auto px = [](double mm) { return int(std::lround(mm * 100)); }; // frames are in 0.01 mm
    struct Case {
        double w, h;
        TQRPaperSize size;
        TQRPrinterOrientation orientation;
    } cases[] = {
        {210, 297, TQRPaperSize::A4Small, TQRPrinterOrientation::poPortrait},
        {297, 210, TQRPaperSize::A4Small, TQRPrinterOrientation::poLandscape},
        {215.9, 279.4, TQRPaperSize::Note, TQRPrinterOrientation::poPortrait},
        {279.4, 431.8, TQRPaperSize::qr11X17, TQRPrinterOrientation::poPortrait},
        {100, 100, TQRPaperSize::ESheet, TQRPrinterOrientation::poLandscape},
        {148, 210, TQRPaperSize::A5, TQRPrinterOrientation::poPortrait},
        {104.8, 241.3, TQRPaperSize::Env10, TQRPrinterOrientation::poPortrait},
        {98.43, 225.4, TQRPaperSize::Env9, TQRPrinterOrientation::poPortrait},
    };
    for (const Case& c : cases) {
        TQRPaperSize size = TQRPaperSize::Default;
        auto orientation = TQRPrinterOrientation::poPortrait;
        // Both out-parameters start as Default and portrait, so a guess that leaves them untouched
        // is caught by the checks below.
        EXPECT_TRUE(GuessQRPaper(px(c.w), px(c.h), size, orientation)) << c.w << "x" << c.h;
        EXPECT_EQ(size, c.size) << c.w << "x" << c.h;
        EXPECT_EQ(orientation, c.orientation) << c.w << "x" << c.h;
    }
    // No row matches: both stay as they were.
    TQRPaperSize size = TQRPaperSize::Custom;
    auto orientation = TQRPrinterOrientation::poLandscape;
    // 50 by 60 mm matches no row, so false comes back and the out-parameters keep their earlier
    // values.
    EXPECT_FALSE(GuessQRPaper(px(50), px(60), size, orientation));
    EXPECT_EQ(size, TQRPaperSize::Custom);
    EXPECT_EQ(orientation, TQRPrinterOrientation::poLandscape);

    // The table's unit columns are the truncated quarters of its sizes.
    const int widthUnits[] = {53, 53, 69, 107, 53, 34, 47, 74, 52, 52, 37, 62, 45, 53, 53, 63, 69, 53, 24, 26, 28, 25, 31, 25, 25, 25};
    const int heightUnits[] = {69, 69, 107, 69, 88, 53, 63, 105, 74, 74, 52, 88, 64, 82, 68, 88, 107, 69, 56, 60, 65, 69, 73, 25, 25, 25};
    // Each row's size value is its index plus one, its millimetre sizes divided by 4 and truncated
    // must give the listed values (215.9 / 4 = 53.975 gives 53), and every row must be recognised
    // from its own size.
    for (int i = 0; i < kQRPaperRows; ++i) {
        TQRPaperSize s = TQRPaperSize::Default;
        auto o = TQRPrinterOrientation::poPortrait;
        const TQRPaperRow& row = QRPaperTable()[i];
        EXPECT_EQ(int(row.size), i + 1);
        EXPECT_EQ(int(row.widthMM / 4), widthUnits[i]) << row.name;
        EXPECT_EQ(int(row.heightMM / 4), heightUnits[i]) << row.name;
        ASSERT_TRUE(GuessQRPaper(px(row.widthMM), px(row.heightMM), s, o)) << row.name;
    }
}

TEST(SavedReportFile, TruncatedFilesAreRefusedAtEveryLength)
{
    QTemporaryDir dir;
    const QByteArray whole = readFile(savedReport(dir, 2));
    const QString path = dir.filePath("cut.QVR");
    // Every prefix from empty up to one byte short of the whole file must throw EReadError with a
    // message and leave the list with no pages.
    for (int length = 0; length < whole.size(); ++length) {
        writeFile(path, whole.left(length));
        TQRPageList list;
        try {
            list.LoadFromFile(path);
            ADD_FAILURE() << "a file cut at " << length << " bytes was loaded";
        } catch (const EReadError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(list.PageCount(), 0);
    }
}

TEST(SavedReportFile, HostileLinksAndCountsAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QByteArray whole = readFile(savedReport(dir, 3));
    // The next link of record 1, at 132, is the start of record 2, so second - 4 is record 1's
    // back link.
    const qint32 second = qFromLittleEndian<qint32>(whole.constData() + 132);
    // Returns a copy of the sound file with one 32-bit field overwritten.
    auto patched = [&whole](int offset, qint32 value) {
        QByteArray b = whole;
        qToLittleEndian<qint32>(value, b.data() + offset);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"huge page count", patched(8, 0x7FFFFFFF)},
        {"negative page count", patched(8, -5)},
        {"zero page count", patched(8, 0)},
        {"more pages than records", patched(8, 4)},
        {"next link past the end", patched(132, whole.size() + 100)},
        {"next link backwards", patched(132, 100)},
        {"next link onto itself", patched(132, 128)},
        {"wrong page number", patched(128, 7)},
        {"back link elsewhere", patched(second - 4, 20)},
        {"last link outside", patched(whole.size() - 4, -1)},
        {"trailing bytes", whole + QByteArray(16, '\0')},
    };
    // Each case must be refused with a message containing "damaged": counts that are zero,
    // negative, huge or above the number of records, links leaving the file, going back or
    // pointing at their own record, a wrong page number, a back link not naming its record's
    // start, and 16 bytes after the last record.
    const QString path = dir.filePath("hostile.QVR");
    for (const Case& c : cases) {
        writeFile(path, c.file);
        TQRPageList list;
        try {
            list.LoadFromFile(path);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().contains("damaged")) << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST(SavedReportFile, CorruptedBytesNeverCrashAPageFetch)
{
    QTemporaryDir dir;
    const QByteArray whole = readFile(savedReport(dir, 2));
    const QString path = dir.filePath("flipped.QVR");
    int refused = 0;
    for (int at = 0; at < whole.size(); ++at) {
        QByteArray b = whole;
        // Each byte in turn is XORed with 0xA5, so every position is changed once; loading and
        // fetching 2, 1, 2 must then either succeed or throw EReadError with a message.
        b[at] = char(b.at(at) ^ 0xA5);
        writeFile(path, b);
        TQRPageList list;
        try {
            list.LoadFromFile(path);
            for (int p : {2, 1, 2})
                list.GetPage(p);
        } catch (const EReadError& e) {
            EXPECT_FALSE(e.message().isEmpty());
            ++refused;
        }
    }
    // Links, counts and metafile sizes are refused; bytes of the drawing
    // itself may change the picture without making it unsound.
    EXPECT_GT(refused, 40);
}

TEST(SavedReportFile, LoadingAnUnsoundFileKeepsWhatTheListHad)
{
    QTemporaryDir dir;
    const QString good = savedReport(dir, 2);
    const QString bad = dir.filePath("bad.QVR");
    writeFile(bad, QByteArray(500, 'x'));
    TQRPageList list;
    list.LoadFromFile(good);
    // A failed load leaves the two pages loaded before in place; a file that does not exist is
    // refused with EReadError too.
    EXPECT_THROW(list.LoadFromFile(bad), EReadError);
    EXPECT_EQ(list.PageCount(), 2);
    EXPECT_TRUE(list.GetPage(2));
    EXPECT_THROW(list.LoadFromFile(dir.filePath("none.QVR")), EReadError);
}

namespace {

// Offset of page `n`'s record in a saved report file (the chain is sound).
qint32 recordOffset(const QByteArray& file, int n)
{
    // Starts at the first record, right after the 128-byte header, and follows the next link at
    // each record's offset + 4; for n = 1 it returns 128.
    qint32 at = 128;
    for (int i = 1; i < n; ++i)
        at = qFromLittleEndian<qint32>(file.constData() + at + 4);
    return at;
}

// The saved report of `pages` pages with the picture of page `damaged`
// spoilt by `spoil` (given the offset of that page's metafile).
QString withDamagedPage(QTemporaryDir& dir, int pages, int damaged, const std::function<void(QByteArray&, int)>& spoil)
{
    QByteArray file = readFile(savedReport(dir, pages));
    // The metafile starts 8 bytes into its record, past the page number and the next link.
    spoil(file, recordOffset(file, damaged) + 8);
    const QString path = dir.filePath(QStringLiteral("damaged.QVR"));
    writeFile(path, file);
    return path;
}

// A way to spoil a page picture, given the file and the picture's offset.
struct Spoil {
    const char* what;
    std::function<void(QByteArray&, int)> apply;
};

} // namespace

TEST(SavedReportFile, ADamagedPageCostsOnlyItselfWhateverTheOrderOfFetches)
{
    QTemporaryDir dir;
    // Each spoil alters the metafile only, leaving links and counts sound: one signature byte at
    // +41, the 32-bit count at +52 raised by one, or the 32-bit field at +112 set to 6.
    const Spoil spoils[] = {
        {"signature", [](QByteArray& b, int emf) { b[emf + 41] = 'X'; }},
        {"record count", [](QByteArray& b, int emf) {
             qToLittleEndian<quint32>(qFromLittleEndian<quint32>(b.constData() + emf + 52) + 1, b.data() + emf + 52);
         }},
        {"a record's size", [](QByteArray& b, int emf) { qToLittleEndian<quint32>(6, b.data() + emf + 108 + 4); }},
    };
    // Orders that reach the pages around the damaged one from both sides,
    // and the damaged one again.
    const std::vector<std::vector<int>> orders = {{3, 4}, {3, 2}, {3, 5}, {3, 1}, {3, 3, 2, 4}, {2, 3, 4, 3, 2}};
    for (const Spoil& s : spoils) {
        const QString path = withDamagedPage(dir, 5, 3, s.apply);
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(s.what) + ", order starting " + std::to_string(order[0]));
            // A fresh list for each order, so every order starts from the opening state; page 3
            // must be refused each time it is asked for, and its refusal must not disturb the
            // pages fetched after it.
            TQRPageList list;
            list.LoadFromFile(path);
            for (int page : order) {
                if (page == 3) {
                    try {
                        list.GetPage(3);
                        ADD_FAILURE() << "the damaged page was handed out";
                    } catch (const ESavedReportDamaged& e) {
                        EXPECT_TRUE(e.message().contains("page 3")) << e.message().toStdString();
                    }
                } else {
                    const auto picture = list.GetPage(page);
                    ASSERT_TRUE(picture);
                    // makePage draws the same picture for the same seed, so a fresh page gives the
                    // bytes that were saved.
                    EXPECT_EQ(picture->Data(), makePage(page).Data());
                }
            }
        }
    }
}

TEST(SavedReportFile, FaultsOfTheFileAndOfItsPicturesAreOneKindOfErrorWordedOnce)
{
    QTemporaryDir dir;
    // The picture loader's own error is carried as a damaged saved report
    // naming the page, and a damaged file is refused as the same kind.
    const QString picture = withDamagedPage(dir, 2, 2, [](QByteArray& b, int emf) { b[emf + 41] = 'X'; });
    TQRPageList list;
    list.LoadFromFile(picture);
    try {
        list.GetPage(2);
        ADD_FAILURE() << "page 2 was handed out";
    } catch (const ESavedReportDamaged& e) {
        // The picture loader's error is wrapped, yet the word "damaged" appears exactly once in
        // the message.
        EXPECT_EQ(e.message().count("damaged"), 1) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("page 2"));
    }
    QByteArray file = readFile(savedReport(dir, 3));
    // The same path now holds a 3-page file one byte short, loaded into the list that already
    // holds the damaged file.
    writeFile(picture, file.left(file.size() - 1));
    EXPECT_THROW(list.LoadFromFile(picture), ESavedReportDamaged);
}

TEST(SavedReportFile, EveryPageOfAManyPageFileIsFoundWhateverTheOrderOfJumps)
{
    // More pages than the list keeps marks for, so that jumps land between
    // marks, past the middle and next to either end.
    QTemporaryDir dir;
    constexpr int pages = 150;
    const QString path = savedReport(dir, pages);
    TQRPageList list;
    list.LoadFromFile(path);
    ASSERT_EQ(list.PageCount(), pages);
    // The jumps reach both ends, neighbours such as 75 and 76 or 33 and 34, and return to 97.
    for (int page : {97, 2, 150, 76, 75, 149, 1, 33, 34, 120, 64, 65, 97}) {
        SCOPED_TRACE(page);
        const auto picture = list.GetPage(page);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Data(), makePage(page).Data());
    }
}

TEST(SavedReportFile, ABrokenLinkInTheMiddleIsFoundWhenCrossedAndTheEndsStillRead)
{
    // Only the ends are checked when the file opens: a link in the middle
    // is checked when a page is reached through it.
    QTemporaryDir dir;
    QByteArray file = readFile(savedReport(dir, 9));
    // Record 5's next link is at fifth + 4, and its back link sits 4 bytes before record 6.
    const qint32 fifth = recordOffset(file, 5);
    struct Case {
        const char* what;
        int offset;
        qint32 value;
    } cases[] = {
        {"next link of page 5 past the end", fifth + 4, qint32(file.size()) + 40},
        {"back link of page 5 elsewhere", recordOffset(file, 6) - 4, 128},
        {"page number of page 5", fifth, 12},
    };
    const QString path = dir.filePath("midbroken.QVR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray b = file;
        qToLittleEndian<qint32>(c.value, b.data() + c.offset);
        writeFile(path, b);
        TQRPageList list;
        // Loading succeeds because only the ends are checked; pages 1 and 9 are reached without
        // crossing record 5.
        list.LoadFromFile(path);
        EXPECT_EQ(list.GetPage(1)->Data(), makePage(1).Data());
        EXPECT_EQ(list.GetPage(9)->Data(), makePage(9).Data());
        // Page 5 from the front crosses the broken link or record.
        int refused = 0;
        // Going forward from page 1 to page 6 must cross record 5; earlier pages may still be
        // handed out, but at least one fetch must be refused.
        for (int page : {2, 3, 4, 5, 6}) {
            try {
                const auto picture = list.GetPage(page);
                ASSERT_TRUE(picture);
                EXPECT_EQ(picture->Data(), makePage(page).Data());
            } catch (const ESavedReportDamaged& e) {
                EXPECT_TRUE(e.message().contains("damaged")) << e.message().toStdString();
                ++refused;
            }
        }
        EXPECT_GE(refused, 1);
    }
}

// Page 1 is read whole while the file is checked and handed out from
// those bytes the first time; fetched again it comes from the file. Both
// ways must give the same picture, or the same refusal.
TEST(SavedReportFile, PageOneFromTheOpeningReadEqualsPageOneFromTheFile)
{
    QTemporaryDir dir;
    const Spoil spoils[] = {
        {"nothing", [](QByteArray&, int) {}},
        {"signature", [](QByteArray& b, int emf) { b[emf + 41] = 'X'; }},
        {"a record's size", [](QByteArray& b, int emf) { qToLittleEndian<quint32>(6, b.data() + emf + 108 + 4); }},
        {"sound picture in a longer record", [](QByteArray& b, int emf) {
             // Inserts four zero bytes at the picture's end, found from its length at +48, and
             // raises the next link at emf - 4 by four; with one page the following back link
             // still holds 128, so only the record grows longer than its picture.
             b.insert(emf + qFromLittleEndian<qint32>(b.constData() + emf + 48), QByteArray(4, '\0'));
             qToLittleEndian<qint32>(qFromLittleEndian<qint32>(b.constData() + emf - 4) + 4, b.data() + emf - 4);
         }},
        {"picture longer than its record", [](QByteArray& b, int emf) {
             // Raises the picture's length at +48 by four, so it claims bytes past the end of its
             // record.
             qToLittleEndian<quint32>(qFromLittleEndian<quint32>(b.constData() + emf + 48) + 4, b.data() + emf + 48);
         }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.what);
        // One page: a record made longer moves no other record.
        const QString path = withDamagedPage(dir, 1, 1, s.apply);
        TQRPageList list;
        list.LoadFromFile(path);
        QString fault[2];
        QByteArray picture[2];
        // Two fetches of page 1: messages and bytes must match, both staying empty where that
        // fetch did not produce one.
        for (int fetch = 0; fetch < 2; ++fetch) {
            try {
                picture[fetch] = list.GetPage(1)->Data();
            } catch (const ESavedReportDamaged& e) {
                fault[fetch] = e.message();
            }
        }
        EXPECT_EQ(fault[0].toStdString(), fault[1].toStdString());
        EXPECT_EQ(picture[0], picture[1]);
        // Only the unspoilt file yields a picture; every spoilt one must be refused with the page
        // named.
        if (std::string(s.what) == "nothing") {
            EXPECT_EQ(picture[0], makePage(1).Data());
        } else {
            EXPECT_TRUE(fault[0].contains("page 1")) << fault[0].toStdString();
        }
    }
}
