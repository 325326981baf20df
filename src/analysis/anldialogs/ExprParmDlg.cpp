/*
 * Base of the expression parameter dialogs. The constructor puts a pattern panel holding a grid on
 * the dialog. Subclasses add edits with MakeEdit, then call BuildShared for the field list,
 * operator buttons, type, size and conversion lists, functions menu and OK/Cancel row. The
 * insertion target exists only as an edit's Base colour: MarkTarget paints one edit of a watched
 * pair yellow and the other white, and IsTarget reads that colour back. FillTypes and ReadTypes
 * move the type choices to and from a TDBCalcParm. OK accepts only when Problem() is empty.
 */
#include "analysis/anldialogs/ExprParmDlg.h"

#include "analysis/DBCalcParm.h"
#include "analysis/FunctionCalc.h"
#include "analysis/FunctionMenu.h"
#include "components/pattern/PatPanel.h"
#include "analysis/anldialogs/AnlDlgButtons.h"
#include "datasets/DlgParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// IsTarget and IsWhite compare exact palette colours, so these two constants are the whole record
// of which edit is the target.
const QColor kTargetColor(Qt::yellow);
const QColor kWindowColor(Qt::white);

void setEditColor(QLineEdit* edit, const QColor& color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, color);
    edit->setPalette(palette);
}
} // namespace

const QStringList& TFormExprParmDialog::DataTypeCaptions()
{
    static const QStringList captions{"Unknown", "String", "Smallint", "Integer", "Word",  "Boolean",
                                      "Float",   "Currency", "BCD",    "Date",    "Time", "DateTime"};
    return captions;
}

const QStringList& TFormExprParmDialog::DataSizeCaptions()
{
    static const QStringList captions{"0", "8", "16", "32", "64", "128", "255"};
    return captions;
}

QStringList TFormExprParmDialog::ConversionCaptions()
{
    // Mode 0 reads "No conversion" here; the others as the calculators name them.
    return QStringList{QStringLiteral("No conversion")} + TCustomFunctionCalc::ConversionCaptions().mid(1);
}

TFormExprParmDialog::TFormExprParmDialog(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    // m_panel parents every widget. m_column holds the grid first, and BuildShared later appends
    // the button row below it.
    m_panel = AddPatternPanel(new QVBoxLayout(this), QStringLiteral("PanelClient"));
    m_column = new QVBoxLayout(m_panel);
    m_grid = new QGridLayout;
    m_column->addLayout(m_grid);
}

QLineEdit* TFormExprParmDialog::MakeEdit(const QString& name, const QString& label, QGridLayout* grid, int row)
{
    auto* edit = new QLineEdit(m_panel);
    edit->setObjectName(name);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, m_panel);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
    }
    // The edit spans columns 1 to 3, lining up with the type and size row that BuildShared builds.
    grid->addWidget(edit, row, 1, 1, 3);
    // Every edit starts white, so none is the target until it is marked.
    setEditColor(edit, kWindowColor);
    return edit;
}

