/*
 * Registers the record painter and the mail sender with the class registry, then the Excel export
 * classes.
 */
#include "reports/RegisterReports.h"

#include "platform/classlib/ClassInfo.h"
#include "reports/DBRecPnt.h"
#include "reports/ExcelExp.h"
#include "reports/MAPISend.h"

void RegisterReportsClasses()
{
    TClassRegistry::registerClass<TDBRecordPainter>();
    TClassRegistry::registerClass<TMAPISender>();
    registerExcelExportClasses();
}
