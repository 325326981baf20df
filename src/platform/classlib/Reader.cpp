/*
 * Reads a binary component stream into a tree of components: a signature, then a record per
 * component holding its class name, its name, its properties and its child records, each value led
 * by a kind byte. ReadRootComponent finds or creates the root, and readComponentData, readChild,
 * readProperty, readPropertyValue and readCollectionValue then recurse through the records while
 * sharing the read position m_pos, the current component, the current property name and a stack of
 * collection frames. References to components and event handlers are kept as fixups and resolved
 * only once the whole tree has been read, after which Loaded runs on each loaded component. A
 * failure while reading clears the loading flags and deletes every component this reader created.
 * Error messages name their place from the current component, the open collection items and the
 * property being read.
 */
#include "platform/classlib/Reader.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Collection.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Extended80.h"
#include "platform/classlib/Variant.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {

// A function-local static, so the finder exists on first use and is shared by every reader in the
// process; SetGlobalComponentFinder replaces it and findReferenced consults it last.
TReader::GlobalFinder& globalFinder()
{
    static TReader::GlobalFinder finder;
    return finder;
}

// Gives the word used in error messages for a value kind; several kinds share a word, and a value
// outside the listed cases gives "unknown value".
QString kindName(TValueType type)
{
    switch (type) {
    case TValueType::Null: return QStringLiteral("end of list");
    case TValueType::List: return QStringLiteral("list");
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
    case TValueType::Int64: return QStringLiteral("integer");
    case TValueType::Extended:
    case TValueType::Single: return QStringLiteral("floating-point number");
    case TValueType::String:
    case TValueType::LString:
    case TValueType::WString: return QStringLiteral("string");
    case TValueType::Ident: return QStringLiteral("identifier");
    case TValueType::False:
    case TValueType::True: return QStringLiteral("Boolean");
    case TValueType::Binary: return QStringLiteral("binary data");
    case TValueType::Set: return QStringLiteral("set");
    case TValueType::Nil: return QStringLiteral("nil");
    case TValueType::Collection: return QStringLiteral("collection");
    case TValueType::Currency: return QStringLiteral("currency value");
    case TValueType::Date: return QStringLiteral("date");
    }
    return QStringLiteral("unknown value");
}

// The integer kinds: ReadFloat and ReadCurrency accept them in place of their own kinds, and
// collection items use them to mark an optional stored item index.
bool isIntegerKind(TValueType t)
{
    return t == TValueType::Int8 || t == TValueType::Int16 || t == TValueType::Int32 || t == TValueType::Int64;
}

} // namespace

// A null pointer gives an empty reader, and a negative size is clamped to zero, so the first read
// fails through need() instead of touching the data.
TReader::TReader(const char* data, qsizetype size) : m_data(data), m_size(data ? std::max<qsizetype>(size, 0) : 0) {}

// m_data points into the held copy, so m_holder has to be initialized before m_data is taken from
// it, and the bytes stay valid for the reader's lifetime.
TReader::TReader(const QByteArray& data) : m_holder(data), m_data(m_holder.constData()), m_size(m_holder.size()) {}

TReader::~TReader() = default;

void TReader::SetGlobalComponentFinder(GlobalFinder finder)
{
    globalFinder() = std::move(finder);
}

// --- Errors ---

// The collection items and the property being read: "Items[2].Caption".
QString TReader::pathWithin() const
{
    // Each frame adds its name and, once an item is being read, its index; a frame still at -1
    // adds the name alone, and nested collections chain up, as in "Items[2].Lines[0].Text".
    QString text;
    for (const auto& frame : m_collections) {
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += frame.name;
        if (frame.item >= 0)
            text += QStringLiteral("[%1]").arg(frame.item);
    }
    if (!m_propName.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += m_propName;
    }
    return text;
}

namespace {
// Unnamed components are named by their class name, and the path is joined with a dot only when
// there is one.
QString placeOf(const TComponent* component, const QString& path)
{
    const QString name = component->Name().isEmpty() ? component->ClassName() : component->Name();
    return path.isEmpty() ? name : name + QLatin1Char('.') + path;
}
} // namespace

QString TReader::where() const
{
    // Empty while no component is current, before the root exists or after its data is read; fail
    // then throws the bare message.
    return m_current ? placeOf(m_current, pathWithin()) : QString();
}

QString TReader::describe(const Fixup& f)
{
    // Fixups are resolved after m_current is cleared, so they describe themselves with the
    // component and path stored when they were recorded.
    return placeOf(f.component, f.path);
}

void TReader::fail(const QString& message) const
{
    // Never returns: callers such as the default branches of the Read methods depend on it
    // throwing.
    const QString place = where();
    if (place.isEmpty())
        throw EReadError(message);
    throw EReadError(QStringLiteral("Error reading %1: %2").arg(place, message));
}