void TFormExprParmDialog::BuildShared(QGridLayout* grid, int row, const QString& editorCaption)
{
    auto* group = new QGroupBox(editorCaption, m_panel);
    group->setObjectName(QStringLiteral("GroupBoxEditor"));
    auto* groupLayout = new QVBoxLayout(group);
    m_listBoxFields = new QListWidget(group);
    m_listBoxFields->setObjectName(QStringLiteral("ListBoxFields"));
    m_listBoxFields->installEventFilter(this); // Enter inserts as a click does
    groupLayout->addWidget(m_listBoxFields);
    auto* operators = new QHBoxLayout;
    // A button's tag is its index in ExpressionOperators; BtnOperatorClick looks the text up by
    // the same index.
    for (int tag = 0; tag < ExpressionOperators().size(); ++tag) {
        const TOperatorButton& op = ExpressionOperators()[tag];
        auto* button = new QPushButton(op.Text, group);
        button->setObjectName(op.Name);
        button->setProperty("Tag", tag);
        button->setAutoDefault(false);
        button->setFixedWidth(28);
        connect(button, &QPushButton::clicked, this, [this, tag] { BtnOperatorClick(tag); });
        operators->addWidget(button);
        m_operators << button;
    }
    operators->addStretch();
    groupLayout->addLayout(operators);
    grid->addWidget(group, row, 0, 1, 4);
    connect(m_listBoxFields, &QListWidget::itemClicked, this, [this] { ListBoxFieldsClick(); });

    auto combo = [this](const QString& name, const QStringList& items) {
        auto* box = new QComboBox(m_panel);
        box->setObjectName(name);
        box->addItems(items);
        return box;
    };
    m_cbDatType = combo(QStringLiteral("CBDatType"), DataTypeCaptions());
    m_cbDatSize = combo(QStringLiteral("CBDatSize"), DataSizeCaptions());
    m_cbConvert = combo(QStringLiteral("CBConvert"), ConversionCaptions());
    auto* typeLabel = new QLabel(QStringLiteral("Data Type"), m_panel);
    typeLabel->setBuddy(m_cbDatType);
    auto* sizeLabel = new QLabel(QStringLiteral("Size"), m_panel);
    sizeLabel->setBuddy(m_cbDatSize);
    auto* convertLabel = new QLabel(QStringLiteral("Conversion"), m_panel);
    convertLabel->setBuddy(m_cbConvert);
    // BuildShared uses three grid rows: the editor group at `row`, type and size at row + 1, and
    // conversion at row + 2.
    grid->addWidget(typeLabel, row + 1, 0);
    grid->addWidget(m_cbDatType, row + 1, 1);
    grid->addWidget(sizeLabel, row + 1, 2);
    grid->addWidget(m_cbDatSize, row + 1, 3);
    grid->addWidget(convertLabel, row + 2, 0);
    grid->addWidget(m_cbConvert, row + 2, 1, 1, 3);
    connect(m_cbDatType, &QComboBox::currentIndexChanged, this, [this] { CBDatTypeChange(); });
    // Called once here so that the size list's enabled state matches the initial type before any
    // signal fires.
    CBDatTypeChange();

    // The menu is built once and shared by every edit passed to UseFunctionsMenu.
    m_popupFuncs = new QMenu(this);
    m_popupFuncs->setObjectName(QStringLiteral("PopupMenuFuncs"));
    for (const TFunctionMenuGroup& functions : FunctionMenuGroups()) {
        QMenu* sub = m_popupFuncs->addMenu(functions.Caption);
        sub->setObjectName(QStringLiteral("PopFunc") + functions.Caption);
        sub->setToolTipsVisible(true);
        for (const QString& function : functions.Functions) {
            QAction* action = sub->addAction(function);
            action->setObjectName(QStringLiteral("PopFunc") + function);
            const QString hint = FunctionMenuHint(function);
            action->setToolTip(hint.isEmpty() ? function : hint);
            action->setStatusTip(hint);
            connect(action, &QAction::triggered, this, [this, action] { PopFuncClick(action->text()); });
        }
    }

    // OK runs BtnOkClick, which checks Problem() before accepting.
    const TOkCancelButtons buttons = AddParmDialogButtons(this, m_column, m_panel, [this] { BtnOkClick(); });
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
}

void TFormExprParmDialog::UseFunctionsMenu(QLineEdit* edit)
{
    // The functions menu takes the place of the edit's own (mouse or the
    // context-menu key).
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QLineEdit::customContextMenuRequested, this,
            [this, edit](const QPoint& p) { m_popupFuncs->popup(edit->mapToGlobal(p)); });
}

QPushButton* TFormExprParmDialog::OperatorButton(int tag) const
{
    // An index out of range gives nullptr.
    return tag >= 0 && tag < m_operators.size() ? m_operators[tag] : nullptr;
}

// ---------------------------------------------------------------- insertion target

void TFormExprParmDialog::MarkTarget(QLineEdit* target, QLineEdit* other)
{
    setEditColor(target, kTargetColor);
    setEditColor(other, kWindowColor);
}

bool TFormExprParmDialog::IsTarget(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base) == kTargetColor;
}

bool TFormExprParmDialog::IsWhite(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base) == kWindowColor;
}

void TFormExprParmDialog::WatchTargetPair(QLineEdit* first, QLineEdit* second)
{
    // Both directions are stored, so marking either edit whites its partner.
    m_pairs << std::make_pair(first, second) << std::make_pair(second, first);
    first->installEventFilter(this);
    second->installEventFilter(this);
}

