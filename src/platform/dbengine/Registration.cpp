/*
 * Class library registration runs first, the four data-access classes follow, and the field
 * classes are registered last through their own function.
 */
#include "platform/dbengine/Registration.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

void registerDbEngineClasses()
{
    registerClasslibClasses();
    TClassRegistry::registerClass<TDatabase>();
    TClassRegistry::registerClass<TQuery>();
    TClassRegistry::registerClass<TTable>();
    TClassRegistry::registerClass<TDataSource>();
    registerFieldClasses();
}
