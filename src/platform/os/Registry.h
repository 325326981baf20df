#pragma once
// TRegistry: the program's settings store, organised as the keys and typed
// values the program's settings are named by ("SOFTWARE\Vendor\Product"),
// kept in a QSettings file in the user's config folder. A key is a group of
// the file; a key exists once a value was written under it.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/classlib/Exceptions.h"

QUARVEL_EXCEPTION(ERegistryException, Exception);

class TRegistry {
public:
    // The program's own settings file.
    TRegistry();
    // A settings file at `path` (tests, or a portable installation).
    explicit TRegistry(const QString& path);
    ~TRegistry();

    // Opens a key; without `canCreate` the key must already exist.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool KeyExists(const QString& key) const;
    const QString& CurrentPath() const { return m_current; }

    bool ValueExists(const QString& name) const;
    QStringList ValueNames() const;
    bool DeleteValue(const QString& name);
    bool DeleteKey(const QString& key);

    // Readers raise ERegistryException when the value is missing or holds
    // another type, as the callers expect of the platform's registry.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QString ReadString(const QString& name) const;

    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);

    // Writes pending changes to disk; false when the file cannot be written.
    bool Flush();

private:
    QString groupOf(const QString& key) const;
    QString valueKey(const QString& name) const;
    QVariant typedValue(const QString& name, const char* type) const;
    void writeTyped(const QString& name, const char* type, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
    QString m_current; // the open key as a settings group, "" when none
    bool m_open = false;
};
