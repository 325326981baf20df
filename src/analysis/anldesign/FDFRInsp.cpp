/*
 * Lets the user design a data form at run time: a tree with the form as root and one fixed group
 * per kind in DataFormKinds, plus tool buttons that create, delete, cut, copy and paste the form's
 * components. Attaching a data form turns on its design mode, swaps in the inspector's key handler
 * and designer-selection handler (keeping the old ones), and gives every component of a known kind
 * a node under its group. Selection runs both ways: UpdateButtons has the run-time designer select
 * the control of the chosen node, and DesignerSelect picks the node of the control the designer
 * selected. The form's master query and master data source can be copied but never deleted, cut or
 * renamed. Detaching gives back the saved handlers and leaves design mode.
 */
#include "analysis/anldesign/FDFRInsp.h"

#include "analysis/dataform/FChlDFrm.h"
#include "analysis/anldesign/ComponentClipboard.h"
#include "analysis/anldesign/DataFormKinds.h"
#include "analysis/anldesign/DotGridPattern.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "analysis/anldesign/NameRules.h"
#include "components/designer/DsgnRunT.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/MainServices.h"
#include "datasets/DBGrids.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

const QString kInspectorClass = QStringLiteral("TFormDFRObjInspect");
// The key that ModuleKeyDown treats as Delete when no clipboard shortcut matches.
constexpr quint16 kVkDelete = 0x2E;

// The page of each kind's nodes.
QString pageOfKind(int kind)
{
    // A kind with no page of its own gets the data-controls page when IsDataControlKind accepts
    // it, otherwise an empty page name.
    switch (kind) {
    case kKindQuery: return QStringLiteral("TabSQuery");
    case kKindDataSource: return QStringLiteral("TabSDataS");
    case kKindLabel: return QStringLiteral("TabSLabel");
    case kKindGrid: return QStringLiteral("TabSGrid");
    default: return IsDataControlKind(kind) ? QStringLiteral("TabSDBCtrls") : QString();
    }
}

} // namespace

// The dot pattern is made before anything else and is kept for the whole life of the inspector;
// each attach hands it to m_look.Begin.
TFormDFRObjInspect::TFormDFRObjInspect(QWidget* parent) : TInspectorFrame(kInspectorClass, parent)
{
    setWindowTitle(QStringLiteral("Data Form Definition"));
    setMinimumSize(550, 450);
    m_dots.reset(MakeDotGridPattern(nullptr));
    buildTree();
    buildButtons();
    Attach(nullptr);
}

TFormDFRObjInspect::~TFormDFRObjInspect()
{
    // A form still under design is detached here, since its key and selection handlers capture
    // this inspector.
    if (TFormNVXChildVoid* window = Designed())
        Detach(window);
}

// The root is kept in m_fixed[0] and the group of kind k in m_fixed[k + 1]. nodeKind and addNode
// both rely on this offset of one.
void TFormDFRObjInspect::buildTree()
{
    TTreeNodes* items = TreeView()->Items();
    TTreeNode* root = items->AddChild(nullptr, QStringLiteral("Data Form"));
    root->SetImages(kDataFormRootImage);
    m_fixed[0] = root;
    const auto& kinds = DataFormKinds();
    for (int k = 0; k < int(kinds.size()); ++k) {
        TTreeNode* group = items->AddChild(root, kinds[k].group);
        group->SetImages(kDataFormGroupImage);
        m_fixed[k + 1] = group;
    }
    SetRootNode(root);
}

