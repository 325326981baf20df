/*
 * Keeps keyed, typed settings in an INI-format QSettings file. groupOf turns a key path into a
 * settings group, and OpenKey makes that group current. Every read, write and delete of a value
 * then goes through valueKey, which throws while no key is open. writeTyped stores each value as
 * "type:text" and typedValue checks it against the type asked for, so reading with the wrong type
 * throws instead of converting. Changes reach disk on CloseKey, Flush and destruction.
 */
#include "platform/os/Registry.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {
// Values are stored as "type:text" so that a value of another type is told
// apart on reading, as the callers rely on.
constexpr const char* kInteger = "int";
constexpr const char* kBool = "bool";
constexpr const char* kString = "str";

QString settingsFile()
{
    // The folder is computed at construction and depends on the application and organization names
    // set on QCoreApplication.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder + QStringLiteral("/settings.conf");
}
} // namespace

TRegistry::TRegistry()
    : TRegistry(settingsFile())
{
}

TRegistry::TRegistry(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

TRegistry::~TRegistry()
{
    m_settings->sync();
}

QString TRegistry::groupOf(const QString& key) const
{
    QString g = key;
    // "\SOFTWARE\Vendor\Product\" becomes "SOFTWARE/Vendor/Product".
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.startsWith(QLatin1Char('/')))
        g.remove(0, 1);
    while (g.endsWith(QLatin1Char('/')))
        g.chop(1);
    return g;
}

bool TRegistry::KeyExists(const QString& key) const
{
    const QString group = groupOf(key);
    const QString prefix = group + QLatin1Char('/');
    for (const QString& k : m_settings->allKeys())
        if (k.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    // With canCreate nothing is written yet; the key exists only once a value has been written
    // under it.
    if (!canCreate && !KeyExists(key))
        return false;
    m_current = groupOf(key);
    m_open = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_settings->sync();
    m_current.clear();
    m_open = false;
}

QString TRegistry::valueKey(const QString& name) const
{
    if (!m_open)
        throw ERegistryException(QStringLiteral("No registry key is open"));
    // '/' and '\' would open sub-groups: keep them inside the value name.
    QString n = name;
    // A name "a/b" is stored as "a|b", and ValueNames lists it that way.
    n.replace(QLatin1Char('/'), QLatin1Char('|'));
    n.replace(QLatin1Char('\\'), QLatin1Char('|'));
    return m_current + QLatin1Char('/') + n;
}

bool TRegistry::ValueExists(const QString& name) const
{
    // m_open is checked first, so this returns false instead of throwing when no key is open.
    return m_open && m_settings->contains(valueKey(name));
}

QStringList TRegistry::ValueNames() const
{
    if (!m_open)
        return {};
    m_settings->beginGroup(m_current);
    // Lists only the values directly under the key, not those of its sub-keys.
    QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    return names;
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (!ValueExists(name))
        return false;
    m_settings->remove(valueKey(name));
    return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
    if (!KeyExists(key))
        return false;
    m_settings->remove(groupOf(key));
    return true;
}

QVariant TRegistry::typedValue(const QString& name, const char* type) const
{
    const QString stored = m_settings->value(valueKey(name)).toString();
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    // A missing value, a value with no colon and, below, a value of another type all throw the
    // same exception.
    if (!m_settings->contains(valueKey(name)) || colon < 0)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    if (stored.left(colon) != QLatin1String(type))
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    // Everything after the first colon is the text, so "str:a:b" reads back as "a:b".
    return stored.mid(colon + 1);
}

void TRegistry::writeTyped(const QString& name, const char* type, const QVariant& value)
{
    m_settings->setValue(valueKey(name), QLatin1String(type) + QLatin1Char(':') + value.toString());
}

int TRegistry::ReadInteger(const QString& name) const
{
    bool ok = false;
    // "int:12x" passes the type check but fails toInt, and so throws.
    const int v = typedValue(name, kInteger).toString().toInt(&ok);
    if (!ok)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v;
}

bool TRegistry::ReadBool(const QString& name) const
{
    // Only "1" is true, so a stored "bool:yes" reads as false.
    return typedValue(name, kBool).toString() == QLatin1String("1");
}

QString TRegistry::ReadString(const QString& name) const
{
    return typedValue(name, kString).toString();
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    writeTyped(name, kInteger, QString::number(value));
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    writeTyped(name, kBool, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    writeTyped(name, kString, value);
}

bool TRegistry::Flush()
{
    m_settings->sync();
    // status() is read after sync, so a failed write shows as false.
    return m_settings->status() == QSettings::NoError;
}
