#include "analysis/dataform/FChlDFrm.h"

#include "analysis/QueryStatement.h"
#include "components/designer/DsgnRunT.h"
#include "components/pattern/PatPanel.h"
#include "core/CoreClasses.h"
#include "core/Stringhl.h"
#include "core/childwin/MainServices.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/DBNavigator.h"
#include "datasets/EnhDBCtr.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"


QV_DEFINE_CLASS_NOPROPS(TFormNVXChildDataForm, TFormNVXChildVoid)

TFormNVXChildDataForm::TFormNVXChildDataForm(TComponent* owner)
    : TFormNVXChildVoid(owner, false, !TDefinitionReadScope::Active())
{
    // A form made to read a stored one gets its components from the stream.
    if (!TDefinitionReadScope::Active())
        buildDesign();
    DoCreate();
}

TFormNVXChildDataForm::~TFormNVXChildDataForm() = default;

template <class T>
T* TFormNVXChildDataForm::find(const char* name) const
{
    return dynamic_cast<T*>(FindComponent(QLatin1String(name)));
}

TPatternPanel* TFormNVXChildDataForm::PanelBtn() const { return find<TPatternPanel>("PanelBtn"); }
TDBNavigator* TFormNVXChildDataForm::DBNavigator1() const { return find<TDBNavigator>("DBNavigator1"); }
TPatternPanel* TFormNVXChildDataForm::PanelClient() const { return find<TPatternPanel>("PanelClient"); }
TPanel* TFormNVXChildDataForm::PanelControls() const { return find<TPanel>("PanelControls"); }
TDataSource* TFormNVXChildDataForm::DSMaster() const { return find<TDataSource>("DSMaster"); }
TEnhQuery* TFormNVXChildDataForm::QueryMaster() const { return find<TEnhQuery>("QueryMaster"); }
TStringHolder* TFormNVXChildDataForm::SHInfo() const { return find<TStringHolder>("SHInfo"); }
TDesignAtRunTime* TFormNVXChildDataForm::DesignRT() const { return find<TDesignAtRunTime>("DesignRT"); }

void TFormNVXChildDataForm::buildDesign()
{
    SetCaption(QStringLiteral("New Data Form"));
    SetBounds(0, 0, 480, 360);

    auto* query = new TEnhQuery(this);
    query->SetName(QStringLiteral("QueryMaster"));
    query->SetCaption(QStringLiteral("Master"));
    auto* source = new TDataSource(this);
    source->SetName(QStringLiteral("DSMaster"));
    source->SetDataSet(query);

    auto* panelBtn = new TPatternPanel(this);
    panelBtn->SetName(QStringLiteral("PanelBtn"));
    panelBtn->SetTag(-1);
    panelBtn->SetParent(this);
    panelBtn->SetAlign(alTop);
    panelBtn->SetHeight(34);
    panelBtn->SetBorderWidth(4);
    panelBtn->SetBevelOuter(bvNone);
    panelBtn->SetCaption(QString());

    auto* navigator = new TDBNavigator(this);
    navigator->SetName(QStringLiteral("DBNavigator1"));
    navigator->SetTag(-1);
    navigator->SetParent(panelBtn);
    navigator->SetBounds(4, 4, 240, 26);
    navigator->SetDataSource(source);
    navigator->SetShowHint(true);

    auto* panelClient = new TPatternPanel(this);
    panelClient->SetName(QStringLiteral("PanelClient"));
    panelClient->SetTag(-1);
    panelClient->SetParent(this);
    panelClient->SetAlign(alClient);
    panelClient->SetBevelOuter(bvNone);
    panelClient->SetCaption(QString());

    auto* panelControls = new TPanel(this);
    panelControls->SetName(QStringLiteral("PanelControls"));
    panelControls->SetParent(panelClient);
    panelControls->SetBounds(8, 8, 440, 280);
    panelControls->SetCaption(QString());
    panelControls->SetVisible(false);
    buildTemplates(panelControls);

    auto* info = new TStringHolder(this);
    info->SetName(QStringLiteral("SHInfo"));

    // Off until the form's inspector designs the window: it picks, places
    // and sizes the controls on the client panel.
    auto* designer = new TDesignAtRunTime(this);
    designer->SetName(QStringLiteral("DesignRT"));
    designer->SetGridSize(4);
    designer->SetChangeEnabled(false);
    designer->SetClientControl(panelClient);
}

