/*
 * Serializes a component tree into the caller's byte array in the binary component stream format.
 * WriteRootComponent writes the signature and then WriteComponent. WriteComponent writes the class
 * and component names, hands the properties to WriteProperties, and recurses into the children
 * through GetChildren. writeProperty picks the encoding from each property's kind and calls the
 * value writers, which append a kind byte followed by little-endian data. The writer keeps three
 * pieces of state across these calls: m_out, the dotted prefix m_propPath for nested objects, and
 * the nesting depth counted by enter and leave.
 */
#include "platform/classlib/Writer.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Collection.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Extended80.h"
#include "platform/classlib/Variant.h"

#include <bit>
#include <limits>

namespace {

// Returns false when the property declares no default, so such a property is always written.
// Otherwise both sides are compared through the type that matches the kind, and kinds not listed
// here also count as different.
bool equalsDefault(const TPropInfo& prop, const QVariant& value)
{
    if (!prop.defaultValue)
        return false;
    const QVariant& def = *prop.defaultValue;
    switch (prop.kind) {
    case TPropKind::Integer:
    case TPropKind::Enum:
    case TPropKind::IntIdent:
        return value.toInt() == def.toInt();
    case TPropKind::Int64:
    case TPropKind::Currency:
        return value.toLongLong() == def.toLongLong();
    case TPropKind::Float:
    case TPropKind::Date:
        return value.toDouble() == def.toDouble();
    case TPropKind::Single:
        // Both sides are narrowed to float first, so two doubles that differ only beyond float
        // precision count as equal and the property is skipped.
        return float(value.toDouble()) == float(def.toDouble());
    case TPropKind::String:
    case TPropKind::WideString:
        return value.toString() == def.toString();
    case TPropKind::Boolean:
        return value.toBool() == def.toBool();
    case TPropKind::Set:
        return value.toUInt() == def.toUInt();
    default:
        return false;
    }
}

// Clears the writing flag however the record ends.
class WritingFlag {
public:
    // Sets csWriting on construction and clears it in the destructor, so exception unwinding also
    // clears the flag.
    explicit WritingFlag(TComponent* c) : m_component(c) { c->setStateFlag(csWriting, true); }
    ~WritingFlag() { m_component->setStateFlag(csWriting, false); }
    WritingFlag(const WritingFlag&) = delete;
    WritingFlag& operator=(const WritingFlag&) = delete;

private:
    TComponent* m_component;
};

} // namespace

// Only a reference to the array is kept, so the output array must outlive the writer.
TWriter::TWriter(QByteArray& output) : m_out(output) {}

// --- Raw output ---

void TWriter::writeBytes(const void* data, qsizetype size)
{
    m_out.append(static_cast<const char*>(data), size);
}

// Writes the low `bytes` bytes, lowest first, so `bytes` must be at most 8. For example, -2
// written with 2 bytes becomes FE FF, because the cast to quint64 keeps the two's complement bits.
void TWriter::writeLittleEndian(quint64 value, int bytes)
{
    char buffer[8];
    for (int i = 0; i < bytes; ++i)
        buffer[i] = char((value >> (8 * i)) & 0xFF);
    writeBytes(buffer, bytes);
}

void TWriter::enter()
{
    // The increment is undone before throwing because callers only call leave after a successful
    // enter.
    if (++m_depth > kMaxNesting) {
        --m_depth;
        throw EWriteError(QStringLiteral("Components or values nest deeper than %1 levels").arg(kMaxNesting));
    }
}

void TWriter::WriteValue(TValueType type)
{
    m_out.append(char(type));
}

void TWriter::WriteStr(const QString& text)
{
    // The 255 limit applies to the encoded byte count. The error message shows at most the first
    // 40 characters.
    const QByteArray bytes = cp1252::encodeChecked(text);
    if (bytes.size() > 255)
        throw EWriteError(QStringLiteral("The name \"%1\" is longer than 255 characters").arg(text.left(40) + QStringLiteral("...")));
    // A single length byte precedes the text, so an empty text writes one zero byte; WriteSet
    // relies on this as its terminator.
    m_out.append(char(bytes.size()));
    m_out.append(bytes);
}

