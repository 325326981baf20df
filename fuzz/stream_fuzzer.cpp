// Feeds arbitrary bytes to the component stream reader as the program
// meets them from outside. The first byte chooses the reading:
//   0  a paste into an analysis module (its inspector's kinds only),
//   1  a paste into a data form (its inspector's kinds only),
//   2  a stored definition (any registered class but a window; a resource
//      header is skipped), as a project file hands it over.
// The rest is read into a scratch owner. The reader must read it or raise
// a stream error: never crash, hang, leak, allocate what the bytes do not
// hold, create a class the reading refuses, or leave a component behind
// when it refuses. What it reads is written
// and read again, and must give the same bytes (read, write, read gives
// the same component).
//
// FUZZ_WRITE_SEEDS=<folder> makes the binary write its seed streams (one
// component of every kind a paste may create, with its properties set)
// into <folder> and stop.
#include "StreamClasses.h"
#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "analysis/anldesign/ComponentClipboard.h"
#include "analysis/anldesign/DataFormKinds.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "analysis/anldesign/FANLInsp.h"
#include "datasets/DBCtrls.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Reader.h"
#include "platform/dbengine/DataSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Never destroyed: the fuzzer ends through exit(), after which Qt's own
// statics are gone and a QApplication cannot be torn down any more.
QApplication* application = nullptr;

// A stored definition reads every registered class but a window.
QString noWindow(const TClassInfo& info, bool)
{
    return info.isWindow() ? QStringLiteral("a %1 is a window").arg(info.name()) : QString();
}

// The record after a resource header, when the bytes start with one.
QByteArray recordOf(const QByteArray& bytes)
{
    if (bytes.isEmpty() || quint8(bytes[0]) != 0xFF)
        return bytes;
    const qsizetype zero = bytes.indexOf('\0', 3);
    return zero < 0 ? QByteArray() : bytes.mid(zero + 1 + 2 + 4);
}

// Reads `record` in `mode` into `owner`; nullptr when refused.
TComponent* readIn(int mode, const QByteArray& record, TComponent& owner)
{
    if (mode == 0 || mode == 1) {
        const TPasteKinds& kinds = mode == 0 ? TFormANLObjInspect::PasteKinds() : DataFormPasteKinds();
        const TPastedComponent pasted = ReadPastedComponent(record, &owner, kinds);
        // The inspectors name what they paste so.
        if (pasted.component)
            pasted.component->SetName(PastedComponentName(pasted.component, pasted.storedName, QStringLiteral("Pasted")));
        return pasted.component;
    }
    try {
        TReader reader(record);
        reader.SetLocalReferencesOnly(true);
        reader.SetClassFilter(&noWindow);
        return reader.ReadRootComponent(nullptr, &owner);
    } catch (const Exception&) {
        return nullptr;
    }
}

// `bytes` with every byte outside printable ASCII as \xNN.
QByteArray printable(const QByteArray& bytes)
{
    QByteArray text;
    for (const char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            text += c;
        else
            text += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
    }
    return text;
}

void put(const QString& folder, const QString& name, int mode, const QByteArray& record)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    const QByteArray bytes = char(mode) + record;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

void writeSeeds(const QString& folder)
{
    TComponent owner;
    auto* query = new TEnhQuery(&owner);
    query->SetName(QStringLiteral("Orders"));
    query->SetCaption(QStringLiteral("Orders"));
    query->SetDatabaseName(QStringLiteral("QUARVEL->Sample"));
    query->ZSelect()->Add(QStringLiteral("ORDER_ID, STATUS"));
    query->ZFrom()->Add(QStringLiteral("ORDERS"));
    query->ZWhere()->Add(QStringLiteral("STATUS = 'New'"));
    query->ZOrderBy()->Add(QStringLiteral("ORDER_ID DESC"));
    auto* source = new TDataSource(&owner);
    source->SetName(QStringLiteral("OrdersSource"));
    source->SetDataSet(query);
    auto* table = new TMemoTable(&owner);
    table->SetName(QStringLiteral("Result"));
    table->SetCaption(QStringLiteral("Result"));
    auto* fields = new TDBFieldsCalc(&owner);
    fields->SetName(QStringLiteral("Calc"));
    fields->SetDataSet(query);
    fields->SetResultTable(table);
    fields->Functions()->Add(QStringLiteral("TOT=17[QTY*PRICE]6") + QChar(0xA7) + QStringLiteral("0#1"));
    auto* stats = new TDBMasterStatCalc(&owner);
    stats->SetName(QStringLiteral("Stats"));
    stats->SetMasterDataSet(query);
    stats->SetGroupKey(QStringLiteral("ORDER_ID"));
    auto* mixer = new TDBDatasetMixer(&owner);
    mixer->SetName(QStringLiteral("Mixer"));
    mixer->SetSrcDataSet1(query);
    mixer->SetSrcFields1(QStringLiteral("ORDER_ID;STATUS"));
    mixer->SetResultTable(table);
    for (TComponent* c : std::initializer_list<TComponent*>{query, source, table, fields, stats, mixer})
        put(folder, QStringLiteral("module-%1").arg(c->ClassName()), 0, WriteComponent(c));

    for (const TDataFormKind& kind : DataFormKinds()) {
        std::unique_ptr<TPersistent> made(kind.classInfo().create(&owner));
        auto* component = dynamic_cast<TComponent*>(made.get());
        if (!component)
            continue;
        made.release();
        component->SetName(kind.newPrefix + QStringLiteral("1"));
        if (auto* control = dynamic_cast<TControl*>(component))
            control->SetBounds(4, 8, 120, 24);
        if (auto* edit = dynamic_cast<TDBEdit*>(component)) {
            edit->SetDataSource(source);
            edit->SetDataField(QStringLiteral("STATUS"));
        }
        if (auto* grid = dynamic_cast<TEnhDBGrid*>(component))
            grid->SetDataSource(source);
        put(folder, QStringLiteral("form-%1").arg(component->ClassName()), 1, WriteComponent(component));
    }
    put(folder, QStringLiteral("definition-query"), 2, WriteComponentRes(QString(), query));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    RegisterQuarvelStreamClasses();
    if (const char* seeds = std::getenv("FUZZ_WRITE_SEEDS")) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray record = mode == 2 ? recordOf(bytes) : bytes;
    TComponent owner;
    TComponent* read = readIn(mode, record, owner);
    if (!read) {
        // A refused read frees what it created: nothing is left in the owner.
        if (owner.ComponentCount() != 0) {
            std::fprintf(stderr, "a refused read left %d components in its owner\n", owner.ComponentCount());
            std::abort();
        }
        return 0;
    }
    // What was read is written and read again: the same bytes both times.
    QByteArray written;
    try {
        written = WriteComponent(read);
    } catch (const Exception&) {
        return 0; // a text the stream held that a stored stream cannot (wide strings)
    }
    TComponent again;
    TComponent* reread = readIn(mode, written, again);
    if (!reread) {
        std::fprintf(stderr, "what was written cannot be read back\n");
        std::abort();
    }
    const QByteArray rewritten = WriteComponent(reread);
    if (rewritten != written) {
        std::fprintf(stderr, "read, write, read does not give the same component:\n  first  %s\n  second %s\n",
                     printable(written).constData(), printable(rewritten).constData());
        std::abort();
    }
    return 0;
}
