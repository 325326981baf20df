// The batch editor behind the main window's hooks: what OK writes into the
// stream, and that Cancel leaves it alone.
#include "EditorsFixture.h"

#include "core/childwin/LayerServices.h"
#include "dbtools/batch/BatchDefinition.h"
#include "dbtools/batch/BatchServices.h"

#include <QBuffer>
#include <QLineEdit>

TEST_F(EditorsTest, BatchEditorWritesTheDefinitionOnOkOnly)
{
    TLayerServices hooks;
    RegisterBatchServices(hooks);
    ASSERT_TRUE(hooks.EditBatch && hooks.RunBatch);

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    QString name = "Nightly", description = "old";
    OnNextDialog([](QDialog& d) {
        Part<QLineEdit>(d, "EditDesc")->setText("copies rows");
        ClickOk(d);
    });
    ASSERT_TRUE(hooks.EditBatch(stream, name, description, false));
    EXPECT_EQ(description, "copies rows");
    BatchDefinition written;
    EXPECT_TRUE(written.load(stream.data()).loaded);
    const QByteArray first = stream.data();

    OnNextDialog([](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().endsWith(" - Nightly"));
        ClickCancel(d);
    });
    EXPECT_FALSE(hooks.EditBatch(stream, name, description, true));
    EXPECT_EQ(stream.data(), first);

    // The runner shows the stored definition under the object's name.
    stream.seek(0);
    QString runTitle;
    OnNextDialog([&runTitle](QDialog& d) {
        runTitle = d.windowTitle();
        ClickCancel(d);
    });
    hooks.RunBatch(stream, "Nightly");
    EXPECT_TRUE(runTitle.endsWith(" - Nightly")) << runTitle.toStdString();
}
