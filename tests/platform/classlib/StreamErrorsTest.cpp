// Damaged, truncated and hostile streams: every one raises a stream error
// with a useful message, frees what it created and never crashes.

#include "StreamBytes.h"
#include "StreamTestClasses.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Exceptions.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Registers the test component classes before each test, so readers can find them by class name.
class StreamErrors : public ::testing::Test {
protected:
    void SetUp() override { registerStreamTestClasses(); }
};

// The message of the stream error `read` raises; fails the test when it
// raises nothing or something else.
template <class E = EStreamError, class F>
QString errorOf(F&& read)
{
    // Returns the message of an exception of type E. Any other std::exception, or no exception at
    // all, records a failure and returns a default QString, so the caller's own check fails too.
    try {
        read();
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

StreamBytes formWithChild(const char* childClass)
{
    // Lays out a form F with one child C of childClass and no properties; the zero bytes end the
    // property and child lists. Because the chained calls return a reference to the temporary,
    // std::move lets the return move it rather than copy it.
    return std::move(StreamBytes().raw("TPF0").record("TTestForm", "F").u8(0).record(childClass, "C").u8(0).u8(0).u8(0));
}

// A stored form that uses every feature, as the hostile cases' base.
QByteArray richStream()
{
    // The form owns every component created here, and the stream is written with WriteComponentRes
    // before the form goes out of scope.
    TTestForm form;
    form.SetName(QStringLiteral("Form"));
    auto* panel = new TTestPanel(&form);
    panel->SetName(QStringLiteral("Panel"));
    panel->SetParentComponent(&form);
    panel->SetValue(1000);
    auto* all = new TTestAll(&form);
    all->SetName(QStringLiteral("All"));
    all->SetCount(-1);
    all->SetBig(qint64(1) << 50);
    all->SetRatio(0.1);
    all->SetScale(2);
    all->SetPrice(1);
    all->SetStamp(1);
    // 260 characters exceed what a one-byte length can count, so the caption cannot be stored as a
    // short string.
    all->SetCaption(QString(260, QLatin1Char('c')));
    all->SetWide(QStringLiteral("w"));
    all->SetEnabled(false);
    all->SetAlign(TTestAlign::Top);
    all->SetStyles(3);
    all->SetColor(0xFF);
    all->Font()->SetSize(12);
    all->Lines()->Add(QStringLiteral("line"));
    // The item's Partner and the Buddy property both point at Panel, which puts references between
    // components into the stream.
    static_cast<TTestItem*>(all->Items()->Add())->SetPartner(panel);
    all->SetBuddy(panel);
    // Binding OnChange by name writes a handler name into the stream.
    all->OnChange.bind(QStringLiteral("AllChange"), nullptr);
    auto* holder = new TTestHolder(&form);
    holder->SetName(QStringLiteral("Holder"));
    holder->data = "data";
    return WriteComponentRes(QString(), &form);
}

} // namespace

TEST_F(StreamErrors, UnknownClassPropertyAndHeader)
{
    TTestForm form;
    // The unknown class is refused before anything is added to the form.
    EXPECT_EQ(errorOf<EClassNotFound>([&] { ReadComponent(formWithChild("TNoSuchClass"), &form); }),
              QStringLiteral("Class TNoSuchClass not found"));
    EXPECT_EQ(form.ComponentCount(), 0);

    // A dotted path into the Font object: the message must name both the missing property and the
    // font's class.
    const QByteArray unknownProperty =
        StreamBytes().raw("TPF0").record("TTestAll", "A").intProp("Font.Weight", 1).u8(0).u8(0);
    TTestAll all;
    const QString message = errorOf<EReadError>([&] { ReadComponent(unknownProperty, &all); });
    EXPECT_TRUE(message.contains(QLatin1String("Weight")) && message.contains(QLatin1String("TTestFont"))) << message.toStdString();

    // Count is not an object, so a path through it fails, and the message names Count.
    const QByteArray wrongPath = StreamBytes().raw("TPF0").record("TTestAll", "A").intProp("Count.X", 1).u8(0).u8(0);
    EXPECT_TRUE(errorOf<EReadError>([&] { ReadComponent(wrongPath, &all); }).contains(QLatin1String("Count")));

    // Two damaged resource headers and an empty array all produce the same message.
    for (const QByteArray& bad : {QByteArray("\xFE\x0A\x00\x00\x30\x10", 6), QByteArray("\xFF\x0B\x00\x00", 4), QByteArray()})
        EXPECT_EQ(errorOf<EReadError>([&] { ReadComponentRes(bad, &all); }), QStringLiteral("Invalid stream format"));
    // A record whose signature is not TPF0 is refused the same way.
    EXPECT_EQ(errorOf<EReadError>([&] { ReadComponent(QByteArray("TPF1\x00", 5), &all); }),
              QStringLiteral("Invalid stream format"));
}

// A window is never read as a part of another component, and a class
// filter holds at every level: nothing refused is created.
TEST_F(StreamErrors, WindowsAndFilteredClassesAreRefusedBeforeTheyAreMade)
{
    TTestForm form;
    // The message must name the refused class as a window.
    const QString nested = errorOf<EReadError>([&] { ReadComponent(formWithChild("TTestForm"), &form); });
    EXPECT_TRUE(nested.contains(QLatin1String("window (TTestForm)"))) << nested.toStdString();
    EXPECT_EQ(form.ComponentCount(), 0);

    // The form here sits under a holder rather than a form, and it is still refused without adding
    // a component.
    const QByteArray holderWithWindow =
        StreamBytes().raw("TPF0").record("TTestHolder", "H").u8(0).record("TTestForm", "Evil").u8(0).u8(0).u8(0);
    TTestHolder holder;
    EXPECT_THROW(ReadComponent(holderWithWindow, &holder), EReadError);
    EXPECT_EQ(holder.ComponentCount(), 0);

    // No TTestAll anywhere: refused below the root and as the root.
    const auto noAll = [](const TClassInfo& info, bool root) {
        return info.name() == QLatin1String("TTestAll") ? QStringLiteral("no %1 %2").arg(info.name(), root ? "root" : "child")
                                                        : QString();
    };
    for (const bool asRoot : {false, true}) {
        const QByteArray data = asRoot ? QByteArray(StreamBytes().raw("TPF0").record("TTestAll", "A").u8(0).u8(0))
                                       : QByteArray(formWithChild("TTestAll"));
        // The same filter runs once on a child record and once on a root record, and the form's
        // component count must not change in either case.
        TReader reader(data);
        reader.SetClassFilter(noAll);
        const int before = form.ComponentCount();
        // With asRoot, a null root is passed, and the expected message shows that the filter saw
        // the record as the root.
        const QString message = errorOf<EReadError>([&] { reader.ReadRootComponent(asRoot ? nullptr : &form, &form); });
        EXPECT_TRUE(message.contains(asRoot ? QLatin1String("no TTestAll root") : QLatin1String("no TTestAll child")))
            << message.toStdString();
        EXPECT_EQ(form.ComponentCount(), before);
    }
    // What the filter lets through is read as before.
    TReader allowed(formWithChild("TTestPanel"));
    allowed.SetClassFilter(noAll);
    allowed.ReadRootComponent(&form);
    EXPECT_NE(form.FindComponent(QStringLiteral("C")), nullptr);
}

TEST_F(StreamErrors, UnresolvedReferencesAndHandlersAreErrors)
{
    // Buddy names a component the form does not hold, and the message must name it.
    const QByteArray missingComponent =
        StreamBytes().raw("TPF0").record("TTestAll", "A").str("Buddy").u8(7).str("Nowhere").u8(0).u8(0);
    TTestAll all;
    EXPECT_TRUE(errorOf<EReadError>([&] { ReadComponent(missingComponent, &all); }).contains(QLatin1String("Nowhere")));

    // The handler name NoSuchMethod is not found, and the message names both the method and the
    // property.
    const QByteArray missingHandler = StreamBytes()
                                          .raw("TPF0")
                                          .record("TTestForm", "F")
                                          .u8(0)
                                          .record("TTestAll", "A").str("OnChange").u8(7).str("NoSuchMethod").u8(0).u8(0)
                                          .u8(0);
    TTestForm form;
    const QString message = errorOf<EReadError>([&] { ReadComponent(missingHandler, &form); });
    EXPECT_TRUE(message.contains(QLatin1String("NoSuchMethod")) && message.contains(QLatin1String("OnChange")))
        << message.toStdString();
    EXPECT_EQ(form.ComponentCount(), 0) << "components created by a failed read are freed";
    // After the failed read, the loading and reading flags on the form must be clear again.
    EXPECT_EQ(form.ComponentState() & (csLoading | csReading), 0u);
}

TEST_F(StreamErrors, ComponentOfAnotherClassWithTheSameNameIsAnError)
{
    TTestForm form;
    auto* existing = new TTestPanel(&form);
    existing->SetName(QStringLiteral("C"));
    // C already exists as a TTestPanel, so a TTestAll with the same name is an error, and the
    // existing component stays.
    EXPECT_THROW(ReadComponent(formWithChild("TTestAll"), &form), EReadError);
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST_F(StreamErrors, DuplicateAndInvalidNames)
{
    // Same and same differ only in case, and the read treats them as one duplicated name.
    const QByteArray twice = StreamBytes()
                                 .raw("TPF0").record("TTestForm", "F").u8(0)
                                 .record("TTestAll", "Same").u8(0).u8(0)
                                 .record("TTestAll", "same").u8(0).u8(0)
                                 .u8(0);
    TTestForm form;
    EXPECT_THROW(ReadComponent(twice, &form), EReadError);
    EXPECT_EQ(form.ComponentCount(), 0);

    TTestForm form2;
    // \x01 is the length byte of the one-character name C. Replacing C with 9 gives a name that
    // starts with a digit; the form's name F is left untouched.
    const QByteArray invalidName = QByteArray(formWithChild("TTestAll")).replace("\x01" "C", "\x01" "9");
    EXPECT_THROW(ReadComponent(invalidName, &form2), EReadError);
    EXPECT_EQ(form2.ComponentCount(), 0);
}

TEST_F(StreamErrors, EveryTruncationRaises)
{
    // The intact stream must read first, so every failure below comes from the cut alone.
    const QByteArray full = richStream();
    {
        TTestForm form;
        ASSERT_NO_THROW(ReadComponentRes(full, &form));
    }
    // record skips the resource header, so ReadComponent can be tried on each prefix of the bare
    // record.
    const QByteArray record = full.mid(full.indexOf("TPF0"));
    // Each prefix, from empty to one byte short, must throw and leave no components behind.
    for (qsizetype length = 0; length < full.size(); ++length) {
        TTestForm form;
        const QByteArray cut = full.left(length);
        EXPECT_THROW(ReadComponentRes(cut, &form), EStreamError) << length;
        EXPECT_EQ(form.ComponentCount(), 0) << length;
    }
    for (qsizetype length = 0; length < record.size(); ++length) {
        TTestForm form;
        EXPECT_THROW(ReadComponent(record.left(length), &form), EStreamError) << length;
    }
    // The header's size must cover the record.
    QByteArray shortSize = full;
    // Bytes 6 to 9 hold the record size as a little-endian 32-bit number, laid out as in the huge
    // header below. The size is rewritten one smaller than the record.
    const quint32 size = quint8(full[6]) | quint8(full[7]) << 8 | quint8(full[8]) << 16 | quint32(quint8(full[9])) << 24;
    for (int i = 0; i < 4; ++i)
        shortSize[6 + i] = char(((size - 1) >> (8 * i)) & 0xFF);
    TTestForm form;
    EXPECT_THROW(ReadComponentRes(shortSize, &form), EReadError);
}

TEST_F(StreamErrors, HostileLengthsKindsAndNesting)
{
    // Wraps a single property in a TTestAll record and closes its property and child lists.
    auto withProperty = [](const StreamBytes& property) {
        return StreamBytes().raw("TPF0").record("TTestAll", "A").bytes(property).u8(0).u8(0).data();
    };
    const QByteArray cases[] = {
        withProperty(StreamBytes().str("Caption").u8(12).u32(0x7FFFFFFF).raw("abc")),   // long string past the end
        withProperty(StreamBytes().str("Caption").u8(12).u32(0xFFFFFFFF)),               // negative length
        withProperty(StreamBytes().str("Wide").u8(18).u32(0x40000000).raw("ab")),       // 2 GiB of characters
        withProperty(StreamBytes().str("Caption").u8(6).u8(200).raw("short")),           // short string past the end
        withProperty(StreamBytes().str("Caption").u8(20).u8(0)),                         // kind beyond the table
        withProperty(StreamBytes().str("Caption").u8(0xEE)),
        withProperty(StreamBytes().str("Count").u8(6).str("text")),                      // wrong kind
        withProperty(StreamBytes().str("Count").u8(19).u32(0).u32(1)),                   // 2^32 in an int
        withProperty(StreamBytes().str("Align").u8(7).str("alNowhere")),                 // unknown enum value
        withProperty(StreamBytes().str("Styles").u8(11).str("fsBold").str("fsWide").u8(0)),
        withProperty(StreamBytes().str("Styles").u8(11).str("fsBold")),                  // unterminated set
        withProperty(StreamBytes().str("Color").u8(7).str("clPlaid")),
        withProperty(StreamBytes().str("Lines.Strings").u8(1).u8(1).u8(0).u8(0)),        // list in a list
        withProperty(StreamBytes().str("Lines.Strings").u8(1).u8(6).u8(1).raw("a")),      // unterminated list
        withProperty(StreamBytes().str("Items").u8(14).u8(1).str("Nope").u8(2).u8(0).u8(0).u8(0)),
        withProperty(StreamBytes().str("Items").u8(14).u8(4).u32(1)),                    // index, then nothing
        withProperty(StreamBytes().str("Price").u8(5).u32(0).u32(0x80000000).u16(0x7FFE)), // currency overflow
        StreamBytes().raw("TPF0").record("TTestHolder", "H").str("StreamHLData").u8(10).u32(0x7FFFFFF0).u8(0).u8(0),
        StreamBytes().raw("TPF0").record("TTestHolder", "H").str("StreamHLData").u8(10).u32(1).u8(0).u8(0).u8(0),
        StreamBytes().raw("TPF0").u8(0xF2).u8(6).str("x").record("TTestAll", "A").u8(0).u8(0),
    };
    for (const QByteArray& bytes : cases) {
        TTestAll all;
        TTestHolder holder;
        // Streams naming TTestHolder are read into a holder, and all the others into a TTestAll.
        TComponent* target = bytes.contains("TTestHolder") ? static_cast<TComponent*>(&holder) : &all;
        EXPECT_THROW(ReadComponent(bytes, target), EReadError) << bytes.toHex().constData();
    }

    // Children nested far deeper than any form.
    StreamBytes deep;
    // Builds 200 unnamed panels, each nested inside the last, followed by the zero bytes that
    // close them. The read must fail with a message containing 64 and leave the form without
    // components.
    deep.raw("TPF0").record("TTestForm", "F").u8(0);
    for (int i = 0; i < 200; ++i)
        deep.record("TTestPanel", "").u8(0);
    for (int i = 0; i < 202; ++i)
        deep.u8(0);
    TTestForm form;
    EXPECT_TRUE(errorOf<EReadError>([&] { ReadComponent(deep, &form); }).contains(QLatin1String("64")));
    EXPECT_EQ(form.ComponentCount(), 0);

    // A header whose size claims far more than the device holds.
    QByteArray huge = StreamBytes().u8(0xFF).u16(10).u8(0).u16(0x1030).u32(0x7FFFFFFF).raw("TPF0");
    EXPECT_THROW(ReadComponentRes(huge, &form), EReadError);
    huge[9] = char(0xFF); // > 2 GiB
    EXPECT_THROW(ReadComponentRes(huge, &form), EReadError);
}

TEST_F(StreamErrors, CorruptedBytesNeverCrash)
{
    // Every byte of a valid stream replaced by a few telling values: each
    // read either succeeds or raises a stream error.
    const QByteArray full = richStream();
    const char replacements[] = {0, 1, 2, 7, 14, 20, char(0x7F), char(0x80), char(0xF0), char(0xFF)};
    int failures = 0;
    for (qsizetype i = 0; i < full.size(); ++i) {
        for (char r : replacements) {
            // Each byte is replaced by each listed value it does not already hold, with one change
            // per read.
            if (full[i] == r)
                continue;
            QByteArray damaged = full;
            damaged[i] = r;
            TTestForm form;
            // Both success and EStreamError are accepted, while any other std::exception counts as
            // a failure.
            try {
                ReadComponentRes(damaged, &form);
            } catch (const EStreamError&) {
                ++failures;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "byte " << i << ": " << e.what();
            }
        }
    }
    // At least one damaged stream must raise an error, otherwise the loop would have checked
    // nothing.
    EXPECT_GT(failures, 0);
}

TEST_F(StreamErrors, RepeatedCollectionDropsReferencesOfFreedItems)
{
    // The second "Items" frees the items of the first, whose reference must
    // not be resolved into freed memory.
    const QByteArray twice = StreamBytes()
                                 .raw("TPF0")
                                 .record("TTestForm", "F")
                                 .u8(0)
                                 .record("TTestAll", "A")
                                 .str("Items").u8(14).u8(1).str("Partner").u8(7).str("A").u8(0).u8(0)
                                 .str("Items").u8(14).u8(1).stringProp("Caption", "kept").u8(0).u8(0)
                                 .u8(0)
                                 .u8(0)
                                 .u8(0);
    TTestForm form;
    // The read must succeed even though the first collection's Partner reference points into items
    // that are gone.
    ReadComponent(twice, &form);
    auto* all = static_cast<TTestAll*>(form.FindComponent(QStringLiteral("A")));
    ASSERT_EQ(all->Items()->Count(), 1);
    EXPECT_EQ(all->Items()->ItemAs<TTestItem>(0)->Caption(), QStringLiteral("kept"));
    // Only the second collection's item is left, and its Partner is not set from the first
    // collection's reference.
    EXPECT_EQ(all->Items()->ItemAs<TTestItem>(0)->Partner(), nullptr);
}