void TWriter::WriteSignature()
{
    m_out.append("TPF0", 4);
}

void TWriter::WritePropName(const QString& name)
{
    // m_propPath already ends in a dot, so "Font." + "Name" gives "Font.Name".
    WriteStr(m_propPath.isEmpty() ? name : m_propPath + name);
}

// --- Values ---

void TWriter::WriteInteger(qint64 value)
{
    // Picks the narrowest kind. For example, 100 gives Int8 64, 200 gives Int16 C8 00, -129 gives
    // Int16, and 40000 gives Int32.
    if (value >= -128 && value <= 127) {
        WriteValue(TValueType::Int8);
        writeLittleEndian(quint64(value), 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(TValueType::Int16);
        writeLittleEndian(quint64(value), 2);
    } else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        WriteValue(TValueType::Int32);
        writeLittleEndian(quint64(value), 4);
    } else {
        WriteValue(TValueType::Int64);
        writeLittleEndian(quint64(value), 8);
    }
}

void TWriter::WriteFloat(double value)
{
    WriteValue(TValueType::Extended);
    const auto bytes = extended80::fromDouble(value);
    writeBytes(bytes.data(), qsizetype(bytes.size()));
}

void TWriter::WriteSingle(double value)
{
    WriteValue(TValueType::Single);
    // The double is narrowed to float first, and its IEEE bits are stored as 4 bytes.
    writeLittleEndian(std::bit_cast<quint32>(float(value)), 4);
}

void TWriter::WriteCurrency(qint64 units)
{
    WriteValue(TValueType::Currency);
    // The value is stored as raw units of 1/10000, so a currency amount of 1.5 is passed and
    // written as 15000.
    writeLittleEndian(quint64(units), 8);
}

void TWriter::WriteDate(double dateTime)
{
    WriteValue(TValueType::Date);
    // The raw IEEE bits of the double are stored unchanged.
    writeLittleEndian(std::bit_cast<quint64>(dateTime), 8);
}

void TWriter::WriteString(const QString& text)
{
    const QByteArray bytes = cp1252::encodeChecked(text);
    // A text of exactly 255 bytes still uses String with length byte FF. At 256 bytes it switches
    // to LString with a 4-byte length.
    if (bytes.size() <= 255) {
        WriteValue(TValueType::String);
        m_out.append(char(bytes.size()));
    } else {
        WriteValue(TValueType::LString);
        writeLittleEndian(quint64(bytes.size()), 4);
    }
    m_out.append(bytes);
}

void TWriter::WriteWideString(const QString& text)
{
    // The length field counts UTF-16 units, not bytes, and a surrogate pair counts as two. The
    // limit keeps twice the unit count within qint32.
    if (text.size() > std::numeric_limits<qint32>::max() / 2)
        throw EWriteError(QStringLiteral("Text too long for a component stream"));
    WriteValue(TValueType::WString);
    writeLittleEndian(quint64(text.size()), 4);
    for (QChar c : text)
        writeLittleEndian(c.unicode(), 2);
}

void TWriter::WriteIdent(const QString& ident)
{
    WriteValue(TValueType::Ident);
    WriteStr(ident);
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? TValueType::True : TValueType::False);
}

void TWriter::WriteNil()
{
    WriteValue(TValueType::Nil);
}

void TWriter::WriteSet(const QStringList& members)
{
    WriteValue(TValueType::Set);
    // Empty names are dropped because an empty name written here would end the set early.
    for (const QString& m : members)
        if (!m.isEmpty())
            WriteStr(m);
    WriteStr(QString());
}

