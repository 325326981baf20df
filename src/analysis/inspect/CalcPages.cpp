/*
 * Registers the four calculation pages of the inspector window "TFormANLObjInspect", each under
 * its tab name, with a factory that builds the page for a given host and parent.
 */
#include "analysis/inspect/CalcPages.h"

#include "analysis/inspect/PageFunc.h"
#include "analysis/inspect/PageGraph.h"
#include "analysis/inspect/PageMCalc.h"
#include "analysis/inspect/PageMixer.h"

namespace {

// Page must have a constructor taking the inspector host and a parent widget; the factory returns
// it as a TInspectorPage.
template <class Page>
void registerPage(const char* name)
{
    RegisterInspectorPage(QStringLiteral("TFormANLObjInspect"), QString::fromLatin1(name),
                          [](IInspectorHost& host, QWidget* parent) -> TInspectorPage* { return new Page(host, parent); });
}

} // namespace

void registerCalcPages()
{
    registerPage<TPageGraph>("TabSGraph");
    registerPage<TPageFunc>("TabSDBFunc");
    registerPage<TPageMCalc>("TabSMasterCalc");
    registerPage<TPageMixer>("TabSMixerDati");
}
