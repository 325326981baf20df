#pragma once
// Class information of persistent classes: the published properties of a
// class in declaration order (name, kind, default, getter, setter), its
// parent class and, for components, a factory. The component stream
// writer and reader work only through this table, so the names declared
// here are part of the stored file formats.
//
// A class declares QV_CLASS(TMyClass) in its body and defines the table in
// its source file:
//
//   QV_DEFINE_CLASS(TMyClass, TComponent, [](auto& b) {
//       b.integer("Width", &TMyClass::Width, &TMyClass::SetWidth, 100);
//       b.string("Caption", &TMyClass::Caption, &TMyClass::SetCaption);
//       b.strings("SQL", &TMyClass::SQL);
//       b.event("OnChange", &TMyClass::OnChange);
//   })
//
// and registers it once (TClassRegistry::registerClass) where classes that
// may be created by name from a stream are registered.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class TCollection;
class Variant;

// How a published property is stored.
enum class TPropKind {
    Integer,   // 32-bit; written as the smallest integer value kind
    Int64,     // written as 64-bit only when it does not fit 32 bits
    Float,     // double in memory, 80-bit extended in streams
    Single,    // 4-byte float
    Currency,  // value * 10000 as 64-bit integer (QVariant qint64)
    Date,      // TDateTime (days since 1899-12-30) as an 8-byte double
    String,    // short string up to 255 bytes, long string beyond
    WideString,
    Boolean,
    Enum,      // ordinal (int) stored as an identifier from TEnumInfo
    Set,       // bit mask (quint32, bit i = ordinal i) stored as identifiers
    IntIdent,  // integer that has identifiers for some values (colours, cursors)
    Object,    // owned nested persistent (Font): its properties are "Font.Name"...
               // (a TStringList stores its lines as the defined "SQL.Strings")
    Collection,// owned TCollection
    Component, // reference to another component, stored by name
    Event,     // handler name, bound through the root's handler table
    Variant,   // a Variant (QVariant holding it); not written while Empty
};

// Names of an enumeration's values by ordinal.
struct TEnumInfo {
    QString typeName;
    QStringList names;
    int ordinalOf(const QString& name) const; // case ignored; -1 when unknown
};

// Identifier mapping of an integer property kind (colours, cursors).
struct TIdentMap {
    std::function<std::optional<QString>(int)> toIdent;
    std::function<std::optional<int>(const QString&)> fromIdent;
};

struct TPropInfo {
    QString name;
    TPropKind kind = TPropKind::Integer;

    // Scalar kinds: the value as QVariant (int, qint64, double, QString,
    // bool, quint32 for sets).
    std::function<QVariant(const TPersistent&)> get;
    std::function<void(TPersistent&, const QVariant&)> set;
    // The declared default; a property equal to it is not written. A
    // property without default is always written (strings: empty default).
    std::optional<QVariant> defaultValue;

    const TEnumInfo* enumInfo = nullptr; // Enum, Set
    const TIdentMap* identMap = nullptr; // IntIdent

    // Object, Collection: the owned sub-object.
    std::function<TPersistent*(TPersistent&)> object;

    // Component references.
    std::function<TComponent*(const TPersistent&)> getComponent;
    std::function<void(TPersistent&, TComponent*)> setComponent;

    // Events: the stored handler name, and binding by name (root = the
    // component whose handler table is searched). Binding returns false
    // when the root has no such handler or it has another signature.
    std::function<QString(const TPersistent&)> getHandler;
    std::function<bool(TPersistent&, const QString&, const TComponent* root)> bindHandler;

    // Optional "stored" test: false means never written.
    std::function<bool(const TPersistent&)> stored;
};

class TClassInfo {
public:
    using Factory = std::function<TPersistent*(TComponent* owner)>;

    TClassInfo(QString name, const TClassInfo* parent, Factory factory);

    const QString& name() const { return m_name; }
    const TClassInfo* parent() const { return m_parent; }
    bool inheritsFrom(const TClassInfo& other) const;
    // Whether the class, or one of its ancestors, is a window of its own
    // (a form): streams never read one as a part of another component.
    bool isWindow() const;
    void markWindow() { m_window = true; }

    // Own properties in declaration order.
    const std::vector<TPropInfo>& ownProperties() const { return m_props; }
    // All properties, the root class's first, each in declaration order.
    std::vector<const TPropInfo*> properties() const;
    // By name, letter case ignored, searching parents; nullptr when absent.
    const TPropInfo* findProperty(const QString& name) const;
    const TPropInfo* findProperty(QStringView name) const;

