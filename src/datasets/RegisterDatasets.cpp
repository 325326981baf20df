/*
 * Makes the dataset module's classes known to TClassRegistry, one registerClass call per class:
 * the enhanced query, the grids and their columns wrapper, the date picker, the data-aware
 * controls held by data forms, and the table and query windows. Nothing is passed or returned;
 * each class is named only by its template argument.
 */
#include "datasets/RegisterDatasets.h"

#include "datasets/DBCtrls.h"
#include "datasets/DBGrids.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/DBNavigator.h"
#include "datasets/EnhDBCtr.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FChlDSet.h"
#include "datasets/FQueries.h"
#include "datasets/FTables.h"
#include "platform/classlib/ClassInfo.h"

void registerDatasetClasses()
{
    TClassRegistry::registerClass<TEnhQuery>();
    TClassRegistry::registerClass<TDBGrid>();
    TClassRegistry::registerClass<TEnhDBGrid>();
    TClassRegistry::registerClass<TDBGridColumnsWrapper>();
    TClassRegistry::registerClass<TDBDateTimePicker>();
    // The data-aware controls that data forms hold.
    TClassRegistry::registerClass<TDBNavigator>();
    TClassRegistry::registerClass<TDBText>();
    TClassRegistry::registerClass<TDBEdit>();
    TClassRegistry::registerClass<TDBMemo>();
    TClassRegistry::registerClass<TDBCheckBox>();
    TClassRegistry::registerClass<TDBImage>();
    TClassRegistry::registerClass<TDBComboBox>();
    TClassRegistry::registerClass<TDBLookupComboBox>();
    // The table and query windows, which the main window opens by class name.
    TClassRegistry::registerClass<TFormNVXChildDataSet>();
    TClassRegistry::registerClass<TFormNVXChildTable>();
    TClassRegistry::registerClass<TFormNVXChildQuery>();
}
