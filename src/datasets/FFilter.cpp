/*
 * A dialog for editing one personal filter: a name and a list of conditions, each a field, an
 * operator and a value. Selecting a row loads the three combo boxes, and changing any of them
 * writes back into the selected row; the Updating flag keeps changes made by the code itself out
 * of that path. SetFilterDef splits stored condition lines into the three columns, and
 * GetFilterDef joins the rows into the "NAME#COND§COND" form, once BtnOkDefClick has checked with
 * DefinitionProblem that the text can be stored. Values of fields that need quotes are kept quoted
 * in the list and shown unquoted in the value box.
 */
#include "datasets/FFilter.h"

#include "platform/classlib/Cp1252.h"

#include "components/pattern/PatPanel.h"
#include "core/Util.h"
#include "datasets/DBUtil.h"
#include "datasets/DlgParts.h"
#include "datasets/SqlClauses.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The separator between the conditions of one filter; DefinitionProblem refuses it in names and in
// condition text, since there it would split a condition.
const QChar TFormEditFilter::ConditionSeparator = QChar(0xA7);

// The operator choices; the empty first entry lets a condition have no operator. Its nine entries
// are why the condition box shows nine items at a time.
const QStringList TFormEditFilter::Operators = {
    QString(),          QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),    QStringLiteral(">="),
    QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("IS"), QStringLiteral("LIKE"),
};

// Choices offered in the editable value box; the empty first entry lets the box start blank.
// Picking a token puts its text in the box, which then goes through storedValue as typed text
// does.
const QStringList TFormEditFilter::ValueTokens = {
    QString(),
    QStringLiteral("NULL"),
    QStringLiteral("NOT NULL"),
    QStringLiteral("[ASK FOR  VALUE]"),
    QStringLiteral("[ASK FOR  DATE]"),
    QStringLiteral("[ASK FOR  TIME]"),
    QStringLiteral("[THIS  DAY]"),
    QStringLiteral("[THIS  TIME]"),
    QStringLiteral("[THIS  DATE/TIME]"),
    QStringLiteral("[YESTERDAY]"),
    QStringLiteral("[THIS MONTH BEGIN]"),
    QStringLiteral("[THIS YEAR BEGIN]"),
};

namespace {
// Column indices of the condition list, which are also the order in which GetFilterDef joins each
// row.
constexpr int kColField = 0;
constexpr int kColCond = 1;
constexpr int kColValue = 2;

// The operator is trimmed and compared without case, so "is " also counts. Values after IS are
// never quoted, so NULL and NOT NULL stay keywords even on a text field.
bool isOperatorIs(const QString& op) { return op.trimmed().toUpper() == QLatin1String("IS"); }
} // namespace