void TWriter::WriteBinary(const QByteArray& bytes)
{
    if (bytes.size() > std::numeric_limits<qint32>::max())
        throw EWriteError(QStringLiteral("Binary data too large for a component stream"));
    WriteValue(TValueType::Binary);
    writeLittleEndian(quint64(bytes.size()), 4);
    m_out.append(bytes);
}

void TWriter::WriteListBegin()
{
    WriteValue(TValueType::List);
}

void TWriter::WriteListEnd()
{
    // The Null kind byte is the zero end marker that also closes property lists, child lists and
    // collections.
    WriteValue(TValueType::Null);
}

void TWriter::WriteVariant(const Variant& value)
{
    switch (value.type()) {
    case TVarType::Empty: WriteNil(); return;
    case TVarType::Null: WriteValue(TValueType::Null); return;
    case TVarType::SmallInt:
    case TVarType::Integer: WriteInteger(value.toInt()); return;
    case TVarType::Int64:
        // The Int64 kind is used whatever the magnitude, so 5 takes 9 bytes here, while
        // WriteInteger would write it in 2.
        WriteValue(TValueType::Int64);
        writeLittleEndian(quint64(value.toInt64()), 8);
        return;
    case TVarType::Single: WriteSingle(value.toDouble()); return;
    case TVarType::Double: WriteFloat(value.toDouble()); return;
    case TVarType::Currency: WriteCurrency(value.currencyUnits()); return;
    case TVarType::Date: WriteDate(value.toDateTime()); return;
    case TVarType::String: {
        const QString text = value.toString();
        // The text is checked first, so a text outside code page 1252 falls back to WString
        // instead of raising EEncodingError.
        if (cp1252::canEncode(text))
            WriteString(text);
        else
            WriteWideString(text);
        return;
    }
    case TVarType::Boolean: WriteBoolean(value.toBool()); return;
    case TVarType::Array:
        enter();
        WriteListBegin();
        // Each item is written recursively, so nested arrays call enter again and are bounded by
        // kMaxNesting.
        for (const Variant& item : value.items()) {
            // A Null item would read back as the end of the list.
            if (item.isNull())
                throw EWriteError(QStringLiteral("An array holding Null cannot be stored"));
            WriteVariant(item);
        }
        WriteListEnd();
        leave();
        return;
    }
}

void TWriter::WriteCollection(TCollection& collection)
{
    enter();
    WriteValue(TValueType::Collection);
    // Item properties are named without the enclosing object's prefix; the saved prefix is
    // restored on both exit paths.
    const QString savedPath = std::exchange(m_propPath, QString());
    try {
        // Each item is framed by List and a zero byte, and a final zero byte closes the
        // collection. An empty collection writes just the Collection kind and one zero byte.
        for (int i = 0; i < collection.Count(); ++i) {
            WriteListBegin();
            WriteProperties(*collection.Items(i));
            WriteListEnd();
        }
    } catch (...) {
        m_propPath = savedPath;
        leave();
        throw;
    }
    m_propPath = savedPath;
    WriteListEnd();
    leave();
}

// --- Records ---

void TWriter::WriteRootComponent(TComponent* root)
{
    if (!root)
        throw EWriteError(QStringLiteral("No component to write"));
    // m_root is set before anything is written, so ReferenceName resolves every reference in the
    // tree relative to this root.
    m_root = root;
    WriteSignature();
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component)
{
    if (!component)
        return;
    // When WriteComponent is called without a root, the first component written becomes the base
    // for references.
    if (!m_root)
        m_root = component;
    enter();
    WritingFlag flag(component);
    // Each record starts with no prefix, so a child written from inside a nested object does not
    // inherit "Font." or similar.
    const QString savedPath = std::exchange(m_propPath, QString());
    try {
        WriteStr(component->ClassName());
        WriteStr(component->Name());
        WriteProperties(*component);
        WriteListEnd();
        // GetChildren receives m_root and calls back once per child. Each child record is written
        // in full before the closing zero byte of the child list.
        component->GetChildren([this](TComponent* child) { WriteComponent(child); }, m_root);
        WriteListEnd();
    } catch (...) {
        m_propPath = savedPath;
        leave();
        throw;
    }
    m_propPath = savedPath;
    leave();
}

