// The main window's New and Edit for data forms and analysis modules:
// New makes the empty form (or module) by class name, fills its
// information lines, stores it in the new object and opens it; Edit says
// that the designer is not there yet; Open reads the stored form back.
#include "DataFormFixture.h"

#include "analysis/dataform/FChlDFrm.h"
#include "components/pattern/PatPanel.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "datasets/DBCtrls.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/controls/Panel.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// Stands in for the analysis module window, which another layer makes.
class TFakeCustomModule : public TFormNVXChildVoid {
    QV_CLASS(TFakeCustomModule)
public:
    explicit TFakeCustomModule(TComponent* owner = nullptr) : TFormNVXChildVoid(owner, false)
    {
        SetCaption(QStringLiteral("New Analysis Module"));
        for (const char* name : {"TabSheetGrid", "MemoTable", "QueryMaster", "DBFieldsCalc", "KeptPart"}) {
            auto* c = new TComponent(this);
            c->SetName(QLatin1String(name));
        }
        auto* info = new TStringHolder(this);
        info->SetName(QStringLiteral("SHInfo"));
        DoCreate();
    }
};

} // namespace

QV_DEFINE_CLASS_NOPROPS(TFakeCustomModule, TFormNVXChildVoid)

class DataFormMainTest : public DataFormTest {
protected:
    void SetUp() override
    {
        DataFormTest::SetUp();
        setMainServices(nullptr); // the main window serves
        TMainWindowOptions options;
        options.settingsFile = dir.filePath(QStringLiteral("settings.conf"));
        options.executablePath = dir.filePath(QStringLiteral("Quarvel"));
        main = std::make_unique<TFormNorvexMain>(options);
        main->setEnabled(true);
        main->EditNameAndDescription = [this](const QString&, QString& name, QString& description) {
            name = nextName;
            description = QStringLiteral("made by the test");
            return true;
        };
        nextName = QStringLiteral("Shop");
        main->ItemMainNewClick();
        ASSERT_TRUE(main->Project()->IsOpen());
    }
    void TearDown() override
    {
        main->Project()->Modified = false;
        for (TFormNVXChildVoid* child : main->MDIChildren())
            child->Modified = false;
        main.reset();
        DataFormTest::TearDown();
    }
    TNorvexProject& project() { return *main->Project(); }
    void select(TTreeNode* node)
    {
        main->TreeViewPrj()->SetSelected(node);
        main->TreeViewPrjChange();
    }

    std::unique_ptr<TFormNorvexMain> main;
    QString nextName;
};

TEST_F(DataFormMainTest, NewDataFormIsStoredOpenAndEmpty)
{
    nextName = QStringLiteral("Customers");
    select(project().DataForms);
    main->ItemTreeNewClick();
    processEvents();
    ASSERT_EQ(project().DataForms->Count(), 1);
    TTreeNode* node = project().DataForms->Item(0);
    EXPECT_EQ(node->Text(), QStringLiteral("Customers"));
    TNorvexObject* object = project().ObjectOfNode(node);
    auto* form = dynamic_cast<TFormNVXChildDataForm*>(object->Window);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->KindCode, 32);
    EXPECT_EQ(form->Caption(), QStringLiteral("[Frm] Customers"));
    EXPECT_EQ(form->PanelControls(), nullptr);
    const QStringList info = form->SHInfo()->Strings()->toQStringList();
    ASSERT_EQ(info.size(), 4);
    EXPECT_TRUE(info[0].startsWith(QLatin1String("Creation date:\t")));
    EXPECT_TRUE(info[1].startsWith(QLatin1String("Created by:\t")));
    EXPECT_TRUE(info[1].contains(QLatin1String(" - ")));
    EXPECT_TRUE(info[2].startsWith(QLatin1String("Last Modify:\t")));
    EXPECT_TRUE(info[3].startsWith(QLatin1String("Modified by:\t")));
    EXPECT_EQ(object->Description, QStringLiteral("made by the test"));
    EXPECT_TRUE(project().Modified);
    // What is stored is the empty form itself.
    TFormNVXChildDataForm reread;
    reread.ReadDefinition(object->Settings);
    EXPECT_EQ(reread.PanelControls(), nullptr);
    EXPECT_EQ(reread.SHInfo()->Strings()->toQStringList(), info);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataFormMainTest, StoredDataFormOpensWithItsDataAndEditSaysTheDesignerIsMissing)
{
    // A form over CUST, as a designer would have stored it.
    QByteArray definition;
    {
        TFormNVXChildDataForm form;
        delete form.PanelControls();
        form.SetCaption(QStringLiteral("[Frm] People"));
        form.QueryMaster()->SetDatabaseName(QStringLiteral("DFTEST"));
        form.QueryMaster()->ZFrom()->Add(QStringLiteral("CUST"));
        auto* edit = new TDBEdit(&form);
        edit->SetName(QStringLiteral("EditName"));
        edit->SetParent(form.PanelClient());
        edit->SetDataSource(form.DSMaster());
        edit->SetDataField(QStringLiteral("NAME"));
        definition = form.WriteDefinition();
    }
    TTreeNode* node = nullptr;
    TNorvexObject* object = project().AddObject(project().DataForms, QStringLiteral("People"), &node);
    ASSERT_NE(object, nullptr);
    object->Settings = definition;
    select(node);
    main->OpenObjectOfNode(node);
    processEvents();
    auto* form = dynamic_cast<TFormNVXChildDataForm*>(object->Window);
    ASSERT_NE(form, nullptr) << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->KindCode, 32);
    auto* edit = dynamic_cast<TDBEdit*>(form->FindComponent(QStringLiteral("EditName")));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Ann"));

    main->ItemTreeEditClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QLatin1String("Data Form Definition inspector")));
    EXPECT_TRUE(messages()[0].contains(QLatin1String("\"People\"")));
    EXPECT_EQ(object->Settings, definition);
}

