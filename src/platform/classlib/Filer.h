#pragma once
// TFiler: what the component stream reader and writer have in common, and
// the way a class stores data of its own beside its published properties.
//
// A persistent class overrides DefineProperties and declares each such
// datum by name; the same call serves writing and reading:
//
//   void TMyHolder::DefineProperties(TFiler& filer)
//   {
//       TComponent::DefineProperties(filer);   // components: always first
//       filer.DefineBinaryProperty(QStringLiteral("StreamHLData"),
//           [this](const QByteArray& bytes) { loadData(bytes); },   // reading
//           [this] { return savedData(); },                         // writing
//           true);                                                  // has data
//   }
//
// Writing: when `hasData` is true the writer writes the property name (with
// the path of nested objects, "SQL.Strings") and then calls `write`.
// Reading: when the stream holds a property of that name that the class
// does not publish, the reader calls `read`. A name nobody defines is a
// read error. Defined properties follow the published ones in the record.
//
// DefineProperty: `write` writes exactly one value through the TWriter
// (a list counts as one value: WriteListBegin, values, WriteListEnd), and
// `read` reads that one value back through the TReader.
// DefineBinaryProperty: the value is the binary kind (a 32-bit byte count,
// then the bytes); `write` returns the bytes, `read` receives them.

#include <QByteArray>
#include <QString>
#include <functional>

class TComponent;
class TReader;
class TWriter;

// The kind byte in front of every value of a component stream.
enum class TValueType : unsigned char {
    Null = 0,       // ends a list
    List = 1,       // values up to a Null
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,   // 80-bit float
    String = 6,     // length byte, then code page 1252 characters
    Ident = 7,      // length byte, then characters
    False = 8,
    True = 9,
    Binary = 10,    // 32-bit length, then bytes
    Set = 11,       // identifiers up to an empty one
    LString = 12,   // 32-bit length, then characters
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,  // 64-bit integer of 1/10000 units
    Date = 17,      // 8-byte double
    WString = 18,   // 32-bit length in characters, then UTF-16 units
    Int64 = 19,
};
constexpr int kLastValueType = 19;

class TFiler {
public:
    using ReadProc = std::function<void(TReader&)>;
    using WriteProc = std::function<void(TWriter&)>;
    using ReadBinaryProc = std::function<void(const QByteArray&)>;
    using WriteBinaryProc = std::function<QByteArray()>;

    // How deep children, lists and collections may nest in one stream.
    static constexpr int kMaxNesting = 64;

    TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;
    virtual ~TFiler() = default;

    virtual void DefineProperty(const QString& name, const ReadProc& read, const WriteProc& write,
                                bool hasData) = 0;
    virtual void DefineBinaryProperty(const QString& name, const ReadBinaryProc& read,
                                      const WriteBinaryProc& write, bool hasData) = 0;

    virtual bool IsReader() const = 0;
    // The component whose record is being read or written (the stream's root).
    TComponent* Root() const { return m_root; }

protected:
    TComponent* m_root = nullptr;
};
