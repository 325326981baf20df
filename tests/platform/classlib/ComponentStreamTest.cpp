// Writing and reading whole components: every property kind, defaults,
// the exact bytes of the header and record, children, references, events
// and the loading protocol.

#include "StreamBytes.h"
#include "StreamTestClasses.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/Reader.h"

#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

class ComponentStream : public ::testing::Test {
protected:
    void SetUp() override { registerStreamTestClasses(); }
};

// A form with designed components: two panels (one inside the other), a
// component carrying every property kind and a holder.
struct DesignedForm {
    std::unique_ptr<TTestForm> form = std::make_unique<TTestForm>();
    TTestPanel* outer;
    TTestPanel* inner;
    TTestAll* all;
    TTestHolder* holder;

    DesignedForm()
    {
        form->SetName(QStringLiteral("MainForm"));
        outer = new TTestPanel(form.get());
        outer->SetName(QStringLiteral("Outer"));
        outer->SetParentComponent(form.get());
        inner = new TTestPanel(form.get());
        inner->SetName(QStringLiteral("Inner"));
        inner->SetParentComponent(outer);
        inner->SetValue(-70000);
        all = new TTestAll(form.get());
        all->SetName(QStringLiteral("All"));
        holder = new TTestHolder(form.get());
        holder->SetName(QStringLiteral("Holder"));
    }
};

void fillEveryKind(TTestAll& a, TComponent* buddy)
{
    a.SetTag(-5);
    a.SetDesignInfo(qint32((quint32(quint16(-3)) << 16) | 120u)); // left 120, top -3
    a.SetCount(40000);
    a.SetBig(qint64(1) << 40);
    a.SetRatio(M_PI);
    a.SetScale(-0.25);
    a.SetPrice(123456789); // 12345.6789
    a.SetStamp(45000.5);
    a.SetCaption(QString(300, QLatin1Char('x')) + QStringLiteral("é€"));
    a.SetWide(QStringLiteral("日本語 ok"));
    a.SetEnabled(false);
    a.SetAlign(TTestAlign::Client);
    a.SetStyles(0b1010); // italic, strike-out
    a.SetColor(0xFF);    // clRed
    a.Font()->SetName(QStringLiteral("Courier New"));
    a.Font()->SetSize(11);
    a.Font()->SetStyle(1);
    a.Font()->SetColor(0x123456); // no identifier: written as a number
    a.Lines()->Add(QStringLiteral("SELECT *"));
    a.Lines()->Add(QString());
    a.Lines()->Add(QStringLiteral("FROM \"Table\""));
    auto* first = static_cast<TTestItem*>(a.Items()->Add());
    first->SetCaption(QStringLiteral("one"));
    auto* second = static_cast<TTestItem*>(a.Items()->Add());
    second->SetWidth(200);
    second->SetPartner(buddy);
    a.SetBuddy(buddy);
    a.OnChange.bind(QStringLiteral("AllChange"), [](TComponent*) {});
    a.SetValue(Variant::fromArray({Variant(7), Variant(), Variant(QStringLiteral("v"))}));
    a.SetHidden(99); // never stored
}

