/*
 * Builds and wires the SQL wizard dialog: a fixed-width decorative column on the left, a tab
 * widget holding seven pages, and an OK/Cancel row along the bottom. The constructor creates two
 * query objects, the working copy the pages edit and a separate test query. It then calls the page
 * builders, each of which stores its controls in members and appends its tab. connectHandlers runs
 * last because it connects signals from the pointers those builders set. List and combo signals
 * reach the public handlers, and a small key filter gives the double-click lists an Enter (and
 * Delete) equivalent.
 */
#include "datasets/FSQLWizard.h"

#include "components/controls/Label3D.h"
#include "components/pattern/PatPanel.h"
#include "datasets/DlgParts.h"
#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizardClauses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Word wrap lets long page captions break across lines instead of widening the page.
QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// An empty hint sets no hint at all; the "Showing Fields" list passes an empty one.
QListWidget* makeList(QWidget* parent, const QString& name, const QString& hint)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    if (!hint.isEmpty())
        SetDialogHint(list, hint);
    return list;
}

QComboBox* makeDropDown(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

// A labelled control in a column.
void addLabelled(QVBoxLayout* column, const QString& caption, QWidget* control, int stretch = 0)
{
    // The caption takes its parent from the control, so the control must already be created on its
    // page before this is called. The buddy link lets the caption's shortcut, if it has one, move
    // focus to the control.
    auto* label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    column->addWidget(label);
    column->addWidget(control, stretch);
}

// The keyboard road of a list that acts on a double click: Enter does the
// same (and is not passed on to the dialog, whose default button is OK);
// with `deleteToo`, so does Delete (a list of chosen fields).
class TListKeys : public QObject {
public:
    // The filter is parented to the list, so it is deleted with the list; callers create it with
    // new and keep no pointer.
    TListKeys(QListWidget* list, std::function<void(int)> act, bool deleteToo)
        : QObject(list), m_list(list), m_act(std::move(act)), m_deleteToo(deleteToo)
    {
        list->installEventFilter(this);
    }

protected:
    // Anything other than a key press returns false, so the list handles mouse, focus and paint
    // events exactly as before.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool acts = key == Qt::Key_Return || key == Qt::Key_Enter || (m_deleteToo && key == Qt::Key_Delete);
        // With any modifier held, for example Shift+Enter, the key passes through untouched.
        if (!acts || static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return false;
        // With no current row (row -1) nothing is called, but the key is still consumed, so Enter
        // on an empty list does not reach the dialog's default OK button.
        if (m_list->currentRow() >= 0)
            m_act(m_list->currentRow());
        return true;
    }

private:
    // The list this filter watches, which is also its parent; its current row is what m_act
    // receives.
    QListWidget* m_list;
    // Called with the current row, the same row the double-click connection passes.
    std::function<void(int)> m_act;
    // True only for the lists of chosen fields, where Delete also removes the current entry.
    bool m_deleteToo;
};

} // namespace

// ---------------------------------------------------------------- building

