// The Module, Specials, Utility and Help menus and Register LogIn.
//
// The Module items act on the active table or query window, a class of the
// dataset layer that core does not link: the window's published handlers
// are called by name through its handler table.
#include "core/mainwin/FMain.h"

#include "components/trees/CustomTreeV.h"
#include "core/MessRes.h"
#include "core/Stringhl.h"
#include "core/Util.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/ToolDataSets.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Session.h"
#include "platform/os/HelpViewer.h"
#include "platform/os/Registry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <any>

namespace {

const QString kDataSetWindow = QStringLiteral("TFormNVXChildDataSet");
const QString kDefaultLogin = QStringLiteral("DEFAULTLOGIN");
const QString kHomePageSetting = QStringLiteral("HomePage");

struct TModuleCommand {
    const char* item;
    const char* handler;
    int right; // 0: none beyond the window's own checks
};

// Edit Record needs right 1; filters, links, attachments and the grid's
// layout change the window's stored settings, which needs right 3 (the
// attachments' dialog opens without it, to list, show and open the files;
// the export dialog applies the stored export filters but keeps no change).
constexpr TModuleCommand kModuleCommands[] = {
    {"ItemModShowRec", "PopGridShowRecClick", 0},       {"ItemModEditRec", "PopGridEditRecClick", 1},
    {"ItemModExport", "PopGridExportClick", 0},         {"ItemModCopySQL", "PopGridCopySQLClick", 0},
    {"ItemModShowInf", "PopGridShowInfClick", 0},       {"ItemModDoCustom", "PopGridDoCustomClick", 3},
    {"ItemModRestoreSet", "PopGridRestoreSetClick", 3}, {"ItemModLinks", "PopGridLinksClick", 0},
    {"ItemModDelLinks", "PopGridDelLinksClick", 3},     {"ItemModNewFilter", "PopTreeNewFilterClick", 3},
    {"ItemModEditFilter", "PopTreeEditFilterClick", 3}, {"ItemModDeleteFilter", "PopTreeDeleteFilterClick", 3},
    {"ItemModClearFilters", "PopTreeClearFiltersClick", 3}, {"ItemModLinksAdd", "PopLinksAddClick", 3},
    {"ItemModLinksDelete", "PopLinksDeleteClick", 3},   {"ItemModLinksEmpty", "PopLinksEmptyClick", 3},
};

const TModuleCommand* moduleCommand(const QString& item)
{
    for (const TModuleCommand& c : kModuleCommands)
        if (item == QLatin1String(c.item))
            return &c;
    return nullptr;
}

// Selects the filter group of that text in a dataset window's filter tree.
bool selectFilterGroup(TFormNVXChildVoid* window, const QString& groupText)
{
    auto* tree = dynamic_cast<TCustomTreeView*>(window->FindComponent(QStringLiteral("TreeViewFilters")));
    if (!tree)
        return false;
    for (int i = 0; i < tree->Items()->Count(); ++i) {
        TTreeNode* node = tree->Items()->Item(i);
        if (node->Level() == 1 && node->Text() == groupText) {
            tree->SetSelected(node);
            return true;
        }
    }
    return false;
}

// Restores the databases and the session after a tool, however it ended.
// The data windows that showed rows show them again.
class TReconnectAfterTool {
public:
    TReconnectAfterTool(TFormNorvexMain* main, std::vector<TToolDataSet> openDataSets)
        : m_main(main), m_openDataSets(std::move(openDataSets))
    {
    }
    ~TReconnectAfterTool()
    {
        try {
            Session().Close();
        } catch (...) {
        }
        m_main->ReconnectDatabases();
        ReopenWindowDataSets(m_openDataSets, m_main->MDIChildren());
    }

private:
    TFormNorvexMain* m_main;
    std::vector<TToolDataSet> m_openDataSets;
};

} // namespace

// ---------------------------------------------------------------- Module