void expectEveryKind(TTestAll& a, TComponent* buddy)
{
    EXPECT_EQ(a.Tag(), -5);
    EXPECT_EQ(a.DesignInfo(), qint32((quint32(quint16(-3)) << 16) | 120u));
    EXPECT_EQ(a.Count(), 40000);
    EXPECT_EQ(a.Big(), qint64(1) << 40);
    EXPECT_EQ(a.Ratio(), M_PI);
    EXPECT_EQ(a.Scale(), -0.25);
    EXPECT_EQ(a.Price(), 123456789);
    EXPECT_EQ(a.Stamp(), 45000.5);
    EXPECT_EQ(a.Caption(), QString(300, QLatin1Char('x')) + QStringLiteral("é€"));
    EXPECT_EQ(a.Wide(), QStringLiteral("日本語 ok"));
    EXPECT_FALSE(a.Enabled());
    EXPECT_EQ(a.Align(), TTestAlign::Client);
    EXPECT_EQ(a.Styles(), 0b1010u);
    EXPECT_EQ(a.Color(), 0xFF);
    EXPECT_EQ(a.Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(a.Font()->Size(), 11);
    EXPECT_EQ(a.Font()->Style(), 1u);
    EXPECT_EQ(a.Font()->Color(), 0x123456);
    EXPECT_EQ(a.Lines()->toQStringList(), (QStringList{"SELECT *", "", "FROM \"Table\""}));
    ASSERT_EQ(a.Items()->Count(), 2);
    auto* first = a.Items()->ItemAs<TTestItem>(0);
    auto* second = a.Items()->ItemAs<TTestItem>(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Caption(), QStringLiteral("one"));
    EXPECT_EQ(first->Width(), 64);
    EXPECT_EQ(first->Partner(), nullptr);
    EXPECT_EQ(second->Width(), 200);
    EXPECT_EQ(second->Partner(), buddy);
    EXPECT_EQ(a.Buddy(), buddy);
    EXPECT_EQ(a.OnChange.handlerName(), QStringLiteral("AllChange"));
    ASSERT_EQ(a.Value().type(), TVarType::Array);
    ASSERT_EQ(a.Value().arrayCount(), 3);
    EXPECT_EQ(a.Value().at(0).toInt(), 7);
    EXPECT_TRUE(a.Value().at(1).isEmpty());
    EXPECT_EQ(a.Value().at(2).toString(), QStringLiteral("v"));
    EXPECT_EQ(a.Hidden(), 0);
}

QStringList describe(TComponent* root)
{
    // "Owner/Name:Class@Parent" for every owned component, in order.
    QStringList out;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        TComponent* parent = c->GetParentComponent();
        out << QStringLiteral("%1:%2@%3").arg(c->Name(), c->ClassName(), parent ? parent->Name() : QString());
    }
    return out;
}

} // namespace

TEST_F(ComponentStream, EveryPropertyKindRoundTripsThroughAWholeForm)
{
    DesignedForm source;
    fillEveryKind(*source.all, source.inner);
    source.holder->data = QByteArray("\x00\x01\xFFpayload", 10);
    const QByteArray stored = WriteComponentRes(QString(), source.form.get());

    TTestForm target;
    TTestAll::s_loadedCounter = 0;
    ReadComponentRes(stored, &target);

    EXPECT_EQ(target.Name(), QStringLiteral("MainForm"));
    EXPECT_EQ(describe(&target), (QStringList{"Outer:TTestPanel@MainForm", "Inner:TTestPanel@Outer",
                                              "All:TTestAll@", "Holder:TTestHolder@"}));
    auto* inner = static_cast<TTestPanel*>(target.FindComponent(QStringLiteral("Inner")));
    EXPECT_EQ(inner->Value(), -70000);
    auto* all = dynamic_cast<TTestAll*>(target.FindComponent(QStringLiteral("All")));
    ASSERT_NE(all, nullptr);
    expectEveryKind(*all, inner);
    EXPECT_EQ(static_cast<TTestHolder*>(target.FindComponent(QStringLiteral("holder")))->data,
              QByteArray("\x00\x01\xFFpayload", 10));

    // The bound handler is the form's own.
    all->OnChange(all);
    EXPECT_EQ(target.changes, QStringList{QStringLiteral("All")});

    // Writing what was read gives the same bytes.
    EXPECT_EQ(WriteComponentRes(QString(), &target), stored);
}

TEST_F(ComponentStream, LoadingStateAndLoadedHook)
{
    DesignedForm source;
    source.all->SetCount(3);
    auto* second = new TTestAll(source.form.get());
    second->SetName(QStringLiteral("Second"));
    const QByteArray stored = WriteComponent(source.form.get());

    TTestForm target;
    TTestAll::s_loadedCounter = 0;
    ReadComponent(stored, &target);
    auto* all = static_cast<TTestAll*>(target.FindComponent(QStringLiteral("All")));
    auto* again = static_cast<TTestAll*>(target.FindComponent(QStringLiteral("Second")));
    EXPECT_TRUE(all->m_loadingSeen) << "setters run while the component is loading";
    EXPECT_EQ(all->loadedCalls, 1);
    EXPECT_EQ(again->loadedCalls, 1);
    EXPECT_LT(all->loadedOrder, again->loadedOrder) << "Loaded in reading order";
    for (TComponent* c : {static_cast<TComponent*>(&target), static_cast<TComponent*>(all)})
        EXPECT_EQ(c->ComponentState() & (csLoading | csReading), 0u);
}

