/*
 * Registers TDBFieldsCalc, TDBStatistiCalc, TDBMasterStatCalc and TDBDatasetMixer with
 * TClassRegistry, so component streams can hold them.
 */
#include "analysis/AnalysisRegistration.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"

void registerAnalysisClasses()
{
    TClassRegistry::registerClass<TDBFieldsCalc>();
    TClassRegistry::registerClass<TDBStatistiCalc>();
    TClassRegistry::registerClass<TDBMasterStatCalc>();
    TClassRegistry::registerClass<TDBDatasetMixer>();
}