TFormEditFilter::TFormEditFilter(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormEditFilter"));
    setWindowTitle(QStringLiteral("Filter Definition"));
    m_panel = AddPatternPanel(new QVBoxLayout(this), QStringLiteral("PanelDefFilter"));
    auto* column = new QVBoxLayout(m_panel);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Filter Name"), m_panel);
    m_editName = new QLineEdit(m_panel);
    m_editName->setObjectName(QStringLiteral("EditName"));
    nameLabel->setBuddy(m_editName);
    m_btnNew = MakeFlatButton(m_panel, QStringLiteral("BtnNew"), QStringLiteral("+"),
                              QStringLiteral("|Add a Condition"));
    m_btnDel = MakeFlatButton(m_panel, QStringLiteral("BtnDel"), QStringLiteral("-"),
                              QStringLiteral("|Delete selected Condition"));
    // The delete button starts disabled; ListViewCondChange keeps it in step with the selection
    // from then on.
    m_btnDel->setEnabled(false);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_editName, 1);
    nameRow->addWidget(m_btnNew);
    nameRow->addWidget(m_btnDel);
    column->addLayout(nameRow);

    m_list = new QTreeWidget(m_panel);
    m_list->setObjectName(QStringLiteral("ListViewCond"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Condition"), QStringLiteral("Value")});
    m_list->setColumnWidth(kColField, 170);
    m_list->setColumnWidth(kColCond, 65);
    m_list->setColumnWidth(kColValue, 167);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are not edited in place: every change goes through the three combo boxes below the
    // list.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(m_list, 1);

    auto* editors = new QGridLayout;
    m_cbField = new QComboBox(m_panel);
    m_cbField->setObjectName(QStringLiteral("CBField"));
    m_cbCond = new QComboBox(m_panel);
    m_cbCond->setObjectName(QStringLiteral("CBCond"));
    m_cbCond->setMaxVisibleItems(9);
    m_cbCond->addItems(Operators);
    m_cbValue = new QComboBox(m_panel);
    m_cbValue->setObjectName(QStringLiteral("CBValue"));
    // The value box takes free text, but NoInsert keeps typed values out of its item list.
    m_cbValue->setEditable(true);
    m_cbValue->setInsertPolicy(QComboBox::NoInsert);
    m_cbValue->setMaxVisibleItems(10);
    m_cbValue->addItems(ValueTokens);
    const std::pair<const char*, QComboBox*> labelled[] = {
        {"Field:", m_cbField}, {"Condition:", m_cbCond}, {"Value:", m_cbValue}};
    // Each label sits in row 0 above its box in row 1, and as its buddy it moves focus to that
    // box.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QLatin1String(labelled[i].first), m_panel);
        label->setBuddy(labelled[i].second);
        editors->addWidget(label, 0, i);
        editors->addWidget(labelled[i].second, 1, i);
    }
    // The stretches use the list's column widths as proportions, so the editors line up roughly
    // with the columns above them.
    editors->setColumnStretch(0, 170);
    editors->setColumnStretch(1, 65);
    editors->setColumnStretch(2, 167);
    column->addLayout(editors);

    const TOkCancelButtons buttons =
        AddOkCancelRow(this, column, m_panel, QStringLiteral("BtnOkDef"), QStringLiteral("&OK"),
                       QStringLiteral("BtnCancelDef"), QStringLiteral("&Cancel"));
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;

    connect(m_btnNew, &QToolButton::clicked, this, [this] { BtnNewClick(); });
    connect(m_btnDel, &QToolButton::clicked, this, [this] { BtnDelClick(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewCondChange(); });
    connect(m_cbField, &QComboBox::currentIndexChanged, this, [this] { CBFieldChange(); });
    connect(m_cbCond, &QComboBox::currentIndexChanged, this, [this] { CBCondChange(); });
    connect(m_cbValue, &QComboBox::editTextChanged, this, [this] { CBValueChange(); });
    // OK goes through BtnOkDefClick, so the dialog is accepted only once the definition passes its
    // checks.
    connect(m_btnOk, &QPushButton::clicked, this, [this] { BtnOkDefClick(); });

    ListViewCondChange(); // no condition selected: the editors start disabled
    setFixedSize(440, 340);
}

void TFormEditFilter::SetPatternHolder(TPatternHolder* holder) { m_panel->SetPatternHolder(holder); }

void TFormEditFilter::showEvent(QShowEvent* event)
{
    TFormNVXDialogVoid::showEvent(event);
    // Field names are reloaded at each show, so Query has to be set before the dialog is shown.
    FormShow();
}

void TFormEditFilter::FormShow()
{
    QStringList names;
    // Without a Query the field box stays empty and fieldNeedsQuotes is false, so no value is
    // quoted.
    if (Query)
        Query->GetFieldNames(names);
    // Refilling the list is no choice of the user's.
    const bool wasUpdating = Updating;
    Updating = true;
    m_cbField->clear();
    m_cbField->addItems(names);
    // Updating is put back as it was rather than cleared, so a caller that had set it keeps it
    // set.
    Updating = wasUpdating;
    // After the refill, the selected row's field is looked up again in the new list of names.
    ListViewCondChange();
    m_editName->setFocus();
}

QTreeWidgetItem* TFormEditFilter::selectedItem() const { return SelectedRow(m_list); }

void TFormEditFilter::BtnNewClick()
{
    // A new row gets the placeholder field text "Field" and becomes the only selected row, so the
    // editors are enabled at once; when no field has that name, the field box shows none.
    auto* item = new QTreeWidgetItem(m_list, {QStringLiteral("Field"), QString(), QString()});
    m_list->setCurrentItem(item);
    m_list->clearSelection();
    item->setSelected(true);
}

void TFormEditFilter::BtnDelClick()
{
    // When no row is selected, deleting a null pointer does nothing. The delete button then
    // follows whatever row is still selected.
    delete selectedItem();
    m_btnDel->setEnabled(selectedItem() != nullptr);
}

bool TFormEditFilter::fieldNeedsQuotes(const QString& fieldName) const
{
    return Query && IsQuotedFieldType(Query->FindField(fieldName));
}

QString TFormEditFilter::storedValue(const QString& fieldName, const QString& op, const QString& text) const
{
    // With IS the text stays bare, so "NAME IS NULL" is never stored as a quoted string.
    if (fieldNeedsQuotes(fieldName) && !isOperatorIs(op))
        return SqlQuotedText(text);
    return text;
}

QString TFormEditFilter::shownValue(const QString& fieldName, const QString& op, const QString& value) const
{
    // A value stored without its quotes (by hand, or for another field) is shown as it is.
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''));
    if (quoted && fieldNeedsQuotes(fieldName) && !isOperatorIs(op))
        return enhsql::UnquoteSqlText(value);
    return value;
}