TFormSQLWizard::TFormSQLWizard(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_work(std::make_unique<TEnhQuery>()), m_test(std::make_unique<TEnhQuery>())
{
    setObjectName(QStringLiteral("FormSQLWizard"));
    setWindowTitle(QStringLiteral("SQL Wizard"));
    m_work->SetIgnoreParams(true);
    m_test->SetIgnoreParams(true);
    // The AND join operator is set only on the test query here; the working copy keeps whatever
    // operator it already has.
    m_test->SetWhereBoolOp(QStringLiteral("AND"));

    auto* outer = new QVBoxLayout(this);
    // Zero margins and spacing let the left and bottom pattern panels reach the dialog's edges.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);

    auto* leftAux = new QWidget(this);
    leftAux->setObjectName(QStringLiteral("PanelLeftAux"));
    auto* leftAuxLayout = new QVBoxLayout(leftAux);
    m_panelLeft = AddPatternPanel(leftAuxLayout, QStringLiteral("PanelLeft"));
    // The panel's width is fixed at 150, so the row's stretch (the 1 on the tab widget) goes
    // entirely to the pages.
    m_panelLeft->setFixedWidth(150);
    auto* leftColumn = new QVBoxLayout(m_panelLeft);
    auto* image = new QLabel(m_panelLeft);
    image->setObjectName(QStringLiteral("ImageWiz"));
    image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(64, 64));
    image->setAlignment(Qt::AlignCenter);
    leftColumn->addWidget(image);
    // Each word's height is passed negated to the font, so "SQL" gets -64 and "Wizard" gets -35.
    const std::pair<const char*, int> words[] = {{"SQL", 64}, {"Wizard", 35}};
    for (const auto& [word, height] : words) {
        // Created without a parent; adding it to the layout installed on m_panelLeft reparents it
        // to that panel.
        auto* label = new TLabel3D(nullptr);
        label->SetName(QStringLiteral("Label3D") + QLatin1String(word));
        label->SetCaption(QLatin1String(word));
        label->SetTransparent(true);
        label->Font()->SetName(QStringLiteral("Times New Roman"));
        label->Font()->SetHeight(-height);
        label->SetAutoSize(true);
        leftColumn->addWidget(label, 0, Qt::AlignHCenter);
    }
    // The stretch keeps the image and the two words at the top of the column.
    leftColumn->addStretch(1);
    row->addWidget(leftAux);

    // The tab widget must exist before the builders run, because each one ends by calling
    // m_pages->addTab. The tabs therefore appear in call order: Table, Fields, Condition, Group
    // By, Order By, Definizione and Query Text.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 70px; }"));
    row->addWidget(m_pages, 1);
    buildTablePage();
    buildFieldsPage();
    buildConditionPage();
    buildGroupOrderPages();
    buildClausesPage();
    buildQueryPage();
    // The clause-text page is built with the others but starts hidden, and the table page is
    // current.
    m_pages->setTabVisible(m_pages->indexOf(m_tabClauses), false);
    m_pages->setCurrentWidget(m_tabFrom);

    auto* bottomLayout = new QVBoxLayout;
    outer->addLayout(bottomLayout);
    m_panelBottom = AddPatternPanel(bottomLayout, QStringLiteral("PanelBottom"));
    auto* buttons = new QVBoxLayout(m_panelBottom);
    // One helper call creates both buttons inside the bottom panel and returns them together.
    const TOkCancelButtons okCancel = AddOkCancelRow(this, buttons, m_panelBottom, QStringLiteral("BtnOk"),
                                                     QStringLiteral("&OK"), QStringLiteral("BtnCancel"),
                                                     QStringLiteral("&Cancel"));
    m_btnOk = okCancel.ok;
    m_btnCancel = okCancel.cancel;

    // This must come after AddOkCancelRow, because it connects m_btnOk.
    connectHandlers();
    SetSizeable(true);
    // The dialog starts at 720 by 470 and can be resized.
    resize(720, 470);
}

TFormSQLWizard::~TFormSQLWizard()
{
    // The test query and the copy close before the widgets go.
    m_test->Close();
    // The test query is closed first, then the working copy, while the unique_ptr members still
    // own both.
    m_work->Close();
}