    bool canCreate() const { return bool(m_factory); }
    // A new instance (components get `owner`); nullptr for abstract classes.
    TPersistent* create(TComponent* owner = nullptr) const;

    void addProperty(TPropInfo info);

private:
    QString m_name;
    const TClassInfo* m_parent;
    Factory m_factory;
    std::vector<TPropInfo> m_props;
    bool m_window = false;
};

// Class name -> class information, for the classes a stream may create.
class TClassRegistry {
public:
    static void registerClass(const TClassInfo& info);
    template <class T>
    static void registerClass() { registerClass(T::staticClassInfo()); }
    // nullptr when the name (case ignored) is not registered.
    static const TClassInfo* find(const QString& name);
    // Raises EClassNotFound ("Class X not found").
    static const TClassInfo& get(const QString& name);
};

namespace qv_detail {

// The class that declares a member (function or data).
template <class M>
struct MemberClass;
template <class R, class C>
struct MemberClass<R C::*> {
    using type = C;
};
template <class R, class C>
struct MemberClass<R (C::*)() const> {
    using type = C;
};
template <class R, class C>
struct MemberClass<R (C::*)()> {
    using type = C;
};
template <class R, class A, class C>
struct MemberClass<R (C::*)(A)> {
    using type = C;
};

// The class accessors cast a TPersistent to: the class that declares the
// member when it is persistent, so that every class publishing a base
// class's member shares one accessor (one instantiation instead of one per
// class); otherwise the class being described.
template <class T, class M>
using AccessClass = std::conditional_t<std::is_base_of_v<TPersistent, typename MemberClass<M>::type>
                                           && std::is_base_of_v<typename MemberClass<M>::type, T>,
                                       typename MemberClass<M>::type, T>;

template <class C>
C& as(TPersistent& o)
{
    return static_cast<C&>(o);
}
template <class C>
const C& as(const TPersistent& o)
{
    return static_cast<const C&>(o);
}

template <class C, class V, class G>
std::function<QVariant(const TPersistent&)> valueGetter(G get)
{
    return [get](const TPersistent& o) { return QVariant::fromValue(V((as<C>(o).*get)())); };
}
template <class C, class V, class S>
std::function<void(TPersistent&, const QVariant&)> valueSetter(S set)
{
    return [set](TPersistent& o, const QVariant& v) { (as<C>(o).*set)(v.value<V>()); };
}
template <class C, class E, class G>
std::function<QVariant(const TPersistent&)> ordinalGetter(G get)
{
    return [get](const TPersistent& o) { return QVariant(int((as<C>(o).*get)())); };
}
template <class C, class E, class S>
std::function<void(TPersistent&, const QVariant&)> ordinalSetter(S set)
{
    return [set](TPersistent& o, const QVariant& v) { (as<C>(o).*set)(E(v.toInt())); };
}
template <class C, class G>
std::function<TPersistent*(TPersistent&)> objectGetter(G get)
{
    return [get](TPersistent& o) -> TPersistent* { return (as<C>(o).*get)(); };
}
template <class C, class G>
std::function<TComponent*(const TPersistent&)> componentGetter(G get)
{
    return [get](const TPersistent& o) -> TComponent* { return (as<C>(o).*get)(); };
}
template <class C, class Target, class S>
std::function<void(TPersistent&, TComponent*)> componentSetter(S set)
{
    return [set](TPersistent& o, TComponent* c) {
        if (c == nullptr) {
            (as<C>(o).*set)(nullptr);
            return;
        }
        Target* typed = dynamic_cast<Target*>(c);
        if (typed == nullptr)
            throw EConvertError(QStringLiteral("Invalid property value")); // the reader reports it
        (as<C>(o).*set)(typed);
    };
}
template <class C, class M, class... Args>
void eventAccessors(TPropInfo& p, M member)
{
    p.getHandler = [member](const TPersistent& o) { return (as<C>(o).*member).handlerName(); };
    p.bindHandler = [member](TPersistent& o, const QString& handler, const TComponent* root) {
        auto& ev = as<C>(o).*member;
        if (handler.isEmpty()) {
            ev.clear();
            return true;
        }
        const std::any* any = root ? root->findHandler(handler) : nullptr;
        if (any == nullptr)
            return false;
        const auto* fn = std::any_cast<std::function<void(Args...)>>(any);
        if (fn == nullptr)
            return false;
        ev.bind(handler, *fn);
        return true;
    };
}

} // namespace qv_detail

