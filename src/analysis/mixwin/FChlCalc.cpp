/*
 * The "Calculated Fields" window: on its settings page the user picks a source dataset and builds
 * a list of field name and function pairs with editing aids; Calculate turns that list into the
 * parms of a TDBFieldsCalc that writes into a memo table shown on the grid page. Construction
 * publishes the handlers by name, builds the design, then runs DoCreate; for a stored window
 * FindDesignedParts finds each part again by name. Each finished calculation is announced, and a
 * DATACHANGED for the current source reapplies the source and recalculates unless a guarded
 * calculation is already running. Schemes hold the source, the list view and the table's field
 * definitions in three blocks, in that order.
 */
#include "analysis/mixwin/FChlCalc.h"

#include "analysis/DBStatis.h"
#include "analysis/RecalcGuard.h"
#include "components/trees/ListView.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"

#include <QKeySequence>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildCalcFields, TFormNVXChildFuncEditor)

namespace {
// Positions in each list item's sub-items: the function text, then the conversion index as a
// number text, as BtnInsertClick writes them.
constexpr int kFunctionSubItem = 0;
constexpr int kConversionSubItem = 1;
// What the list view keeps of a text.
constexpr int kLongestStoredText = 255;
} // namespace

// Handlers are published before the design binds events under their names, and DoCreate runs after
// every part exists.
TFormNVXChildCalcFields::TFormNVXChildCalcFields(TComponent* owner) : TFormNVXChildFuncEditor(owner, false)
{
    publishHandlers();
    buildDesign();
    DoCreate();
}

TFormNVXChildCalcFields::~TFormNVXChildCalcFields() = default;

void TFormNVXChildCalcFields::publishHandlers()
{
    PublishClicks<TFormNVXChildCalcFields>(
        this, {
                  {"EditFldNameClick", &TFormNVXChildCalcFields::EditFldNameClick},
                  {"EditFuncClick", &TFormNVXChildCalcFields::EditFuncClick},
                  {"BtnInsertClick", &TFormNVXChildCalcFields::BtnInsertClick},
                  {"BtnDeleteClick", &TFormNVXChildCalcFields::BtnDeleteClick},
                  {"BtnEmptyClick", &TFormNVXChildCalcFields::BtnEmptyClick},
                  {"BtnCalculateClick", &TFormNVXChildCalcFields::BtnCalculateClick},
                  {"ListViewFieldsResize", &TFormNVXChildCalcFields::ListViewFieldsResize},
              });
    // The calculator's event is stored by this name: a stored window binds it again.
    registerHandler<TObject*, TDataSet*>(QStringLiteral("DBFieldsCalcAfterCalc"),
                                         [this](TObject* s, TDataSet* d) { DBFieldsCalcAfterCalc(s, d); });
}

