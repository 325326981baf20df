/*
 * Registers TSystemInformation and TURLLabel with TClassRegistry, so component streams can create
 * them by class name.
 */
#include "core/sysinfo/RegisterSysinfo.h"

#include "core/sysinfo/Sysinfo.h"
#include "core/sysinfo/URLLabel.h"
#include "platform/classlib/ClassInfo.h"

void registerSysinfoClasses()
{
    TClassRegistry::registerClass<TSystemInformation>();
    TClassRegistry::registerClass<TURLLabel>();
}