void TReader::invalidValue(TValueType found) const
{
    // The kind byte has already been consumed when this is called, so m_pos - 1 reports its
    // offset; callers that only peeked call ReadValue first for the same reason.
    fail(QStringLiteral("Invalid property value (unexpected %1 at offset %2)").arg(kindName(found)).arg(m_pos - 1));
}

namespace {
// Runs `f`, turning errors of the component's own code into read errors.
template <class F>
auto guarded(const TReader& reader, void (TReader::*failer)(const QString&) const, F&& f) -> decltype(f())
{
    // Stream errors pass through unchanged so they are not prefixed twice; any other Exception
    // gets the place prefix through the failer, and exceptions of other types pass through
    // unchanged.
    try {
        return f();
    } catch (const EStreamError&) {
        throw;
    } catch (const Exception& e) {
        (reader.*failer)(e.message());
        throw EReadError(e.message()); // not reached: the failer throws
    }
}
} // namespace

// The lambda captures by reference and returns the expression's value, so GUARDED can wrap both
// calls and assignments.
#define GUARDED(expr) guarded(*this, &TReader::fail, [&] { return expr; })

void TReader::enter()
{
    // Each enter is paired with a leave; when the limit is passed the increment is undone before
    // failing, so the depth stays balanced for the code that catches the error.
    if (++m_depth > kMaxNesting) {
        --m_depth;
        fail(QStringLiteral("The stream nests components or values deeper than %1 levels").arg(kMaxNesting));
    }
}

// --- Bytes ---

void TReader::need(qsizetype count) const
{
    // Written as count > m_size - m_pos so the sum m_pos + count cannot overflow; with 10 bytes,
    // position 8 and count 4, 4 > 2 fails.
    if (count < 0 || count > m_size - m_pos)
        fail(QStringLiteral("Stream read error (the data ends at offset %1, %2 more bytes were expected)")
                 .arg(m_size)
                 .arg(count));
}

// Builds the value from the last byte back to the first, so the bytes 34 12 give 0x1234; the
// callers sign-extend by casting to a signed type of the same width.
quint64 TReader::readLittleEndian(int bytes)
{
    need(bytes);
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | byteAt(m_pos + i);
    m_pos += bytes;
    return value;
}

QString TReader::decodeBytes(qsizetype count)
{
    need(count);
    // Every one-byte-per-character string in the stream is decoded as Windows-1252.
    QString text = cp1252::decode(m_data + m_pos, count);
    m_pos += count;
    return text;
}

// --- Values ---

TValueType TReader::NextValue() const
{
    // Peeks without moving; a byte past kLastValueType is rejected, so only known kinds are cast
    // to TValueType.
    need(1);
    const unsigned char byte = byteAt(m_pos);
    if (byte > kLastValueType)
        fail(QStringLiteral("Invalid value kind %1 at offset %2").arg(byte).arg(m_pos));
    return TValueType(byte);
}

TValueType TReader::ReadValue()
{
    const TValueType type = NextValue();
    ++m_pos;
    return type;
}

bool TReader::EndOfList() const
{
    // A zero byte ends a list; it is not consumed, and ReadListEnd reads it as the Null kind.
    need(1);
    return byteAt(m_pos) == 0;
}

void TReader::ReadListBegin()
{
    const TValueType t = ReadValue();
    if (t != TValueType::List)
        invalidValue(t);
}

void TReader::ReadListEnd()
{
    const TValueType t = ReadValue();
    if (t != TValueType::Null)
        invalidValue(t);
}

QString TReader::ReadStr()
{
    need(1);
    // A short string has no kind byte, only a length byte from 0 to 255; a zero length gives the
    // empty string that ReadSet treats as its terminator.
    const qsizetype length = byteAt(m_pos);
    ++m_pos;
    return decodeBytes(length);
}

qint64 TReader::ReadInt64()
{
    const TValueType t = ReadValue();
    switch (t) {
    // Casting to the signed type of the read width sign-extends: an Int8 byte 0xFF gives -1. The
    // default branch needs no return because invalidValue always throws.
    case TValueType::Int8: return qint8(readLittleEndian(1));
    case TValueType::Int16: return qint16(readLittleEndian(2));
    case TValueType::Int32: return qint32(readLittleEndian(4));
    case TValueType::Int64: return qint64(readLittleEndian(8));
    default: invalidValue(t);
    }
}

qint32 TReader::ReadInteger()
{
    // Any integer kind is accepted through ReadInt64 and then range-checked, so an Int64 holding
    // 2147483648 fails here.
    const qint64 value = ReadInt64();
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("The integer %1 is out of range").arg(value));
    return qint32(value);
}

