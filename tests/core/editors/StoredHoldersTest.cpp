// The main window's shared stream holder and SQL script query read from an
// object's stored settings: a stream stored under another component name
// leaves the main window's component its own name (the next save writes
// it, lookups by name still find it); a stream that does not load whole is
// refused, naming the object, and nothing is saved over it.
#include "EditorsFixture.h"

#include "core/StreamHL.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/ProjectNodes.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Query.h"

#include <QBuffer>

namespace {

// A holder of another program or an older save, stored under `name`.
QByteArray storedHolder(const QString& name, const QByteArray& data)
{
    TStreamHolder holder;
    holder.SetName(name);
    holder.GetStream()->write(data);
    return WriteComponentRes(QString(), &holder);
}

// The component name a stored stream carries: after "TPF0", the class
// and the name as short strings.
QString storedName(const QByteArray& stored)
{
    const qsizetype classAt = stored.indexOf("TPF0") + 4;
    const qsizetype nameAt = classAt + 1 + quint8(stored[classAt]);
    return QString::fromLatin1(stored.mid(nameAt + 1, quint8(stored[nameAt])));
}

class StoredHoldersTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        saved = LayerServices();
        LayerServices().EditBatch = [this](QIODevice& stream, QString& name, QString& description, bool) {
            ++edits;
            seen = stream.readAll();
            stream.seek(0);
            static_cast<QBuffer&>(stream).buffer().clear();
            stream.write("EDITED");
            name = name.isEmpty() ? QStringLiteral("Weekly") : name;
            description = "moves rows";
            return true;
        };
        LayerServices().RunBatch = [this](QIODevice& stream, const QString&) {
            ++runs;
            seen = stream.readAll();
        };
    }
    void TearDown() override
    {
        LayerServices() = saved;
        EditorsTest::TearDown();
    }
    TNorvexObject* batch(const QString& name, const QByteArray& settings)
    {
        TNorvexObject* object = main->Project()->AddObject(main->Project()->Batches, name, nullptr);
        object->Settings = settings;
        return object;
    }

    TLayerServices saved;
    int edits = 0;
    int runs = 0;
    QByteArray seen;
};