void TFormNVXChildCalcFields::buildDesign()
{
    SetCaption(QStringLiteral("Calculated Fields"));
    SetBounds(0, 0, 400, 420);
    Constraints()->SetMinWidth(kMinimumWidth);
    Constraints()->SetMinHeight(kMinimumHeight);

    // MakePages sets both tab sheets through its reference arguments.
    m_pageControl = MakePages(QStringLiteral("Calculated Fields"), m_tabSett, m_tabGrid);

    MakeSourceCombo(m_tabSett, 6, 4, 190);
    MakeFieldList(m_tabSett, 202, 4, 182, 190);

    auto* editor = new TGroupBox(this);
    editor->SetName(QStringLiteral("GroupBoxEditor"));
    editor->SetParent(m_tabSett);
    editor->SetBounds(6, 44, 190, 190);
    editor->SetCaption(QStringLiteral("Function Editor"));
    // Makes an edit whose label sits at top and the edit 15 pixels lower, the label moving focus
    // to it: Field Name's label at 16 and edit at 31, Function's at 56 and 71.
    auto edit = [this, editor](const char* name, const char* labelName, const QString& caption, int top) {
        auto* e = new TEdit(this);
        e->SetName(QString::fromLatin1(name));
        e->SetParent(editor);
        e->SetBounds(8, top + 15, 174, 21);
        e->SetText(QString());
        auto* l = new TLabel(this);
        l->SetName(QString::fromLatin1(labelName));
        l->SetParent(editor);
        l->SetBounds(8, top, 120, 13);
        l->SetCaption(caption);
        l->SetFocusControl(e);
        return e;
    };
    m_editFldName = edit("EditFldName", "LabelFldName", QStringLiteral("Field Name"), 16);
    m_editFunc = edit("EditFunc", "LabelFunc", QStringLiteral("Function"), 56);
    m_editFldName->OnClick.bind(QStringLiteral("EditFldNameClick"), [this](TObject* s) { EditFldNameClick(s); });
    m_editFunc->OnClick.bind(QStringLiteral("EditFuncClick"), [this](TObject* s) { EditFuncClick(s); });
    // The same pairs as the click handlers use with MarkTarget, so either edit can become the
    // target by focus as well as by click.
    MarkOnFocus(m_editFldName, m_editFunc);
    MarkOnFocus(m_editFunc, m_editFldName);
    MakeOperators(editor, 8, 96);
    MakeConvertCombo(editor, 8, 138, 174, true);
    // One functions menu serves both edits.
    TPopupMenu* functions = MakeFunctionsPopup();
    m_editFldName->SetPopupMenu(functions);
    m_editFunc->SetPopupMenu(functions);

    m_listViewFields = new TListView(this);
    m_listViewFields->SetName(QStringLiteral("ListViewFields"));
    m_listViewFields->SetParent(m_tabSett);
    m_listViewFields->SetBounds(6, 240, 300, 96);
    m_listViewFields->SetViewStyle(vsReport);
    m_listViewFields->SetReadOnly(true);
    m_listViewFields->SetRowSelect(true);
    // The selected row stays shown when focus leaves the list, which the Insert and Delete buttons
    // rely on to see what is selected.
    m_listViewFields->SetHideSelection(false);
    for (const char* caption : {"Field Name", "Function"}) {
        TListColumn* column = m_listViewFields->Columns()->Add();
        column->SetCaption(QString::fromLatin1(caption));
        column->SetWidth(110);
    }
    m_listViewFields->OnResize.bind(QStringLiteral("ListViewFieldsResize"),
                                    [this](TObject* s) { ListViewFieldsResize(s); });
    // Run once so the Function column is sized before any resize event comes.
    ListViewFieldsResize(m_listViewFields);

    // The four buttons stack on the right at top 240 in steps of 24: Insert at 240, Delete 264,
    // Empty 288, Calculate 312.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        void (TFormNVXChildCalcFields::*click)(TObject*);
        TSpeedButton** button;
    } buttons[] = {
        {"BtnInsert", "Insert", nullptr, &TFormNVXChildCalcFields::BtnInsertClick, &m_btnInsert},
        {"BtnDelete", "Delete", nullptr, &TFormNVXChildCalcFields::BtnDeleteClick, &m_btnDelete},
        {"BtnEmpty", "Empty", nullptr, &TFormNVXChildCalcFields::BtnEmptyClick, &m_btnEmpty},
        {"BtnCalculate", "Calculate", "Update dataset with calculated fields",
         &TFormNVXChildCalcFields::BtnCalculateClick, &m_btnCalculate},
    };
    int top = 240;
    for (const auto& b : buttons) {
        auto* button = new TSpeedButton(this);
        button->SetName(QString::fromLatin1(b.name));
        button->SetParent(m_tabSett);
        button->SetBounds(312, top, 72, 22);
        button->SetCaption(QString::fromLatin1(b.caption));
        if (b.hint)
            button->SetHint(QString::fromLatin1(b.hint));
        // The member pointer is copied into the lambda because b refers into an array that ends
        // with this function.
        auto click = b.click;
        // Bound under the name plus "Click", for example "BtnInsertClick", the names
        // publishHandlers registers.
        button->OnClick.bind(QString::fromLatin1(b.name) + QStringLiteral("Click"),
                             [this, click](TObject* s) { (this->*click)(s); });
        *b.button = button;
        top += 24;
    }

    // MakeResultTable sets the data source and the grid through its reference arguments.
    m_tableMaster = MakeResultTable(QStringLiteral("Calculated Fields"), QStringLiteral("DBGridStat"), m_tabGrid,
                                    m_dsMaster, m_grid);
    m_grid->SetClearOnRestore(false);

    // The calculator writes into the memo table that the grid page shows.
    m_calc = new TDBFieldsCalc(this);
    m_calc->SetName(QStringLiteral("DBFieldsCalc"));
    m_calc->SetResultTable(m_tableMaster);
    m_calc->OnAfterCalc.bind(QStringLiteral("DBFieldsCalcAfterCalc"),
                             [this](TObject* s, TDataSet* d) { DBFieldsCalcAfterCalc(s, d); });

    // Speed buttons take no focus: each command has a key.
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_I), [this] { BtnInsertClick(m_btnInsert); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { BtnDeleteClick(m_btnDelete); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), [this] { BtnEmptyClick(m_btnEmpty); });
    // F9 does what the Calculate button does.
    AddCommandKey(QKeySequence(Qt::Key_F9), [this] { BtnCalculateClick(m_btnCalculate); });
}