TEST_F(ComponentStream, DefaultsAndUnstoredPropertiesAreNotWritten)
{
    TTestAll a;
    a.SetName(QStringLiteral("A"));
    a.SetHidden(5);
    a.SetEnabled(true); // its default
    a.SetScale(1.0);    // its default
    const QByteArray expected = StreamBytes()
                                    .raw("TPF0")
                                    .record("TTestAll", "A")
                                    .str("Items").u8(14).u8(0) // a collection is always written
                                    .u8(0)
                                    .u8(0);
    EXPECT_EQ(WriteComponent(&a), expected);
}

TEST_F(ComponentStream, ExactBytesOfHeaderAndRecord)
{
    TTestAll a;
    a.SetName(QStringLiteral("A"));
    a.SetCount(300);
    a.SetCaption(QStringLiteral("Hi"));
    a.SetEnabled(false);
    const QByteArray record = StreamBytes()
                                  .raw("TPF0")
                                  .record("TTestAll", "A")
                                  .str("Count").u8(3).u16(300)
                                  .stringProp("Caption", "Hi")
                                  .str("Enabled").u8(8)
                                  .str("Items").u8(14).u8(0)
                                  .u8(0)
                                  .u8(0);
    EXPECT_EQ(WriteComponent(&a), record);

    const QByteArray unnamed = StreamBytes().u8(0xFF).u16(10).u8(0).u16(0x1030).u32(quint32(record.size())).bytes(record);
    EXPECT_EQ(WriteComponentRes(QString(), &a), unnamed);
    EXPECT_EQ(unnamed.left(6), QByteArray("\xFF\x0A\x00\x00\x30\x10", 6));

    const QByteArray named = StreamBytes().u8(0xFF).u16(10).raw("GRID_1").u8(0).u16(0x1030).u32(quint32(record.size())).bytes(record);
    EXPECT_EQ(WriteComponentRes(QStringLiteral("grid_1"), &a), named);

    // The name is cut at 63 characters.
    const QByteArray longName = WriteComponentRes(QString(70, QLatin1Char('n')), &a);
    EXPECT_EQ(longName.mid(3, 64), QByteArray(63, 'N') + '\0');

    // Through a device, the same bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteComponentRes(buffer, QString(), &a);
    EXPECT_EQ(buffer.data(), unnamed);
}

TEST_F(ComponentStream, HolderWithEmptyDataWritesCountZero)
{
    TTestHolder holder;
    holder.SetName(QStringLiteral("StreamHolder"));
    const QByteArray expected = StreamBytes()
                                    .raw("TPF0")
                                    .record("TTestHolder", "StreamHolder")
                                    .str("StreamHLData").u8(10).u32(4).u32(0)
                                    .u8(0)
                                    .u8(0);
    EXPECT_EQ(WriteComponent(&holder), expected);

    TTestHolder back;
    back.data = "old";
    ReadComponent(expected, &back);
    EXPECT_TRUE(back.data.isEmpty());
}

TEST_F(ComponentStream, FreshRootAfterFreeingItsComponentsGetsExactlyTheStoredOnes)
{
    DesignedForm source;
    source.all->SetBuddy(source.outer);
    // The stored form lost its holder and gained a panel.
    delete source.holder;
    auto* extra = new TTestPanel(source.form.get());
    extra->SetName(QStringLiteral("Extra"));
    extra->SetParentComponent(source.inner);
    const QByteArray stored = WriteComponentRes(QString(), source.form.get());

    DesignedForm fresh;
    fresh.form->DestroyComponents();
    ReadComponentRes(stored, fresh.form.get());
    EXPECT_EQ(describe(fresh.form.get()), (QStringList{"Outer:TTestPanel@MainForm", "Inner:TTestPanel@Outer",
                                                       "Extra:TTestPanel@Inner", "All:TTestAll@"}));
    auto* all = static_cast<TTestAll*>(fresh.form->FindComponent(QStringLiteral("All")));
    EXPECT_EQ(all->Buddy(), fresh.form->FindComponent(QStringLiteral("Outer")));
}

TEST_F(ComponentStream, ExistingComponentsAreMatchedByNameNotDuplicated)
{
    DesignedForm source;
    source.all->SetCount(7);
    source.inner->SetValue(12);
    const QByteArray stored = WriteComponentRes(QString(), source.form.get());

    DesignedForm target;
    TTestAll* before = target.all;
    ReadComponentRes(stored, target.form.get());
    EXPECT_EQ(target.form->ComponentCount(), 4);
    EXPECT_EQ(target.form->FindComponent(QStringLiteral("ALL")), before);
    EXPECT_EQ(before->Count(), 7);
    EXPECT_EQ(target.inner->Value(), 12);
    EXPECT_EQ(target.inner->parentPanel(), target.outer);
    EXPECT_EQ(target.outer->controls().size(), 1u) << "a matched child is not placed twice";
}

