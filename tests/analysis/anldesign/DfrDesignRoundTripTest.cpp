// A data form designed through the inspector's own buttons and pages,
// handed to the main window on OK, stored, read back into a new form and
// run: the controls the user placed are there, bound, and show the rows.
#include "DfrFixture.h"
#include "analysis/anldesign/FDFRInsp.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/TreeNode.h"
#include "datasets/DBCtrls.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "support/NullMainServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Stores the form as the main window does on OK.
struct TStoringMain : NullMainServices {
    QByteArray stored;
    bool DataFormDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) override
    {
        if (outcome.detach)
            outcome.detach();
        if (outcome.accepted)
            stored = window->WriteDefinition();
        return true;
    }
};

using DfrDesignRoundTrip = DfrFixture;

TEST_F(DfrDesignRoundTrip, DesignedFormIsStoredReopenedAndShowsItsRows)
{
    registerDataFormInspector();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDatabase db;
    db.SetDatabaseName("DFRTEST");
    db.SetDriverName("SQLITE");
    db.Params()->Add("DATABASE NAME=" + dir.filePath("dfr.sqlite"));
    db.SetLoginPrompt(false);
    db.SetCreateIfMissing(true);
    db.Open();
    db.Execute("CREATE TABLE CUST (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))");
    db.Execute("INSERT INTO CUST VALUES (1, 'Ann'), (2, 'Bob')");
    TStoringMain main;
    setMainServices(&main);

    // What the master query's page and the SQL wizard write.
    TEnhQuery* master = form->QueryMaster();
    master->SetDatabaseName("DFRTEST");
    master->ZFrom()->Add("CUST");
    master->ZOrderBy()->Add("ID");
    master->SetFreeSQL(true);
    master->SQL()->SetText("SELECT ID, NAME FROM CUST ORDER BY ID");

    auto* inspector = new TFormDFRObjInspect;
    inspector->EditName()->setText("Customers");
    inspector->AttachForm(form.get());
    inspector->Button("BtnNewLabel")->click();
    inspector->Button("BtnNewDBEdit")->click();
    // The data control page binds the new edit to the master's NAME.
    auto* sourceList = inspector->findChild<QComboBox*>("CBCtrlsDataS");
    auto* fieldList = inspector->findChild<QComboBox*>("CBCtrlsField");
    ASSERT_TRUE(sourceList && fieldList);
    sourceList->setCurrentIndex(sourceList->findText("DSMaster"));
    fieldList->setCurrentIndex(fieldList->findText("NAME"));
    inspector->Button("BtnNewDBGrid")->click();
    auto* grid = dynamic_cast<TEnhDBGrid*>(form->FindComponent("DataGrid1"));
    ASSERT_NE(grid, nullptr);
    grid->SetDataSource(form->DSMaster()); // what the grid page writes
    grid->SetBounds(4, 40, 300, 120);      // moved with the designer

    inspector->BtnOkClick();
    EXPECT_EQ(inspector->Result(), TInspectorFrame::Accepted);
    EXPECT_FALSE(master->Active()); // OK closed the form's datasets
    ASSERT_FALSE(main.stored.isEmpty());
    delete inspector;
    form.reset();

    TFormNVXChildDataForm reopened;
    reopened.ReadDefinition(main.stored);
    reopened.Prepare();
    EXPECT_EQ(reopened.Caption(), "[Frm] Customers");
    auto* label = dynamic_cast<TLabel*>(reopened.FindComponent("Label1"));
    auto* edit = dynamic_cast<TDBEdit*>(reopened.FindComponent("DBEdit1"));
    auto* readGrid = dynamic_cast<TEnhDBGrid*>(reopened.FindComponent("DataGrid1"));
    ASSERT_TRUE(label && edit && readGrid);
    EXPECT_EQ(label->Caption(), "Label1");
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(edit->Parent(), reopened.PanelClient());
    EXPECT_EQ(edit->BoundsRect(), QRect(4, 4, 124, 24));
    EXPECT_TRUE(edit->Enabled());
    EXPECT_EQ(edit->GetDataSource(), reopened.DSMaster());
    EXPECT_EQ(edit->GetDataField(), "NAME");
    EXPECT_EQ(readGrid->DataSource(), reopened.DSMaster());
    EXPECT_EQ(readGrid->BoundsRect(), QRect(4, 40, 300, 120));
    EXPECT_EQ(edit->text(), "Ann");
    reopened.QueryMaster()->Close();
    setMainServices(nullptr);
}

} // namespace
