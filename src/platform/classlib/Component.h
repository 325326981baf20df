#pragma once
// TComponent: a named, owned object of the class-library layer. Components
// form an ownership tree (the owner frees what it owns, in reverse creation
// order), carry a Name unique among their owner's components (letter case
// ignored), a Tag, and take part in component streams.
//
// TComponent is a mixin, not a QObject, so that widgets can be components
// too: a control derives from its Qt widget class and TComponent, see
// TQtComponent below. Non-visual components derive from TComponent alone.

#include "platform/classlib/Persistent.h"

#include <QHash>
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

class QObject;
struct TPropInfo;

enum class TOperation { Insert, Remove };

// Component state flags (a bit set).
enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,    // being read from a stream: setters must not act
    csReading = 1u << 1,
    csWriting = 1u << 2,    // being written to a stream
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,  // placed in a run-time designer
    csUpdating = 1u << 5,
};

class TComponent : public TPersistent {
    QV_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner = nullptr);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    // --- Name and tag ---
    const QString& Name() const { return m_name; }
    // Raises EComponentError when the name is not a valid identifier or
    // another component of the same owner already has it (case ignored).
    // An empty name is always allowed.
    void SetName(const QString& name);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Where a designer placed a non-visual component: left in the low 16
    // bits, top in the high 16 bits. Streams keep it as the defined
    // properties "Left" and "Top" (written when not zero).
    qint32 DesignInfo() const { return m_designInfo; }
    void SetDesignInfo(qint32 info) { m_designInfo = info; }

    // --- Ownership ---
    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return int(m_components.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const; // position among the owner's components, -1 without owner
    // The owned component of that name (case ignored), or nullptr.
    TComponent* FindComponent(const QString& name) const;
    // Moves a component under this owner (removing it from its old one).
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last created first.
    void DestroyComponents();

    // --- State ---
    unsigned ComponentState() const { return m_state; }
    bool isLoading() const { return m_state & csLoading; }
    bool isWriting() const { return m_state & csWriting; }
    bool isDestroying() const { return m_state & csDestroying; }
    bool isDesigning() const { return m_state & csDesigning; }
    void setStateFlag(TComponentStateFlag flag, bool on);

    // --- Removal notification ---
    // `other` is told (Notification with Remove) when this component is
    // freed; the link is dropped in both directions when either side goes.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    // Called on the owner when a component is inserted or removed, and on
    // every component registered through FreeNotification when it is freed.
    virtual void Notification(TComponent* component, TOperation operation);

    // --- Streaming hooks ---
    // Called once after the whole stream (and its references) was read.
    virtual void Loaded();
    // The components written as children of this one in a stream (forms and
    // container controls list their controls, then owned non-visual ones).
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
    // The owner and the parent of children read for this component.
    virtual TComponent* GetChildOwner() { return nullptr; } // nullptr: the stream's root
    virtual TComponent* GetChildParent() { return this; }
    // The parent a child control is placed in while reading.
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    // A stream asks to place `child` at position `order` among this
    // component's children (records written with a child position).
    virtual void SetChildOrder(TComponent* child, int order) { (void)child; (void)order; }
    // Defines "Left" and "Top" from DesignInfo. Classes that define data of
    // their own call this first.
    void DefineProperties(TFiler& filer) override;
    virtual TComponent* GetParentComponent() const { return nullptr; }
    bool HasParent() const { return GetParentComponent() != nullptr; }
    // A reference or event property that a stream gave as nil (or empty):
    // the writer writes it as nil again while it is nil, so that reading
    // the written stream into a component whose design sets it (a form's
    // handlers, a report's bound dataset) gives nil again, not the design.
    void NoteReadAsNil(const TPropInfo* prop, bool nil);
    bool ReadAsNil(const TPropInfo* prop) const;

    // --- Event handlers by name ---
    // A form publishes its handlers here; event properties read from a
    // stream are bound by handler name through the root's table.
    template <class... Args>
    void registerHandler(const QString& name, std::function<void(Args...)> handler)
    {
        m_handlers[name.toUpper()] = std::move(handler);
    }
    // The same for any callable, the event's argument types given:
    // registerHandler<TComponent*>("BtnOkClick", [this](TComponent* s) {...}).
    template <class... Args, class F>
        requires(!std::is_same_v<std::decay_t<F>, std::function<void(Args...)>>)
    void registerHandler(const QString& name, F&& handler)
    {
        m_handlers[name.toUpper()] = std::function<void(Args...)>(std::forward<F>(handler));
    }
    // A form's table of notify handlers by name, published in one call:
    // registerNotifyHandlers<TMyForm>({{"BtnOkClick", &TMyForm::BtnOkClick}, ...}).
    template <class Self>
    struct TNamedNotify {
        const char* name;
        void (Self::*handler)(TObject*);
    };
    template <class Self, class Table>
    void registerNotifyHandlers(const Table& table)
    {
        Self* self = static_cast<Self*>(this);
        for (const TNamedNotify<Self>& entry : table) {
            auto handler = entry.handler;
            registerHandler<TObject*>(QString::fromLatin1(entry.name),
                                      [self, handler](TObject* sender) { (self->*handler)(sender); });
        }
    }
    // The handler stored under `name` (case ignored), or nullptr.
    const std::any* findHandler(const QString& name) const;

    // The Qt object this component is, when it is one (widgets, timers).
    virtual QObject* asQObject() { return nullptr; }

    // A valid component name: a letter or "_" followed by letters, digits and "_".
    static bool IsValidIdent(const QString& name);

protected:
    // Lets subclasses react when the name changes (after validation).
    virtual void nameChanged() {}

    // Points one of this component's references at `value`: from now on
    // this component is told when `value` is freed, and no longer about
    // the component referenced before.
    template <class T>
    void setReference(T*& reference, T* value)
    {
        if (reference == value)
            return;
        if (reference)
            reference->RemoveFreeNotification(this);
        reference = value;
        if (reference)
            reference->FreeNotification(this);
    }

private:
    void notifyRemoved();
    static QString nameKey(const QString& name);
    void forgetName(TComponent* component);

    QString m_name;
    int m_tag = 0;
    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    QHash<QString, TComponent*> m_componentsByName; // case-folded name -> owned component
    qint32 m_designInfo = 0;
    std::vector<TComponent*> m_freeNotifies;
    unsigned m_state = 0;
    std::map<QString, std::any> m_handlers;
    std::vector<const TPropInfo*> m_readAsNil;
};

// A component that is also a Qt object: TQtComponent<QPushButton>. Its
// objectName follows the component Name.
template <class QtBase>
class TQtComponent : public QtBase, public TComponent {
public:
    explicit TQtComponent(TComponent* owner = nullptr) : QtBase(nullptr), TComponent(owner) {}
    QObject* asQObject() override { return this; }

protected:
    void nameChanged() override { QtBase::setObjectName(Name()); }
};