double TReader::ReadFloat()
{
    // Only peeks, because ReadInt64 consumes the kind byte itself; for the other kinds the kind is
    // consumed just after.
    const TValueType t = NextValue();
    if (isIntegerKind(t))
        return double(ReadInt64());
    ReadValue();
    switch (t) {
    case TValueType::Extended: {
        need(10);
        // The 10-byte extended value is converted by extended80; a Date is stored as the raw bits
        // of a double, and a Currency in units of 1/10000, so 12345 reads as 1.2345.
        const double value = extended80::toDouble(reinterpret_cast<const unsigned char*>(m_data + m_pos));
        m_pos += 10;
        return value;
    }
    case TValueType::Single: return double(std::bit_cast<float>(quint32(readLittleEndian(4))));
    case TValueType::Date: return std::bit_cast<double>(readLittleEndian(8));
    case TValueType::Currency: return double(qint64(readLittleEndian(8))) / 10000.0;
    default: invalidValue(t);
    }
}

qint64 TReader::ReadCurrency()
{
    const TValueType t = NextValue();
    if (t == TValueType::Currency) {
        ReadValue();
        return qint64(readLittleEndian(8));
    }
    // Limits whole numbers so multiplying by 10000 cannot overflow qint64; an integer 5 gives
    // 50000 units.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10000;
    if (isIntegerKind(t)) {
        const qint64 whole = ReadInt64();
        if (whole > limit || whole < -limit)
            fail(QStringLiteral("The currency value %1 is out of range").arg(whole));
        return whole * 10000;
    }
    // A float 1.5 gives 15000 units; the 9.2e18 bound stays below the qint64 maximum, so llround
    // never gets a value it cannot represent.
    const double value = ReadFloat() * 10000.0;
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        fail(QStringLiteral("The currency value is out of range"));
    return std::llround(value);
}

QString TReader::ReadString()
{
    const TValueType t = ReadValue();
    switch (t) {
    case TValueType::String: {
        need(1);
        const qsizetype length = byteAt(m_pos);
        ++m_pos;
        return decodeBytes(length);
    }
    case TValueType::LString: {
        // A long string has a four-byte signed length; a negative length is rejected before any
        // bytes are taken.
        const qint32 length = qint32(readLittleEndian(4));
        if (length < 0)
            fail(QStringLiteral("Invalid string length %1").arg(length));
        return decodeBytes(length);
    }
    case TValueType::WString: {
        const qint32 length = qint32(readLittleEndian(4));
        if (length < 0)
            fail(QStringLiteral("Invalid string length %1").arg(length));
        // The byte count is computed in qsizetype, so a large 32-bit length cannot overflow when
        // doubled; each character is then assembled from two little-endian bytes.
        need(qsizetype(length) * 2);
        QString text(length, Qt::Uninitialized);
        QChar* out = text.data();
        for (qint32 i = 0; i < length; ++i)
            out[i] = QChar(char16_t(byteAt(m_pos + 2 * i) | (byteAt(m_pos + 2 * i + 1) << 8)));
        m_pos += qsizetype(length) * 2;
        return text;
    }
    default: invalidValue(t);
    }
}

QString TReader::ReadIdent()
{
    // The False, True, Nil and Null kinds stand for fixed words, so an identifier such as True can
    // be written with its own kind instead of as Ident.
    const TValueType t = ReadValue();
    switch (t) {
    case TValueType::Ident: return ReadStr();
    case TValueType::False: return QStringLiteral("False");
    case TValueType::True: return QStringLiteral("True");
    case TValueType::Nil: return QStringLiteral("nil");
    case TValueType::Null: return QStringLiteral("Null");
    default: invalidValue(t);
    }
}

bool TReader::ReadBoolean()
{
    const TValueType t = ReadValue();
    if (t == TValueType::True)
        return true;
    if (t != TValueType::False)
        invalidValue(t);
    return false;
}

QStringList TReader::ReadSet()
{
    const TValueType t = ReadValue();
    if (t != TValueType::Set)
        invalidValue(t);
    QStringList members;
    for (;;) {
        // Member names follow as short strings until an empty one ends the set.
        QString name = ReadStr();
        if (name.isEmpty())
            return members;
        members.append(std::move(name));
    }
}

QByteArray TReader::ReadBinary()
{
    const TValueType t = ReadValue();
    if (t != TValueType::Binary)
        invalidValue(t);
    // Four-byte signed length, then that many raw bytes copied into the result.
    const qint32 length = qint32(readLittleEndian(4));
    if (length < 0)
        fail(QStringLiteral("Invalid binary length %1").arg(length));
    need(length);
    QByteArray bytes(m_data + m_pos, length);
    m_pos += length;
    return bytes;
}

