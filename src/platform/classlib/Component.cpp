/*
 * Implements components that own other components, find them by name and can be told when a linked
 * component is freed. An owner keeps its children in m_components, in insertion order, and in
 * m_componentsByName under a case-folded key. InsertComponent, RemoveComponent, SetName,
 * DestroyComponents and forgetName keep the two in step and set each child's m_owner. Free
 * notifications are stored on both sides in m_freeNotifies, so either end can drop the link.
 * Destruction runs in a fixed order: mark csDestroying, tell linked components, free owned ones,
 * then leave the owner.
 */
#include "platform/classlib/Component.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Writer.h"

#include <QObject>
#include <algorithm>

QV_DEFINE_CLASS(TComponent, TPersistent, [](TClassBuilder<TComponent>& b) {
    // Name is written in the record header, not as a property; Tag is the
    // one published property every component shares.
    b.integer(QStringLiteral("Tag"), &TComponent::Tag, &TComponent::SetTag, 0);
})

TComponent::TComponent(TComponent* owner)
{
    // The new component has no name yet, so this cannot clash; the owner's Notification sees a
    // component whose derived parts are not yet built.
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Set first, so that DestroyComponents and RemoveComponent give this component no Notification
    // calls while it is torn down.
    m_state |= csDestroying;
    notifyRemoved();
    DestroyComponents();
    // The owner is left last; its RemoveComponent notifies it unless it is itself being destroyed.
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::notifyRemoved()
{
    // Tell everyone that asked; drop the back links so that nobody calls
    // into this component once it is gone.
    auto notifies = std::move(m_freeNotifies);
    // A moved-from vector is valid but unspecified, so clear makes it surely empty.
    m_freeNotifies.clear();
    for (TComponent* other : notifies) {
        auto& theirs = other->m_freeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        other->Notification(this, TOperation::Remove);
    }
}

bool TComponent::IsValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    auto isAlpha = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || c == QLatin1Char('_');
    };
    // A digit may not lead: "1st" is rejected, "_a1" accepted; any non-ASCII character is
    // rejected.
    if (!isAlpha(name[0]))
        return false;
    for (QChar c : name)
        if (!isAlpha(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    return true;
}

void TComponent::SetName(const QString& name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty()) {
        if (!IsValidIdent(name))
            throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(name));
        if (m_owner) {
            TComponent* other = m_owner->FindComponent(name);
            // The clash test allows a change of letter case only: renaming "button1" to "Button1"
            // finds this component itself and goes on.
            if (other && other != this)
                throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
        }
    }
    if (m_owner) {
        // The old key is removed before the new one is inserted, so a rename to the same folded
        // key leaves the entry in place.
        if (!m_name.isEmpty())
            m_owner->m_componentsByName.remove(nameKey(m_name));
        if (!name.isEmpty())
            m_owner->m_componentsByName.insert(nameKey(name), this);
    }
    m_name = name;
    nameChanged();
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_components[std::size_t(index)];
}

int TComponent::ComponentIndex() const
{
    if (!m_owner)
        return -1;
    const auto& list = m_owner->m_components;
    auto it = std::find(list.begin(), list.end(), this);
    // -1 when there is no owner or the owner does not list this component.
    return it == list.end() ? -1 : int(it - list.begin());
}

// The key a name is found by, its letter case folded. Every component a
// stream reads is looked up and named through here, and component names
// are ASCII: their capitals are lowered in place, which is what case
// folding does to ASCII; a name with other characters is folded whole.
QString TComponent::nameKey(const QString& name)
{
    const qsizetype n = name.size();
    const char16_t* chars = QStringView(name).utf16();
    qsizetype firstCapital = -1;
    for (qsizetype i = 0; i < n; ++i) {
        // Any non-ASCII character sends the whole name through full case folding.
        if (chars[i] >= 0x80)
            return name.toCaseFolded();
        if (firstCapital < 0 && chars[i] >= u'A' && chars[i] <= u'Z')
            firstCapital = i;
    }
    // A name without capitals is returned as it is, with no copy.
    if (firstCapital < 0)
        return name;
    QString key(name);
    QChar* out = key.data();
    // Everything before firstCapital is already lowercase, so lowering starts there: "myButton1"
    // gives "mybutton1".
    for (qsizetype i = firstCapital; i < n; ++i)
        if (chars[i] >= u'A' && chars[i] <= u'Z')
            out[i] = QChar(char16_t(chars[i] + (u'a' - u'A')));
    return key;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    return m_componentsByName.value(nameKey(name), nullptr);
}