// One control of each kind a data form can carry, bound to DSMaster.
void TFormNVXChildDataForm::buildTemplates(TPanel* panel)
{
    TDataSource* source = DSMaster();
    int top = 8;
    auto place = [&](TControl* c, const char* name, int height) {
        c->SetName(QLatin1String(name));
        c->SetParent(panel);
        c->SetBounds(8, top, 200, height);
        top += height + 4;
    };
    auto* label = new TLabel(this);
    place(label, "Label1", 13);
    label->SetCaption(QStringLiteral("Label1"));
    auto* text = new TDBText(this);
    place(text, "DBText1", 17);
    text->SetDataSource(source);
    auto* edit = new TDBEdit(this);
    place(edit, "DBEdit1", 21);
    edit->SetDataSource(source);
    auto* memo = new TDBMemo(this);
    place(memo, "DBMemo1", 40);
    memo->SetDataSource(source);
    auto* check = new TDBCheckBox(this);
    place(check, "DBCheckBox1", 17);
    check->SetCaption(QStringLiteral("DBCheckBox1"));
    check->SetValueChecked(QStringLiteral("True"));
    check->SetValueUnchecked(QStringLiteral("False"));
    check->SetDataSource(source);
    auto* combo = new TDBComboBox(this);
    place(combo, "DBComboBox1", 21);
    combo->SetDataSource(source);
    auto* lookup = new TDBLookupComboBox(this);
    place(lookup, "DBLookupComboBox1", 21);
    lookup->SetDataSource(source);
    auto* picker = new TDBDateTimePicker(this);
    place(picker, "DBDateTimePicker1", 21);
    picker->SetDataSource(source);

    top = 8;
    auto* grid = new TEnhDBGrid(this);
    grid->SetName(QStringLiteral("EnhDBGrid1"));
    grid->SetParent(panel);
    grid->SetBounds(216, 8, 216, 120);
    grid->SetCellStyle(csNone);
    grid->SetCanFilter(false);
    grid->SetDataSource(source);
    auto* image = new TDBImage(this);
    image->SetName(QStringLiteral("DBImage1"));
    image->SetParent(panel);
    image->SetBounds(216, 136, 105, 105);
    image->SetDataSource(source);
    try {
        grid->SetFixedCols(2); // the indicator and one frozen column
    } catch (const Exception&) {
        // A grid without columns yet freezes none.
    }
}

bool TFormNVXChildDataForm::UserCanModifyData()
{
    IMainServices* services = MainServices();
    return services && services->CanModifyData();
}

void TFormNVXChildDataForm::FormCreate(TObject* sender)
{
    TFormNVXChildVoid::FormCreate(sender);
    DesignMode = false;
}

// No events are processed here: a close the user clicked meanwhile would
// free the form under its own Prepare and under the main window, which
// stores the window once Prepare returns. The close comes after.
void TFormNVXChildDataForm::Prepare()
{
    TFormNVXChildVoid::Prepare();
    TEnhQuery* master = QueryMaster();
    if (master)
        openMaster(master);
    // The other queries of the form, in component order; one that fails
    // leaves the others to open and is named with its own error.
    QStringList failures;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* query = dynamic_cast<TEnhQuery*>(Components(i));
        if (!query || query == master)
            continue;
        QString error;
        try {
            if (!query->ApplySQL(true))
                error = query->LastError();
        } catch (const Exception& e) {
            error = e.message();
        }
        // A query nobody wrote a statement for yet has nothing to fail.
        if (!error.isEmpty() && HasStatement(*query))
            failures << QStringLiteral("\"%1\": %2").arg(query->Caption().isEmpty() ? query->Name() : query->Caption(),
                                                         error);
    }
    if (!failures.isEmpty())
        ShowError(QStringLiteral("These queries of \"%1\" could not be run:\n").arg(Caption()) + failures.join(u'\n'));
}

// Live when asked (Tag 1) and allowed; a live result the database refuses
// gives way to a read-only one. One message says what went wrong.
void TFormNVXChildDataForm::openMaster(TEnhQuery* master)
{
    // A new form has no master statement yet: nothing to open, nothing to say.
    if (!HasStatement(*master))
        return;
    QString liveError;
    try {
        master->SetRequestLive(master->Tag() == 1 && UserCanModifyData());
        master->ApplySQL(true);
        if (!master->Active() && master->RequestLive()) {
            liveError = master->LastError();
            master->SetRequestLive(false);
            master->ApplySQL(true);
        }
    } catch (const Exception& e) {
        if (!master->Active()) {
            ShowError(e.message());
            return;
        }
    }
    if (!master->Active()) {
        const QString error = master->LastError().isEmpty() ? liveError : master->LastError();
        if (!error.isEmpty())
            ShowError(error);
    } else if (!liveError.isEmpty()) {
        ShowMessage(QStringLiteral("The data of \"%1\" can not be edited, they are shown read-only: %2")
                        .arg(Caption(), liveError));
    }
}

void TFormNVXChildDataForm::FormClose(TObject* sender, TCloseAction& action)
{
    if (DesignMode) {
        action = caNone;
        return;
    }
    TFormNVXChildVoid::FormClose(sender, action);
}

void registerDataFormClasses()
{
    registerPatternClasses();
    registerCoreClasses();
    registerDatasetClasses();
    registerDesignerClasses();
    TClassRegistry::registerClass<TFormNVXChildDataForm>();
}
