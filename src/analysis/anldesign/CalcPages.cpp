/*
 * Registers the chart, calculated-fields, master-statistics and mixer pages under their tab names
 * in "TFormANLObjInspect". Each factory builds its page on the host and parent it is given.
 */
#include "analysis/anldesign/CalcPages.h"

#include "analysis/anldesign/PageFunc.h"
#include "analysis/anldesign/PageGraph.h"
#include "analysis/anldesign/PageMCalc.h"
#include "analysis/anldesign/PageMixer.h"

namespace {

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
