#pragma once
// TReader: reads the binary component stream format (see TWriter) back
// into components.
//
// The root record is read into an existing component (or one created from
// the record's class name). Properties are set by name: dotted names walk
// nested objects, names the class does not publish go to its
// DefineProperties. Children are matched by name among the components of
// their owner or created by class name through TClassRegistry, owned by
// the root (or the GetChildOwner of the record that holds them) and placed
// with SetParentComponent. References to components and event handlers are
// resolved once the whole record is read; then Loaded is called on every
// component read, the root first. While they are read, components carry
// csLoading and csReading.
//
// The input is untrusted: every length is checked against the bytes that
// remain, nesting is bounded (TFiler::kMaxNesting), only registered
// classes are created, a window class (TClassInfo::isWindow) is never read
// below the root, and a class filter may narrow what each record may be.
// Every fault raises EReadError (EClassNotFound for an unknown class) with
// a message naming what failed; components created by a read that fails
// are freed again.

#include "platform/classlib/Filer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TClassInfo;
class TCollection;
class TPersistent;
class Variant;
struct TPropInfo;

class TReader : public TFiler {
public:
    // Reads `size` bytes at `data`, which stay valid while the reader lives.
    TReader(const char* data, qsizetype size);
    // Reads a copy of `data` (shared, not duplicated).
    explicit TReader(const QByteArray& data);
    ~TReader() override;

    // --- Records ---
    // Reads the signature and one record into `root`. The record's class
    // must be root's class or one of its ancestors. With `root` nullptr the
    // component is created from the record's class (owned by `newOwner`)
    // and returned; the caller then owns it.
    TComponent* ReadRootComponent(TComponent* root, TComponent* newOwner = nullptr);
    // Raises EReadError ("Invalid stream format") unless "TPF0" follows.
    void ReadSignature();

    // Bytes consumed so far, and the input size.
    qsizetype Position() const { return m_pos; }
    qsizetype Size() const { return m_size; }

    // --- Values (for DefineProperty read procedures) ---
    // The kind of the next value, without consuming it.
    TValueType NextValue() const;
    TValueType ReadValue();
    // True when the next byte ends a list (a Null value).
    bool EndOfList() const;
    void ReadListBegin();
    void ReadListEnd();
    // Int8, Int16, Int32 (and Int64 when it fits 32 bits).
    qint32 ReadInteger();
    qint64 ReadInt64();
    // Any numeric kind, as a double.
    double ReadFloat();
    double ReadSingle() { return ReadFloat(); }
    double ReadDate() { return ReadFloat(); }
    // Currency in 1/10000 units (integers are whole units).
    qint64 ReadCurrency();
    // String, LString or WString.
    QString ReadString();
    QString ReadWideString() { return ReadString(); }
    // Ident (also False, True, Nil and Null as their names).
    QString ReadIdent();
    bool ReadBoolean();
    QStringList ReadSet();
    QByteArray ReadBinary();
    // Any value as a Variant: Nil is Empty, Null is Null, integers of up to
    // 32 bits Integer, Int64 Int64, Extended Double, Lists arrays.
    Variant ReadVariant();
    // Replaces the items of `collection` with those of a Collection value.
    void ReadCollection(TCollection& collection);
    // Skips one value of any kind.
    void SkipValue();
    // A short string: one length byte, then the characters.
    QString ReadStr();

    // --- TFiler ---
    void DefineProperty(const QString& name, const ReadProc& read, const WriteProc& write,
                        bool hasData) override;
    void DefineBinaryProperty(const QString& name, const ReadBinaryProc& read,
                              const WriteBinaryProc& write, bool hasData) override;
    bool IsReader() const override { return true; }

    // Finds top-level components (forms) by name, for references stored as
    // "FormName.ComponentName" that point outside the stream's root.
    using GlobalFinder = std::function<TComponent*(const QString& name)>;
    static void SetGlobalComponentFinder(GlobalFinder finder);

    // For components pasted from outside: a reference resolves only by its
    // last name among the components of the root's owner (never in another
    // window), and one that does not resolve is left empty instead of
    // failing the read.
    void SetLocalReferencesOnly(bool on) { m_localReferencesOnly = on; }
    // Decides, before a record's component is created or filled, whether
    // its class may stand there: `root` tells the root record from those
    // below it. An empty answer accepts; any other text is the reason of
    // the refusal, and the read fails with it.
    using ClassFilter = std::function<QString(const TClassInfo& info, bool root)>;
    void SetClassFilter(ClassFilter filter) { m_classFilter = std::move(filter); }

    // The name the root record carried (the root may have taken another
    // one when its owner already had it).
    const QString& StoredRootName() const { return m_storedRootName; }

private:
    struct Fixup {
        TPersistent* instance;
        const TPropInfo* prop;
        QString value;                // component path or handler name
        const TComponent* component;  // where it was read, for messages
        QString path;                 // collection items and property name
        bool dead = false;
    };
    struct CollectionFrame {
        TCollection* collection;
        QString name;
        int item;
    };

    void readComponentData(TComponent* component);
    void readChild(TComponent* owner, TComponent* parent);
    void readPrefix(int& flags, int& childPos);
    void readProperty(TPersistent& instance);
    void readPropertyValue(TPersistent& instance, const TPropInfo& prop);
    // Remembers on a component whether a reference or event came as nil.
    static void noteNil(TPersistent& instance, const TPropInfo& prop, bool nil);
    void readCollectionValue(TCollection& collection, const QString& propName);
    void addFixup(std::vector<Fixup>& list, TPersistent& instance, const TPropInfo& prop, QString value);
    void resolveFixups();
    TComponent* findReferenced(const QString& path) const;
    void finishLoading();
    void abandon();
    static bool classMatches(const TComponent& component, const QString& className);
    // Fails unless the filter and the window rule let `info` stand there.
    void checkClass(const TClassInfo& info, bool root) const;

    // Byte access; every read goes through need().
    void need(qsizetype count) const;
    unsigned char byteAt(qsizetype offset) const { return static_cast<unsigned char>(m_data[offset]); }
    quint64 readLittleEndian(int bytes);
    QString decodeBytes(qsizetype count);
    [[noreturn]] void fail(const QString& message) const;
    [[noreturn]] void invalidValue(TValueType found) const;
    QString where() const;
    QString pathWithin() const;
    static QString describe(const Fixup& fixup);

    void enter();
    void leave() { --m_depth; }

    QByteArray m_holder;
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    int m_depth = 0;

    // What is being read, for messages.
    const TComponent* m_current = nullptr;
    QString m_propName;
    std::vector<CollectionFrame> m_collections;
    // A defined property being looked for, and whether someone took it.
    QString m_definedName;
    bool m_definedFound = false;

    std::vector<TComponent*> m_loaded;            // in reading order, root first
    std::unordered_set<const TComponent*> m_seen; // components read by this stream
    std::vector<TComponent*> m_created;           // created by this stream
    std::vector<Fixup> m_references;
    bool m_localReferencesOnly = false;
    ClassFilter m_classFilter;
    QString m_storedRootName;
    std::vector<Fixup> m_events;
    // Fixups inside each collection being read: they die when it is cleared.
    std::unordered_map<const TCollection*, std::vector<std::pair<bool, std::size_t>>> m_collectionFixups;
};