Variant TReader::ReadVariant()
{
    // Peeks, so that each branch leaves the kind byte for the method it calls; Nil gives an empty
    // Variant and Null the Null variant.
    const TValueType t = NextValue();
    switch (t) {
    case TValueType::Nil: ReadValue(); return Variant();
    case TValueType::Null: ReadValue(); return Variant::Null();
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32: return Variant(int(ReadInteger()));
    case TValueType::Int64: return Variant(ReadInt64());
    case TValueType::Extended: return Variant(ReadFloat());
    case TValueType::Single: return Variant::fromSingle(float(ReadFloat()));
    case TValueType::Date: return Variant::fromDateTime(ReadFloat());
    case TValueType::Currency: return Variant::fromCurrencyUnits(ReadCurrency());
    case TValueType::String:
    case TValueType::LString:
    case TValueType::WString: return Variant(ReadString());
    case TValueType::False:
    case TValueType::True: return Variant(ReadBoolean());
    case TValueType::List: {
        ReadValue();
        enter();
        std::vector<Variant> items;
        while (!EndOfList())
            items.push_back(ReadVariant());
        ReadListEnd();
        leave();
        return Variant::fromArray(std::move(items));
    }
    default:
        // The kind is consumed first so the error reports the offset of the kind byte.
        ReadValue();
        invalidValue(t);
    }
}

