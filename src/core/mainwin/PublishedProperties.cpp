/*
 * Looks up published properties by name through each object's class info and reads or writes them
 * through the property's accessors. Whenever the lookup or the needed accessor fails, missing
 * throws EPropertyMissing.
 */
#include "core/mainwin/PublishedProperties.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/StringList.h"

namespace {

// The message names the object's class, the kind of property wanted and the name asked for.
[[noreturn]] void missing(const TPersistent& object, const QString& name, const char* what)
{
    throw EPropertyMissing(QStringLiteral("%1 has no %2 \"%3\"")
                               .arg(object.classInfo().name(), QString::fromLatin1(what), name));
}

} // namespace

TStringList& PublishedStrings(TPersistent& object, const QString& name)
{
    const TPropInfo* prop = object.classInfo().findProperty(name);
    // The property must be an object property with an accessor, and its object must be a
    // TStringList; if any step fails the result is nullptr and the call raises.
    TStringList* list = prop && prop->kind == TPropKind::Object && prop->object
                            ? dynamic_cast<TStringList*>(prop->object(object))
                            : nullptr;
    if (!list)
        missing(object, name, "published string list");
    return *list;
}

void CopyPublished(const TPersistent& from, TPersistent& to, const QString& name)
{
    const TPropInfo* source = from.classInfo().findProperty(name);
    if (!source || !source->get)
        missing(from, name, "readable published property");
    const TPropInfo* target = to.classInfo().findProperty(name);
    if (!target || !target->set)
        missing(to, name, "writable published property");
    target->set(to, source->get(from));
}

void SetPublished(TPersistent& object, const QString& name, const QVariant& value)
{
    const TPropInfo* prop = object.classInfo().findProperty(name);
    if (!prop || !prop->set)
        missing(object, name, "writable published property");
    prop->set(object, value);
}
