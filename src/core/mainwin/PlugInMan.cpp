#include "core/mainwin/PlugInMan.h"

#include "platform/classlib/ClassInfo.h"

#include <QDir>

QV_DEFINE_CLASS(TPlugInManager, TComponent, [](TClassBuilder<TPlugInManager>& b) {
    b.string(QStringLiteral("Folder"), &TPlugInManager::Folder, &TPlugInManager::SetFolder);
    b.string(QStringLiteral("Extension"), &TPlugInManager::Extension, &TPlugInManager::SetExtension,
             QStringLiteral("DLL"));
})

TPlugInManager::TPlugInManager(TComponent* owner) : TComponent(owner) {}

QString TPlugInManager::PlugInFolder(const QString& programFolder) const
{
    if (m_folder.isEmpty() || programFolder.isEmpty())
        return QString();
    return QDir(programFolder).filePath(m_folder);
}

QStringList TPlugInManager::ListFiles(const QString& folder) const
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.") + m_extension}, QDir::Files);
    for (const QString& name : names)
        files << dir.filePath(name);
    return files;
}