void TFormEditFilter::ListViewCondChange()
{
    const bool wasUpdating = Updating;
    Updating = true;
    QTreeWidgetItem* item = selectedItem();
    if (item) {
        // MatchFixedString ignores letter case, so a stored "like" selects LIKE; text not in the
        // list leaves the box with no choice.
        m_cbField->setCurrentIndex(m_cbField->findText(item->text(kColField), Qt::MatchFixedString));
        m_cbCond->setCurrentIndex(m_cbCond->findText(item->text(kColCond), Qt::MatchFixedString));
        m_cbValue->setEditText(shownValue(item->text(kColField), item->text(kColCond), item->text(kColValue)));
    } else {
        m_cbField->setCurrentIndex(-1);
        m_cbCond->setCurrentIndex(-1);
        m_cbValue->setEditText(QString());
    }
    // The editors work only on a selected row, so they are disabled whenever nothing is selected.
    const bool enabled = item != nullptr;
    m_cbField->setEnabled(enabled);
    m_cbCond->setEnabled(enabled);
    m_cbValue->setEnabled(enabled);
    m_btnDel->setEnabled(enabled);
    Updating = wasUpdating;
}

// The stored value depends on the field and the operator as much as on the
// text typed, so each of the three editors recomputes it.
void TFormEditFilter::storeValueOf(QTreeWidgetItem* item)
{
    // With no field chosen no value is stored, because the quoting rule depends on the field's
    // type.
    if (m_cbField->currentText().isEmpty())
        return;
    item->setText(kColValue, storedValue(m_cbField->currentText(), m_cbCond->currentText(), m_cbValue->currentText()));
}

void TFormEditFilter::CBFieldChange()
{
    QTreeWidgetItem* item = selectedItem();
    if (Updating || !item)
        return;
    item->setText(kColField, m_cbField->currentText());
    storeValueOf(item);
}

void TFormEditFilter::CBCondChange()
{
    QTreeWidgetItem* item = selectedItem();
    if (Updating || !item)
        return;
    item->setText(kColCond, m_cbCond->currentText());
    storeValueOf(item);
}