void TWriter::WriteProperties(TPersistent& instance)
{
    // Published properties are written in classInfo order. DefineProperties then calls back into
    // DefineProperty and DefineBinaryProperty on this writer.
    for (const TPropInfo* prop : instance.classInfo().properties())
        writeProperty(instance, *prop);
    instance.DefineProperties(*this);
}

QString TWriter::ReferenceName(const TComponent* component) const
{
    if (!component)
        return {};
    // The root itself is referenced by its name, or by "Owner" when it has none.
    if (component == m_root)
        return component->Name().isEmpty() ? QStringLiteral("Owner") : component->Name();
    if (component->Name().isEmpty())
        return {};
    const TComponent* owner = component->Owner();
    // For example, "OK" owned by the root gives "OK", "OK" owned by "Frame1" gives "Frame1.OK",
    // and an unnamed owner gives just "OK".
    if (owner == m_root || !owner || owner->Name().isEmpty())
        return component->Name();
    return owner->Name() + QLatin1Char('.') + component->Name();
}

// A reference or handler that a stream gave as nil is written as nil: left
// out, reading would keep what the component's design sets there.
void TWriter::writeNilAsRead(const TPersistent& instance, const TPropInfo& prop)
{
    // Only components answer ReadAsNil, so for other persistents nothing is written.
    const auto* component = dynamic_cast<const TComponent*>(&instance);
    if (!component || !component->ReadAsNil(&prop))
        return;
    WritePropName(prop.name);
    WriteValue(TValueType::Nil);
}

