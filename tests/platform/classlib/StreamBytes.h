#pragma once
// Builds component stream bytes by hand for the tests.

#include <QByteArray>
#include <QtGlobal>

class StreamBytes {
public:
    StreamBytes& u8(int v)
    {
        m_bytes.append(char(v & 0xFF));
        return *this;
    }
    StreamBytes& u16(int v) { return u8(v).u8(v >> 8); }
    StreamBytes& u32(quint32 v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    // Raw characters, no length.
    StreamBytes& raw(const char* text)
    {
        m_bytes.append(text);
        return *this;
    }
    // A short string: length byte, then the characters.
    StreamBytes& str(const char* text)
    {
        u8(int(qstrlen(text)));
        return raw(text);
    }
    StreamBytes& bytes(const QByteArray& b)
    {
        m_bytes.append(b);
        return *this;
    }
    // A record header: class name and component name.
    StreamBytes& record(const char* className, const char* name) { return str(className).str(name); }
    // A property name followed by a short-string value.
    StreamBytes& stringProp(const char* name, const char* value) { return str(name).u8(6).str(value); }
    StreamBytes& intProp(const char* name, qint8 value) { return str(name).u8(2).u8(value); }

    const QByteArray& data() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