void TFormSQLWizard::buildTablePage()
{
    // The page has no parent at first; addTab reparents it into the tab widget.
    m_tabFrom = new QWidget;
    m_tabFrom->setObjectName(QStringLiteral("TabSheetFrom"));
    auto* column = new QVBoxLayout(m_tabFrom);
    column->addWidget(captionLabel(QStringLiteral("Select table from wich to extract desired data"), m_tabFrom));
    m_editName = new QLineEdit(m_tabFrom);
    m_editName->setObjectName(QStringLiteral("EditQName"));
    // The name is limited to 64 characters and the description (below) to 255.
    m_editName->setMaxLength(64);
    addLabelled(column, QStringLiteral("Name"), m_editName);
    m_cbTables = makeDropDown(m_tabFrom, QStringLiteral("CBTableList"));
    m_cbTables->setMaxVisibleItems(20);
    // This caption is kept in a member, unlike the captions that addLabelled makes, and it is
    // wired to the table combo by hand.
    m_labelTables = new QLabel(QStringLiteral("Source Table"), m_tabFrom);
    m_labelTables->setBuddy(m_cbTables);
    column->addWidget(m_labelTables);
    column->addWidget(m_cbTables);
    m_editDesc = new QLineEdit(m_tabFrom);
    m_editDesc->setObjectName(QStringLiteral("EditQDesc"));
    m_editDesc->setMaxLength(255);
    addLabelled(column, QStringLiteral("Description"), m_editDesc);
    m_checkFree = new QCheckBox(QStringLiteral("Free Query"), m_tabFrom);
    m_checkFree->setObjectName(QStringLiteral("CheckBoxFree"));
    m_checkFreeWiz = new QCheckBox(QStringLiteral("Free Definition"), m_tabFrom);
    m_checkFreeWiz->setObjectName(QStringLiteral("CheckBoxFreeWiz"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_checkFree);
    checks->addWidget(m_checkFreeWiz);
    checks->addStretch(1);
    column->addLayout(checks);
    column->addStretch(1);
    m_pages->addTab(m_tabFrom, QStringLiteral("Table"));
}

void TFormSQLWizard::buildFieldsPage()
{
    m_tabSelect = new QWidget;
    m_tabSelect->setObjectName(QStringLiteral("TabSheetSelect"));
    auto* column = new QVBoxLayout(m_tabSelect);
    column->addWidget(
        captionLabel(QStringLiteral("Select Fields to show and define calculated fields if necessary"), m_tabSelect));
    auto* row = new QHBoxLayout;
    column->addLayout(row, 1);

    auto* left = new QVBoxLayout;
    // The list of shown fields gets no hover hint.
    m_clbFields = makeList(m_tabSelect, QStringLiteral("CLBFields"), QString());
    addLabelled(left, QStringLiteral("Showing Fields"), m_clbFields, 1);
    m_cbSelectAll = new QCheckBox(QStringLiteral("Show All"), m_tabSelect);
    m_cbSelectAll->setObjectName(QStringLiteral("CBSelectAll"));
    left->addWidget(m_cbSelectAll);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    // Each calculated field is one row showing a function and a field. Editing in place is off, so
    // rows change only through the two combos and the New/Elimina buttons.
    m_listCalc = new QTreeWidget(m_tabSelect);
    m_listCalc->setObjectName(QStringLiteral("ListViewCalc"));
    m_listCalc->setHeaderLabels({QStringLiteral("Function"), QStringLiteral("Field")});
    m_listCalc->setColumnWidth(kColCalcFunction, 70);
    m_listCalc->setColumnWidth(kColCalcField, 150);
    m_listCalc->setRootIsDecorated(false);
    m_listCalc->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listCalc->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addLabelled(right, QStringLiteral("Calculated Fields"), m_listCalc, 1);
    auto* editors = new QGridLayout;
    m_cbFieldsCalc = makeDropDown(m_tabSelect, QStringLiteral("CBFieldsCalc"));
    m_cbCalcFunc = makeDropDown(m_tabSelect, QStringLiteral("CBCalcFunc"));
    // The function choices come from sqlwiz::CalcFunctions.
    m_cbCalcFunc->addItems(sqlwiz::CalcFunctions());
    // Captions sit in grid row 0 and the combos in row 1. The two buttons go into row 1, columns 2
    // and 3.
    editors->addWidget(new QLabel(QStringLiteral("Field:"), m_tabSelect), 0, 0);
    editors->addWidget(m_cbFieldsCalc, 1, 0);
    editors->addWidget(new QLabel(QStringLiteral("Function:"), m_tabSelect), 0, 1);
    editors->addWidget(m_cbCalcFunc, 1, 1);
    m_btnNewCalc = MakeFlatButton(m_tabSelect, QStringLiteral("BtnNewCalc"), QStringLiteral("New"),
                                  QStringLiteral("|Add Calculated Field"));
    m_btnDelCalc = MakeFlatButton(m_tabSelect, QStringLiteral("BtnDelCalc"), QStringLiteral("Elimina"),
                                  QStringLiteral("|Delete selected Calculated Field"));
    // Starts disabled, with no calculated field selected.
    m_btnDelCalc->setEnabled(false);
    editors->addWidget(m_btnNewCalc, 1, 2);
    editors->addWidget(m_btnDelCalc, 1, 3);
    right->addLayout(editors);
    row->addLayout(right, 1);
    m_pages->addTab(m_tabSelect, QStringLiteral("Fields"));
}

void TFormSQLWizard::buildConditionPage()
{
    m_tabWhere = new QWidget;
    m_tabWhere->setObjectName(QStringLiteral("TabSheetWhere"));
    auto* column = new QVBoxLayout(m_tabWhere);
    column->addWidget(captionLabel(QStringLiteral("Define the conditions to satisfy"), m_tabWhere));
    // Each condition is one row of field, operator and value. Like the calculated list it allows
    // no in-place editing and selects whole single rows.
    m_listCond = new QTreeWidget(m_tabWhere);
    m_listCond->setObjectName(QStringLiteral("ListViewCond"));
    m_listCond->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Cond."), QStringLiteral("Value")});
    m_listCond->setColumnWidth(kColField, 170);
    m_listCond->setColumnWidth(kColCond, 52);
    m_listCond->setColumnWidth(kColValue, 200);
    m_listCond->setRootIsDecorated(false);
    m_listCond->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listCond->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listCond->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(m_listCond, 1);

    auto* editors = new QGridLayout;
    m_cbField = makeDropDown(m_tabWhere, QStringLiteral("CBField"));
    m_cbCond = makeDropDown(m_tabWhere, QStringLiteral("CBCond"));
    m_cbCond->setMaxVisibleItems(9);
    // An empty entry sits ahead of the eight operators, giving nine items. That matches
    // setMaxVisibleItems(9), so the whole list drops down without scrolling.
    m_cbCond->addItems({QString(), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                        QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("IS"), QStringLiteral("LIKE")});
    m_cbValue = makeDropDown(m_tabWhere, QStringLiteral("CBValue"));
    // The value combo is editable, and NoInsert keeps typed text out of the item list. Typing
    // fires editTextChanged, which connectHandlers routes to CBCondEditorsChange.
    m_cbValue->setEditable(true);
    m_cbValue->setInsertPolicy(QComboBox::NoInsert);
    m_cbValue->setMaxVisibleItems(14);
    // The preset values come from sqlwiz::ConditionValueChoices.
    m_cbValue->addItems(sqlwiz::ConditionValueChoices());
    const std::pair<const char*, QComboBox*> labelled[] = {
        {"Field:", m_cbField}, {"Cond.:", m_cbCond}, {"Value:", m_cbValue}};
    // The count 3 is the size of the labelled array; each caption goes in row 0 above its combo in
    // row 1.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QLatin1String(labelled[i].first), m_tabWhere);
        label->setBuddy(labelled[i].second);
        editors->addWidget(label, 0, i);
        editors->addWidget(labelled[i].second, 1, i);
    }
    // The stretch factors 170, 52 and 200 copy the tree's column widths, so the three editors
    // widen in the same proportion as the columns above them.
    editors->setColumnStretch(0, 170);
    editors->setColumnStretch(1, 52);
    editors->setColumnStretch(2, 200);
    m_btnNewCond = MakeFlatButton(m_tabWhere, QStringLiteral("BtnNewCond"), QStringLiteral("+"),
                                  QStringLiteral("|New Condition"));
    m_btnDelCond = MakeFlatButton(m_tabWhere, QStringLiteral("BtnDelCond"), QStringLiteral("-"),
                                  QStringLiteral("|Delete selected condition"));
    // Starts disabled, with no condition selected.
    m_btnDelCond->setEnabled(false);
    m_btnTestCond = MakeFlatButton(m_tabWhere, QStringLiteral("BtnTestCond"), QStringLiteral("Update"),
                                   QStringLiteral("|Update select conditions"));
    // New, delete and Update follow the three editors in row 1, columns 3 to 5.
    editors->addWidget(m_btnNewCond, 1, 3);
    editors->addWidget(m_btnDelCond, 1, 4);
    editors->addWidget(m_btnTestCond, 1, 5);
    column->addLayout(editors);
    // The wrapped status line under the editors starts empty.
    m_condStatus = new QLabel(m_tabWhere);
    m_condStatus->setObjectName(QStringLiteral("LabelCondStatus"));
    m_condStatus->setWordWrap(true);
    column->addWidget(m_condStatus);
    m_pages->addTab(m_tabWhere, QStringLiteral("Condition"));
}

