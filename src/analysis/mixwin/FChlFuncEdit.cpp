/*
 * The expression-editing base builds the field list, the operator buttons, the conversion
 * drop-down and the function menu when a window asks for them. Each pick, whether a click, Enter,
 * an operator button or a menu item, goes to the InsertField, InsertOperator or InsertFunction
 * that the window implements. Choosing a source refills the field list and then calls
 * SourceApplied, and dropping it clears the list and passes null. An edit registered with
 * MarkOnFocus becomes the yellow insertion target when the keyboard brings focus to it.
 */
#include "analysis/mixwin/FChlFuncEdit.h"

#include "analysis/FunctionCalc.h"
#include "analysis/FunctionMenu.h"
#include "core/Util.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSet.h"

#include <QEvent>
#include <QKeyEvent>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildFuncEditor, TFormNVXChildSources)


TFormNVXChildFuncEditor::TFormNVXChildFuncEditor(TComponent* owner) : TFormNVXChildFuncEditor(owner, true) {}

// The base is built with false so that its create event does not fire there, and a window passing
// false here fires DoCreate itself once its own design is built.
TFormNVXChildFuncEditor::TFormNVXChildFuncEditor(TComponent* owner, bool fireCreate)
    : TFormNVXChildSources(owner, false)
{
    // The flags are a bit set, so only the system menu and minimize icons are shown.
    SetBorderIcons((1u << biSystemMenu) | (1u << biMinimize));
    // The handlers are registered under these names so that events bound by name in a stored
    // design can reach them.
    publishEditorHandlers();
    if (fireCreate)
        DoCreate();
}

TFormNVXChildFuncEditor::~TFormNVXChildFuncEditor() = default;

void TFormNVXChildFuncEditor::publishEditorHandlers()
{
    PublishClicks<TFormNVXChildFuncEditor>(this, {
                                                     {"ListBoxFieldsClick", &TFormNVXChildFuncEditor::ListBoxFieldsClick},
                                                     {"BtnOperatorClick", &TFormNVXChildFuncEditor::BtnOperatorClick},
                                                     {"PopFuncClick", &TFormNVXChildFuncEditor::PopFuncClick},
                                                 });
}

// ---------------------------------------------------------------- building

TListBox* TFormNVXChildFuncEditor::MakeFieldList(TWinControl* parent, int left, int top, int width, int height)
{
    auto* group = new TGroupBox(this);
    group->SetName(QStringLiteral("GroupBoxFields"));
    group->SetParent(parent);
    group->SetBounds(left, top, width, height);
    group->SetCaption(QStringLiteral("Fields"));
    // The list fills the group box (alClient), so the group's bounds decide the list's size.
    m_listBoxFields = new TListBox(this);
    m_listBoxFields->SetName(QStringLiteral("ListBoxFields"));
    m_listBoxFields->SetParent(group);
    m_listBoxFields->SetAlign(alClient);
    // A mouse pick goes through the click signal; Enter on the list is turned into the same call
    // by eventFilter.
    QObject::connect(m_listBoxFields, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem*) { ListBoxFieldsClick(m_listBoxFields); });
    // Enter inserts the field under the cursor, as a click does.
    m_listBoxFields->installEventFilter(this);
    return m_listBoxFields;
}

TPanel* TFormNVXChildFuncEditor::MakeOperators(TWinControl* parent, int left, int top)
{
    m_panelOp1 = new TPanel(this);
    m_panelOp1->SetName(QStringLiteral("PanelOp1"));
    m_panelOp1->SetParent(parent);
    m_panelOp1->SetBevelOuter(bvNone);
    m_panelOp1->SetCaption(QString());
    // The width leaves room for eight 22-pixel buttons plus 2 (178 pixels), and the height for the
    // 13-pixel label plus a 22-pixel row at 15.
    m_panelOp1->SetBounds(left, top, 8 * 22 + 2, 38);
    auto* label = new TLabel(this);
    label->SetName(QStringLiteral("LabelOperators"));
    label->SetParent(m_panelOp1);
    label->SetBounds(0, 0, 100, 13);
    label->SetCaption(QStringLiteral("Operators"));
    int x = 0;
    // Each button takes its component name from the operator table, which lets OperatorButton find
    // it again through FindComponent; x moves 22 pixels per button.
    for (const TOperatorButton& op : ExpressionOperators()) {
        auto* b = new TSpeedButton(this);
        b->SetName(op.Name);
        b->SetParent(m_panelOp1);
        b->SetBounds(x, 15, 22, 22);
        b->SetCaption(op.Text);
        b->OnClick.bind(QStringLiteral("BtnOperatorClick"), [this](TObject* s) { BtnOperatorClick(s); });
        x += 22;
    }
    return m_panelOp1;
}

TSpeedButton* TFormNVXChildFuncEditor::OperatorButton(const QString& op) const
{
    // This is a linear search over the operator table; text not in the table, or a name that finds
    // no speed button, gives null.
    for (const TOperatorButton& o : ExpressionOperators())
        if (op == o.Text)
            return dynamic_cast<TSpeedButton*>(FindComponent(o.Name));
    return nullptr;
}

TComboBox* TFormNVXChildFuncEditor::MakeConvertCombo(TWinControl* parent, int left, int top, int width,
                                                     bool withLabel)
{
    m_cbConvert = new TComboBox(this);
    m_cbConvert->SetName(QStringLiteral("CBConvert"));
    m_cbConvert->SetParent(parent);
    m_cbConvert->SetStyle(csDropDownList);
    // With a label, the combo sits 15 pixels under the label, which takes the given top.
    m_cbConvert->SetBounds(left, withLabel ? top + 15 : top, width, 21);
    // The item order is the conversion order, so ConversionIndex hands on the item index
    // unchanged.
    m_cbConvert->Items()->Assign(TCustomFunctionCalc::ConversionCaptions());
    if (withLabel) {
        auto* label = new TLabel(this);
        label->SetName(QStringLiteral("LabelConvert"));
        label->SetParent(parent);
        label->SetBounds(left, top, width, 13);
        label->SetCaption(QStringLiteral("Conversion"));
        label->SetFocusControl(m_cbConvert);
    }
    return m_cbConvert;
}