void TWriter::writeProperty(TPersistent& instance, const TPropInfo& prop)
{
    // A property with no stored test is always considered stored.
    if (prop.stored && !prop.stored(instance))
        return;
    switch (prop.kind) {
    case TPropKind::Object: {
        TPersistent* object = prop.object ? prop.object(instance) : nullptr;
        if (!object)
            return;
        // An Object-kind property that holds a collection is written exactly like a
        // Collection-kind property.
        if (auto* collection = dynamic_cast<TCollection*>(object)) {
            WritePropName(prop.name);
            WriteCollection(*collection);
            return;
        }
        // The object gets no name or end marker of its own. Its properties are written inline
        // under a growing prefix, such as "" to "Font." to "Font.Style.", and an object with
        // nothing to store writes nothing.
        enter();
        const QString savedPath = m_propPath;
        m_propPath += prop.name + QLatin1Char('.');
        try {
            WriteProperties(*object);
        } catch (...) {
            m_propPath = savedPath;
            leave();
            throw;
        }
        m_propPath = savedPath;
        leave();
        return;
    }
    case TPropKind::Collection: {
        auto* collection = prop.object ? dynamic_cast<TCollection*>(prop.object(instance)) : nullptr;
        if (!collection)
            return;
        WritePropName(prop.name);
        WriteCollection(*collection);
        return;
    }
    case TPropKind::Component: {
        // An empty name means there is no component or it cannot be named, and nil is written only
        // when the component reports that it read nil.
        const QString name = ReferenceName(prop.getComponent(instance));
        if (name.isEmpty()) {
            writeNilAsRead(instance, prop);
            return;
        }
        WritePropName(prop.name);
        WriteIdent(name);
        return;
    }
    case TPropKind::Event: {
        const QString handler = prop.getHandler(instance);
        if (handler.isEmpty()) {
            writeNilAsRead(instance, prop);
            return;
        }
        WritePropName(prop.name);
        WriteIdent(handler);
        return;
    }
    default:
        break;
    }

    // Variant properties skip the default test; only an Empty variant is left out.
    const QVariant value = prop.get(instance);
    if (prop.kind == TPropKind::Variant) {
        const Variant v = value.value<Variant>();
        if (v.isEmpty())
            return;
        WritePropName(prop.name);
        WriteVariant(v);
        return;
    }
    // The default test runs before the enum, set and identifier branches, so an enum equal to its
    // default writes nothing.
    if (equalsDefault(prop, value))
        return;
    switch (prop.kind) {
    case TPropKind::Enum: {
        const int ordinal = value.toInt();
        // The ordinal must index the enum's name list, otherwise the value cannot be written as an
        // identifier.
        if (!prop.enumInfo || ordinal < 0 || ordinal >= prop.enumInfo->names.size())
            throw EWriteError(QStringLiteral("Property %1 has no name for the value %2").arg(prop.name).arg(ordinal));
        WritePropName(prop.name);
        WriteIdent(prop.enumInfo->names[ordinal]);
        return;
    }
    case TPropKind::Set: {
        const quint32 mask = value.toUInt();
        QStringList members;
        // Bit i maps to names[i], so mask 0b101 writes names[0] and names[2]. A zero mask writes
        // the Set kind and the terminator only.
        for (int bit = 0; bit < 32; ++bit) {
            if (!(mask & (quint32(1) << bit)))
                continue;
            if (!prop.enumInfo || bit >= prop.enumInfo->names.size())
                throw EWriteError(QStringLiteral("Property %1 holds a set member without a name (%2)").arg(prop.name).arg(bit));
            members.append(prop.enumInfo->names[bit]);
        }
        WritePropName(prop.name);
        WriteSet(members);
        return;
    }
    case TPropKind::IntIdent: {
        const int number = value.toInt();
        std::optional<QString> ident;
        // When no map exists, or it yields no identifier or an empty one, the number is written as
        // an integer instead.
        if (prop.identMap && prop.identMap->toIdent)
            ident = prop.identMap->toIdent(number);
        WritePropName(prop.name);
        if (ident && !ident->isEmpty())
            WriteIdent(*ident);
        else
            WriteInteger(number);
        return;
    }
    default:
        break;
    }

    // The name is written here once for every remaining kind, so each case below writes only the
    // value.
    WritePropName(prop.name);
    switch (prop.kind) {
    case TPropKind::Integer:
        WriteInteger(value.toInt());
        break;
    case TPropKind::Int64:
        WriteInteger(value.toLongLong());
        break;
    case TPropKind::Float:
        WriteFloat(value.toDouble());
        break;
    case TPropKind::Single:
        WriteSingle(value.toDouble());
        break;
    case TPropKind::Currency:
        WriteCurrency(value.toLongLong());
        break;
    case TPropKind::Date:
        WriteDate(value.toDouble());
        break;
    case TPropKind::String:
        WriteString(value.toString());
        break;
    case TPropKind::WideString:
        WriteWideString(value.toString());
        break;
    case TPropKind::Boolean:
        WriteBoolean(value.toBool());
        break;
    default:
        throw EWriteError(QStringLiteral("Property %1 cannot be written").arg(prop.name));
    }
}

// --- Defined properties ---

void TWriter::DefineProperty(const QString& name, const ReadProc& read, const WriteProc& write, bool hasData)
{
    (void)read;
    // Nothing is written without data or a write procedure. The read procedure is not used by the
    // writer.
    if (!hasData || !write)
        return;
    // The callback is expected to append exactly one value after the name.
    WritePropName(name);
    write(*this);
}

void TWriter::DefineBinaryProperty(const QString& name, const ReadBinaryProc& read, const WriteBinaryProc& write,
                                   bool hasData)
{
    (void)read;
    // Same skip rule as DefineProperty, and the bytes are then stored with the Binary kind and a
    // 4-byte length.
    if (!hasData || !write)
        return;
    const QByteArray bytes = write(); // before the name: a failure writes nothing
    WritePropName(name);
    WriteBinary(bytes);
}
