// The stored forms of a dataset window: the definition (golden header
// bytes, a round trip, damaged and hostile streams refused) and the scheme
// block.
#include "WindowTestSupport.h"

#include "components/trees/ChkTreeV.h"
#include "components/trees/ListView.h"
#include "components/trees/TreeNode.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "datasets/DSetDef.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/Menus.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// Reads a little-endian 32-bit value at byte offset at, and the caller keeps at + 4 within b.
qint32 int32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint32>(b.constData() + at); }

// Gives the 4 little-endian bytes of v, the form the stored lengths and sizes take. For example, 8
// gives 08 00 00 00.
QByteArray int32Bytes(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// The class names of the component resources after the two texts.
QStringList resourceClasses(const QByteArray& def, qsizetype at)
{
    // Each resource is a 10-byte header whose last 4 bytes give the record size, followed by a
    // record that starts with TPF0, a length byte and the class name. A mismatch ends the walk
    // with a marker entry, so the comparison in the test fails readably.
    QStringList classes;
    while (at < def.size()) {
        // 0xFF, type 10, empty name and its zero, flags 0x1030, size.
        if (def.mid(at, 6) != QByteArray("\xFF\x0A\x00\x00\x30\x10", 6))
            return classes << QStringLiteral("<bad header at %1>").arg(at);
        const qint32 size = int32At(def, at + 6);
        const QByteArray record = def.mid(at + 10, size);
        if (!record.startsWith("TPF0"))
            return classes << QStringLiteral("<no TPF0>");
        const int length = quint8(record[4]);
        classes << QString::fromLatin1(record.mid(5, length));
        // Skips the header and the record to reach the next resource.
        at += 10 + size;
    }
    return classes;
}

class DefinitionTest : public DataSetWindowTest {};

TEST_F(DefinitionTest, HeaderBytesAndPartOrderAreTheStoredLayout)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    w->SetName(QStringLiteral("FormTab1"));
    const QByteArray def = w->WriteDefinition();

    // The definition opens with the window name and the caption, each written as a 32-bit length
    // followed by its bytes: 8 for FormTab1 and 18 for the caption.
    QByteArray golden = int32Bytes(8) + QByteArray("FormTab1") + int32Bytes(18) + QByteArray("[Tab] WINTEST.CUST");
    ASSERT_GE(def.size(), golden.size() + 10);
    EXPECT_EQ(def.left(golden.size()), golden);
    // The first resource header comes straight after the two texts.
    EXPECT_EQ(def.mid(golden.size(), 6), QByteArray("\xFF\x0A\x00\x00\x30\x10", 6));
    // The resources come in stored order: the query, the grid, the list view, one stream holder
    // and three string holders.
    EXPECT_EQ(resourceClasses(def, golden.size()),
              (QStringList{"TEnhQuery", "TEnhDBGrid", "TListView", "TStreamHolder", "TStringHolder", "TStringHolder",
                           "TStringHolder"}));
}

TEST_F(DefinitionTest, RoundTripKeepsQueryListsFiltersLinksAndAttachments)
{
    auto w = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Customers, all"));
    w->QueryMaster()->ZWhere()->Add(QStringLiteral("CITY = 'Rome'"));
    w->QueryMaster()->SetCaption(QStringLiteral("Customers"));
    addPersonal(*w, QStringLiteral("Romans"), {QStringLiteral("CITY = 'Rome'"), QStringLiteral("ID > 1")});
    w->SHDbIndexesList()->Strings()->Add(QStringLiteral("[Tab] WINTEST.ORDERS=ID;NAME"));
    w->ListViewLinks()->AddItem(QStringLiteral("[Tab] WINTEST.ORDERS"));
    w->SHAttach()->Strings()->Add(QStringLiteral("1.Ann.=/^\\=/tmp/a.txt;/tmp/b.txt"));
    // Raw bytes that include a zero, to show the stream holder keeps binary data unchanged.
    w->SHExportFilters()->GetStream()->write(QByteArray("\x01\x02\x00\x03", 4));
    const QByteArray def = w->WriteDefinition();

    auto back = std::make_unique<TFormNVXChildQuery>();
    back->ReadDefinition(def);
    // Each stored part is read back: the query's database, caption, FROM and WHERE, the personal
    // filters, index list, links, attachments and export data.
    EXPECT_EQ(back->Caption(), QStringLiteral("[Qry] WINTEST.Customers, all"));
    EXPECT_EQ(back->QueryMaster()->DatabaseName(), QStringLiteral("WINTEST"));
    EXPECT_EQ(back->QueryMaster()->Caption(), QStringLiteral("Customers"));
    EXPECT_EQ(back->QueryMaster()->ZFrom()->toQStringList(), QStringList{"CUST"});
    EXPECT_EQ(back->QueryMaster()->ZWhere()->toQStringList(), QStringList{"CITY = 'Rome'"});
    EXPECT_EQ(back->SHPersonalFilters()->StringsList().toQStringList(),
              QStringList{QStringLiteral("Romans=CITY = 'Rome'") + QChar(0xA7) + QStringLiteral("ID > 1")});
    EXPECT_EQ(back->SHDbIndexesList()->StringsList().toQStringList(), QStringList{"[Tab] WINTEST.ORDERS=ID;NAME"});
    ASSERT_EQ(back->ListViewLinks()->ItemCount(), 1);
    EXPECT_EQ(back->ListViewLinks()->Item(0)->Caption(), QStringLiteral("[Tab] WINTEST.ORDERS"));
    EXPECT_EQ(back->SHAttach()->StringsList().toQStringList(), QStringList{"1.Ann.=/^\\=/tmp/a.txt;/tmp/b.txt"});
    EXPECT_EQ(back->SHExportFilters()->Data(), QByteArray("\x01\x02\x00\x03", 4));
    // It writes the same bytes again.
    EXPECT_EQ(back->WriteDefinition(), def);
    // Stored events name the window's own handlers and bind to them.
    EXPECT_TRUE(def.contains("QueryMasterAfterScroll"));
    // After reading, the event is bound to the window's handler of that stored name.
    EXPECT_EQ(back->QueryMaster()->AfterScroll.handlerName(), QStringLiteral("QueryMasterAfterScroll"));
    // The stored window still works: its filters apply and the grid shows its query.
    back->FillPersonalFilters();
    // Checking Romans adds its two conditions to the stored WHERE, which leaves only Bob.
    check(*back, back->GroupNode(TFormNVXChildDataSet::fgPersonal)->Item(0));
    back->QueryMaster()->ApplySQL(false);
    back->ApplyCheckedFilters();
    EXPECT_EQ(names(*back), QStringList{"Bob"});
}

