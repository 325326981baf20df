// New and Edit for data forms and analysis modules. Their windows belong
// to the analysis layer: they are made by class name and reached only
// through TFormNVXChildVoid and their components' names. Their designers
// (the definition inspectors) come from the same layer through
// LayerServices().Designers: New makes the empty form or module, Edit takes
// the object's open window, and the inspector is shown beside it while the
// rest of the program waits; the inspector ends the design through the
// design-done service. A build without the designer makes the empty form
// or module and stores it as it is, and says that existing ones cannot be
// redesigned.
#include "core/mainwin/FMain.h"

#include "core/MessRes.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "components/trees/MyTreeV.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/FRenObj.h"
#include "core/sysinfo/Sysinfo.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/UiService.h"

#include <QMdiArea>
#include <algorithm>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>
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
    const auto designer = LayerServices().Designers.value(QLatin1String(kind.className));
    const bool existing = window != nullptr;
    if (existing && !designer) {
        ShowMessage(QStringLiteral("The %1 is not part of the program yet: the %2 \"%3\" can be opened and used, "
                                   "but not redesigned.")
                        .arg(QLatin1String(kind.inspector), QLatin1String(kind.objectKind), name));
        return false;
    }
    if (!designer) {
        // Without the designer the name comes from the plain name dialog.
        const auto edit = EditNameAndDescription ? EditNameAndDescription : &TFormRenObject::Execute;
        if (!edit(Msg::TitleNewObject, name, description))
            return false;
    }
    // Opening the designer un-maximizes the child windows and moves the
    // designed one; their places come back when it is done, so that none
    // closes with (and stores as its layout) a size the designer forced.
    rememberChildPlaces();
    if (!existing) {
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
        if (!designer)
            return true; // stored by New as it is
    }
    window->SetWindowState(wsNormal);
    const bool dataForm = kind.kindCode == kDataForm.kindCode;
    if (dataForm)
        if (QWidget* frame = window->mdiSubWindow())
            frame->setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    QWidget* inspector = nullptr;
    try {
        inspector = designer(window, TDesignerStart{name, description, existing});
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The %1 could not be opened: ").arg(QLatin1String(kind.inspector)) + e.message());
    }
    if (!inspector) {
        restoreChildPlaces();
        if (!existing) {
            window->Modified = false;
            window->Close();
        }
        window = nullptr;
        return false;
    }
    // The object edited, or the folder of the new one, whatever is
    // selected when the design ends.
    m_designNode = m_tree->Selected();
    showDesigner(inspector, window);
    return false; // the inspector reports through the design-done service
}

// The inspector stands at the top left of the MDI area as a small tool
// window; until it is done, only it and the designed window take input.
void TFormNorvexMain::showDesigner(QWidget* inspector, TFormNVXChildVoid* window)
{
    if (QMdiArea* area = MdiArea()) {
        QMdiSubWindow* frame = area->addSubWindow(
            inspector, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // The inspector frees itself when done; its frame goes with it.
        const QPointer<QMdiSubWindow> guard(frame);
        connect(inspector, &QObject::destroyed, this, [guard] {
            if (guard)
                guard->deleteLater();
        });
        frame->move(0, 0);
        frame->show();
        inspector->show();
        // The designed window moves out from under the inspector, as far as
        // the area lets it, so that its panels can be clicked.
        if (QWidget* designed = window->mdiSubWindow())
            if (designed->geometry().intersects(frame->geometry())) {
                const int room = std::max(0, area->viewport()->width() - designed->width());
                designed->move(std::min(frame->geometry().right() + 1, room), designed->y());
            }
        area->setActiveSubWindow(frame);
    } else {
        inspector->show();
    }
    holdForDesigner(window, inspector);
}

void TFormNorvexMain::holdForDesigner(TFormNVXChildVoid* window, QWidget* inspector)
{
    m_designer = inspector;
    m_toolBar->setEnabled(false);
    BtnClosePrjClick();
    m_panelShowTree->setVisible(false);
    for (TFormNVXChildVoid* child : MDIChildren())
        if (child != window)
            child->setEnabled(false);
}

void TFormNorvexMain::releaseFromDesigner(TFormNVXChildVoid* window, QWidget* inspector)
{
    m_designer = nullptr;
    for (TFormNVXChildVoid* child : MDIChildren())
        if (child != window && static_cast<QWidget*>(child) != inspector)
            child->setEnabled(true);
    m_panelShowTree->setVisible(true);
    BtnShowTreeClick();
    m_toolBar->setEnabled(true);
    // The maximize button, taken from a designed data form, comes back.
    if (window)
        if (QWidget* frame = window->mdiSubWindow())
            frame->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    restoreChildPlaces();
}

void TFormNorvexMain::rememberChildPlaces()
{
    m_childPlaces.clear();
    for (TFormNVXChildVoid* child : MDIChildren())
        if (QMdiSubWindow* sub = child->mdiSubWindow())
            m_childPlaces.push_back({sub, sub->windowState(), sub->geometry()});
}

void TFormNorvexMain::restoreChildPlaces()
{
    const std::vector<TChildPlace> places = std::move(m_childPlaces);
    m_childPlaces.clear();
    // The normal places first: a maximized window is shown so last, and
    // the area keeps its maximized mode.
    for (const TChildPlace& place : places)
        if (place.frame && !(place.state & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            if (place.frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
                place.frame->showNormal();
            place.frame->setGeometry(place.geometry);
        }
    for (const TChildPlace& place : places)
        if (place.frame && (place.state & Qt::WindowMinimized))
            place.frame->showMinimized();
    for (const TChildPlace& place : places)
        if (place.frame && (place.state & Qt::WindowMaximized))
            place.frame->showMaximized();
}

bool TFormNorvexMain::EditDataFormObject(QString& name, QString& description, TFormNVXChildVoid*& window)
{
    return editDesignedObject(kDataForm, name, description, window);
}

bool TFormNorvexMain::EditAnalysisObject(QString& name, QString& description, TFormNVXChildVoid*& window)
{
    return editDesignedObject(kAnalysisModule, name, description, window);
}
