/*
 * Registers the inspector pages shared by the module and data form inspectors. Grid, Label, DataS
 * and Query are registered in both through registerBoth. Panels and MTable exist only in the
 * module inspector.
 */
#include "analysis/anldesign/CommonPages.h"

#include "analysis/anldesign/PageDataS.h"
#include "analysis/anldesign/PageGrid.h"
#include "analysis/anldesign/PageLabel.h"
#include "analysis/anldesign/PageMTable.h"
#include "analysis/anldesign/PagePanels.h"
#include "analysis/anldesign/PageQuery.h"

namespace {

// One page name goes into both inspectors. Each factory passes its TInspectorKind, so one page
// class can serve either inspector.
template <class Page>
void registerBoth(const QString& pageName)
{
    RegisterInspectorPage(kModuleInspector, pageName, [](IInspectorHost& host, QWidget* parent) {
        return new Page(host, TInspectorKind::Module, parent);
    });
    RegisterInspectorPage(kDataFormInspector, pageName, [](IInspectorHost& host, QWidget* parent) {
        return new Page(host, TInspectorKind::DataForm, parent);
    });
}

} // namespace

void registerCommonPages()
{
    registerBoth<TPageGrid>(QStringLiteral("TabSGrid"));
    registerBoth<TPageLabel>(QStringLiteral("TabSLabel"));
    registerBoth<TPageDataS>(QStringLiteral("TabSDataS"));
    registerBoth<TPageQuery>(QStringLiteral("TabSQuery"));
    RegisterInspectorPage(kModuleInspector, QStringLiteral("TabSPanels"),
                          [](IInspectorHost& host, QWidget* parent) { return new TPagePanels(host, parent); });
    RegisterInspectorPage(kModuleInspector, QStringLiteral("TabSMTable"),
                          [](IInspectorHost& host, QWidget* parent) { return new TPageMTable(host, parent); });
}