void TFormDFRObjInspect::buildButtons()
{
    struct Def {
        const char* name;
        const char* caption;
        const char* hint;
        const char* key;
        std::function<void()> click;
        bool gapBefore;
    };
    // Builds a click handler that keeps its kind. The eight data-control buttons use kinds
    // kKindDBText up to kKindDBText + 7.
    auto control = [this](int kind) { return [this, kind] { BtnNewDBControlClick(kind); }; };
    const Def defs[] = {
        {"BtnNewQuery", "Query", "New Query|Add a SQL query to the form", "Alt+Shift+Q", [this] { BtnNewQueryClick(); },
         false},
        {"BtnNewDS", "DataS", "New DataSource|Add a data source to the form", "Alt+Shift+D",
         [this] { BtnNewDSClick(); }, false},
        {"BtnNewLabel", "Label", "New Label|Put a label on the form", "Alt+Shift+L", [this] { BtnNewLabelClick(); },
         true},
        {"BtnNewDBText", "Text", "New DBText|Put a field's text on the form", "Alt+Shift+T", control(kKindDBText),
         false},
        {"BtnNewDBEdit", "Edit", "New DBEdit|Put a field's edit on the form", "Alt+Shift+E", control(kKindDBText + 1),
         false},
        {"BtnNewDBMemo", "Memo", "New DBMemo|Put a field's memo on the form", "Alt+Shift+M", control(kKindDBText + 2),
         false},
        {"BtnNewDBCheckBox", "Check", "New DBCheckBox|Put a field's check box on the form", "Alt+Shift+K",
         control(kKindDBText + 3), false},
        {"BtnNewDBComboBox", "Combo", "New DBComboBox|Put a field's list of values on the form", "Alt+Shift+B",
         control(kKindDBText + 4), false},
        {"BtnNewDBLookupCB", "Lookup", "New DBLookupComboBox|Put a field's lookup list on the form", "Alt+Shift+U",
         control(kKindDBText + 5), false},
        {"BtnNewDBDTPicker", "Date", "New DBDateTimePicker|Put a field's date picker on the form", "Alt+Shift+A",
         control(kKindDBText + 6), false},
        {"BtnNewDBImage", "Image", "New DBImage|Put a field's image on the form", "Alt+Shift+I",
         control(kKindDBText + 7), false},
        {"BtnNewDBGrid", "Grid", "New DBGrid|Put a grid on the form", "Alt+Shift+G", [this] { BtnNewDBGridClick(); },
         false},
        {"BtnCut", "Cut", "Taglia|Rimuove il componente e lo copia nella ClipBoard", "Alt+Shift+X",
         [this] { BtnCutClick(); }, true},
        {"BtnCopy", "Copy", "Copia|Copia il componente nella ClipBoard", "Alt+Shift+C", [this] { BtnCopyClick(); },
         false},
        {"BtnPaste", "Paste", "Incolla|Incolla il contenuto della ClipBoard", "Alt+Shift+V",
         [this] { BtnPasteClick(); }, false},
        {"BtnDelete", "Delete", "Delete|Delete the selected component", "Alt+Shift+Del", [this] { BtnDeleteClick(); },
         false},
        {"BtnOpenDS", "Open", "Open Queries|Open all the Queries", "Alt+Shift+O", [this] { BtnOpenDSClick(); }, true},
        {"BtnCloseDS", "Close", "Close Dataset|Close all the Datasets", "Alt+Shift+W", [this] { BtnCloseDSClick(); },
         false},
    };
    // BtnCut starts a new tool row, so its gapBefore flag gives a row break rather than a
    // separator.
    for (const Def& def : defs) {
        // The new-component buttons on one row, the edit commands on another.
        if (QLatin1String(def.name) == QLatin1String("BtnCut"))
            AddToolRow();
        else if (def.gapBefore)
            AddToolSeparator();
        QToolButton* button = AddToolButton(QString::fromLatin1(def.name), QString::fromLatin1(def.caption),
                                            QString::fromLatin1(def.hint), QKeySequence(QLatin1String(def.key)),
                                            def.click);
        // The other methods look buttons up by the names in defs, so this relies on each button's
        // objectName being its def name.
        m_buttons.insert(button->objectName(), button);
    }
}

// Returns null for a name that has no button.
QToolButton* TFormDFRObjInspect::Button(const QString& name) const { return m_buttons.value(name); }

// Null when nothing is designed or when the designed window is not a data form.
TFormNVXChildDataForm* TFormDFRObjInspect::Form() const { return dynamic_cast<TFormNVXChildDataForm*>(Designed()); }

void TFormDFRObjInspect::AttachForm(TFormNVXChildDataForm* form) { Attach(form); }
void TFormDFRObjInspect::DetachForm(TFormNVXChildDataForm* form) { Detach(form); }

QString TFormDFRObjInspect::UniqueName(const QString& prefix) const { return UniqueComponentName(Designed(), prefix); }

TTreeNode* TFormDFRObjInspect::NodeOf(const TComponent* component) const
{
    if (!component)
        return nullptr;
    // By the node's component, never by its text: a control may well be
    // named like a group ("Label", "DBEdit").
    for (int g = 1; g < kFixedNodes; ++g)
        for (int i = 0; i < m_fixed[g]->Count(); ++i)
            if (m_fixed[g]->Item(i)->Data() == component)
                return m_fixed[g]->Item(i);
    // Also null for components outside every group, for example those of a kind the tree does not
    // show.
    return nullptr;
}