TEST_F(DefinitionTest, DamagedAndHostileStreamsAreRefused)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    w->SetName(QStringLiteral("FormTab1"));
    const QByteArray good = w->WriteDefinition();
    // The first resource starts at 34: a 4-byte length, 8 name bytes, a 4-byte length and 18
    // caption bytes.
    const qsizetype firstResource = 4 + 8 + 4 + 18;

    // Each case breaks one length, marker or name, and every one must end in EReadError.
    // good.left(12) keeps the name, so the caption length at offset 12 is the one replaced.
    // firstResource + 6 is where the resource size sits.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"negative name length", int32Bytes(-1) + good.mid(4)},
        {"huge name length", int32Bytes(0x7FFFFFFF) + good.mid(4)},
        {"name running past the end", int32Bytes(200) + QByteArray("FormTab1")},
        {"caption length beyond the stream", good.left(12) + int32Bytes(1000000) + good.mid(16, 40)},
        {"cut inside the texts", good.left(10)},
        {"resource size beyond the stream",
         good.left(firstResource + 6) + int32Bytes(0x7FFFFFF0) + good.mid(firstResource + 10)},
        {"resource without its marker", good.left(firstResource) + QByteArray("\x00", 1) + good.mid(firstResource + 1)},
        {"last part missing", good.left(good.size() - 30)},
        // An event naming a handler the window does not have (same length).
        {"foreign handler", QByteArray(good).replace("QueryMasterAfterScroll", "QueryMasterAfterScrolX")},
    };
    for (const auto& c : cases) {
        // A fresh window for each case, so one failed read cannot affect the next.
        auto target = std::make_unique<TFormNVXChildTable>();
        EXPECT_THROW(target->ReadDefinition(c.bytes), EReadError) << c.what;
    }

    // The query stored under another component's name: the window would be
    // left without its query.
    QByteArray renamed = good;
    // Looks after TEnhQuery for the length byte 11 followed by QueryMaster. QueryOthers also has
    // 11 characters, so the stream stays well formed apart from the name.
    const qsizetype at = renamed.indexOf(QByteArray("\x0BQueryMaster"), renamed.indexOf("TEnhQuery"));
    ASSERT_GT(at, 0);
    renamed.replace(at + 1, 11, "QueryOthers");
    auto target = std::make_unique<TFormNVXChildTable>();
    EXPECT_THROW(target->ReadDefinition(renamed), EReadError);
    // The refused read leaves the window with its own query.
    EXPECT_NE(target->QueryMaster(), nullptr);
    // The same when its reading then fails: the part keeps its own name.
    renamed.replace("QueryMasterAfterScroll", "QueryMasterAfterScrolX");
    target = std::make_unique<TFormNVXChildTable>();
    EXPECT_THROW(target->ReadDefinition(renamed), EReadError);
    EXPECT_NE(target->QueryMaster(), nullptr);
}

