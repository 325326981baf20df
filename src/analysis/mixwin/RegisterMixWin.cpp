/*
 * Registers the analysis classes, then the three mixing windows with the class registry, so that
 * they can be created from their class names.
 */
#include "analysis/mixwin/RegisterMixWin.h"

#include "analysis/AnalysisRegistration.h"
#include "analysis/mixwin/FChlCalc.h"
#include "analysis/mixwin/FChlMixer.h"
#include "analysis/mixwin/FChlStat.h"
#include "platform/classlib/ClassInfo.h"

void registerMixWinClasses()
{
    registerAnalysisClasses();
    TClassRegistry::registerClass<TFormNVXChildMixer>();
    TClassRegistry::registerClass<TFormNVXChildCalcFields>();
    TClassRegistry::registerClass<TFormNVXChildStatistics>();
}
