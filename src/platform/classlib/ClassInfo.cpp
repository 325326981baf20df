/*
 * Answers questions about a class by walking its parent chain: inheritance, window status, the
 * full property list and property lookup by name with letter case ignored. Instances come from the
 * stored factory. A process-wide registry maps upper-cased class names to class information under
 * a mutex, so name lookups also ignore case. The registry keeps pointers, so registered
 * information must outlive every lookup.
 */
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/NameCase.h"

#include "platform/classlib/Exceptions.h"

#include <QHash>
#include <mutex>

int TEnumInfo::ordinalOf(const QString& name) const
{
    // Linear scan; the first match wins, so a duplicated name resolves to its lowest ordinal.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TClassInfo::TClassInfo(QString name, const TClassInfo* parent, Factory factory)
    : m_name(std::move(name)), m_parent(parent), m_factory(std::move(factory))
{
}

bool TClassInfo::inheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* c = this; c; c = c->m_parent)
        if (c == &other)
            return true;
    return false;
}

bool TClassInfo::isWindow() const
{
    for (const TClassInfo* c = this; c; c = c->m_parent)
        if (c->m_window)
            return true;
    return false;
}

std::vector<const TPropInfo*> TClassInfo::properties() const
{
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->m_parent)
        chain.push_back(c);
    std::vector<const TPropInfo*> out;
    // Walking the collected chain backwards puts the root's properties first: for Child deriving
    // from Base, all of Base's come before Child's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& p : (*it)->m_props)
            out.push_back(&p);
    return out;
}

const TPropInfo* TClassInfo::findProperty(const QString& name) const
{
    return findProperty(QStringView(name));
}


const TPropInfo* TClassInfo::findProperty(QStringView name) const
{
    // Own properties are searched before the parent's, so a redeclared name shadows the ancestor's
    // property.
    for (const TClassInfo* c = this; c; c = c->m_parent)
        for (const auto& p : c->m_props)
            if (SameNameIgnoringCase(name, p.name))
                return &p;
    return nullptr;
}

TPersistent* TClassInfo::create(TComponent* owner) const
{
    // An empty factory, as given to abstract classes, yields nullptr.
    return m_factory ? m_factory(owner) : nullptr;
}

void TClassInfo::addProperty(TPropInfo info)
{
    m_props.push_back(std::move(info));
}

namespace {
struct Registry {
    std::mutex mutex;
    QHash<QString, const TClassInfo*> byName; // upper-cased name
};
Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

void TClassRegistry::registerClass(const TClassInfo& info)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // QHash::insert replaces an entry with the same upper-cased name, so the last registration
    // wins.
    r.byName.insert(info.name().toUpper(), &info);
}

const TClassInfo* TClassRegistry::find(const QString& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.byName.value(name.toUpper(), nullptr);
}

const TClassInfo& TClassRegistry::get(const QString& name)
{
    if (const TClassInfo* info = find(name))
        return *info;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
}
