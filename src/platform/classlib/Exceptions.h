#pragma once
// The exception classes of the class-library layer. Every error the program
// raises carries a message meant for the user; callers catch `Exception` and
// show `message()`.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define QUARVEL_EXCEPTION(Name, Base)                       \
    class Name : public Base {                              \
    public:                                                 \
        explicit Name(QString message) : Base(std::move(message)) {} \
    }

// A text that is not a number, date or identifier where one is required.
QUARVEL_EXCEPTION(EConvertError, Exception);
// A text holding a character that code page 1252 cannot store.
QUARVEL_EXCEPTION(EEncodingError, Exception);
// A damaged or unexpected byte stream.
QUARVEL_EXCEPTION(EStreamError, Exception);
QUARVEL_EXCEPTION(EReadError, EStreamError);
QUARVEL_EXCEPTION(EWriteError, EStreamError);
// A class name the registry does not know.
QUARVEL_EXCEPTION(EClassNotFound, EStreamError);
// An operation that the object's state does not allow.
QUARVEL_EXCEPTION(EInvalidOperation, Exception);
// A list index or argument out of its range.
QUARVEL_EXCEPTION(EListError, Exception);
// Arithmetic on values that cannot take part in it (variant faults).
QUARVEL_EXCEPTION(EVariantError, Exception);
// A component name that is not a valid identifier or not unique.
QUARVEL_EXCEPTION(EComponentError, Exception);