// Typed declaration of published properties for class T. Getters and
// setters are member functions of T or of a base class of T.
template <class T>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : m_info(info) {}

    // The class is a window of its own (see TClassInfo::isWindow).
    TClassBuilder& window()
    {
        m_info.markWindow();
        return *this;
    }

    template <class G, class S>
    TClassBuilder& integer(const QString& name, G get, S set, std::optional<int> def = 0)
    {
        return scalar<int>(name, TPropKind::Integer, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& int64(const QString& name, G get, S set, std::optional<qint64> def = 0)
    {
        return scalar<qint64>(name, TPropKind::Int64, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& floating(const QString& name, G get, S set, std::optional<double> def = 0.0)
    {
        return scalar<double>(name, TPropKind::Float, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& single(const QString& name, G get, S set, std::optional<double> def = 0.0)
    {
        return scalar<double>(name, TPropKind::Single, get, set, def);
    }
    // Currency in units of 1/10000.
    template <class G, class S>
    TClassBuilder& currency(const QString& name, G get, S set, std::optional<qint64> def = 0)
    {
        return scalar<qint64>(name, TPropKind::Currency, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& date(const QString& name, G get, S set, std::optional<double> def = 0.0)
    {
        return scalar<double>(name, TPropKind::Date, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& string(const QString& name, G get, S set, std::optional<QString> def = QString())
    {
        return scalar<QString>(name, TPropKind::String, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& wideString(const QString& name, G get, S set, std::optional<QString> def = QString())
    {
        return scalar<QString>(name, TPropKind::WideString, get, set, def);
    }
    template <class G, class S>
    TClassBuilder& boolean(const QString& name, G get, S set, std::optional<bool> def = false)
    {
        return scalar<bool>(name, TPropKind::Boolean, get, set, def);
    }
    // Enumerations are read and written by ordinal; E may be an enum type or int.
    template <class E, class G, class S>
    TClassBuilder& enumeration(const QString& name, const TEnumInfo& names, G get, S set, std::optional<E> def)
    {
        TPropInfo p = base(name, TPropKind::Enum);
        p.enumInfo = &names;
        p.get = qv_detail::ordinalGetter<qv_detail::AccessClass<T, G>, E>(get);
        p.set = qv_detail::ordinalSetter<qv_detail::AccessClass<T, S>, E>(set);
        if (def)
            p.defaultValue = QVariant(int(*def));
        return add(std::move(p));
    }
    // Sets as bit masks (bit i = ordinal i of `names`).
    template <class G, class S>
    TClassBuilder& set(const QString& name, const TEnumInfo& names, G get, S setter,
                       std::optional<quint32> def = 0u)
    {
        TPropInfo p = base(name, TPropKind::Set);
        p.enumInfo = &names;
        p.get = qv_detail::valueGetter<qv_detail::AccessClass<T, G>, quint32>(get);
        p.set = qv_detail::valueSetter<qv_detail::AccessClass<T, S>, quint32>(setter);
        if (def)
            p.defaultValue = QVariant(*def);
        return add(std::move(p));
    }
    // Integers with identifiers (colours: clRed ...).
    template <class G, class S>
    TClassBuilder& intIdent(const QString& name, const TIdentMap& map, G get, S set, std::optional<int> def)
    {
        scalar<int>(name, TPropKind::IntIdent, get, set, def);
        m_info_last().identMap = &map;
        return *this;
    }
    // A Variant value (parameter values): G returns and S takes a Variant.
    // The user's source includes Variant.h.
    template <class G, class S>
    TClassBuilder& variant(const QString& name, G get, S set)
    {
        return scalar<Variant>(name, TPropKind::Variant, get, set, std::nullopt);
    }
    // An owned nested persistent, such as Font.
    template <class O, class GC>
    TClassBuilder& object(const QString& name, O* (GC::*get)())
    {
        using G = O* (GC::*)();
        TPropInfo p = base(name, TPropKind::Object);
        p.object = qv_detail::objectGetter<qv_detail::AccessClass<T, G>>(get);
        return add(std::move(p));
    }
    // An owned string list, stored as "<name>.Strings".
    template <class GC>
    TClassBuilder& strings(const QString& name, TStringList* (GC::*get)())
    {
        return object<TStringList>(name, get);
    }
    template <class C, class GC>
    TClassBuilder& collection(const QString& name, C* (GC::*get)())
    {
        using G = C* (GC::*)();
        TPropInfo p = base(name, TPropKind::Collection);
        p.object = qv_detail::objectGetter<qv_detail::AccessClass<T, G>>(get);
        return add(std::move(p));
    }
    // A reference to another component of class C (or derived).
    template <class C, class GC, class SC>
    TClassBuilder& component(const QString& name, C* (GC::*get)() const, void (SC::*set)(C*))
    {
        using G = C* (GC::*)() const;
        using S = void (SC::*)(C*);
        TPropInfo p = base(name, TPropKind::Component);
        p.getComponent = qv_detail::componentGetter<qv_detail::AccessClass<T, G>>(get);
        p.setComponent = qv_detail::componentSetter<qv_detail::AccessClass<T, S>, C>(set);
        return add(std::move(p));
    }
    template <class... Args, class C>
    TClassBuilder& event(const QString& name, TEvent<Args...> C::*member)
    {
        using M = TEvent<Args...> C::*;
        TPropInfo p = base(name, TPropKind::Event);
        qv_detail::eventAccessors<qv_detail::AccessClass<T, M>, M, Args...>(p, member);
        return add(std::move(p));
    }

    // Marks the last declared property as written only when `pred` holds.
    TClassBuilder& storedWhen(std::function<bool(const T&)> pred)
    {
        m_info_last().stored = [pred](const TPersistent& o) { return pred(static_cast<const T&>(o)); };
        return *this;
    }

private:
    TPropInfo base(const QString& name, TPropKind kind)
    {
        TPropInfo p;
        p.name = name;
        p.kind = kind;
        return p;
    }
    TClassBuilder& add(TPropInfo p)
    {
        m_info.addProperty(std::move(p));
        return *this;
    }
    TPropInfo& m_info_last();

    template <class V, class G, class S>
    TClassBuilder& scalar(const QString& name, TPropKind kind, G get, S set, std::optional<V> def)
    {
        TPropInfo p = base(name, kind);
        p.get = qv_detail::valueGetter<qv_detail::AccessClass<T, G>, V>(get);
        p.set = qv_detail::valueSetter<qv_detail::AccessClass<T, S>, V>(set);
        if (def)
            p.defaultValue = QVariant::fromValue(*def);
        return add(std::move(p));
    }

    TClassInfo& m_info;
};

// Defines T::staticClassInfo(): the class information, built on first use.
// Parent is the nearest persistent base class; the factory creates T with
// an owner when T is a component that is not abstract.
#define QV_DEFINE_CLASS(Class, Parent, ...)                                        \
    const TClassInfo& Class::staticClassInfo()                                     \
    {                                                                              \
        static const TClassInfo info = [] {                                        \
            TClassInfo i(QStringLiteral(#Class), &Parent::staticClassInfo(),       \
                         qv_detail::factoryFor<Class>());                          \
            TClassBuilder<Class> b(i);                                             \
            auto declare = __VA_ARGS__;                                            \
            declare(b);                                                            \
            return i;                                                              \
        }();                                                                       \
        return info;                                                               \
    }

// The same for a class without published properties of its own.
#define QV_DEFINE_CLASS_NOPROPS(Class, Parent) \
    QV_DEFINE_CLASS(Class, Parent, [](TClassBuilder<Class>&) {})

namespace qv_detail {
template <class T>
TClassInfo::Factory factoryFor()
{
    if constexpr (std::is_abstract_v<T>) {
        return {};
    } else if constexpr (std::is_constructible_v<T, TComponent*>) {
        return [](TComponent* owner) -> TPersistent* { return new T(owner); };
    } else if constexpr (std::is_default_constructible_v<T>) {
        return [](TComponent*) -> TPersistent* { return new T(); };
    } else if constexpr (std::is_constructible_v<T, TCollection*>) {
        // Collection items that take their collection: created outside any.
        return [](TComponent*) -> TPersistent* { return new T(static_cast<TCollection*>(nullptr)); };
    } else {
        return {};
    }
}
} // namespace qv_detail

template <class T>
TPropInfo& TClassBuilder<T>::m_info_last()
{
    return const_cast<TPropInfo&>(m_info.ownProperties().back());
}