void TFormNorvexMain::UpdateModuleMenu()
{
    ActiveFormChanged(); // the items by the active window's kind
    TFormNVXChildVoid* active = ActiveMDIChild();
    const bool dataSetWindow = active && active->IsKindOf(kDataSetWindow);
    for (const TModuleCommand& c : kModuleCommands)
        if (QAction* item = Item(QString::fromLatin1(c.item)); item && c.right && !m_project->HasRight(c.right))
            item->setEnabled(false);
        else if (item)
            item->setEnabled(dataSetWindow);
    // Storing a window's settings edits its object.
    if (!MayStoreChildDefinitions())
        Item(QStringLiteral("ItemModSalvaImp"))->setEnabled(false);
    const bool any = Item(QStringLiteral("ItemModSalvaImp"))->isEnabled()
                     || Item(QStringLiteral("ItemModRipristina"))->isEnabled() || dataSetWindow;
    setTopMenuEnabled(QStringLiteral("ItemModule"), QStringLiteral("ToolButtonMod"), any);
}

void TFormNorvexMain::ModuleItemClick(const QString& itemName)
{
    const TModuleCommand* command = moduleCommand(itemName);
    TFormNVXChildVoid* active = ActiveMDIChild();
    if (!command || !active || !active->IsKindOf(kDataSetWindow)) {
        ShowMessage(QStringLiteral("This command acts on a table or query window: none is active."));
        return;
    }
    if (command->right && !m_project->HasRight(command->right))
        return;
    try {
        if (itemName == QLatin1String("ItemModCopySQL")) {
            // The query's own text, without the filter lines a query window's
            // grid command adds.
            auto* query = dynamic_cast<TQuery*>(active->FindComponent(QStringLiteral("QueryMaster")));
            if (!query) {
                ShowMessage(QStringLiteral("The window has no query to copy."));
                return;
            }
            QApplication::clipboard()->setText(query->SQL()->toQStringList().join(QLatin1Char('\n')));
            return;
        }
        if (itemName == QLatin1String("ItemModNewFilter")
            && !selectFilterGroup(active, Msg::FilterPersonalFilters)) {
            ShowMessage(QStringLiteral("The window has no group of personal filters."));
            return;
        }
        const std::any* handler = active->findHandler(QString::fromLatin1(command->handler));
        const auto* click = handler ? std::any_cast<std::function<void(TObject*)>>(handler) : nullptr;
        if (!click) {
            ShowMessage(QStringLiteral("The window \"%1\" does not offer this command.").arg(active->Caption()));
            return;
        }
        (*click)(this);
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

void TFormNorvexMain::ItemModSalvaImpClick()
{
    if (!MayStoreChildDefinitions())
        return;
    TFormNVXChildVoid* active = ActiveMDIChild();
    TNorvexObject* object = active ? m_project->ObjectOfWindow(active) : nullptr;
    if (!object) {
        ShowMessage(Msg::UnableToModifyObject);
        return;
    }
    try {
        StoreChildDefinition(active, object);
    } catch (const Exception& e) {
        ShowError(Msg::UnableToModifyObject + QStringLiteral(": ") + e.message());
    }
}

void TFormNorvexMain::ItemModRipristinaClick()
{
    TFormNVXChildVoid* active = ActiveMDIChild();
    TNorvexObject* object = active ? m_project->ObjectOfWindow(active) : nullptr;
    if (!object) {
        ShowMessage(Msg::UnableToOpenObject);
        return;
    }
    if (active->IsKindOf(kDataSetWindow)) {
        // A table or query window is made again from its stored definition,
        // as opening the object makes it, with its stored layout.
        const bool query = active->IsKindOf(QStringLiteral("TFormNVXChildQuery"));
        QWidget* opener = active->Opener();
        // Unsaved settings go without the question closing asks.
        const bool modified = active->Modified;
        QPointer<TFormNVXChildVoid> window = active;
        active->Modified = false;
        active->Close();
        if (window && object->Window == window) {
            // It kept live edits the database refused, and said so: it
            // stays as it was, its settings still unsaved.
            window->Modified = modified;
            return;
        }
        if (query)
            OpenQueryObject(object, opener, true);
        else
            OpenTableObject(object, opener, true);
        return;
    }
    try {
        active->ReadDefinition(object->Settings);
        active->Modified = false;
    } catch (const Exception&) {
        ShowMessage(Msg::UnableToOpenObject);
    }
}

// ---------------------------------------------------------------- Specials

void TFormNorvexMain::SpecialItemClick(const QString& className)
{
    if (!m_project->IsOpen())
        return;
    NewSpecialChild(className);
}

// ---------------------------------------------------------------- Utility

void TFormNorvexMain::UtilityToolClick(const QString& className, const QString& caption, bool disconnect)
{
    if ((className == QLatin1String("TFormConsoleSQL") || className == QLatin1String("TFormNVXBatch"))
        && !m_project->HasRight(2))
        return;
    const auto& tools = LayerServices().ToolDialogs;
    const auto tool = tools.constFind(className);
    if (tool == tools.constEnd() || !*tool) {
        ShowMessage(QStringLiteral("The tool \"%1\" is not part of the program yet.").arg(caption));
        return;
    }
    std::optional<TReconnectAfterTool> reconnect;
    if (disconnect) {
        // Closing the connections would drop changes the data windows have
        // not stored yet: the user stores or cancels them first.
        const QStringList unsaved = WindowsWithUnsavedChanges(projectDatabases());
        if (!unsaved.isEmpty()) {
            ShowMessage(QStringLiteral("Store or cancel the changes not yet saved in %1 before opening \"%2\": "
                                       "the tool closes the project's databases while it works.")
                            .arg(unsaved.join(QStringLiteral(", ")), caption));
            return;
        }
        // The tool changes aliases or tables under the project's connections.
        reconnect.emplace(this, OpenWindowDataSets(projectDatabases()));
        DisconnectDatabases();
        Session().Close();
    }
    try {
        (*tool)(this);
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

void TFormNorvexMain::ItemUtilLogInClick()
{
    TStringList& remembered = *m_shRegPass->Strings();
    const QString value = remembered.Values(kDefaultLogin);
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    const QString user = bar < 0 ? value : value.left(bar);
    const std::optional<TDatabaseLogin> login = UiService().loginDialog(Msg::TitleDefaultLogIn, user);
    if (!login)
        return;
    // Kept in memory for this run only.
    const QString line = kDefaultLogin + QLatin1Char('=') + login->userName + QLatin1Char('|') + login->password;
    const int at = remembered.IndexOfName(kDefaultLogin);
    if (at >= 0)
        remembered.SetStrings(at, line);
    else
        remembered.Add(line);
}

// ---------------------------------------------------------------- Help

void TFormNorvexMain::showHelpPage(const QString& topic)
{
    const QString page = m_shHelpTopics->Strings()->Values(topic);
    if (!QFileInfo(HelpFileName).isDir() || page.isEmpty()
        || THelpViewer::resolvePage(HelpFileName, page).isEmpty()) {
        ShowMessage(QStringLiteral("The help pages are not installed (they are looked for in %1).")
                        .arg(QFileInfo(HelpFileName).absoluteFilePath()));
        return;
    }
    ShowHelpTopic(topic, QString());
}

void TFormNorvexMain::ItemHelpGuidaClick()
{
    showHelpPage(QStringLiteral("Introduzione"));
}

void TFormNorvexMain::ItemHelpKQInfoClick()
{
    showHelpPage(QStringLiteral("Presentazione"));
}

bool TFormNorvexMain::IsWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QString TFormNorvexMain::HomePageAddress(QString* problem) const
{
    QString address;
    try {
        const std::unique_ptr<TRegistry> registry = makeRegistry();
        if (registry->OpenKey(kRegistryKey, false) && registry->ValueExists(kHomePageSetting))
            address = registry->ReadString(kHomePageSetting).trimmed();
    } catch (const Exception&) {
    }
    QString why;
    if (address.isEmpty())
        why = QStringLiteral("No home page address is set (setting \"%1\").").arg(kHomePageSetting);
    else if (!IsWebAddress(address))
        why = QStringLiteral("The home page address \"%1\" is not an http or https address; it is not opened.")
                  .arg(address);
    if (problem)
        *problem = why;
    return why.isEmpty() ? address : QString();
}

void TFormNorvexMain::ItemHelpKQHomeClick()
{
    QString problem;
    const QString address = HomePageAddress(&problem);
    if (address.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    if (OpenWebAddress) {
        OpenWebAddress(address);
        return;
    }
    if (ShellOpen(this, address, QStringLiteral("open"), QString()) <= 32)
        ShowMessage(QStringLiteral("The home page %1 could not be opened.").arg(address));
}