void TFormSQLWizard::buildGroupOrderPages()
{
    m_tabGroup = new QWidget;
    m_tabGroup->setObjectName(QStringLiteral("TabSheetGroupBy"));
    auto* groupColumn = new QVBoxLayout(m_tabGroup);
    groupColumn->addWidget(captionLabel(QStringLiteral("Select the fieds that defines the group"), m_tabGroup));
    auto* groupRow = new QHBoxLayout;
    groupColumn->addLayout(groupRow, 1);
    auto* groupLeft = new QVBoxLayout;
    // Available fields are on the left and grouping fields on the right. The hints tell the user
    // to double-click to add or remove a field.
    m_fldRag = makeList(m_tabGroup, QStringLiteral("ListBoxFldRag"),
                        QStringLiteral("|[Doppio Click] per aggiungere un campo al raggruppamento"));
    addLabelled(groupLeft, QStringLiteral("Table's Fields"), m_fldRag, 1);
    auto* groupRight = new QVBoxLayout;
    m_rag = makeList(m_tabGroup, QStringLiteral("ListBoxRag"),
                     QStringLiteral("|[Doppio click] per eliminare un campo dal raggruppamento"));
    addLabelled(groupRight, QStringLiteral("Group by Fields"), m_rag, 1);
    groupRow->addLayout(groupLeft, 1);
    groupRow->addLayout(groupRight, 1);
    m_pages->addTab(m_tabGroup, QStringLiteral("Group By"));

    m_tabOrder = new QWidget;
    m_tabOrder->setObjectName(QStringLiteral("TabSheetOrderBy"));
    auto* orderColumn = new QVBoxLayout(m_tabOrder);
    orderColumn->addWidget(captionLabel(
        QStringLiteral("Selezionare i campi in base ai quali eseguire l'ordinamento dei record"), m_tabOrder));
    auto* orderRow = new QHBoxLayout;
    orderColumn->addLayout(orderRow, 1);
    auto* orderLeft = new QVBoxLayout;
    m_fldOrd = makeList(m_tabOrder, QStringLiteral("ListBoxFldOrd"),
                        QStringLiteral("|[Doppio Click] per aggiungere un campo all'ordinamento"));
    addLabelled(orderLeft, QStringLiteral("Available Fields"), m_fldOrd, 1);
    auto* orderMiddle = new QVBoxLayout;
    m_ord = makeList(m_tabOrder, QStringLiteral("ListBoxOrd"),
                     QStringLiteral("|[Doppio click] per eliminare un campo dall'ordinamento"));
    addLabelled(orderMiddle, QStringLiteral("Order By..."), m_ord, 1);
    auto* orderRight = new QVBoxLayout;
    // A third, narrow list sits beside the ordering fields; its hint says its check boxes mark
    // descending order. Its itemChanged signal is connected to CLBOrdDescClickCheck.
    m_ordDesc = makeList(m_tabOrder, QStringLiteral("CLBOrdDesc"),
                         QStringLiteral("|Attivare il checkbox per ordinare in modo discendente"));
    m_ordDesc->setFixedWidth(70);
    addLabelled(orderRight, QStringLiteral("Discend."), m_ordDesc, 1);
    orderRow->addLayout(orderLeft, 1);
    orderRow->addLayout(orderMiddle, 1);
    // Only the right list lacks a stretch factor, so it stays at its fixed 70-pixel width while
    // the other two share the rest.
    orderRow->addLayout(orderRight);
    m_pages->addTab(m_tabOrder, QStringLiteral("Order By"));
}