TEST_F(DefinitionTest, StreamStringRoundTripAndLimits)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Città is 5 characters and is stored as 5 bytes, à as the single byte E0, after the 4-byte
    // length.
    WriteStreamString(buffer, QStringLiteral("Città"));
    EXPECT_EQ(buffer.data(), int32Bytes(5) + QByteArray("Citt\xE0"));
    buffer.seek(0);
    EXPECT_EQ(ReadStreamString(buffer), QStringLiteral("Città"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // A character with no one-byte form throws EEncodingError and writes nothing, not even the
    // length.
    EXPECT_THROW(WriteStreamString(out, QStringLiteral("\u4e2d")), EEncodingError);
    EXPECT_TRUE(out.data().isEmpty());
}

// --- Scheme block -------------------------------------------------------

class SchemeTest : public DataSetWindowTest {
protected:
    // A scheme block is a 32-bit byte count followed by the text lines.
    static QByteArray block(const QByteArray& text) { return int32Bytes(qint32(text.size())) + text; }
    // Also checks that LoadState consumes exactly the block and stops at its end.
    void load(TFormNVXChildDataSet& w, QByteArray bytes)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        w.LoadState(buffer);
        EXPECT_EQ(buffer.pos(), bytes.size());
    }
};

TEST_F(SchemeTest, SaveWritesFlagsAndCheckedLeavesAndLoadRestoresThem)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    TTreeNode* a = addPersonal(*w, QStringLiteral("A"), {QStringLiteral("CITY = 'Rome'")});
    addPersonal(*w, QStringLiteral("B"), {QStringLiteral("NAME = 'Bob'")});
    TTreeNode* c = addPersonal(*w, QStringLiteral("C, big one"), {QStringLiteral("ID > 1")});
    check(*w, a);
    check(*w, c);
    // JOINOR records whether checked filters are joined with OR.
    w->PopTreeJoinWithOR()->SetChecked(true);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    w->SaveState(buffer);
    // The flag lines come first, then one '2#' line for each checked leaf with its caption; the
    // comma in C's caption is kept as it is.
    EXPECT_EQ(buffer.data(), block("DYNAMIC=0\r\nJOINOR=1\r\n2#A\r\n2#C, big one\r\n"));

    auto other = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    // The other window gets the same filter list, so the saved captions can find their leaves.
    other->SHPersonalFilters()->SetStrings(w->SHPersonalFilters()->StringsList());
    other->FillPersonalFilters();
    load(*other, buffer.data());
    EXPECT_TRUE(other->PopTreeJoinWithOR()->Checked());
    EXPECT_FALSE(other->PopTreeExtFilterDynamic()->Checked());
    // Loading checks A and C and joins their conditions with an [OR] entry in WHERE.
    EXPECT_EQ(other->QueryMaster()->ZWhere()->toQStringList(),
              (QStringList{"CITY = 'Rome'", "[OR]", "ID > 1"}));
    EXPECT_EQ(names(*other), (QStringList{"Ann", "Bob", "Bob", "O'Brien", "Eve"}));
}

TEST_F(SchemeTest, BlockOfOnlyTheFlagLinesLeavesBothItemsAsTheyAre)
{
    // Each pass sets both items to before and loads a block with the opposite flags. Both items
    // must stay as they were.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
        w->PopTreeExtFilterDynamic()->SetChecked(before);
        w->PopTreeJoinWithOR()->SetChecked(before);
        load(*w, block(before ? "DYNAMIC=0\r\nJOINOR=0\r\n" : "DYNAMIC=1\r\nJOINOR=1\r\n"));
        EXPECT_EQ(w->PopTreeExtFilterDynamic()->Checked(), before);
        EXPECT_EQ(w->PopTreeJoinWithOR()->Checked(), before);
    }
}

TEST_F(SchemeTest, BadLinesAreSkippedAndEmptyRecordsReadNothing)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    addPersonal(*w, QStringLiteral("A"), {QStringLiteral("CITY = 'Rome'")});
    // Only the last 2#A line takes effect. 5#, x# and an empty prefix are skipped, and 2#nothing
    // matches no leaf.
    load(*w, block("DYNAMIC=0\r\nJOINOR=0\r\n5#A\r\nx#A\r\n#A\r\n2#nothing\r\n2#A\r\n"));
    EXPECT_EQ(w->TreeViewFilters()->GetNodeCheckState(w->GroupNode(TFormNVXChildDataSet::fgPersonal)->Item(0)),
              csChecked);
    EXPECT_EQ(w->QueryMaster()->ZWhere()->toQStringList(), QStringList{"CITY = 'Rome'"});

    auto empty = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    // A zero-length block reads nothing and leaves the query closed.
    load(*empty, int32Bytes(0));
    EXPECT_FALSE(empty->QueryMaster()->Active());

    // Declares 1 << 20 bytes but holds only 9, so LoadState throws EReadError.
    QByteArray hostile = int32Bytes(1 << 20) + QByteArray("DYNAMIC=1");
    QBuffer buffer(&hostile);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(empty->LoadState(buffer), EReadError);
}

} // namespace