TPopupMenu* TFormNVXChildFuncEditor::MakeFunctionsPopup()
{
    m_popupFuncs = new TPopupMenu(this);
    m_popupFuncs->SetName(QStringLiteral("PopupMenuFuncs"));
    // Each group becomes a submenu, and each of its functions becomes an item named "PopFunc" plus
    // the function, with its own hint.
    for (const TFunctionMenuGroup& group : FunctionMenuGroups()) {
        auto* sub = new TMenuItem(this);
        sub->SetName(QStringLiteral("PopFunc") + group.Caption);
        sub->SetCaption(group.Caption);
        m_popupFuncs->Items()->Add(sub);
        for (const QString& function : group.Functions) {
            auto* item = new TMenuItem(this);
            item->SetName(QStringLiteral("PopFunc") + function);
            item->SetCaption(function);
            item->SetHint(FunctionMenuHint(function));
            item->OnClick = [this](TObject* s) { PopFuncClick(s); };
            sub->Add(item);
        }
    }
    return m_popupFuncs;
}

// ---------------------------------------------------------------- the insertion target

void TFormNVXChildFuncEditor::MarkTarget(TEdit* target, TEdit* other)
{
    // The colour is the only record of which edit is the target; IsTarget reads it back.
    target->SetColor(clYellow);
    other->SetColor(clWindow);
}

bool TFormNVXChildFuncEditor::IsTarget(const TEdit* edit)
{
    return edit->Color() == clYellow;
}

void TFormNVXChildFuncEditor::MarkOnFocus(TEdit* edit, TEdit* other)
{
    // Pairs only accumulate, so an edit registered twice is checked twice; FindDesignedParts
    // empties the list.
    m_focusMarks << std::make_pair(edit, other);
    edit->installEventFilter(this);
}

void TFormNVXChildFuncEditor::FindDesignedParts()
{
    TFormNVXChildSources::FindDesignedParts();
    m_listBoxFields = DesignedPart<TListBox>("ListBoxFields");
    m_panelOp1 = DesignedPart<TPanel>("PanelOp1");
    m_cbConvert = DesignedPart<TComboBox>("CBConvert");
    m_popupFuncs = DesignedPart<TPopupMenu>("PopupMenuFuncs");
    // The edits marked on focus were freed; the windows mark their new ones.
    m_focusMarks.clear();
    // The list read from the design is a new object and needs the filter again for Enter.
    if (m_listBoxFields)
        m_listBoxFields->installEventFilter(this);
}

bool TFormNVXChildFuncEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Only keyboard focus marks the target here; focus from a mouse click is left to the
        // windows' click handlers.
        if (focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason
            || focus->reason() == Qt::ShortcutFocusReason)
            for (const auto& [edit, other] : m_focusMarks)
                if (watched == edit && edit->Enabled())
                    MarkTarget(edit, other);
    } else if (event->type() == QEvent::KeyPress && watched == m_listBoxFields) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter with an item under the cursor acts as a click and is consumed; other keys go on to
        // the base filter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_listBoxFields->currentItem()) {
            ListBoxFieldsClick(m_listBoxFields);
            return true;
        }
    }
    return TFormNVXChildSources::eventFilter(watched, event);
}

// ---------------------------------------------------------------- handlers

void TFormNVXChildFuncEditor::CBDataSrcChange(TObject* sender)
{
    // With no source chosen, nothing changes and the field list keeps what it holds.
    if (!CBDataSrc() || CBDataSrc()->ItemIndex() < 0)
        return;
    TFormNVXChildSources::CBDataSrcChange(sender);
    QStringList names;
    try {
        if (TDataSet* source = CurrentSource())
            names = source->FieldNames();
    } catch (const Exception&) {
        // A source that cannot tell its fields offers none.
    }
    // The list is replaced even when the source could tell no fields, leaving it empty.
    m_listBoxFields->Items()->Assign(names);
    // The derived window learns the source after the field list already shows its fields; the
    // source may be null.
    SourceApplied(CurrentSource());
}

void TFormNVXChildFuncEditor::SourceDropped()
{
    m_listBoxFields->Items()->Clear();
    // Null tells the derived window that no source remains.
    SourceApplied(nullptr);
}

void TFormNVXChildFuncEditor::ListBoxFieldsClick(TObject*)
{
    const int index = m_listBoxFields->ItemIndex();
    // No selected field means nothing is inserted.
    if (index < 0)
        return;
    const QString field = m_listBoxFields->Items()->Strings(index);
    // What is inserted goes into the window scheme.
    if (const QString problem = FieldNameProblem(field); !problem.isEmpty()) {
        // A refused field is reported and nothing is inserted.
        ShowMessage(problem);
        return;
    }
    InsertField(field);
}

void TFormNVXChildFuncEditor::BtnOperatorClick(TObject* sender)
{
    if (auto* button = dynamic_cast<TSpeedButton*>(sender))
        InsertOperator(button->Caption() + u' ');
}

void TFormNVXChildFuncEditor::PopFuncClick(TObject* sender)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        InsertFunction(RemoveChar(item->Caption(), u'&'));
}

int TFormNVXChildFuncEditor::ConversionIndex() const
{
    // A missing combo or no selection (-1) both give 0.
    return m_cbConvert ? std::max(m_cbConvert->ItemIndex(), 0) : 0;
}
