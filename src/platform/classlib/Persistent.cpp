/*
 * Gives TPersistent its root class information and the default Assign, which walks the published
 * properties of the class information and copies each one according to its kind.
 */
#include "platform/classlib/Persistent.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

const TClassInfo& TPersistent::staticClassInfo()
{
    // A function-local static, built on the first call and returned by reference after that.
    static const TClassInfo info(QStringLiteral("TPersistent"), nullptr, {});
    return info;
}

QString TPersistent::ClassName() const
{
    return classInfo().name();
}

bool TPersistent::InheritsFrom(const TClassInfo& other) const
{
    return classInfo().inheritsFrom(other);
}

void TPersistent::Assign(const TPersistent& source)
{
    // Class information is compared by address, so only the exact same most derived class passes;
    // a subclass and its base are refused.
    if (&source.classInfo() != &classInfo())
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(source.ClassName(), ClassName()));
    for (const TPropInfo* p : classInfo().properties()) {
        switch (p->kind) {
        case TPropKind::Object:
        case TPropKind::Collection: {
            // Nested objects and collections are assigned in place, recursively, and skipped when
            // either side has none; components are copied as references.
            auto* mine = p->object(*this);
            auto* theirs = p->object(const_cast<TPersistent&>(source));
            if (mine && theirs)
                mine->Assign(*theirs);
            break;
        }
        case TPropKind::Component:
            p->setComponent(*this, p->getComponent(source));
            break;
        case TPropKind::Event:
            break; // handlers belong to their form
        default:
            p->set(*this, p->get(source));
            break;
        }
    }
}
