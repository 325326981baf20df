#pragma once
// The error every legacy-file reader and writer raises: a message for the
// user that names the file it is about.

#include <QString>
#include <exception>

namespace legacy {

class FileError : public std::exception {
public:
    explicit FileError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace legacy
