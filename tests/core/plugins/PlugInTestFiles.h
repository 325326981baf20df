#pragma once
// Installs the test plug-ins (built beside the tests) into a folder.

#include <QDir>
#include <QFile>
#include <QString>

inline QString testPlugInPath(const QString& fileName)
{
    return QStringLiteral(QUARVEL_TEST_PLUGINS) + QLatin1Char('/') + fileName;
}

// Copies the file `source` into `folder` as `as`, readable and runnable by
// all, writable by its owner only.
inline bool installFile(const QString& source, const QString& folder, const QString& as)
{
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(as);
    QFile::remove(target);
    return QFile::copy(source, target)
           && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Copies the built test file `fileName` into `folder` as `as` (default: the
// same name).
inline bool installTestFile(const QString& folder, const QString& fileName, const QString& as = QString())
{
    return installFile(testPlugInPath(fileName), folder, as.isEmpty() ? fileName : as);
}
