/*
 * Registers the string holder, stream holder, crypter and layout saver classes with the class
 * registry, so that streams can create them by name.
 */
#include "core/CoreClasses.h"

#include "core/Crypter.h"
#include "core/LaySaver.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"

#include "platform/classlib/ClassInfo.h"

void registerCoreClasses()
{
    TClassRegistry::registerClass<TStringHolder>();
    TClassRegistry::registerClass<TStreamHolder>();
    TClassRegistry::registerClass<TCrypter>();
    TClassRegistry::registerClass<TLayoutSaver>();
}