int TFormDFRObjInspect::nodeKind(const TTreeNode* node) const
{
    // Only a direct child of a group has a kind. The root, the groups themselves and null give -1,
    // because the root's parent is null and a group's parent is m_fixed[0], which the loop skips.
    // For example, a node under m_fixed[3] has kind 2.
    const TTreeNode* parent = node ? node->Parent() : nullptr;
    for (int g = 1; parent && g < kFixedNodes; ++g)
        if (parent == m_fixed[g])
            return g - 1;
    return -1;
}

bool TFormDFRObjInspect::isMaster(const TComponent* component) const
{
    const TFormNVXChildDataForm* form = Form();
    // False for a null component or when no data form is attached.
    return component && form
           && (component == static_cast<const TComponent*>(form->QueryMaster())
               || component == static_cast<const TComponent*>(form->DSMaster()));
}

// The caller must pass a kind of 0 or more. The node's Data is the component, which NodeOf and
// NodeComponent use later.
TTreeNode* TFormDFRObjInspect::addNode(TComponent* component, int kind)
{
    TTreeNode* group = m_fixed[kind + 1];
    TTreeNode* node = TreeView()->Items()->AddChildObject(group, component->Name(), component);
    node->SetImages(DataFormKinds()[kind].image);
    // The group is expanded so that the new node shows.
    group->setExpanded(true);
    return node;
}

// --- Attaching -----------------------------------------------------------

void TFormDFRObjInspect::AttachWindow(TFormNVXChildVoid* window)
{
    auto* form = dynamic_cast<TFormNVXChildDataForm*>(window);
    // Windows that are not data forms are ignored, and so is the matching detach.
    if (!form)
        return;
    // Only a form that still has its default caption is renamed with ObjectPrefix, and the root
    // node takes the new caption.
    if (form->Caption() == QLatin1String("FormNVXChildDataForm")) {
        form->SetCaption(ObjectPrefix());
        RootNode()->SetText(form->Caption());
    }
    form->DesignMode = true;
    // The form's own handler is saved so that DetachWindow can put it back.
    m_savedKeyDown = form->OnKeyDown;
    form->OnKeyDown = [this](TObject* sender, quint16& key, TShiftState shift) { ModuleKeyDown(sender, key, shift); };
    TDesignAtRunTime* designer = form->DesignRT();
    if (designer) {
        m_savedSelect = designer->OnSelectControl;
        designer->OnSelectControl = [this](TObject*) { DesignerSelect(); };
    }
    m_look.Begin(*form, m_dots.get());
    // Components whose kind is negative stay off the tree, so the inspector can neither select nor
    // delete them.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        const int kind = DataFormKindOf(component);
        if (kind >= 0)
            addNode(component, kind);
    }
    // Designing is switched on only after every node exists, so DesignerSelect can find a node for
    // any control the designer reports.
    if (designer) {
        designer->SetChangeEnabled(true);
        designer->SetDesigning(true);
    }
}

void TFormDFRObjInspect::DetachWindow(TFormNVXChildVoid* window)
{
    auto* form = dynamic_cast<TFormNVXChildDataForm*>(window);
    if (!form)
        return;
    // The steps of AttachWindow are undone in reverse order: designing off first, then the look,
    // then the key handler, then design mode.
    if (TDesignAtRunTime* designer = form->DesignRT()) {
        designer->SetDesigning(false);
        designer->SetChangeEnabled(false);
        designer->OnSelectControl = m_savedSelect;
    }
    m_look.End(*form);
    form->OnKeyDown = m_savedKeyDown;
    // The saved handlers are cleared so that nothing of this form outlives the detach.
    m_savedKeyDown.clear();
    m_savedSelect.clear();
    form->DesignMode = false;
}

void TFormDFRObjInspect::WindowDestroyed()
{
    // The form is already gone, so nothing is put back into it. The saved handlers are dropped and
    // the look is reset without calling End.
    m_savedKeyDown.clear();
    m_savedSelect.clear();
    m_look = TDataFormDesignLook();
}

// --- Selection, both ways ---------------------------------------------------

QString TFormDFRObjInspect::PageForNode(TTreeNode* node)
{
    // The Delete button is shown again on every selection, because UpdateButtons hides it only
    // while a master is selected.
    m_buttons.value(QStringLiteral("BtnDelete"))->setVisible(true);
    if (node == m_fixed[0])
        return QStringLiteral("TabSForm");
    return pageOfKind(nodeKind(node));
}