void TFormSQLWizard::buildClausesPage()
{
    m_tabClauses = new QWidget;
    m_tabClauses->setObjectName(QStringLiteral("TabSheetClauses"));
    auto* column = new QVBoxLayout(m_tabClauses);
    // The array order is SELECT, FROM, WHERE, GROUP BY, ORDER BY. It fills m_memoDef[0] to [4],
    // and the header's MemoDefSelect to MemoDefOrder accessors read those same indexes, so the two
    // must stay in step.
    const std::pair<const char*, const char*> memos[] = {{"MemoDefSelect", " SELECT"}, {"MemoDefFrom", " FROM"},
                                                          {"MemoDefWhere", " WHERE"},   {"MemoDefGroup", " GROUP BY"},
                                                          {"MemoDefOrder", " ORDER BY"}};
    // The count 5 matches both memos and the m_memoDef array.
    for (int i = 0; i < 5; ++i) {
        m_memoDef[i] = new QPlainTextEdit(m_tabClauses);
        m_memoDef[i]->setObjectName(QLatin1String(memos[i].first));
        // Clause text does not wrap, so each typed line stays on one line.
        m_memoDef[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        addLabelled(column, QLatin1String(memos[i].second), m_memoDef[i], 1);
    }
    m_pages->addTab(m_tabClauses, QStringLiteral("Definizione"));
}

void TFormSQLWizard::buildQueryPage()
{
    m_tabQuery = new QWidget;
    m_tabQuery->setObjectName(QStringLiteral("TabSheetQuery"));
    auto* column = new QVBoxLayout(m_tabQuery);
    column->addWidget(captionLabel(QStringLiteral("View / Modify the Query Text"), m_tabQuery));
    m_memoSql = new QPlainTextEdit(m_tabQuery);
    m_memoSql->setObjectName(QStringLiteral("MemoSQL"));
    m_memoSql->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed look for the statement text: bold white 16-pixel Courier New on teal.
    m_memoSql->setStyleSheet(QStringLiteral("QPlainTextEdit { background: teal; color: white; "
                                            "font-family: 'Courier New'; font-weight: bold; font-size: 16px; }"));
    column->addWidget(m_memoSql, 1);
    auto* buttons = new QHBoxLayout;
    m_btnOpenSql = new QPushButton(QStringLiteral("Load..."), m_tabQuery);
    m_btnOpenSql->setObjectName(QStringLiteral("BtnOpenSQL"));
    SetDialogHint(m_btnOpenSql, QStringLiteral("|Load a Text File"));
    // Load starts disabled; Save and Test start enabled.
    m_btnOpenSql->setEnabled(false);
    m_btnSaveSql = new QPushButton(QStringLiteral("Save..."), m_tabQuery);
    m_btnSaveSql->setObjectName(QStringLiteral("BtnSaveSQL"));
    SetDialogHint(m_btnSaveSql, QStringLiteral("|Save the Query Text"));
    m_btnTestSql = new QPushButton(QStringLiteral("Test"), m_tabQuery);
    m_btnTestSql->setObjectName(QStringLiteral("BtnTestSQL"));
    SetDialogHint(m_btnTestSql, QStringLiteral("|Test query to control if work properly"));
    buttons->addWidget(m_btnOpenSql);
    buttons->addWidget(m_btnSaveSql);
    // The stretch pushes Test to the right edge, apart from Load and Save.
    buttons->addStretch(1);
    buttons->addWidget(m_btnTestSql);
    column->addLayout(buttons);
    m_pages->addTab(m_tabQuery, QStringLiteral("Query Text"));
}

void TFormSQLWizard::connectHandlers()
{
    connect(m_checkFree, &QCheckBox::clicked, this, [this] { CheckBoxFreeClick(); });
    connect(m_checkFreeWiz, &QCheckBox::clicked, this, [this] { CheckBoxFreeWizClick(); });
    // Three connections here are gated by Updating: the table combo, the shown-fields check list
    // and the descending list. They fire when code fills or checks items, and the gate keeps those
    // changes from running the handler while a fill is in progress.
    connect(m_cbTables, &QComboBox::currentIndexChanged, this, [this] {
        if (!Updating)
            CBTableListChange();
    });
    connect(m_clbFields, &QListWidget::itemChanged, this, [this] {
        if (!Updating)
            CLBFieldsClickCheck();
    });
    connect(m_cbSelectAll, &QCheckBox::clicked, this, [this] { CBSelectAllClick(); });
    connect(m_listCalc, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewCalcChange(); });
    connect(m_btnNewCalc, &QToolButton::clicked, this, [this] { BtnNewCalcClick(); });
    connect(m_btnDelCalc, &QToolButton::clicked, this, [this] { BtnDelCalcClick(); });
    // A change in either calculated-field combo goes to the same handler.
    connect(m_cbFieldsCalc, &QComboBox::currentIndexChanged, this, [this] { CBCalcChange(); });
    connect(m_cbCalcFunc, &QComboBox::currentIndexChanged, this, [this] { CBCalcChange(); });
    connect(m_listCond, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewCondChange(); });
    connect(m_btnNewCond, &QToolButton::clicked, this, [this] { BtnNewCondClick(); });
    connect(m_btnDelCond, &QToolButton::clicked, this, [this] { BtnDelCondClick(); });
    connect(m_btnTestCond, &QToolButton::clicked, this, [this] { BtnTestCondClick(); });
    // The field and operator combos, and typing in the value, all go to one handler.
    connect(m_cbField, &QComboBox::currentIndexChanged, this, [this] { CBCondEditorsChange(); });
    connect(m_cbCond, &QComboBox::currentIndexChanged, this, [this] { CBCondEditorsChange(); });
    connect(m_cbValue, &QComboBox::editTextChanged, this, [this] { CBCondEditorsChange(); });
    // A double click, or Enter, adds a field to the group or the order; in
    // the lists of chosen fields it (or Delete) takes it away again.
    const struct {
        QListWidget* list;
        void (TFormSQLWizard::*act)(int);
        bool chosen;
    } lists[] = {{m_fldRag, &TFormSQLWizard::ListBoxFldRagDblClick, false},
                 {m_rag, &TFormSQLWizard::ListBoxRagDblClick, true},
                 {m_fldOrd, &TFormSQLWizard::ListBoxFldOrdDblClick, false},
                 {m_ord, &TFormSQLWizard::ListBoxOrdDblClick, true}};
    for (const auto& l : lists) {
        QListWidget* list = l.list;
        // The member-function pointer is copied into a local so both lambdas capture it by value,
        // along with the list.
        auto act = l.act;
        // list->row(item) turns the clicked item into the row index the handler expects.
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, list, act](QListWidgetItem* item) { (this->*act)(list->row(item)); });
        // The key filter is parented to the list, so this bare new is owned there.
        new TListKeys(list, [this, act](int row) { (this->*act)(row); }, l.chosen);
    }
    connect(m_ordDesc, &QListWidget::itemChanged, this, [this] {
        if (!Updating)
            CLBOrdDescClickCheck();
    });
    // Every tab switch, by the user or by code, calls PageControlChange.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(m_btnOpenSql, &QPushButton::clicked, this, [this] { BtnOpenSQLClick(); });
    connect(m_btnSaveSql, &QPushButton::clicked, this, [this] { BtnSaveSQLClick(); });
    connect(m_btnTestSql, &QPushButton::clicked, this, [this] { BtnTestSQLClick(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
}

void TFormSQLWizard::SetPatternHolder(TPatternHolder* holder)
{
    // Both pattern panels receive the same holder.
    m_panelLeft->SetPatternHolder(holder);
    m_panelBottom->SetPatternHolder(holder);
}