void TFormEditFilter::CBValueChange()
{
    QTreeWidgetItem* item = selectedItem();
    if (Updating || !item)
        return;
    storeValueOf(item);
}

// Returns the message for the first problem found, or an empty string when the filter can be
// stored. The name is checked first (blank, then breaking characters), then each condition's text,
// then whether every character fits the code page.
QString TFormEditFilter::DefinitionProblem() const
{
    const QString name = m_editName->text();
    if (name.trimmed().isEmpty())
        return QStringLiteral("Invalid Filter name!");
    // The name ends at the first "#" of a definition and at the first "="
    // of its stored line; one line holds the whole filter.
    static const QString kNameBreakers = QStringLiteral("#=\r\n") + ConditionSeparator;
    for (QChar c : kNameBreakers)
        if (name.contains(c))
            return QStringLiteral("Invalid Filter name!\n"
                                  "A filter name can not hold \"#\", \"=\", \"%1\" or line breaks.")
                .arg(ConditionSeparator);
    // Conditions may hold "#" and "=", since only the name is cut at them; the separator or a line
    // break would still split the stored line.
    static const QString kLineBreakers = QStringLiteral("\r\n") + ConditionSeparator;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        for (int col = kColField; col <= kColValue; ++col)
            for (QChar c : kLineBreakers)
                if (item->text(col).contains(c))
                    return QStringLiteral("The condition on \"%1\" can not hold \"%2\" or line breaks.")
                        .arg(item->text(kColField), ConditionSeparator);
    }
    // The window's definition keeps its filters in code page 1252.
    auto unstorable = [](const QString& text) -> QChar {
        for (QChar c : text)
            if (!cp1252::canEncode(QString(c)))
                return c;
        return QChar();
    };
    if (const QChar c = unstorable(name); !c.isNull())
        return QStringLiteral("Invalid Filter name!\nThe character \"%1\" can not be stored.").arg(c);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        for (int col = kColField; col <= kColValue; ++col)
            if (const QChar c = unstorable(item->text(col)); !c.isNull())
                return QStringLiteral("The condition on \"%1\" holds the character \"%2\", which can not be stored.")
                    .arg(item->text(kColField), c);
    }
    return QString();
}

void TFormEditFilter::BtnOkDefClick()
{
    const QString problem = DefinitionProblem();
    if (!problem.isEmpty()) {
        // The dialog stays open with focus on the name, so the user can correct it.
        ShowError(problem);
        m_editName->setFocus();
        return;
    }
    accept();
}

// Each line is split at its first two blanks: "AMOUNT >= 100 AND X" gives field AMOUNT, operator
// ">=" and value "100 AND X", and a line with no blank is all field. Rows are added after any
// already in the list.
void TFormEditFilter::SetFilterDef(const QString& name, const QStringList& conditions)
{
    m_editName->setText(name);
    for (const QString& raw : conditions) {
        const QString line = raw.trimmed();
        QString field = line, op, value;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            field = line.left(blank).trimmed();
            const QString rest = line.mid(blank + 1).trimmed();
            const qsizetype second = rest.indexOf(QLatin1Char(' '));
            op = second < 0 ? rest : rest.left(second).trimmed();
            value = second < 0 ? QString() : rest.mid(second + 1).trimmed();
        }
        new QTreeWidgetItem(m_list, {field, op, value});
    }
}

QString TFormEditFilter::GetFilterDef() const
{
    QStringList conditions;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // Parts are joined by single blanks even when they are empty: a row with only field F
        // gives "F  ", which SetFilterDef trims back to field F.
        conditions << item->text(kColField) + QLatin1Char(' ') + item->text(kColCond) + QLatin1Char(' ')
                          + item->text(kColValue);
    }
    // The name is used as typed; DefinitionProblem has already refused any name that would break
    // this form.
    return m_editName->text() + QLatin1Char('#') + conditions.join(ConditionSeparator);
}