void TFormDFRObjInspect::UpdateButtons(TTreeNode* node)
{
    // NodeComponent may be null for the root or a group, and isMaster then gives false.
    TComponent* component = NodeComponent(node);
    const bool master = isMaster(component);
    const bool deletable = nodeKind(node) >= 0 && !master;
    // A component node can be copied only when its image comes after the group image.
    const bool copyable = nodeKind(node) >= 0 && node->ImageIndex() > kDataFormGroupImage;
    QToolButton* del = m_buttons.value(QStringLiteral("BtnDelete"));
    // For a master, Delete is hidden and Cut is disabled, but Copy stays enabled. Paste depends
    // only on the clipboard, not on the node.
    del->setVisible(!master);
    del->setEnabled(deletable);
    m_buttons.value(QStringLiteral("BtnCut"))->setEnabled(copyable && !master);
    m_buttons.value(QStringLiteral("BtnCopy"))->setEnabled(copyable);
    m_buttons.value(QStringLiteral("BtnPaste"))->setEnabled(ClipboardHasComponent());
    // The designer shows the handles of the control the tree selected
    // (none for the form itself, a group or a non-visual component).
    if (TFormNVXChildDataForm* form = Form())
        if (TDesignAtRunTime* designer = form->DesignRT())
            designer->SelectControl(nodeKind(node) >= 0 ? dynamic_cast<TControl*>(component) : nullptr);
}

void TFormDFRObjInspect::DesignerSelect()
{
    TFormNVXChildDataForm* form = Form();
    // Ignored while Busy, which BtnDeleteClick sets, so that selection changes made during a
    // delete do not move the tree.
    if (!form || Busy() || form->isDestroying())
        return;
    TDesignAtRunTime* designer = form->DesignRT();
    TControl* control = designer ? designer->SelectedControl() : nullptr;
    TTreeNode* node = control ? NodeOf(control) : nullptr;
    // A control the tree does not know, or no control at all, selects the root.
    SelectNode(node ? node : m_fixed[0]);
}

void TFormDFRObjInspect::RenameFromEdit(TComponent* component, QLineEdit* edit)
{
    if (!isMaster(component)) {
        TInspectorFrame::RenameFromEdit(component, edit);
        return;
    }
    // The form finds them by these names.
    const QSignalBlocker quiet(edit);
    edit->setText(component->Name());
}

// --- New components --------------------------------------------------------

void TFormDFRObjInspect::adoptNonVisual(TComponent* component, int kind)
{
    MarkModified();
    SelectNode(addNode(component, kind));
}

void TFormDFRObjInspect::adoptControl(TControl* control, int kind)
{
    // Callers have already checked that Form() is not null.
    TFormNVXChildDataForm* form = Form();
    MarkModified();
    TTreeNode* node = addNode(control, kind);
    // Grids also get the design look that AttachWindow gave the existing ones.
    if (auto* grid = dynamic_cast<TDBGrid*>(control))
        m_look.AddGrid(*grid);
    if (TDesignAtRunTime* designer = form->DesignRT())
        designer->AddControl(control);
    SelectNode(node);
}

void TFormDFRObjInspect::BtnNewQueryClick()
{
    TFormNVXChildDataForm* form = Form();
    if (!form)
        return;
    // The form owns the new query. It gets the first free name for the kind's prefix, a caption
    // equal to that name and a fixed database name.
    auto* query = new TEnhQuery(form);
    query->SetName(UniqueName(DataFormKinds()[kKindQuery].newPrefix));
    query->SetCaption(query->Name());
    query->SetDatabaseName(QStringLiteral("InternDBVrel"));
    adoptNonVisual(query, kKindQuery);
}

void TFormDFRObjInspect::BtnNewDSClick()
{
    TFormNVXChildDataForm* form = Form();
    if (!form)
        return;
    auto* source = new TDataSource(form);
    source->SetName(UniqueName(DataFormKinds()[kKindDataSource].newPrefix));
    adoptNonVisual(source, kKindDataSource);
}

void TFormDFRObjInspect::BtnNewLabelClick() { BtnNewDBControlClick(kKindLabel); }

void TFormDFRObjInspect::BtnNewDBGridClick() { BtnNewDBControlClick(kKindGrid); }

void TFormDFRObjInspect::BtnNewDBControlClick(int kind)
{
    TFormNVXChildDataForm* form = Form();
    // Only kinds from kKindLabel to kKindGrid are controls made here. A null result from
    // MakeDataFormControl adds nothing.
    if (!form || kind < kKindLabel || kind > kKindGrid)
        return;
    if (TControl* control = MakeDataFormControl(*form, kind, UniqueName(DataFormKinds()[kind].newPrefix)))
        adoptControl(control, kind);
}

// --- Delete, cut, copy, paste ---------------------------------------------