TEST_F(ComponentStream, RootNameIsTakenFromTheRecordAndKeptUnique)
{
    TTestAll source;
    source.SetName(QStringLiteral("Query"));
    const QByteArray stored = WriteComponent(&source);

    TComponent owner;
    auto* taken = new TTestAll(&owner);
    taken->SetName(QStringLiteral("Query"));
    auto* target = new TTestAll(&owner);
    ReadComponent(stored, target);
    EXPECT_EQ(target->Name(), QStringLiteral("Query_1"));
}

TEST_F(ComponentStream, ReferencesOutsideTheRootUseTheOwnersName)
{
    TTestForm other;
    other.SetName(QStringLiteral("OtherForm"));
    auto* remote = new TTestPanel(&other);
    remote->SetName(QStringLiteral("Remote"));

    TTestForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* all = new TTestAll(&form);
    all->SetName(QStringLiteral("Query"));
    all->SetBuddy(remote);
    auto* item = static_cast<TTestItem*>(all->Items()->Add());
    item->SetPartner(&form); // the owner of the root being written

    // The component alone is the root: its own owner's components are
    // named "Owner.Name" from there.
    const QByteArray stored = WriteComponent(all);
    EXPECT_TRUE(stored.contains(QByteArray("\x05" "Buddy" "\x07\x10" "OtherForm.Remote")));
    EXPECT_TRUE(stored.contains(QByteArray("\x07" "Partner" "\x07\x05" "Form1")));

    TReader::SetGlobalComponentFinder([&](const QString& name) -> TComponent* {
        return name.compare(QLatin1String("OtherForm"), Qt::CaseInsensitive) == 0 ? &other : nullptr;
    });
    TTestForm form2;
    form2.SetName(QStringLiteral("Form1"));
    auto* copy = new TTestAll(&form2);
    ReadComponent(stored, copy);
    TReader::SetGlobalComponentFinder(nullptr);
    EXPECT_EQ(copy->Buddy(), remote);
    EXPECT_EQ(copy->Items()->ItemAs<TTestItem>(0)->Partner(), &form2);
}

TEST_F(ComponentStream, EventsAssignedInCodeAreNotStored)
{
    TTestForm form;
    auto* all = new TTestAll(&form);
    all->SetName(QStringLiteral("All"));
    all->OnChange = [](TComponent*) {};
    EXPECT_FALSE(WriteComponent(&form).contains("OnChange"));
}

TEST_F(ComponentStream, PrefixFlagsAreAcceptedOnReading)
{
    // A form with two panels; the second is read with a child position of 0
    // and the first as an inherited (existing) component.
    TTestForm form;
    auto* first = new TTestPanel(&form);
    first->SetName(QStringLiteral("P1"));
    const QByteArray stored = StreamBytes()
                                  .raw("TPF0")
                                  .record("TTestForm", "F")
                                  .u8(0)
                                  .u8(0xF1).record("TTestPanel", "P1").intProp("Value", 1).u8(0).u8(0)
                                  .u8(0xF2).u8(2).u8(0).record("TTestPanel", "P2").intProp("Value", 2).u8(0).u8(0)
                                  .u8(0);
    ReadComponent(stored, &form);
    ASSERT_EQ(form.controls().size(), 2u);
    EXPECT_EQ(form.controls()[0]->Name(), QStringLiteral("P2"));
    EXPECT_EQ(form.controls()[1], first);
    EXPECT_EQ(first->Value(), 1);
}

TEST_F(ComponentStream, ReadingWithoutInstanceCreatesTheRegisteredClass)
{
    TTestAll source;
    source.SetName(QStringLiteral("Made"));
    source.SetCount(9);
    std::unique_ptr<TComponent> made(ReadComponent(WriteComponent(&source), nullptr));
    auto* all = dynamic_cast<TTestAll*>(made.get());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Name(), QStringLiteral("Made"));
    EXPECT_EQ(all->Count(), 9);
}

