#pragma once
// What the component pages share: captioned rows of plain Qt widgets with
// the published object names, and the "Anchors" check boxes that add or
// remove one anchor of a designed control each.

#include "analysis/anldesign/DesignerPage.h"
#include "platform/controls/ControlTypes.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TControl;

// Which inspector a page serves: the pages of the data form inspector add
// their own controls to the module's.
enum class TInspectorKind { Module, DataForm };

// The inspector class names pages are registered under.
inline const QString kModuleInspector = QStringLiteral("TFormANLObjInspect");
inline const QString kDataFormInspector = QStringLiteral("TFormDFRObjInspect");

// A page that writes into its component: each change runs through Write,
// which does nothing while the page is filled, marks the designed window
// modified and reports a value the component refuses.
class TEditingPage : public TInspectorPage {
    Q_OBJECT
public:
    TEditingPage(IInspectorHost& host, TInspectorKind kind, const QString& pageName, QWidget* parent);
    TInspectorKind Kind() const { return m_kind; }

protected:
    // Runs `change` when the page may write; false when it did not run or
    // the component refused the value.
    bool Write(const std::function<void()>& change);
    // Renames the component from `edit` on every change of its text.
    void ConnectNameEdit(QLineEdit* edit);
    // Whether the shown component is the data form's master query or
    // master data source (fixed: their names and binding stay).
    bool ShowsDataFormMaster() const;

private:
    TInspectorKind m_kind;
    bool m_renaming = false;
};

// A form layout on `page` for the page's captioned rows.
QFormLayout* AddPageRows(QWidget* page);
QLineEdit* AddRowEdit(QFormLayout* rows, const QString& name, const QString& caption);
// A drop-down list (no typing).
QComboBox* AddRowList(QFormLayout* rows, const QString& name, const QString& caption);
// A push button on a row of its own; `hint` is "short|long".
QPushButton* AddRowButton(QFormLayout* rows, const QString& name, const QString& caption,
                          const QString& hint = QString());

// The four anchor check boxes of a page ("Left", "Top", "Right", "Bottom"
// unless other captions are given), named prefix + "Left", "Top", "Right",
// "Bott".
class TAnchorChecks {
public:
    TAnchorChecks(QFormLayout* rows, const QString& groupCaption, const QString& namePrefix,
                  const QStringList& captions = {});
    // Shows the anchors of `control` (no handler runs).
    void Show(const TControl* control);
    // Called on a click: the box's anchor is to be added (on) or removed.
    std::function<void(TAnchorKind, bool)> OnChange;
    QCheckBox* Box(TAnchorKind kind) const { return m_boxes[kind]; }

private:
    QGroupBox* m_group = nullptr;
    QCheckBox* m_boxes[4] = {};
};

// `anchors` with `kind` added or removed.
TAnchors WithAnchor(TAnchors anchors, TAnchorKind kind, bool on);