void TFormDFRObjInspect::BtnDeleteClick()
{
    TTreeNode* node = SelectedNode();
    TComponent* component = NodeComponent(node);
    TFormNVXChildDataForm* form = Form();
    // The root, the groups and the two masters are never deleted.
    if (!form || !component || nodeKind(node) < 0 || isMaster(component))
        return;
    MarkModified();
    // Out of design first: the designer must not hold a control being freed.
    if (auto* control = dynamic_cast<TControl*>(component))
        if (TDesignAtRunTime* designer = form->DesignRT())
            designer->RemoveControl(control);
    TTreeNode* group = node->Parent();
    // Busy covers both frees: the node is deleted before the component, so the tree never holds a
    // node whose Data has been freed.
    SetBusy(true);
    TreeView()->Items()->Delete(node);
    delete component;
    SetBusy(false);
    SelectNode(group);
}

bool TFormDFRObjInspect::copySelected()
{
    TTreeNode* node = SelectedNode();
    TComponent* component = NodeComponent(node);
    // CopyComponentSaying decides success. Paste is enabled only when the copy worked.
    if (!component || nodeKind(node) < 0 || !CopyComponentSaying(component))
        return false;
    m_buttons.value(QStringLiteral("BtnPaste"))->setEnabled(true);
    return true;
}

void TFormDFRObjInspect::BtnCopyClick() { copySelected(); }

void TFormDFRObjInspect::BtnCutClick()
{
    // Nothing goes unless it is safely on the clipboard.
    if (isMaster(NodeComponent(SelectedNode())) || !copySelected())
        return;
    BtnDeleteClick();
}

void TFormDFRObjInspect::BtnPasteClick()
{
    TFormNVXChildDataForm* form = Form();
    if (!form || !ClipboardHasComponent())
        return;
    // The clipboard data is read into the form, limited to DataFormPasteKinds. A failed read gives
    // no component, only an error to show.
    const TPastedComponent pasted = ReadPastedComponent(ClipboardComponentData(), form, DataFormPasteKinds());
    if (!pasted.component) {
        ShowError(pasted.error);
        return;
    }
    const int kind = DataFormKindOf(pasted.component);
    if (kind < 0) {
        // Nothing of a data form could show or remove it again.
        ShowError(QStringLiteral("A %1 cannot be placed on a data form.").arg(pasted.component->ClassName()));
        delete pasted.component;
        return;
    }
    // The name comes from the stored name and the kind's paste prefix, through
    // PastedComponentName.
    pasted.component->SetName(PastedComponentName(pasted.component, pasted.storedName, DataFormKinds()[kind].pastePrefix));
    auto* control = dynamic_cast<TControl*>(pasted.component);
    if (!control) {
        adoptNonVisual(pasted.component, kind);
        return;
    }
    // Pasted controls go onto the form's client panel, and pasted labels are made opaque before
    // they join the tree and the designer.
    control->SetParent(form->PanelClient());
    if (auto* label = dynamic_cast<TCustomLabel*>(control))
        label->SetTransparent(false);
    adoptControl(control, kind);
}

// --- Datasets -----------------------------------------------------------

void TFormDFRObjInspect::BtnOpenDSClick() { OpenQueriesOf(Form()); }

// The Close button goes through the CloseDataSets override, the same path the base frame calls.
void TFormDFRObjInspect::BtnCloseDSClick() { CloseDataSets(); }

void TFormDFRObjInspect::CloseDataSets() { CloseDataSetsOf(Designed()); }

// --- Keys and the end -----------------------------------------------------

void TFormDFRObjInspect::ModuleKeyDown(TObject*, quint16& key, TShiftState shift)
{
    // The keys act only while the inspector's panel button is enabled.
    if (!PanelButton()->isEnabled())
        return;
    const char* button = ClipboardKeyButton(key, shift);
    // Plain Delete, without Ctrl, maps to BtnDelete. Clipboard shortcuts come from
    // ClipboardKeyButton.
    if (!button && key == kVkDelete && !(shift & ssCtrl))
        button = "BtnDelete";
    if (!button)
        return;
    // A command that cannot act now leaves the key to the window (a grid's
    // own copy, an edit's undo).
    QToolButton* b = m_buttons.value(QString::fromLatin1(button));
    if (!b->isEnabled())
        return;
    // The key is zeroed only when a command runs, so the window does not handle it as well. For
    // example, Delete with only a group selected finds BtnDelete disabled and goes to the window
    // unchanged.
    key = 0;
    b->click();
}

bool TFormDFRObjInspect::DesignDone(IMainServices& services, TFormNVXChildVoid* window,
                                    const TDesignOutcome& outcome)
{
    // The outcome of the design session is left entirely to the main services' data-form handling.
    return services.DataFormDesignDone(window, outcome);
}