void TComponent::InsertComponent(TComponent* component)
{
    // Inserting into the current owner again does nothing.
    if (component->m_owner == this)
        return;
    if (!component->m_name.isEmpty()) {
        // The clash check runs before the component leaves its old owner, so a failed insert
        // leaves it where it was.
        TComponent* other = FindComponent(component->m_name);
        if (other)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(component->m_name));
    }
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    m_components.push_back(component);
    if (!component->m_name.isEmpty())
        m_componentsByName.insert(nameKey(component->m_name), component);
    component->m_owner = this;
    Notification(component, TOperation::Insert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(m_components.begin(), m_components.end(), component);
    if (it == m_components.end())
        return;
    m_components.erase(it);
    forgetName(component);
    component->m_owner = nullptr;
    // An owner being destroyed receives no Remove notice for its children.
    if (!(m_state & csDestroying))
        Notification(component, TOperation::Remove);
}

void TComponent::DestroyComponents()
{
    // Children are freed from the back; each m_owner is cleared first, so a child's destructor
    // does not call back into RemoveComponent.
    while (!m_components.empty()) {
        TComponent* last = m_components.back();
        m_components.pop_back();
        forgetName(last);
        last->m_owner = nullptr;
        if (!(m_state & csDestroying))
            Notification(last, TOperation::Remove);
        delete last;
    }
}

void TComponent::forgetName(TComponent* component)
{
    if (component->m_name.isEmpty())
        return;
    auto it = m_componentsByName.find(nameKey(component->m_name));
    // Only the entry that maps to this very component is erased, so another component registered
    // under the same key stays.
    if (it != m_componentsByName.end() && it.value() == component)
        m_componentsByName.erase(it);
}

void TComponent::setStateFlag(TComponentStateFlag flag, bool on)
{
    if (on)
        m_state |= flag;
    else
        m_state &= ~unsigned(flag);
}

void TComponent::FreeNotification(TComponent* other)
{
    // nullptr and links to itself are ignored.
    if (!other || other == this)
        return;
    // Each side records the other at most once, so repeated calls add nothing.
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), other) == m_freeNotifies.end())
        m_freeNotifies.push_back(other);
    if (std::find(other->m_freeNotifies.begin(), other->m_freeNotifies.end(), this) == other->m_freeNotifies.end())
        other->m_freeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    // Both directions of the link are removed, whichever side asked for it.
    if (!other)
        return;
    m_freeNotifies.erase(std::remove(m_freeNotifies.begin(), m_freeNotifies.end(), other), m_freeNotifies.end());
    auto& theirs = other->m_freeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    (void)component;
    (void)operation;
}

void TComponent::Loaded()
{
    setStateFlag(csLoading, false);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    (void)proc;
    (void)root;
}

const std::any* TComponent::findHandler(const QString& name) const
{
    auto it = m_handlers.find(name.toUpper());
    return it == m_handlers.end() ? nullptr : &it->second;
}

void TComponent::DefineProperties(TFiler& filer)
{
    // Left and top are 16-bit halves of DesignInfo.
    auto left = [this] { return qint16(quint32(m_designInfo) & 0xFFFFu); };
    auto top = [this] { return qint16(quint32(m_designInfo) >> 16); };
    auto setHalves = [this](qint16 l, qint16 t) {
        // Left in the low half, Top in the high half: Left -1 and Top 2 give 0x0002FFFF.
        m_designInfo = qint32((quint32(quint16(t)) << 16) | quint32(quint16(l)));
    };
    // Each reader replaces one half and keeps the other; the last argument is whether that half is
    // nonzero.
    filer.DefineProperty(
        QStringLiteral("Left"), [=](TReader& r) { setHalves(qint16(r.ReadInteger()), top()); },
        [=](TWriter& w) { w.WriteInteger(left()); }, left() != 0);
    filer.DefineProperty(
        QStringLiteral("Top"), [=](TReader& r) { setHalves(left(), qint16(r.ReadInteger())); },
        [=](TWriter& w) { w.WriteInteger(top()); }, top() != 0);
}

void TComponent::NoteReadAsNil(const TPropInfo* prop, bool nil)
{
    const auto at = std::find(m_readAsNil.begin(), m_readAsNil.end(), prop);
    // The list holds each property at most once; marking twice or unmarking an absent one changes
    // nothing.
    if (nil && at == m_readAsNil.end())
        m_readAsNil.push_back(prop);
    else if (!nil && at != m_readAsNil.end())
        m_readAsNil.erase(at);
}

bool TComponent::ReadAsNil(const TPropInfo* prop) const
{
    return std::find(m_readAsNil.begin(), m_readAsNil.end(), prop) != m_readAsNil.end();
}