TEST_F(StoredHoldersTest, AHolderStoredUnderAnotherNameKeepsTheMainWindowsHolderAsItIs)
{
    TStreamHolder* holder = main->StreamHolder();
    ASSERT_EQ(holder->Name(), "StreamHolder");
    // Stored under another name, one another component of the main window
    // has, and one that is no component name at all.
    QByteArray blank = storedHolder("ReportHolder", "BLANK");
    blank.replace("ReportHolder", "Report Hold ");
    const struct {
        const char* stored;
        QByteArray settings;
    } cases[] = {
        {"ReportHolder", storedHolder("ReportHolder", "OTHER")},
        {"QueryExec", storedHolder("QueryExec", "CLASH")},
        {"Report Hold ", blank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TNorvexObject* object = batch(QStringLiteral("Run%1").arg(runs), c.settings);
        main->RunBatchObject("Nightly", object);
        EXPECT_EQ(runs, &c - cases + 1) << messages().join('\n').toStdString();
        EXPECT_EQ(holder->Name(), "StreamHolder");
        EXPECT_EQ(main->FindComponent("StreamHolder"), holder);
        EXPECT_EQ(main->QueryExec()->Name(), "QueryExec");
    }
    EXPECT_EQ(seen, "BLANK");

    // Editing it and saving a new one afterwards write the holder's own name.
    TNorvexObject* other = batch("Other", storedHolder("ReportHolder", "OTHER"));
    QString name = "Other", description;
    TComponent* component = nullptr;
    ASSERT_TRUE(main->EditBatchObject(name, description, component, other));
    EXPECT_EQ(seen, "OTHER");
    EXPECT_EQ(storedName(WriteComponentRes(QString(), component)), "StreamHolder");
    name.clear();
    ASSERT_TRUE(main->EditBatchObject(name, description, component, nullptr));
    EXPECT_EQ(storedName(WriteComponentRes(QString(), component)), "StreamHolder");
}

TEST_F(StoredHoldersTest, AStoredHolderThatDoesNotLoadWholeIsRefusedNamingTheObject)
{
    const QByteArray good = storedHolder("StreamHolder", "FIRST");
    QByteArray longer = good;
    longer.append("TRAILING");
    QByteArray headerTooLong = good + QByteArray(4, '\0');
    // The header's size counts four bytes more than the record holds.
    const qsizetype sizeAt = good.indexOf("TPF0") - 4;
    const quint32 size = quint32(good.size() - good.indexOf("TPF0")) + 4;
    for (int i = 0; i < 4; ++i)
        headerTooLong[sizeAt + i] = char((size >> (8 * i)) & 0xFF);
    const struct {
        const char* what;
        QByteArray settings;
    } cases[] = {
        {"cut short", good.left(good.size() - 3)},
        {"bytes after the record", longer},
        {"a record shorter than its header says", headerTooLong},
        {"another class", WriteComponentRes(QString(), main->QueryExec())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNorvexObject* object = batch("Damaged", c.settings);
        const int editsBefore = edits, runsBefore = runs;
        const qsizetype asked = messages().size();
        QString name = "Damaged", description;
        TComponent* component = nullptr;
        EXPECT_FALSE(main->EditBatchObject(name, description, component, object));
        main->RunBatchObject("Damaged", object);
        EXPECT_EQ(edits, editsBefore) << "never edited, so never saved over";
        EXPECT_EQ(runs, runsBefore);
        EXPECT_EQ(object->Settings, c.settings);
        ASSERT_EQ(messages().size(), asked + 2);
        EXPECT_TRUE(messages().last().contains("\"Damaged\"")) << messages().last().toStdString();
        EXPECT_EQ(main->StreamHolder()->Data(), QByteArray()) << "nothing half read stays in the holder";
        EXPECT_EQ(main->StreamHolder()->Name(), "StreamHolder");
        main->Project()->DeleteObject(NodeOfObject(*main->Project(), main->Project()->Batches, object));
    }
}

TEST_F(StoredHoldersTest, AnSqlScriptStoredUnderAnotherNameKeepsTheWorkQuerysName)
{
    TTreeNode* node = addSqliteDatabase("Shop", makeSqliteFile("shop.sqlite", {"CREATE TABLE T(id INTEGER)"}));
    TQuery stored;
    stored.SetName("QueryAux"); // the name of the main window's other work query
    stored.SQL()->Assign(QStringList{"INSERT INTO T VALUES (1)"});
    TNorvexObject* script = main->Project()->AddObject(subfolder(node, "SQL Scripts"), "Fill", nullptr);
    script->Settings = WriteComponentRes(QString(), &stored);

    ui.answerConfirm(TConfirmResult::Yes);
    main->RunSQLScriptObject("Fill", script);
    EXPECT_TRUE(messages().last().startsWith("[Fill] executed")) << messages().last().toStdString();
    EXPECT_EQ(main->QueryExec()->Name(), "QueryExec");
    EXPECT_EQ(main->FindComponent("QueryAux"), main->QueryAux());
    EXPECT_EQ(storedName(WriteComponentRes(QString(), main->QueryExec())), "QueryExec");

    // A script stored without a text is asked about as it is, never with the
    // text of the script run before it.
    TQuery blank;
    TNorvexObject* empty = main->Project()->AddObject(subfolder(node, "SQL Scripts"), "Empty", nullptr);
    empty->Settings = WriteComponentRes(QString(), &blank);
    ui.answerConfirm(TConfirmResult::No);
    main->RunSQLScriptObject("Empty", empty);
    ASSERT_FALSE(ui.questions().empty());
    const QString asked = ui.questions().back().text;
    EXPECT_FALSE(asked.contains("INSERT")) << asked.toStdString();

    // One that does not load whole is not run.
    script->Settings.append("X");
    const size_t before = ui.questions().size();
    main->RunSQLScriptObject("Fill", script);
    ASSERT_EQ(ui.questions().size(), before + 1) << "no question to run it, only the message";
    EXPECT_TRUE(messages().last().contains("\"Fill\"")) << messages().last().toStdString();
}

} // namespace
