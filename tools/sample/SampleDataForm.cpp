/*
 * Adds the sample data form to the project and stores its designed form in the new object's
 * settings. A data form is made on the stack and its controls panel is removed. Its master query
 * is pointed at the sample database's customer table, and its info lines are filled. One label and
 * one data control per kFields entry are then laid out in rows on the client panel. The form is
 * destroyed when the function returns, so only the written definition persists.
 */
#include "sample/SampleDataForm.h"

#include "analysis/dataform/FChlDFrm.h"
#include "components/pattern/PatPanel.h"
#include "core/Stringhl.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "datasets/DBCtrls.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"
#include "sample/SampleDatabase.h"
#include "sample/SampleProject.h"

namespace {

// One row of the form: editable picks an editable TDBEdit over a read-only TDBText, and width is
// that control's width in pixels.
struct TFormField {
    const char* field;
    const char* caption;
    int width;
    bool editable;
};

// Array order is row order from top to bottom, and it sets the numbers in the names, from Label1
// to Label5.
constexpr TFormField kFields[] = {
    {"CUST_ID", "Customer", 60, false}, {"NAME", "&Name", 260, true},   {"CITY", "&City", 180, true},
    {"COUNTRY", "C&ountry", 180, true}, {"EMAIL", "&E-mail", 260, true},
};

// Labels are 96 - 16 - 8 = 72 pixels wide, which leaves an 8-pixel gap before the editors.
constexpr int kLabelLeft = 16;
constexpr int kEditorLeft = 96;
constexpr int kFirstTop = 16;
// Rows start at 16 and step by 30, so the fifth row's top is 16 + 4 * 30 = 136.
constexpr int kRowHeight = 30;

} // namespace

void AddSampleDataForm(TFormNorvexMain& main)
{
    TNorvexProject& project = *main.Project();
    TTreeNode* node = nullptr;
    TNorvexObject* object = project.AddObject(project.DataForms, kSampleDataForm, &node);
    if (!object)
        throw EInvalidOperation(QStringLiteral("The sample data form cannot be added."));
    object->Description = QStringLiteral("The customers one at a time, to browse and edit");

    // Made as New makes a data form, then laid out as its designer would.
    TFormNVXChildDataForm form;
    delete form.PanelControls();
    form.SetCaption(QStringLiteral("[Frm] ") + kSampleDataForm);
    form.SetBounds(0, 0, 420, 260);
    TEnhQuery* query = form.QueryMaster();
    // The database is named through a QUARVEL-> prefix followed by the sample database's name.
    query->SetDatabaseName(QStringLiteral("QUARVEL->") + kSampleDatabaseName);
    query->ZFrom()->Add(kSampleCustomers);
    query->ZOrderBy()->Add(QStringLiteral("CUST_ID"));
    query->SetTag(1); // editable for users who may modify data
    // Creation and modification get the same timestamp.
    const QString now = DateTimeToStr(Now());
    form.SHInfo()->Strings()->Assign(QStringList{QStringLiteral("Creation date:\t") + now,
                                                 QStringLiteral("Created by:\tQuarvel sample"),
                                                 QStringLiteral("Last Modify:\t") + now,
                                                 QStringLiteral("Modified by:\tQuarvel sample")});

    int top = kFirstTop;
    int row = 0;
    for (const TFormField& f : kFields) {
        // Counting from 1 pairs the names by row: CUST_ID gives Label1 and DBText1, and NAME gives
        // Label2 and DBEdit2.
        ++row;
        auto* label = new TLabel(&form);
        label->SetName(QStringLiteral("Label%1").arg(row));
        label->SetParent(form.PanelClient());
        // The label sits 3 pixels below the row top so its text lines up with the 21-pixel-high
        // editor beside it.
        label->SetBounds(kLabelLeft, top + 3, kEditorLeft - kLabelLeft - 8, 13);
        label->SetCaption(QLatin1String(f.caption));
        TWinControl* editor = nullptr;
        if (f.editable) {
            auto* edit = new TDBEdit(&form);
            edit->SetName(QStringLiteral("DBEdit%1").arg(row));
            edit->SetDataSource(form.DSMaster());
            edit->SetDataField(QLatin1String(f.field));
            editor = edit;
            // Only editable rows get a focus control, so the Customer caption carries no '&'.
            label->SetFocusControl(edit);
        } else {
            auto* text = new TDBText(&form);
            text->SetName(QStringLiteral("DBText%1").arg(row));
            text->SetParent(form.PanelClient());
            // The read-only text sets its own parent and bounds here, 3 pixels lower and 17 high.
            // Editors get theirs below.
            text->SetBounds(kEditorLeft, top + 3, f.width, 17);
            text->SetDataSource(form.DSMaster());
            text->SetDataField(QLatin1String(f.field));
        }
        if (editor) {
            editor->SetParent(form.PanelClient());
            editor->SetBounds(kEditorLeft, top, f.width, 21);
        }
        top += kRowHeight;
    }
    object->Settings = form.WriteDefinition();
}