TEST_F(ComponentStream, ResourcesBackToBackAreReadInTurn)
{
    TTestAll a;
    a.SetName(QStringLiteral("First"));
    a.SetCount(1);
    TTestAll b;
    b.SetName(QStringLiteral("Second"));
    b.SetCount(2);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteComponentRes(buffer, QString(), &a);
    WriteComponent(buffer, &b);
    buffer.write("tail");
    buffer.seek(0);

    TTestAll x;
    TTestAll y;
    ReadComponentRes(buffer, &x);
    ReadComponent(buffer, &y);
    EXPECT_EQ(x.Count(), 1);
    EXPECT_EQ(y.Count(), 2);
    EXPECT_EQ(buffer.readAll(), QByteArray("tail"));
}

TEST_F(ComponentStream, RecordOfAnAncestorClassReadsIntoADescendant)
{
    TTestPanel panel;
    panel.SetName(QStringLiteral("P"));
    panel.SetValue(4);
    TTestForm form; // a TTestPanel too
    ReadComponent(WriteComponent(&panel), &form);
    EXPECT_EQ(form.Value(), 4);

    TTestAll other;
    EXPECT_THROW(ReadComponent(WriteComponent(&form), &panel), EReadError) << "a TTestForm is not a TTestPanel's ancestor";
    EXPECT_THROW(ReadComponent(WriteComponent(&panel), &other), EReadError);
}

TEST_F(ComponentStream, TextOutsideCodePage1252IsRefused)
{
    TTestAll a;
    a.SetCaption(QStringLiteral("日本"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(WriteComponentRes(buffer, QString(), &a), EEncodingError);
    EXPECT_TRUE(buffer.data().isEmpty()) << "nothing reaches the device";

    a.SetCaption(QString());
    a.Lines()->Add(QStringLiteral("Ω"));
    EXPECT_THROW(WriteComponent(&a), EEncodingError);
}

// A reference or handler read as nil is written as nil: read, write, read
// gives nil again where the design of the component read into sets one.
TEST_F(ComponentStream, NilReadIsWrittenAsNilOverTheDesign)
{
    auto designed = [] {
        auto d = std::make_unique<DesignedForm>();
        d->all->SetBuddy(d->outer);
        d->all->OnChange.bind(QStringLiteral("AllChange"), nullptr);
        return d;
    };
    const QByteArray nils = StreamBytes()
                                .raw("TPF0")
                                .record("TTestForm", "MainForm")
                                .u8(0)
                                .record("TTestAll", "All")
                                .str("Buddy").u8(13)
                                .str("OnChange").u8(7).str("")
                                .u8(0)
                                .u8(0)
                                .u8(0);
    const auto first = designed();
    ReadComponent(nils, first->form.get());
    EXPECT_EQ(first->all->Buddy(), nullptr);
    EXPECT_TRUE(first->all->OnChange.handlerName().isEmpty());

    const QByteArray written = WriteComponent(first->form.get());
    const auto second = designed();
    ReadComponent(written, second->form.get());
    EXPECT_EQ(second->all->Buddy(), nullptr);
    EXPECT_TRUE(second->all->OnChange.handlerName().isEmpty());
    EXPECT_EQ(WriteComponent(second->form.get()), written);

    // A value set again is written as the value; nil never read stays out.
    second->all->SetBuddy(second->inner);
    EXPECT_TRUE(WriteComponent(second->form.get()).contains("\x05" "Buddy\x07\x05" "Inner"));
    TTestAll plain;
    EXPECT_FALSE(WriteComponent(&plain).contains("Buddy"));
}

namespace {

// A component whose font is the class library's own (a new one is Arial).
class TFontHolder : public TComponent {
    QV_CLASS(TFontHolder)
public:
    using TComponent::TComponent;
    TFont* Font() { return &m_font; }

private:
    TFont m_font;
};

QV_DEFINE_CLASS(TFontHolder, TComponent, [](TClassBuilder<TFontHolder>& b) {
    b.object<TFont>(QStringLiteral("Font"), &TFontHolder::Font);
})

// Every font name reads back as it was stored, the empty one too: a stored
// definition does not change from one save to the next.
TEST_F(ComponentStream, FontNamesReadBackAsStoredTheEmptyOneToo)
{
    TClassRegistry::registerClass<TFontHolder>();
    for (const char* name : {"", "Arial", "Courier New"}) {
        TFontHolder written;
        written.Font()->SetName(QString::fromLatin1(name));
        const QByteArray bytes = WriteComponent(&written);
        TFontHolder read;
        ReadComponent(bytes, &read);
        EXPECT_EQ(read.Font()->Name(), QString::fromLatin1(name)) << name;
        EXPECT_EQ(WriteComponent(&read), bytes) << name;
    }
}

} // namespace
