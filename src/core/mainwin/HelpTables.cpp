/*
 * Holds two fixed tables for the main window's help. kPages gives, for each topic and window
 * class, the help page as a help folder, a section folder and a file name. DefaultHelpTopics turns
 * each entry into a "key=path" line, and DefaultContextIds lists the context numbers of the
 * controls that have context help. Both functions return references to static lists that are built
 * once and then shared by every caller.
 */
#include "core/mainwin/HelpTables.h"

namespace {

struct Page {
    const char* key;
    // The section is either empty or ends in a backslash, because it is joined straight onto the
    // file name.
    const char* section; // folder under "htmfiles\"
    // Several keys may share a file: the table and query child windows both point to "FChlDSet".
    const char* file;    // the window's source file name
};

// Topics first (PlugIns: F1 in a plug-in's window), then child windows, dialogs, the designers' dialogs and the tools.
constexpr Page kPages[] = {
    {"Presentazione", "", "Presentazione"},
    {"Introduzione", "", "Introduzione"},
    {"Caratteristiche", "", "Caratteristiche"},
    {"MainForm", "Interfac\\", "MainForm"},
    {"ProjectPanel", "Interfac\\", "ProjectPanel"},
    {"PlugIns", "Interfac\\", "PlugIns"},
    {"TFormNVXChildTable", "Interfac\\Childs\\", "FChlDSet"},
    {"TFormNVXChildQuery", "Interfac\\Childs\\", "FChlDSet"},
    {"TFormNVXChildMixer", "Interfac\\Childs\\", "FMixer"},
    {"TFormNVXChildGraphic", "Interfac\\Childs\\", "FGraph"},
    {"TFormNVXChildStatistics", "Interfac\\Childs\\", "FStatist"},
    {"TFormNVXChildCalcFields", "Interfac\\Childs\\", "FCalcFld"},
    {"TFormNVXChildRecGroup", "Interfac\\Childs\\", "FRecGrup"},
    {"TFormNVXChildCustom", "Interfac\\Childs\\", "FChlCust"},
    {"TFormNVXChildDataForm", "Interfac\\Childs\\", "FChlDFrm"},
    {"TFormExportPrint", "Interfac\\Dialogs\\", "FExport"},
    {"TFormEditFilter", "Interfac\\Dialogs\\", "FFilter"},
    {"TFormNewTable", "Interfac\\Dialogs\\", "FNewTab"},
    {"TFormGetTable", "Interfac\\Dialogs\\", "FGetTab"},
    {"TFormPrjProperties", "Interfac\\Dialogs\\", "FPrjProp"},
    {"TFormSQLWizard", "Interfac\\Dialogs\\", "NVSqlWiz"},
    {"TFormSelectTables", "Interfac\\Dialogs\\", "FSelTabs"},
    {"TFormGetLink", "Interfac\\Dialogs\\", "FGetLink"},
    {"TFormRenObject", "Interfac\\Dialogs\\", "FRenObj"},
    {"TFormNewDataBase", "Interfac\\Dialogs\\", "FNewDB"},
    {"TFormNewExtMod", "Interfac\\Dialogs\\", "FNewExtM"},
    {"TFormHtmlExporter", "Interfac\\Dialogs\\", "FHtmlExp"},
    {"TFormAttachment", "Interfac\\Dialogs\\", "FAttach"},
    {"TFormViewer", "Interfac\\Dialogs\\", "FViewer"},
    {"TFormCustomReport", "Interfac\\Dialogs\\", "FCustRep"},
    {"TFormDFRObjInspect", "Interfac\\Editor\\", "FDFRInsp"},
    {"TFormANLObjInspect", "Interfac\\Editor\\", "FANLInsp"},
    {"TFormSelSheetType", "Interfac\\Editor\\", "FPageSel"},
    {"TFormFuncParm", "Interfac\\Editor\\", "FFuncPrm"},
    {"TFormFunMParm", "Interfac\\Editor\\", "FFunMPrm"},
    {"TFormChartParm", "Interfac\\Editor\\", "FChrtPrm"},
    {"TFormGetFields", "Interfac\\Editor\\", "FGetFlds"},
    {"TFormNVXExplorer", "Interfac\\Utility\\", "FDBExpl"},
    {"TFormNVXTextSearch", "Interfac\\Utility\\", "FTxtSrch"},
    {"TFormCreateTable", "Interfac\\Utility\\", "FCreateT"},
    {"TFormNVXExportTables", "Interfac\\Utility\\", "FExpTabs"},
    {"TFormConsoleSQL", "Interfac\\Utility\\", "FConsSQL"},
    {"TFormShowInfo", "Interfac\\Utility\\", "FShowInf"},
    {"TFormNVXBatch", "Interfac\\Utility\\", "FBatch"},
    {"TFormImportExportText", "Interfac\\Utility\\", "FTextIO"},
    {"TFormExportText", "Interfac\\Utility\\", "FTxtExp"},
    {"TFormImportText", "Interfac\\Utility\\", "FTxtImp"},
    {"TFormAliasManager", "Interfac\\Utility\\", "FAliasMn"},
    {"TFormSelAliasDriver", "Interfac\\Utility\\", "FSelDrv"},
};

} // namespace

const QStringList& DefaultHelpTopics()
{
    // A function-local static is initialised once, on the first call, and that first
    // initialisation is thread-safe under C++11. Later calls return the same list.
    static const QStringList lines = [] {
        QStringList l;
        for (const Page& p : kPages)
            l << QStringLiteral("%1=htmfiles\\%2%3.htm")
                     .arg(QLatin1String(p.key), QLatin1String(p.section), QLatin1String(p.file));
        return l;
    }();
    return lines;
}

const QStringList& DefaultContextIds()
{
    // The numbers run consecutively from 1000 to 1012, one for each control name.
    static const QStringList lines{
        QStringLiteral("TreeViewStructure=1000"), QStringLiteral("TreeViewLogistic=1001"),
        QStringLiteral("TreeViewGroups=1002"),    QStringLiteral("TreeViewFilters=1003"),
        QStringLiteral("TreeViewQuery=1004"),     QStringLiteral("TreeViewReports=1005"),
        QStringLiteral("ListViewLinks=1006"),     QStringLiteral("ListViewGrfType=1007"),
        QStringLiteral("EnhDBGrid=1008"),         QStringLiteral("DBTreeView=1009"),
        QStringLiteral("DBGridMaster=1010"),      QStringLiteral("DBGridDetail=1011"),
        QStringLiteral("DBGridLinked=1012"),
    };
    return lines;
}
