// New and Edit for data forms and analysis modules. Their windows belong
// to the analysis layer: they are made by class name and reached only
// through TFormNVXChildVoid and their components' names. Until their
// definition inspectors are part of the program, New makes the empty form
// or module that the inspector would start from, stores it in the new
// object and opens it; Edit on an existing one says that the inspector is
// still missing.
#include "core/mainwin/FMain.h"

#include "core/MessRes.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/FRenObj.h"
#include "core/sysinfo/Sysinfo.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/UiService.h"

#include <memory>

// What New and Edit need to know of a kind of designed object.
struct TDesignedKind {
    const char* className;
    const char* captionPrefix;
    const char* inspector; // what the user calls the missing designer
    const char* objectKind;
    int kindCode;
    // The designed sample components a new object starts without.
    std::initializer_list<const char*> samples;
};

namespace {

const TDesignedKind kDataForm{"TFormNVXChildDataForm", "[Frm] ", "Data Form Definition inspector", "data form", 32,
                              {"PanelControls"}};
const TDesignedKind kAnalysisModule{"TFormNVXChildCustom",
                                    "[Anl] ",
                                    "Module Definition inspector",
                                    "analysis module",
                                    33,
                                    {"TabSheetGrid", "TabSheetGraph", "MemoTable", "QueryMaster", "DSMaster",
                                     "DBFieldsCalc", "DBMasterStatCalc", "DBDatasetMixer"}};

void freeDesignedSamples(TFormNVXChildVoid& window, const TDesignedKind& kind)
{
    for (const char* name : kind.samples)
        delete window.FindComponent(QLatin1String(name)); // controls take their children along
}

// The four information lines of a new form or module.
void fillInformation(TFormNVXChildVoid& window)
{
    auto* info = dynamic_cast<TStringHolder*>(window.FindComponent(QStringLiteral("SHInfo")));
    if (!info)
        return;
    const TSystemInformation system;
    const QString who = system.Organisation() + QStringLiteral(" - ") + system.Owner();
    const QString now = DateTimeToStr(Now());
    TStringList* lines = info->Strings();
    lines->Add(QStringLiteral("Creation date:\t") + now);
    lines->Add(QStringLiteral("Created by:\t") + who);
    lines->Add(QStringLiteral("Last Modify:\t") + now);
    lines->Add(QStringLiteral("Modified by:\t") + who);
}

} // namespace

bool TFormNorvexMain::editDesignedObject(const TDesignedKind& kind, QString& name, QString& description,
                                         TFormNVXChildVoid*& window)
{
    if (window) {
        ShowMessage(QStringLiteral("The %1 is not part of the program yet: the %2 \"%3\" can be opened and used, "
                                   "but not redesigned.")
                        .arg(QLatin1String(kind.inspector), QLatin1String(kind.objectKind), name));
        return false;
    }
    const auto edit = EditNameAndDescription ? EditNameAndDescription : &TFormRenObject::Execute;
    if (!edit(Msg::TitleNewObject, name, description))
        return false;
    std::unique_ptr<TFormNVXChildVoid> made(createChild(QLatin1String(kind.className)));
    if (!made) {
        ShowMessage(QStringLiteral("The %1 windows are not part of the program yet: no %1 can be made.")
                        .arg(QLatin1String(kind.objectKind)));
        return false;
    }
    freeDesignedSamples(*made, kind);
    fillInformation(*made);
    made->SetCaption(QLatin1String(kind.captionPrefix) + name.trimmed());
    made->SetWindowState(wsNormal);
    window = made.release();
    AttachChild(window, this);
    window->KindCode = kind.kindCode;
    window->Prepare();
    return true;
}

bool TFormNorvexMain::EditDataFormObject(QString& name, QString& description, TFormNVXChildVoid*& window)
{
    return editDesignedObject(kDataForm, name, description, window);
}

bool TFormNorvexMain::EditAnalysisObject(QString& name, QString& description, TFormNVXChildVoid*& window)
{
    return editDesignedObject(kAnalysisModule, name, description, window);
}