bool TFormExprParmDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    bool marks = type == QEvent::MouseButtonPress;
    if (type == QEvent::FocusIn) {
        // Tabbing into an edit marks it as a click does.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other focus reasons, such as window activation, leave the target where it is, so coming
        // back to the dialog does not move it.
        marks = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }
    if (marks)
        for (const auto& [edit, other] : m_pairs)
            if (watched == edit && edit->isEnabled())
                MarkTarget(edit, other);
    if (type == QEvent::KeyPress && watched == m_listBoxFields) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter inserts the current field and consumes the key. With no current item, the key is
        // passed on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_listBoxFields->currentItem()) {
            ListBoxFieldsClick();
            return true;
        }
    }
    // Mouse and focus events are always passed on after marking, so the edit still gets its click
    // or focus.
    return TFormNVXDialogVoid::eventFilter(watched, event);
}

// ---------------------------------------------------------------- handlers

void TFormExprParmDialog::showEvent(QShowEvent* event)
{
    TFormNVXDialogVoid::showEvent(event);
    FormShow();
}

void TFormExprParmDialog::FormShow()
{
    // The list is refilled on each show, so a dataset set after construction is picked up; a null
    // dataset gives an empty list.
    QStringList names;
    try {
        if (m_dataSet)
            names = m_dataSet->FieldNames();
    } catch (const Exception&) {
        // A dataset that cannot tell its fields offers none.
    }
    m_listBoxFields->clear();
    m_listBoxFields->addItems(names);
}

void TFormExprParmDialog::ListBoxFieldsClick()
{
    if (QListWidgetItem* item = m_listBoxFields->currentItem())
        InsertField(item->text());
}

void TFormExprParmDialog::BtnOperatorClick(int tag)
{
    if (tag >= 0 && tag < ExpressionOperators().size())
        InsertOperator(ExpressionOperators()[tag].Text + u' ');
}

void TFormExprParmDialog::PopFuncClick(const QString& caption)
{
    // Menu captions may carry '&' accelerator marks, which are removed before insertion; for
    // example, "A&bc" inserts "Abc".
    InsertFunction(QString(caption).remove(u'&'));
}

void TFormExprParmDialog::CBDatTypeChange()
{
    // Any type other than string resets the size to the first entry, "0", and disables the size
    // list.
    const bool isString = m_cbDatType->currentIndex() == kStringType;
    if (!isString)
        m_cbDatSize->setCurrentIndex(0);
    m_cbDatSize->setEnabled(isString);
}

void TFormExprParmDialog::FillTypes(int dataType, int dataSize, int conversion)
{
    // A type out of range falls back to kFloatType. Changing the index fires CBDatTypeChange,
    // which sets the size list's enabled state before the check below reads it.
    m_cbDatType->setCurrentIndex(dataType >= 0 && dataType < m_cbDatType->count() ? dataType : kFloatType);
    if (m_cbDatSize->isEnabled()) {
        // A stored size the list does not offer is kept as an item of its own.
        const QString size = QString::number(std::max(dataSize, 0));
        int index = m_cbDatSize->findText(size);
        if (index < 0) {
            m_cbDatSize->addItem(size);
            index = m_cbDatSize->count() - 1;
        }
        m_cbDatSize->setCurrentIndex(index);
    }
    // A conversion out of range falls back to the first mode.
    m_cbConvert->setCurrentIndex(conversion >= 0 && conversion < m_cbConvert->count() ? conversion : 0);
}

void TFormExprParmDialog::ReadTypes(TDBCalcParm& parm) const
{
    const int type = m_cbDatType->currentIndex();
    // Unknown (index 0) and no selection (-1) are both stored as kFloatType. A disabled size list
    // stores 0.
    parm.DataType = quint8(type <= 0 ? kFloatType : type);
    parm.DataSize = m_cbDatSize->isEnabled() ? m_cbDatSize->currentText().toInt() : 0;
    // No selection (-1) is stored as 0.
    parm.Conversion = quint8(std::max(m_cbConvert->currentIndex(), 0));
}

void TFormExprParmDialog::BtnOkClick()
{
    // The subclass's Problem() is checked first; any message shows a warning, and the dialog stays
    // open.
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        UiService().showMessage(TMessageKind::Warning, problem);
        return;
    }
    accept();
}