// After a stored window is read, each pointer is looked up by the name buildDesign gave that part,
// so renaming a part in buildDesign needs the same name here; the focus pairing is set again only
// when both edits are found.
void TFormNVXChildCalcFields::FindDesignedParts()
{
    TFormNVXChildFuncEditor::FindDesignedParts();
    m_pageControl = DesignedPart<TPageControl>("PageControl");
    m_tabSett = DesignedPart<TTabSheet>("TabSheetSett");
    m_tabGrid = DesignedPart<TTabSheet>("TabSheetGrid");
    m_editFldName = DesignedPart<TEdit>("EditFldName");
    m_editFunc = DesignedPart<TEdit>("EditFunc");
    m_listViewFields = DesignedPart<TListView>("ListViewFields");
    m_btnInsert = DesignedPart<TSpeedButton>("BtnInsert");
    m_btnDelete = DesignedPart<TSpeedButton>("BtnDelete");
    m_btnEmpty = DesignedPart<TSpeedButton>("BtnEmpty");
    m_btnCalculate = DesignedPart<TSpeedButton>("BtnCalculate");
    m_grid = DesignedPart<TEnhDBGrid>("DBGridStat");
    m_dsMaster = DesignedPart<TDataSource>("DSMaster");
    m_tableMaster = DesignedPart<TMemoTable>("TableMaster");
    m_calc = DesignedPart<TDBFieldsCalc>("DBFieldsCalc");
    if (m_editFldName && m_editFunc) {
        MarkOnFocus(m_editFldName, m_editFunc);
        MarkOnFocus(m_editFunc, m_editFldName);
    }
}

// ---------------------------------------------------------------- editing aids

void TFormNVXChildCalcFields::EditFldNameClick(TObject*)
{
    MarkTarget(m_editFldName, m_editFunc);
}

void TFormNVXChildCalcFields::EditFuncClick(TObject*)
{
    MarkTarget(m_editFunc, m_editFldName);
}

// A field name goes into the function, followed by a blank, when the function edit is the target;
// otherwise it replaces the field name.
void TFormNVXChildCalcFields::InsertField(const QString& name)
{
    if (IsTarget(m_editFunc))
        m_editFunc->insert(name + u' ');
    else
        m_editFldName->SetText(name);
}

void TFormNVXChildCalcFields::InsertOperator(const QString& text)
{
    // Operators go only into the function edit, and only while its colour differs from clWindow.
    if (m_editFunc->Color() != clWindow)
        m_editFunc->insert(text);
}

void TFormNVXChildCalcFields::InsertFunction(const QString& text)
{
    // Functions go into the function edit with no colour check.
    m_editFunc->insert(text);
}

void TFormNVXChildCalcFields::SourceApplied(TDataSet* dataSet)
{
    // The applied source becomes the calculator's input.
    m_calc->SetDataSet(dataSet);
}

// ---------------------------------------------------------------- the list

void TFormNVXChildCalcFields::BtnInsertClick(TObject*)
{
    // A name that is blank after trimming adds nothing.
    const QString name = m_editFldName->GetText().trimmed();
    if (name.isEmpty())
        return;
    // A name already in the list in any letter case is ignored without a message, for example
    // "Total" when "TOTAL" is there.
    for (int i = 0; i < m_listViewFields->ItemCount(); ++i)
        if (m_listViewFields->Item(i)->Caption().toUpper() == name.toUpper())
            return;
    // The list and the result table's definition are kept in schemes.
    QString problem = ColumnNameProblem(name);
    const QString function = m_editFunc->GetText().trimmed();
    // The function is checked only when the name passed: it must be encodable in code page 1252
    // and at most 255 characters, the most the list view keeps; the message quotes its first 40
    // characters.
    if (problem.isEmpty() && (!cp1252::canEncode(function) || function.size() > kLongestStoredText))
        problem = QStringLiteral("The function \"%1\" cannot be stored: it holds a character that cannot be "
                                 "stored, or is longer than %2 characters.")
                      .arg(function.left(40))
                      .arg(kLongestStoredText);
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    TListItem* selected = m_listViewFields->Selected();
    // A new row goes before the selected row, or at the end when none is selected.
    const int at = selected ? m_listViewFields->indexOfTopLevelItem(selected) : m_listViewFields->ItemCount();
    TListItem* item = m_listViewFields->Items()->Insert(at, name);
    // The conversion combo's index is stored as text, 0 when nothing is chosen.
    item->SetSubItems({function, QString::number(CBConvert()->ItemIndex() < 0 ? 0 : CBConvert()->ItemIndex())});
}

void TFormNVXChildCalcFields::BtnDeleteClick(TObject*)
{
    // Without a selection nothing is deleted.
    if (TListItem* selected = m_listViewFields->Selected())
        m_listViewFields->Items()->Delete(m_listViewFields->indexOfTopLevelItem(selected));
}

void TFormNVXChildCalcFields::BtnEmptyClick(TObject*)
{
    m_listViewFields->Items()->Clear();
}

