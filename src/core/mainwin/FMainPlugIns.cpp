// The main window's plug-in steps (registration and the Plug-ins menu, a
// plug-in's events and closing windows) and its external modules.

#include "core/MessRes.h"

#include "platform/classlib/Hint.h"
#include "core/StreamHL.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/ExtModule.h"
#include "core/mainwin/FMain.h"
#include "core/mainwin/FNewExtM.h"
#include "core/mainwin/PlugInMan.h"
#include "core/mainwin/ProjectNodes.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Session.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>

namespace {

// A bitmap without transparency takes the colour of its bottom-left pixel
// as the transparent one.
QIcon menuIcon(const QImage& bitmap)
{
    // A null bitmap gives an empty icon, so a plug-in without a menu bitmap gets a menu item with
    // text only.
    if (bitmap.isNull())
        return QIcon();
    if (bitmap.hasAlphaChannel())
        return QIcon(QPixmap::fromImage(bitmap));
    // The key colour comes from the bottom-left pixel, at x 0 and y height-1. Every pixel of that
    // colour anywhere in the image turns transparent, not only a connected background area.
    const QColor transparent = bitmap.pixelColor(0, bitmap.height() - 1);
    // The image is converted to ARGB32 so that setPixelColor can store the transparent pixels.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == transparent)
                image.setPixelColor(x, y, Qt::transparent);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// Gives the plug-in manager the MDI area and the session, then installs its two callbacks; both
// lambdas capture this, so they reach the main window's children and its ClosingAll flag.
void TFormNorvexMain::connectPlugInManager()
{
    m_plugInMan->SetMdiArea(MdiArea());
    m_plugInMan->SetSession(&Session());
    m_plugInMan->OnAppNotify = [this](TComponent* sender, const QString& action, const Variant& parms) {
        // Only the program's windows: the plug-ins are not told again.
        for (TFormNVXChildVoid* child : MDIChildren())
            try {
                // A child whose AppNotify throws is skipped without a message, so one failing
                // window does not keep the rest of the windows from being notified.
                child->AppNotify(sender, action, parms);
            } catch (...) {
            }
    };
    m_plugInMan->OnFormClose = [this](TComponent* sender, int, QWidget*) {
        // While ClosingAll is set, a closing plug-in window sends no CLOSE broadcast; otherwise
        // every window hears of it with a null parameter.
        if (!ClosingAll)
            BroadcastNotify(sender, QStringLiteral("CLOSE"), Variant::Null());
    };
}

// Rebuilds the Plug-ins menu on every call: the old actions are deleted first, so calling this
// twice does not list a plug-in twice.
void TFormNorvexMain::RegisterPlugIns()
{
    QMenu* menu = Menu(QStringLiteral("ItemPlugIns"));
    for (QAction* item : menu->actions())
        delete item;
    // The plug-ins are looked for in ProgramFolder; files refused while loading are reported in
    // the warning at the end, not here.
    m_plugInMan->LoadPlugIns(ProgramFolder);
    for (int i = 0; i < m_plugInMan->Count(); ++i) {
        const TPlugInfo* info = m_plugInMan->GetInfo(i);
        QAction* item = menu->addAction(menuIcon(info->MenuBitmap), info->Name);
        // The object name uses the loop position i, while the action's data holds info->Index,
        // which is the value Execute is called with.
        item->setObjectName(QStringLiteral("ItemPlugIn%1").arg(i));
        // For example, the description "Export" with the version "1.2" gives the hint "Export V.
        // 1.2".
        const QString hint = info->Description + QStringLiteral(" V. ") + info->Version;
        ApplyHint(item, hint, TEmptyShortHint::LongAsToolTip); // a description may hold "short|long"
        item->setData(info->Index);
        // The lambda holds the raw action pointer; deleting the action in the next RegisterPlugIns
        // also ends this connection.
        connect(item, &QAction::triggered, this, [this, item] { PlugInMenuItemClick(item); });
    }
    // The menu and its toolbar button are enabled only when at least one plug-in has loaded.
    setTopMenuEnabled(QStringLiteral("ItemPlugIns"), QStringLiteral("ToolButtonPlug"), m_plugInMan->Count() > 0);
    if (!m_plugInMan->RefusedFiles().isEmpty())
        ShowWarning(QStringLiteral("These plug-ins were not loaded (a plug-in must be a file that only you or the "
                                   "system can change, in folders only you or the system can change):\n")
                    + m_plugInMan->RefusedFiles().join(QLatin1Char('\n')));
}

QWidget* TFormNorvexMain::PlugInMenuItemClick(QAction* item)
{
    // Returns whatever widget Execute gives for the index stored in the action's data.
    return m_plugInMan->Execute(item->data().toInt());
}

// ---------------------------------------------------------------- external modules

bool TFormNorvexMain::EditExternalModuleObject(QString& name, QString& description, TComponent*& component,
                                               TNorvexObject* object)
{
    QBuffer* stream = m_streamHolder->GetStream();
    if (!loadStoredHolder(object))
        return false;
    stream->seek(0);
    TFormNewExtMod dialog(ProjectFolder, ProgramFolder, this);
    if (object)
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + name);
    dialog.EditName()->setText(name);
    dialog.EditDesc()->setText(description);
    TTreeNode* self = object ? NodeOfObject(*m_project, m_project->ExternalModules, object) : nullptr;
    dialog.NameCheck = [this, self](const QString& n) {
        return NewObjectNameProblem(m_project->ExternalModules, n, self);
    };
    dialog.LoadDefinition(*stream);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.EditName()->text();
    description = dialog.EditDesc()->text();
    m_streamHolder->SetDataSize(0);
    stream->seek(0);
    dialog.SaveDefinition(*stream);
    component = m_streamHolder;
    return true;
}

void TFormNorvexMain::RunExternalModule(TNorvexObject* object)
{
    if (!object)
        return;
    if (!loadStoredHolder(object))
        return;
    QBuffer* stream = m_streamHolder->GetStream();
    ExternalModule::Run(ExternalModule::Read(*stream), ProjectFolder, ProgramFolder);
}
