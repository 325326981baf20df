/*
 * Builds the rows that the component pages share, and the write path they use. AddPageRows puts a
 * growing QFormLayout on the page. AddRowEdit, AddRowList and AddRowButton parent their widget to
 * the layout's widget, name it and append it as a row. TAnchorChecks groups four check boxes whose
 * clicks go to OnChange, while Show sets them quietly. TEditingPage::Write wraps each change: it
 * skips the change when the page may not write, shows the message of an Exception, and otherwise
 * marks the host modified.
 */
#include "analysis/anldesign/PageParts.h"

#include "analysis/dataform/FChlDFrm.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Hint.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Control.h"
#include "platform/dbengine/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

QFormLayout* AddPageRows(QWidget* page)
{
    auto* rows = new QFormLayout(page);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return rows;
}

QLineEdit* AddRowEdit(QFormLayout* rows, const QString& name, const QString& caption)
{
    auto* edit = new QLineEdit(rows->parentWidget());
    edit->setObjectName(name);
    rows->addRow(caption, edit);
    return edit;
}

QComboBox* AddRowList(QFormLayout* rows, const QString& name, const QString& caption)
{
    auto* list = new QComboBox(rows->parentWidget());
    list->setObjectName(name);
    list->setEditable(false);
    rows->addRow(caption, list);
    return list;
}

QPushButton* AddRowButton(QFormLayout* rows, const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, rows->parentWidget());
    button->setObjectName(name);
    // Without auto-default, the button does not become the default button of a dialog when it
    // takes focus.
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        ApplyHint(button, hint);
    rows->addRow(button);
    return button;
}

TAnchors WithAnchor(TAnchors anchors, TAnchorKind kind, bool on)
{
    // For example, Left|Top with kind Top and on false gives Left alone.
    return on ? (anchors | anchorBit(kind)) : (anchors & ~anchorBit(kind));
}

TAnchorChecks::TAnchorChecks(QFormLayout* rows, const QString& groupCaption, const QString& namePrefix,
                             const QStringList& captions)
{
    static const char* const suffixes[4] = {"Left", "Top", "Right", "Bott"};
    static const char* const plain[4] = {"Left", "Top", "Right", "Bottom"};
    m_group = new QGroupBox(groupCaption, rows->parentWidget());
    auto* line = new QHBoxLayout(m_group);
    for (int kind = akLeft; kind <= akBottom; ++kind) {
        // Custom captions are used only when exactly four are given; any other count falls back to
        // the plain names. Captions, suffixes and boxes are all indexed by the anchor kind.
        const QString caption = captions.size() == 4 ? captions[kind] : QLatin1String(plain[kind]);
        auto* box = new QCheckBox(caption, m_group);
        box->setObjectName(namePrefix + QLatin1String(suffixes[kind]));
        line->addWidget(box);
        m_boxes[kind] = box;
        // OnChange is read at click time, so it may be set after construction. The group box is
        // the connection's context, so the handler goes away with the group.
        QObject::connect(box, &QCheckBox::clicked, m_group, [this, kind](bool on) {
            if (OnChange)
                OnChange(TAnchorKind(kind), on);
        });
    }
    rows->addRow(m_group);
}

void TAnchorChecks::Show(const TControl* control)
{
    // A null control shows all four boxes unchecked.
    const TAnchors anchors = control ? control->Anchors() : 0;
    for (int kind = akLeft; kind <= akBottom; ++kind) {
        const QSignalBlocker quiet(m_boxes[kind]);
        m_boxes[kind]->setChecked(anchors & anchorBit(TAnchorKind(kind)));
    }
}

TEditingPage::TEditingPage(IInspectorHost& host, TInspectorKind kind, const QString& pageName, QWidget* parent)
    : TInspectorPage(host, pageName, parent), m_kind(kind)
{
}

bool TEditingPage::Write(const std::function<void()>& change)
{
    // When the page may not write, `change` does not run and nothing is marked modified.
    if (!Writable())
        return false;
    try {
        change();
    } catch (const Exception& e) {
        // A refused value is reported to the user, and the window is not marked modified.
        ShowError(e.message());
        return false;
    }
    Host().MarkModified();
    return true;
}

void TEditingPage::ConnectNameEdit(QLineEdit* edit)
{
    // The guard stops the text that the rename writes back into the edit from starting a second
    // rename.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        // The rename puts the cleaned or restored text back into the edit:
        // that change is its own, not the user's.
        if (!Writable() || m_renaming)
            return;
        m_renaming = true;
        Host().RenameFromEdit(Component(), edit);
        m_renaming = false;
        Host().MarkModified();
    });
}

bool TEditingPage::ShowsDataFormMaster() const
{
    // A module page never has a fixed master; only a data form page does.
    if (m_kind != TInspectorKind::DataForm || !Component())
        return false;
    const auto* form = dynamic_cast<const TFormNVXChildDataForm*>(Host().Designed());
    // `form` is null when the designed window is not a data form, which gives false.
    return form && (Component() == form->QueryMaster() || Component() == form->DSMaster());
}
