/*
 * Builds and drives the page that edits a data source: a name edit, a list of the designed
 * window's datasets and, on a data form only, a button that lays out field controls. Fill loads
 * the shown component and locks both the name and the dataset when it is the form's master source.
 * The dataset handler writes through Write. The create button asks for fields through
 * ChooseFields, lays them out within ScreenHeight, marks the host modified when anything was made,
 * and always reattaches the host.
 */
#include "analysis/anldesign/PageDataS.h"

#include "analysis/anldialogs/FGetFlds.h"
#include "analysis/dataform/FChlDFrm.h"
#include "analysis/anldesign/DataFormLayout.h"
#include "analysis/anldesign/DesignerLists.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Every name is offered both as available and as checked. A cancelled dialog returns an empty
// list, which leaves the create step with nothing to lay out.
QStringList askFields(QWidget* parent, const QStringList& names)
{
    TFormGetFields dialog(parent);
    dialog.SetFields(names, names);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.CheckedFields();
}

} // namespace

TPageDataS::TPageDataS(IInspectorHost& host, TInspectorKind kind, QWidget* parent)
    : TEditingPage(host, kind, QStringLiteral("TabSDataS"), parent)
{
    QFormLayout* rows = AddPageRows(this);
    m_name = AddRowEdit(rows, QStringLiteral("EditDataSName"), QStringLiteral("Name"));
    m_dataSet = AddRowList(rows, QStringLiteral("CBDataSDataSet"), QStringLiteral("Tab/Qry"));
    // Only the data form's page gets the button; elsewhere m_create stays nullptr, which Fill
    // checks before touching it.
    if (kind == TInspectorKind::DataForm) {
        m_create = AddRowButton(rows, QStringLiteral("BtnDataSCreateCtrl"), QStringLiteral("Create Controls"),
                                QStringLiteral("|Crea Controlli di default per ogni Campo del Dataset"));
        connect(m_create, &QPushButton::clicked, this, &TPageDataS::BtnDataSCreateCtrlClick);
    }
    // Both hooks are public members that get their defaults here, so they can be replaced after
    // construction.
    ChooseFields = [this](const QStringList& names) { return askFields(this, names); };
    ScreenHeight = [this] {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // Returns 0 when no screen at all is known.
        return screen ? screen->geometry().height() : 0;
    };
    ConnectNameEdit(m_name);
    connect(m_dataSet, &QComboBox::currentIndexChanged, this, &TPageDataS::CBDataSDataSetChange);
}

TDataSource* TPageDataS::source() const { return dynamic_cast<TDataSource*>(Component()); }

void TPageDataS::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TDataSource*>(component));
    TDataSource* shown = source();
    m_name->setText(shown ? shown->Name() : QString());
    FillDataSetList(m_dataSet, Host().Designed(), shown ? shown->DataSet() : nullptr);
    // The master data source stays named and bound as the form expects it.
    const bool master = ShowsDataFormMaster();
    m_name->setEnabled(!master);
    m_dataSet->setEnabled(!master);
    if (m_create)
        m_create->setEnabled(master);
}

void TPageDataS::CBDataSDataSetChange()
{
    // The master's dataset is fixed, so any change of its list writes nothing.
    if (ShowsDataFormMaster())
        return;
    Write([this] { source()->SetDataSet(dynamic_cast<TDataSet*>(SelectedComponent(m_dataSet))); });
}

void TPageDataS::BtnDataSCreateCtrlClick()
{
    auto* form = dynamic_cast<TFormNVXChildDataForm*>(Host().Designed());
    if (!ShowsDataFormMaster() || !form)
        return;
    THourglassCursor wait;
    TDataSet* dataSet = source()->DataSet();
    QStringList fields;
    // A missing or closed dataset yields no fields, so nothing is laid out and nothing is marked
    // modified.
    if (dataSet && dataSet->Active())
        fields = ChooseFields(dataSet->FieldNames());
    if (!fields.isEmpty()) {
        CreateFieldControls(*form, *source(), fields, ScreenHeight());
        Host().MarkModified();
    }
    // The tree and the designer take the new controls.
    Host().Reattach();
}
