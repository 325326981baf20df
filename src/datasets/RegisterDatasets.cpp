#include "datasets/RegisterDatasets.h"

#include "datasets/DBGrids.h"
#include "datasets/EnhDBCtr.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/ClassInfo.h"

void registerDatasetClasses()
{
    TClassRegistry::registerClass<TEnhQuery>();
    TClassRegistry::registerClass<TDBGrid>();
    TClassRegistry::registerClass<TEnhDBGrid>();
    TClassRegistry::registerClass<TDBGridColumnsWrapper>();
    TClassRegistry::registerClass<TDBDateTimePicker>();
}
