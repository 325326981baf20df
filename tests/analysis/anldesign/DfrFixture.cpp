/*
 * Sets up the shared state for data form inspector tests. The constructor registers every
 * component class the tests use, sends UI requests to the scripted service for as long as the
 * fixture lives, and builds a data form without its controls panel at a fixed 480 by 360 size.
 * addTableSource hangs a memory table and a data source off the form, so the form owns and frees
 * both. The destructor drops the form and pumps events while the UI override is still alive.
 */
#include "DfrFixture.h"

#include "components/controls/RegisterSmallControls.h"
#include "components/designer/DsgnRunT.h"
#include "components/trees/RegisterTrees.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>

void RegisterDfrTestClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerDbEngineClasses();
    registerFieldClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerChildWinClasses();
    registerMemoTableClass();
    registerDesignerClasses();
    registerDataFormClasses();
}

void processEvents()
{
    // Five passes, so events posted while earlier ones are handled also get to run.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

DfrFixture::DfrFixture()
{
    RegisterDfrTestClasses();
    // The override is made before the form, so UI calls made while the form is built already go to
    // `ui`.
    uiOverride = std::make_unique<TUiServiceOverride>(ui);
    form = std::make_unique<TFormNVXChildDataForm>();
    // The controls panel is deleted outright, so every test starts from a form that lacks it.
    delete form->PanelControls();
    form->SetBounds(0, 0, 480, 360);
}

DfrFixture::~DfrFixture()
{
    // The form is released explicitly here rather than by member destruction, so the override is
    // still in place while it and its owned components go.
    form.reset();
    processEvents();
}

TDataSource* DfrFixture::addTableSource(const QString& tableName, const QString& sourceName)
{
    // The form owns the table and the source, so neither needs a separate delete. The table is
    // never opened here.
    auto* table = new TMemoTable(form.get());
    table->SetName(tableName);
    table->FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0);
    table->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    table->FieldDefs().Add(QStringLiteral("NOTES"), ftMemo, 0);
    // The fields are rebuilt from the three definitions just added, so ID, NAME and NOTES exist
    // while the table is still closed.
    table->RebuildFields();
    auto* source = new TDataSource(form.get());
    source->SetName(sourceName);
    source->SetDataSet(table);
    // Only the source is returned; the table can be reached through its DataSet().
    return source;
}