TEST_F(DataFormMainTest, NewAnalysisModuleIsMadeByClassNameWithoutItsSamples)
{
    select(project().AnalysisModules);
    nextName = QStringLiteral("Sales");
    main->ItemTreeNewClick();
    ASSERT_EQ(messages().size(), 1); // no module class in this program
    EXPECT_EQ(project().AnalysisModules->Count(), 0);

    // The module window by the name the main window asks for.
    static const TClassInfo fakeModule(QStringLiteral("TFormNVXChildCustom"), &TFormNVXChildVoid::staticClassInfo(),
                                       [](TComponent* owner) { return new TFakeCustomModule(owner); });
    TClassRegistry::registerClass(fakeModule);
    main->ItemTreeNewClick();
    processEvents();
    ASSERT_EQ(project().AnalysisModules->Count(), 1);
    TNorvexObject* object = project().ObjectOfNode(project().AnalysisModules->Item(0));
    auto* module = dynamic_cast<TFormNVXChildVoid*>(object->Window);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->KindCode, 33);
    EXPECT_EQ(module->Caption(), QStringLiteral("[Anl] Sales"));
    for (const char* gone : {"TabSheetGrid", "MemoTable", "QueryMaster", "DBFieldsCalc"})
        EXPECT_EQ(module->FindComponent(QLatin1String(gone)), nullptr) << gone;
    EXPECT_NE(module->FindComponent(QStringLiteral("KeptPart")), nullptr);
    auto* info = dynamic_cast<TStringHolder*>(module->FindComponent(QStringLiteral("SHInfo")));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Strings()->Count(), 4);
    EXPECT_FALSE(object->Settings.isEmpty());
}

namespace {

// A window that, when a data form says it opens, has it closed as a click
// on its close box would be: queued while the form is still being prepared.
class TCloserOnOpen : public TFormNVXChildVoid {
public:
    TCloserOnOpen() : TFormNVXChildVoid(nullptr, false) {}
    void AppNotify(TComponent* sender, const QString& action, const Variant&) override
    {
        auto* form = dynamic_cast<TFormNVXChildDataForm*>(sender);
        if (action != QLatin1String("OPEN") || !form || !form->mdiSubWindow())
            return;
        ++closes;
        QPointer<QMdiSubWindow> frame(form->mdiSubWindow());
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
    }
    int closes = 0;
};

} // namespace

// A close clicked while a data form opens comes after the opening: the main
// window keeps no window that went (in its object, in the Windows menu),
// and the object opens again. Run under the sanitizers, nothing freed is
// touched.
TEST_F(DataFormMainTest, ClosedWhileItOpensTheFormIsNeitherKeptNorListed)
{
    QByteArray definition;
    {
        TFormNVXChildDataForm form;
        delete form.PanelControls();
        form.SetCaption(QStringLiteral("[Frm] People"));
        form.QueryMaster()->SetDatabaseName(QStringLiteral("DFTEST"));
        form.QueryMaster()->ZFrom()->Add(QStringLiteral("CUST"));
        definition = form.WriteDefinition();
    }
    TTreeNode* node = nullptr;
    TNorvexObject* object = project().AddObject(project().DataForms, QStringLiteral("People"), &node);
    ASSERT_NE(object, nullptr);
    object->Settings = definition;
    auto* closer = new TCloserOnOpen;
    main->AttachChild(closer);

    main->OpenObjectOfNode(node);
    ASSERT_EQ(closer->closes, 1);
    processEvents();
    EXPECT_EQ(object->Window, nullptr);
    QMenu* windows = main->findChild<QMenu*>(QStringLiteral("ItemWind"));
    ASSERT_NE(windows, nullptr);
    for (QAction* item : windows->actions())
        EXPECT_EQ(item->data().value<QObject*>(), nullptr) << item->text().toStdString();
    for (TFormNVXChildVoid* child : main->MDIChildren())
        EXPECT_NE(child->ClassName(), QStringLiteral("TFormNVXChildDataForm"));

    // Opened again (and closed again the same way), it leaves nothing either.
    main->OpenObjectOfNode(node);
    EXPECT_EQ(closer->closes, 2);
    processEvents();
    EXPECT_EQ(object->Window, nullptr);
}