void TReader::SkipValue()
{
    // Steps over one value by the same layout the Read methods use, recursing into lists and
    // collections under the nesting limit.
    const TValueType t = ReadValue();
    switch (t) {
    case TValueType::Null:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
        return;
    case TValueType::List:
        enter();
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        leave();
        return;
    case TValueType::Int8: need(1); m_pos += 1; return;
    case TValueType::Int16: need(2); m_pos += 2; return;
    case TValueType::Int32:
    case TValueType::Single: need(4); m_pos += 4; return;
    case TValueType::Extended: need(10); m_pos += 10; return;
    case TValueType::Int64:
    case TValueType::Currency:
    case TValueType::Date: need(8); m_pos += 8; return;
    case TValueType::String:
    case TValueType::Ident: ReadStr(); return;
    case TValueType::Binary:
    case TValueType::LString: {
        const qint32 length = qint32(readLittleEndian(4));
        if (length < 0)
            fail(QStringLiteral("Invalid length %1").arg(length));
        need(length);
        m_pos += length;
        return;
    }
    case TValueType::WString: {
        const qint32 length = qint32(readLittleEndian(4));
        if (length < 0)
            fail(QStringLiteral("Invalid length %1").arg(length));
        need(qsizetype(length) * 2);
        m_pos += qsizetype(length) * 2;
        return;
    }
    case TValueType::Set:
        while (!ReadStr().isEmpty()) {
        }
        return;
    case TValueType::Collection:
        enter();
        // Each collection item is an optional integer index, then a list of name and value pairs,
        // and a zero byte ends the items.
        while (!EndOfList()) {
            if (isIntegerKind(NextValue()))
                SkipValue();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        leave();
        return;
    }
}

void TReader::ReadCollection(TCollection& collection)
{
    // The collection's frame is named after the property being read, so errors inside it show
    // paths such as "Items[0].Caption".
    readCollectionValue(collection, m_propName);
}

// --- Records ---

void TReader::ReadSignature()
{
    // Checks the length itself and throws without a place, since no component is current yet.
    if (m_size - m_pos < 4 || std::memcmp(m_data + m_pos, "TPF0", 4) != 0)
        throw EReadError(QStringLiteral("Invalid stream format"));
    m_pos += 4;
}

void TReader::readPrefix(int& flags, int& childPos)
{
    flags = 0;
    childPos = 0;
    need(1);
    const unsigned char byte = byteAt(m_pos);
    // A prefix is present only when the high four bits of the byte are all set; otherwise the byte
    // is left as the length of the class name. In the low four bits, 1 marks an inherited child
    // that must already exist and 2 means a child position follows, so 0xF3 sets both.
    if ((byte & 0xF0) != 0xF0)
        return;
    ++m_pos;
    flags = byte & 0x0F;
    if (flags & 2)
        childPos = ReadInteger();
}

bool TReader::classMatches(const TComponent& component, const QString& className)
{
    // Walks up the class chain, ignoring case, so a stream naming a base class matches an instance
    // of a derived one.
    for (const TClassInfo* c = &component.classInfo(); c; c = c->parent())
        if (c->name().compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TReader::checkClass(const TClassInfo& info, bool root) const
{
    // Windows are accepted only as the root. The filter returns an empty string to accept a class
    // or the reason for refusing it, and a refused root is reported without a place.
    if (!root && info.isWindow())
        fail(QStringLiteral("A window (%1) cannot be read as a part of another component").arg(info.name()));
    if (!m_classFilter)
        return;
    const QString refusal = m_classFilter(info, root);
    if (refusal.isEmpty())
        return;
    if (root)
        throw EReadError(refusal);
    fail(refusal);
}

TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* newOwner)
{
    // Everything up to resolving fixups is inside the try, so any failure releases the reader's
    // state and deletes what it created; finishLoading is outside it, so an error from Loaded
    // leaves the tree in place.
    try {
        ReadSignature();
        int flags = 0;
        int childPos = 0;
        readPrefix(flags, childPos);
        const QString className = ReadStr();
        const QString name = ReadStr();
        m_storedRootName = name;
        if (root) {
            if (!classMatches(*root, className))
                throw EReadError(QStringLiteral("The stream holds a %1, which cannot be read into a %2")
                                     .arg(className, root->ClassName()));
            checkClass(root->classInfo(), true);
        } else {
            // With no root given, the class is created from the registry under newOwner and
            // recorded in m_created, so a later failure deletes it.
            const TClassInfo& info = TClassRegistry::get(className);
            checkClass(info, true);
            TPersistent* made = GUARDED(info.create(newOwner));
            root = dynamic_cast<TComponent*>(made);
            if (!root) {
                delete made;
                throw EReadError(QStringLiteral("Class %1 is not a component").arg(className));
            }
            m_created.push_back(root);
        }
        m_root = root;
        m_current = root;
        root->setStateFlag(csLoading, true);
        root->setStateFlag(csReading, true);
        m_loaded.push_back(root);
        m_seen.insert(root);

        if (name != root->Name()) {
            // Another component of the root's owner may carry the stored
            // name already: take the first free "Name_n" then.
            QString unique = name;
            if (TComponent* owner = root->Owner(); owner && !name.isEmpty()) {
                // For example, with "Form" and "Form_1" already held by other components, the
                // stored name "Form" becomes "Form_2"; a name held by the root itself stops the
                // search.
                for (int n = 1; owner->FindComponent(unique) && owner->FindComponent(unique) != root; ++n)
                    unique = name + QStringLiteral("_%1").arg(n);
            }
            GUARDED(root->SetName(unique));
        }

        readComponentData(root);
        // m_current and the property name are cleared before fixups resolve, so their errors use
        // the place stored in each fixup.
        root->setStateFlag(csReading, false);
        m_current = nullptr;
        m_propName.clear();
        resolveFixups();
    } catch (...) {
        abandon();
        throw;
    }
    finishLoading();
    return root;
}

void TReader::readComponentData(TComponent* component)
{
    // Saved and restored because readChild re-enters this method for each child record.
    const TComponent* savedCurrent = m_current;
    m_current = component;
    // A record holds its property list, then its child list, each ended by a zero byte.
    while (!EndOfList())
        readProperty(*component);
    ReadListEnd();
    m_propName.clear();

    enter();
    TComponent* parent = GUARDED(component->GetChildParent());
    TComponent* owner = GUARDED(component->GetChildOwner());
    // Children are owned by the root when the component names no child owner of its own.
    if (!owner)
        owner = m_root;
    while (!EndOfList())
        readChild(owner, parent);
    ReadListEnd();
    leave();
    m_current = savedCurrent;
}

void TReader::readChild(TComponent* owner, TComponent* parent)
{
    int flags = 0;
    int childPos = 0;
    readPrefix(flags, childPos);
    const QString className = ReadStr();
    const QString name = ReadStr();
    if (className.isEmpty())
        fail(QStringLiteral("A component record without a class name"));

    // A named child already held by the owner is reused; m_seen rejects a second record for the
    // same component.
    TComponent* child = name.isEmpty() ? nullptr : owner->FindComponent(name);
    if (child) {
        if (m_seen.count(child))
            fail(QStringLiteral("The component %1 appears twice in the stream").arg(name));
        if (!classMatches(*child, className))
            fail(QStringLiteral("The stream holds %1 as a %2, but the existing %1 is a %3")
                     .arg(name, className, child->ClassName()));
        checkClass(child->classInfo(), false);
    } else {
        // Flag 1 marks an inherited child, which must already exist, so it is never created here.
        if (flags & 1)
            fail(QStringLiteral("The inherited component %1 does not exist").arg(name));
        const TClassInfo& info = TClassRegistry::get(className);
        checkClass(info, false);
        TPersistent* made = GUARDED(info.create(owner));
        if (!made)
            fail(QStringLiteral("Class %1 cannot be created").arg(className));
        child = dynamic_cast<TComponent*>(made);
        if (!child) {
            delete made;
            fail(QStringLiteral("Class %1 is not a component").arg(className));
        }
        m_created.push_back(child);
        child->setStateFlag(csLoading, true);
        child->setStateFlag(csReading, true);
        // Inserted only when creation did not already make owner its owner, then given the stored
        // name.
        if (child->Owner() != owner)
            GUARDED(owner->InsertComponent(child));
        GUARDED(child->SetName(name));
    }
    // Set again here so that reused children are also flagged as loading and reading.
    child->setStateFlag(csLoading, true);
    child->setStateFlag(csReading, true);
    m_seen.insert(child);
    m_loaded.push_back(child);

    GUARDED(child->SetParentComponent(parent));
    // The stored position is applied only when flag 2 was set and there is a parent.
    if ((flags & 2) && parent)
        GUARDED(parent->SetChildOrder(child, childPos));
    readComponentData(child);
    child->setStateFlag(csReading, false);
}

void TReader::readProperty(TPersistent& instance)
{
    m_propName = ReadStr();
    if (m_propName.isEmpty())
        fail(QStringLiteral("A property without a name"));

    TPersistent* target = &instance;
    const QStringView name(m_propName);
    qsizetype start = 0;
    // A dotted name such as "Font.Size" walks object properties: each segment before the last must
    // be an object property holding an object, which becomes the target.
    for (qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0; dot = name.indexOf(QLatin1Char('.'), start)) {
        const QStringView segment = name.mid(start, dot - start);
        const TPropInfo* prop = target->classInfo().findProperty(segment);
        if (!prop || prop->kind != TPropKind::Object || !prop->object)
            fail(QStringLiteral("Property %1 does not exist in class %2").arg(segment, target->ClassName()));
        TPersistent* nested = GUARDED(prop->object(*target));
        if (!nested)
            fail(QStringLiteral("Property %1 of class %2 holds no object").arg(segment, target->ClassName()));
        target = nested;
        start = dot + 1;
    }
    const QStringView lastView = name.mid(start);
    if (const TPropInfo* prop = target->classInfo().findProperty(lastView)) {
        readPropertyValue(*target, *prop);
        return;
    }

    // Not published: perhaps data the class defines for itself.
    const QString last = lastView.toString();
    // For a name that is not published, DefineProperties runs with m_definedName set, and a
    // matching DefineProperty reads the value and sets m_definedFound. Both fields are saved and
    // restored, also on errors, so a nested read inside such a value does not disturb the outer
    // search.
    const QString savedName = std::exchange(m_definedName, last);
    const bool savedFound = std::exchange(m_definedFound, false);
    try {
        GUARDED(target->DefineProperties(*this));
    } catch (...) {
        m_definedName = savedName;
        m_definedFound = savedFound;
        throw;
    }
    const bool found = m_definedFound;
    m_definedName = savedName;
    m_definedFound = savedFound;
    if (!found)
        fail(QStringLiteral("Property %1 does not exist in class %2").arg(last, target->ClassName()));
}

void TReader::readPropertyValue(TPersistent& instance, const TPropInfo& prop)
{
    switch (prop.kind) {
    case TPropKind::Integer: {
        // Each value is read in full before the setter runs, and setter errors are reported with
        // the property's place.
        const qint32 v = ReadInteger();
        GUARDED(prop.set(instance, QVariant(int(v))));
        return;
    }
    case TPropKind::Int64: {
        const qint64 v = ReadInt64();
        GUARDED(prop.set(instance, QVariant(v)));
        return;
    }
    case TPropKind::Float:
    case TPropKind::Single:
    case TPropKind::Date: {
        const double v = ReadFloat();
        GUARDED(prop.set(instance, QVariant(v)));
        return;
    }
    case TPropKind::Currency: {
        const qint64 v = ReadCurrency();
        GUARDED(prop.set(instance, QVariant(v)));
        return;
    }
    case TPropKind::String:
    case TPropKind::WideString: {
        const QString v = ReadString();
        GUARDED(prop.set(instance, QVariant(v)));
        return;
    }
    case TPropKind::Boolean: {
        const bool v = ReadBoolean();
        GUARDED(prop.set(instance, QVariant(v)));
        return;
    }
    case TPropKind::Enum: {
        const TValueType t = NextValue();
        // Peeks first: ReadIdent would also accept Nil and Null, which are not valid enum values.
        if (t != TValueType::Ident && t != TValueType::False && t != TValueType::True) {
            ReadValue();
            invalidValue(t);
        }
        const QString ident = ReadIdent();
        const int ordinal = prop.enumInfo ? prop.enumInfo->ordinalOf(ident) : -1;
        if (ordinal < 0)
            fail(QStringLiteral("Invalid property value %1").arg(ident));
        GUARDED(prop.set(instance, QVariant(ordinal)));
        return;
    }
    case TPropKind::Set: {
        quint32 mask = 0;
        for (const QString& member : ReadSet()) {
            const int ordinal = prop.enumInfo ? prop.enumInfo->ordinalOf(member) : -1;
            // Members become bits by ordinal, so ordinals 0 and 3 give mask 9; an ordinal of 32 or
            // more would not fit the mask.
            if (ordinal < 0 || ordinal >= 32)
                fail(QStringLiteral("Invalid set member %1").arg(member));
            mask |= quint32(1) << ordinal;
        }
        GUARDED(prop.set(instance, QVariant(mask)));
        return;
    }
    case TPropKind::IntIdent: {
        int value = 0;
        // An identifier is mapped through fromIdent; any other kind must be an integer.
        if (NextValue() == TValueType::Ident) {
            const QString ident = ReadIdent();
            std::optional<int> mapped;
            if (prop.identMap && prop.identMap->fromIdent)
                mapped = GUARDED(prop.identMap->fromIdent(ident));
            if (!mapped)
                fail(QStringLiteral("Invalid property value %1").arg(ident));
            value = *mapped;
        } else {
            value = ReadInteger();
        }
        GUARDED(prop.set(instance, QVariant(value)));
        return;
    }
    case TPropKind::Variant: {
        const Variant v = ReadVariant();
        GUARDED(prop.set(instance, QVariant::fromValue(v)));
        return;
    }
    case TPropKind::Object:
    case TPropKind::Collection: {
        TPersistent* object = prop.object ? GUARDED(prop.object(instance)) : nullptr;
        auto* collection = dynamic_cast<TCollection*>(object);
        // Only a collection can be streamed as the value of an object property; otherwise the kind
        // is consumed and reported.
        if (!collection) {
            const TValueType t = ReadValue();
            invalidValue(t);
        }
        readCollectionValue(*collection, prop.name);
        return;
    }
    case TPropKind::Component: {
        const TValueType t = ReadValue();
        QString path;
        if (t == TValueType::Ident)
            path = ReadStr();
        else if (t != TValueType::Nil)
            invalidValue(t);
        // Nil sets the reference at once; a name becomes a fixup, since the component it names may
        // be read later in the stream.
        noteNil(instance, prop, path.isEmpty());
        if (path.isEmpty())
            GUARDED(prop.setComponent(instance, nullptr));
        else
            addFixup(m_references, instance, prop, std::move(path));
        return;
    }
    case TPropKind::Event: {
        const TValueType t = ReadValue();
        QString handler;
        if (t == TValueType::Ident)
            handler = ReadStr();
        else if (t != TValueType::Nil)
            invalidValue(t);
        // Handlers are bound later as well, once the root and its owners are complete; nil unbinds
        // at once.
        noteNil(instance, prop, handler.isEmpty());
        if (handler.isEmpty())
            GUARDED(prop.bindHandler(instance, QString(), m_root));
        else
            addFixup(m_events, instance, prop, std::move(handler));
        return;
    }
    }
}

void TReader::noteNil(TPersistent& instance, const TPropInfo& prop, bool nil)
{
    // Only components take the note; other targets, such as collection items, do not.
    if (auto* component = dynamic_cast<TComponent*>(&instance))
        component->NoteReadAsNil(&prop, nil);
}

void TReader::readCollectionValue(TCollection& collection, const QString& propName)
{
    const TValueType t = ReadValue();
    if (t != TValueType::Collection)
        invalidValue(t);
    // Refuses to read a collection again from inside one of its own items.
    for (const auto& frame : m_collections)
        if (frame.collection == &collection)
            fail(QStringLiteral("A collection cannot be read inside one of its own items"));
    enter();

    // The items are about to be freed, and references waiting in them too.
    if (auto it = m_collectionFixups.find(&collection); it != m_collectionFixups.end()) {
        // Fixups recorded inside this collection's old items are marked dead rather than removed,
        // so the indices held in m_collectionFixups stay valid.
        for (const auto& [isEvent, index] : it->second)
            (isEvent ? m_events : m_references)[index].dead = true;
        m_collectionFixups.erase(it);
    }

    const QString savedProp = std::exchange(m_propName, QString());
    // The frame's item stays at -1 until the first item is read, so errors before it show only the
    // name.
    m_collections.push_back({&collection, propName, -1});
    GUARDED(collection.BeginUpdate());
    try {
        GUARDED(collection.Clear());
        for (int index = 0; !EndOfList(); ++index) {
            if (isIntegerKind(NextValue()))
                ReadInteger(); // stored item index: items are read in order anyway
            m_collections.back().item = index;
            m_propName.clear();
            TCollectionItem* item = GUARDED(collection.Add());
            ReadListBegin();
            while (!EndOfList())
                readProperty(*item);
            ReadListEnd();
        }
        m_propName.clear();
        ReadListEnd();
    } catch (...) {
        m_collections.pop_back();
        collection.EndUpdate();
        leave();
        throw;
    }
    m_collections.pop_back();
    m_propName = savedProp;
    GUARDED(collection.EndUpdate());
    leave();
}

// --- Fixups ---

void TReader::addFixup(std::vector<Fixup>& list, TPersistent& instance, const TPropInfo& prop, QString value)
{
    // Outside collections the path is the property name, shared rather than built.
    QString path = m_collections.empty() ? m_propName : pathWithin();
    // The fixup keeps the current component and path, since both are gone by the time it is
    // resolved.
    list.push_back({&instance, &prop, std::move(value), m_current, std::move(path)});
    const bool isEvent = &list == &m_events;
    // Registered with every enclosing collection, so clearing any of them marks the fixup dead.
    for (const auto& frame : m_collections)
        m_collectionFixups[frame.collection].emplace_back(isEvent, list.size() - 1);
}

TComponent* TReader::findReferenced(const QString& path) const
{
    // The first segment of "Panel1.Button1" is looked up among the root's components, then as
    // "Owner" or the root's own name, then among the names of the root's owners, then through the
    // global finder; each later segment is looked up inside the previous one. Any miss gives null.
    const QStringList segments = path.split(QLatin1Char('.'));
    const QString& first = segments.front();
    TComponent* found = m_root->FindComponent(first);
    if (!found && (first.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0
                   || (!m_root->Name().isEmpty() && first.compare(m_root->Name(), Qt::CaseInsensitive) == 0)))
        found = m_root;
    for (TComponent* owner = m_root->Owner(); !found && owner; owner = owner->Owner())
        if (!owner->Name().isEmpty() && owner->Name().compare(first, Qt::CaseInsensitive) == 0)
            found = owner;
    if (!found && globalFinder())
        found = globalFinder()(first);
    for (qsizetype i = 1; found && i < segments.size(); ++i)
        found = found->FindComponent(segments[i]);
    return found;
}

void TReader::resolveFixups()
{
    for (const Fixup& f : m_references) {
        if (f.dead)
            continue;
        TComponent* target = nullptr;
        // In local-only mode only the last segment is looked up, in the root's owner or else in
        // the root, and unresolved references are left unset instead of failing.
        if (m_localReferencesOnly) {
            const TComponent* scope = m_root->Owner() ? m_root->Owner() : m_root;
            target = scope->FindComponent(f.value.section(QLatin1Char('.'), -1));
            if (!target)
                continue;
        } else {
            target = findReferenced(f.value);
        }
        if (!target)
            throw EReadError(QStringLiteral("Error reading %1: the component %2 does not exist").arg(describe(f), f.value));
        try {
            // Errors from the setter get the stored place; stream errors pass through unchanged.
            f.prop->setComponent(*f.instance, target);
        } catch (const EStreamError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(QStringLiteral("Error reading %1: %2").arg(describe(f), e.message()));
        }
    }
    for (const Fixup& f : m_events) {
        if (f.dead)
            continue;
        bool bound = false;
        // The root's own handlers first, then those of the forms that own it.
        for (const TComponent* r = m_root; r && !bound; r = r->Owner())
            bound = f.prop->bindHandler(*f.instance, f.value, r);
        if (!bound && m_localReferencesOnly)
            continue;
        if (!bound)
            throw EReadError(QStringLiteral("Error reading %1: the method %2 does not exist").arg(describe(f), f.value));
    }
}

void TReader::finishLoading()
{
    // Moved out first so the reader's lists are empty even if Loaded throws; clearing m_created
    // hands the components over for good.
    std::vector<TComponent*> loaded = std::move(m_loaded);
    m_loaded.clear();
    m_created.clear();
    std::exception_ptr firstError;
    // Every component gets Loaded and has its flags cleared even after another one failed, and the
    // first error is rethrown afterwards.
    for (TComponent* c : loaded) {
        try {
            c->Loaded();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
        c->setStateFlag(csLoading, false);
        c->setStateFlag(csReading, false);
    }
    if (!firstError)
        return;
    try {
        std::rethrow_exception(firstError);
    } catch (const EStreamError&) {
        throw;
    } catch (const Exception& e) {
        // Other Exception types surface as read errors; exceptions of other types pass through
        // unchanged.
        throw EReadError(e.message());
    }
}

void TReader::abandon()
{
    // Clears the flags on everything loaded, including components that already existed, then drops
    // all pending bookkeeping.
    for (TComponent* c : m_loaded) {
        c->setStateFlag(csLoading, false);
        c->setStateFlag(csReading, false);
    }
    m_loaded.clear();
    m_seen.clear();
    m_references.clear();
    m_events.clear();
    m_collectionFixups.clear();
    // Later components never own earlier ones: free them last first.
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
        delete *it;
    m_created.clear();
}

// --- TFiler ---

void TReader::DefineProperty(const QString& name, const ReadProc& read, const WriteProc& write, bool hasData)
{
    (void)write;
    (void)hasData;
    // Only the first definition matching the pending name is read, ignoring case; clearing
    // m_definedName keeps a nested DefineProperties from matching it again, and the write side is
    // not used when reading.
    if (m_definedFound || !read || m_definedName.isEmpty() || name.compare(m_definedName, Qt::CaseInsensitive) != 0)
        return;
    m_definedFound = true;
    m_definedName.clear();
    read(*this);
}

void TReader::DefineBinaryProperty(const QString& name, const ReadBinaryProc& read, const WriteBinaryProc& write,
                                   bool hasData)
{
    (void)write;
    (void)hasData;
    if (m_definedFound || !read || m_definedName.isEmpty() || name.compare(m_definedName, Qt::CaseInsensitive) != 0)
        return;
    m_definedFound = true;
    m_definedName.clear();
    // The same matching as DefineProperty; the value must be stored as binary data and its bytes
    // are passed to the reader.
    read(ReadBinary());
}
