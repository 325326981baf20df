#pragma once
// Installs the test plug-ins (built beside the tests) into a folder.

#include <QDir>
#include <QFile>
#include <QString>

inline QString testPlugInPath(const QString& fileName)
{
    return QStringLiteral(QUARVEL_TEST_PLUGINS) + QLatin1Char('/') + fileName;
}

// Copies the built file `fileName` into `folder` as `as` (default: the
// same name), readable and runnable by its owner only to write.
inline bool installTestFile(const QString& folder, const QString& fileName, const QString& as = QString())
{
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(as.isEmpty() ? fileName : as);
    QFile::remove(target);
    return QFile::copy(testPlugInPath(fileName), target)
           && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}
