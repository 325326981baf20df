#pragma once
// TPlugInManager: the main window's keeper of plug-in libraries. It knows
// where they lie (Folder beside the executable, files of Extension) and
// lists them. Starting, notifying and stopping the libraries come with the
// plug-in interface.

#include "platform/classlib/Component.h"

#include <QString>
#include <QStringList>

class TPlugInManager : public TComponent {
    QV_CLASS(TPlugInManager)
public:
    explicit TPlugInManager(TComponent* owner = nullptr);

    const QString& Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    const QString& Extension() const { return m_extension; }
    void SetExtension(const QString& extension) { m_extension = extension; }

    // The plug-in folder: the program's folder joined with Folder ("" when
    // Folder is empty).
    QString PlugInFolder(const QString& programFolder) const;
    // The files "*.<Extension>" of the folder (folders left out), as full
    // paths; letter case of the extension ignored.
    QStringList ListFiles(const QString& folder) const;

private:
    QString m_folder;
    QString m_extension = QStringLiteral("DLL");
};
