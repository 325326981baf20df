#pragma once
// TFormDFRObjInspect ("Data Form Definition"): the run-time designer of
// data forms. The tree groups the form's components by kind; the tool bar
// makes queries, data sources, labels, the eight data controls and grids
// (each control at 4, 4 on the client panel, under design at once),
// deletes, cuts, copies and pastes them. The controls are moved and sized
// with the mouse through the form's own designer, whose selection and the
// tree's follow each other.
//
// While attached the form is in design mode: its designer is on with
// changes allowed, the client panel shows a dot grid, labels are opaque
// and grids have no scroll bars; detaching gives the run-time look back.
// The master query and its data source belong to the form: they cannot be
// deleted or cut.

#include "analysis/anldesign/DataFormDesign.h"
#include "analysis/anldesign/DesignerFrame.h"

#include "platform/controls/ControlTypes.h"

#include <memory>

class QToolButton;
class TFormNVXChildDataForm;
class TPatternHolder;

class TFormDFRObjInspect : public TInspectorFrame {
    Q_OBJECT
public:
    explicit TFormDFRObjInspect(QWidget* parent = nullptr);
    ~TFormDFRObjInspect() override;

    TFormNVXChildDataForm* Form() const;
    void AttachForm(TFormNVXChildDataForm* form);
    void DetachForm(TFormNVXChildDataForm* form);

    // The fixed nodes: 0 the root, then one group per kind of DataFormKinds()
    // (kind k is node k + 1).
    TTreeNode* FixedNode(int index) const { return m_fixed[index]; }
    static constexpr int kFixedNodes = 13;
    // The node of a component (nullptr when it has none).
    TTreeNode* NodeOf(const TComponent* component) const;
    // The first free prefix<n> among the form's components.
    QString UniqueName(const QString& prefix) const;
    // The dot grid the client panel shows while designed.
    TPatternHolder* PatternHolder() const { return m_dots.get(); }

    QToolButton* Button(const QString& name) const;

    // --- Published handlers ---
    void BtnNewQueryClick();
    void BtnNewDSClick();
    void BtnNewLabelClick();
    // Shared by the eight data-control buttons; `kind` as in DataFormKinds().
    void BtnNewDBControlClick(int kind);
    void BtnNewDBGridClick();
    void BtnCutClick();
    void BtnCopyClick();
    void BtnPasteClick();
    void BtnDeleteClick();
    void BtnOpenDSClick();
    void BtnCloseDSClick();
    // The form's keys while designed.
    void ModuleKeyDown(TObject* sender, quint16& key, TShiftState shift);
    // The designer picked a control (or none) on the client panel.
    void DesignerSelect();

    // The master query and data source keep their names.
    void RenameFromEdit(TComponent* component, QLineEdit* edit) override;

protected:
    QString ObjectPrefix() const override { return QStringLiteral("[Frm] "); }
    void AttachWindow(TFormNVXChildVoid* window) override;
    void DetachWindow(TFormNVXChildVoid* window) override;
    QString PageForNode(TTreeNode* node) override;
    void UpdateButtons(TTreeNode* node) override;
    void CloseDataSets() override;
    bool CloseDataSetsOnCancel() const override { return false; }
    void WindowDestroyed() override;
    bool DesignDone(IMainServices& services, TFormNVXChildVoid* window, const TDesignOutcome& outcome) override;

private:
    void buildTree();
    void buildButtons();
    // The kind of a component node (-1 for the root, a group or none).
    int nodeKind(const TTreeNode* node) const;
    bool isMaster(const TComponent* component) const;
    // Copies the selected component; false when nothing reached the clipboard.
    bool copySelected();
    TTreeNode* addNode(TComponent* component, int kind);
    // A control just made or pasted: marked, in the tree, under design, selected.
    void adoptControl(TControl* control, int kind);
    void adoptNonVisual(TComponent* component, int kind);

    TTreeNode* m_fixed[kFixedNodes] = {};
    QHash<QString, QToolButton*> m_buttons;
    std::unique_ptr<TPatternHolder> m_dots;
    TDataFormDesignLook m_look;
    // The handlers the form and its designer had before attaching.
    TKeyEvent m_savedKeyDown;
    TNotifyEvent m_savedSelect;
};

// Registers the data form inspector at program start: the classes a form's
// paste may create, its pages, and the designer the main window calls on
// "New" and "Edit" of a data form.
void registerDataFormInspector();