void TFormNVXChildCalcFields::ListViewFieldsResize(TObject*)
{
    // The second column, the function, takes the list's width less the margin, so it follows the
    // list when that is resized.
    if (TListColumn* column = m_listViewFields->Columns()->Items(1))
        column->SetWidth(m_listViewFields->Width() - kFunctionColumnMargin);
}

// ---------------------------------------------------------------- calculating

void TFormNVXChildCalcFields::BtnCalculateClick(TObject*)
{
    Calculate();
}

void TFormNVXChildCalcFields::Calculate()
{
    // An empty list calculates nothing, so the result table keeps what it had.
    if (m_listViewFields->ItemCount() < 1)
        return;
    // A calculation that comes back here through the windows it feeds stops.
    TRecalcGuard guard(*m_tableMaster);
    if (!guard)
        return;
    TDBFuncList& parms = m_calc->Parms();
    // The parms are rebuilt from the list on each run, in list order.
    parms.Clear();
    TDataSet* source = m_calc->DataSet();
    for (int i = 0; i < m_listViewFields->ItemCount(); ++i) {
        const TListItem* item = m_listViewFields->Item(i);
        TDBCalcParm* parm = parms.AddParm();
        parm->Name = item->Caption();
        parm->Func = item->SubItems().value(kFunctionSubItem);
        // Every row starts as a floating field; only a copy row below takes its source field's
        // type.
        parm->DataType = quint8(ftFloat);
        bool isNumber = false;
        const int conversion = item->SubItems().value(kConversionSubItem).toInt(&isNumber);
        // When the conversion text is not a number, the row keeps the floating type and its
        // default conversion, even when it has no function.
        if (!isNumber)
            continue;
        // Out-of-range conversions are clamped to one byte: "300" gives 255, "-1" gives 0.
        parm->Conversion = quint8(std::clamp(conversion, 0, 255));
        if (!parm->Func.isEmpty())
            continue;
        // No function: a copy of the source field of that name.
        TField* field = source ? source->FindField(parm->Name) : nullptr;
        // A row with no function and no source field of its name ends the run here, before Prepare
        // and Calculate.
        if (!field)
            return;
        parm->DataType = quint8(field->DataType());
        // Only string fields pass their size; every other type gets 0.
        parm->DataSize = IsStringType(field->DataType()) ? field->DataSize() : 0;
        // A copy takes no conversion, whatever the row held.
        parm->Conversion = 0;
    }
    // Prepare(false) must come before Calculate.
    m_calc->Prepare(false);
    m_calc->Calculate();
}

void TFormNVXChildCalcFields::DBFieldsCalcAfterCalc(TObject*, TDataSet*)
{
    // Each finished calculation is announced to the other windows.
    AnnounceResult();
}

// ---------------------------------------------------------------- broadcasts

void TFormNVXChildCalcFields::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    // The base gets the broadcast first.
    TFormNVXChildFuncEditor::AppNotify(sender, action, parms);
    // The rest runs only for DATACHANGED, and only when FollowOpenAndClose returns true.
    if (!FollowOpenAndClose(sender, action) || action != QLatin1String("DATACHANGED"))
        return;
    TDataSet* source = CurrentSource();
    // Nothing happens without a source, for a change to another dataset, or while a guarded
    // calculation is writing this window's table.
    if (!source || !IsDataChangedFor(parms, *source) || TRecalcGuard::Active(*m_tableMaster))
        return;
    // The source is applied again before recalculating, so the calculator reads the changed
    // dataset.
    CBDataSrcChange(CBDataSrc());
    Calculate();
}

// ---------------------------------------------------------------- schemes

void TFormNVXChildCalcFields::SaveState(QIODevice& stream)
{
    // The first block is the source's text, passed to SchemeText with a description naming the
    // source and this window's caption.
    WriteBlock(stream, SchemeText(CBDataSrc()->GetText(), QStringLiteral("The source \"%1\" of %2")
                                                                .arg(CBDataSrc()->GetText(), Caption())));
    WriteBlock(stream, WriteComponentRes(QString(), m_listViewFields));
    WriteBlock(stream, FieldDefLines(*m_tableMaster));
}

void TFormNVXChildCalcFields::LoadState(QIODevice& stream)
{
    // All three blocks are read before any is applied, in the order SaveState writes them.
    const QByteArray source = ReadBlock(stream);
    const QByteArray columns = ReadBlock(stream);
    const QByteArray fieldDefs = ReadBlock(stream);

    // The source text is stored in code page 1252.
    SelectSourceByText(cp1252::decode(source));
    m_listViewFields->Items()->Clear();
    // A list view block that raises an Exception leaves the list empty; the table's field
    // definitions are read either way.
    try {
        ReadComponentRes(columns, m_listViewFields);
    } catch (const Exception&) {
        m_listViewFields->Items()->Clear();
    }
    ReadFieldDefLines(*m_tableMaster, fieldDefs);
}
