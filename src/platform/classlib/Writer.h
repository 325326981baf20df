#pragma once
// TWriter: writes components in the binary component stream format into a
// byte array.
//
// A record is the class name and the component name as short strings, the
// properties (name, value) ended by a zero byte, then the records of the
// children (GetChildren) ended by a zero byte; the root record is preceded
// by the signature "TPF0". Published properties are written in declaration
// order, skipping those equal to their default and those whose stored test
// says no; nested objects write their properties with dotted names
// ("Font.Name"); properties defined by the class itself follow.
//
// Texts are stored in code page 1252: a text the code page cannot hold
// raises EEncodingError. Other write failures raise EWriteError.

#include "platform/classlib/Filer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TCollection;
class TPersistent;
class Variant;
struct TPropInfo;

class TWriter : public TFiler {
public:
    // Appends to `output`.
    explicit TWriter(QByteArray& output);

    // --- Records ---
    // The signature and the root's record; references are written relative
    // to `root`.
    void WriteRootComponent(TComponent* root);
    // One record without signature (a child of the root being written).
    void WriteComponent(TComponent* component);
    // The published, then the defined properties of `instance` (no end marker).
    void WriteProperties(TPersistent& instance);

    // --- Values (kind byte, then data) ---
    void WriteValue(TValueType type);
    // The smallest kind that holds the value: Int8, Int16, Int32, else Int64.
    void WriteInteger(qint64 value);
    void WriteFloat(double value);      // Extended, 80 bits
    void WriteSingle(double value);     // Single, 4 bytes
    void WriteCurrency(qint64 units);   // Currency, in 1/10000
    void WriteDate(double dateTime);    // Date, 8-byte double
    // String up to 255 bytes, LString beyond.
    void WriteString(const QString& text);
    void WriteWideString(const QString& text);
    void WriteIdent(const QString& ident);
    void WriteBoolean(bool value);
    void WriteNil();
    // Set: the member names, then an empty name.
    void WriteSet(const QStringList& members);
    void WriteBinary(const QByteArray& bytes);
    void WriteListBegin();
    void WriteListEnd();
    // Empty as Nil, Null as the Null kind, numbers and dates by their kind
    // (64-bit integers always as Int64), texts as String (WString when code
    // page 1252 cannot hold them), Booleans, arrays as a List of values
    // (an array holding Null raises EWriteError: Null ends a list).
    void WriteVariant(const Variant& value);
    // Collection: per item a list of its properties, then a zero byte.
    void WriteCollection(TCollection& collection);

    // --- Raw pieces ---
    // A short string: one length byte, then at most 255 characters.
    void WriteStr(const QString& text);
    void WriteSignature();
    // The property name with the path of the nested object being written.
    void WritePropName(const QString& name);

    // --- TFiler ---
    void DefineProperty(const QString& name, const ReadProc& read, const WriteProc& write,
                        bool hasData) override;
    void DefineBinaryProperty(const QString& name, const ReadBinaryProc& read,
                              const WriteBinaryProc& write, bool hasData) override;
    bool IsReader() const override { return false; }

    // How a reference to `component` is stored from this stream's root:
    // its name when the root owns it or it is the root, "Owner.Name" when
    // another component owns it; empty when it cannot be named.
    QString ReferenceName(const TComponent* component) const;

private:
    void writeProperty(TPersistent& instance, const TPropInfo& prop);
    void writeNilAsRead(const TPersistent& instance, const TPropInfo& prop);
    void writeBytes(const void* data, qsizetype size);
    void writeLittleEndian(quint64 value, int bytes);
    void enter();
    void leave() { --m_depth; }

    QByteArray& m_out;
    QString m_propPath;
    int m_depth = 0;
};
