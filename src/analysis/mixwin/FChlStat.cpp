/*
 * Implements the Statistics window. buildDesign creates and names every control in code, and
 * FindDesignedParts finds them again by name after a stored definition replaces them. Field,
 * operator and function picks go into whichever argument edit is marked as the target. Compute
 * rebuilds the single parameter of the TDBStatistiCalc component, which gets the source dataset
 * through SourceApplied, while CBConvertChange only reconverts that parameter's existing result.
 * Broadcasts keep the source list current and compute again on "DATACHANGED" for the current
 * source, and schemes store the five lines that LoadState replays through the same handlers.
 */
#include "analysis/mixwin/FChlStat.h"

#include "analysis/DBStatis.h"
#include "analysis/RecalcGuard.h"
#include "core/childwin/MainServices.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"

#include <QKeySequence>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildStatistics, TFormNVXChildFuncEditor)

const QString TFormNVXChildStatistics::kErrorText = QStringLiteral("Error!");

namespace {
// The lines of a scheme record.
constexpr int kRecordLines = 5;
} // namespace

// The base is passed false, so it does not fire creation itself. Handlers are published and the
// components built first, so that DoCreate runs on a complete window.
TFormNVXChildStatistics::TFormNVXChildStatistics(TComponent* owner) : TFormNVXChildFuncEditor(owner, false)
{
    publishHandlers();
    buildDesign();
    DoCreate();
}

TFormNVXChildStatistics::~TFormNVXChildStatistics() = default;

void TFormNVXChildStatistics::publishHandlers()
{
    // These names are the ones the bind calls in buildDesign use, so events read back from a
    // stored definition resolve to the same methods.
    PublishClicks<TFormNVXChildStatistics>(this, {
                                                     {"CBFunctionChange", &TFormNVXChildStatistics::CBFunctionChange},
                                                     {"CBConvertChange", &TFormNVXChildStatistics::CBConvertChange},
                                                     {"EditArg1Click", &TFormNVXChildStatistics::EditArg1Click},
                                                     {"EditArg2Click", &TFormNVXChildStatistics::EditArg2Click},
                                                     {"BtnCalcClick", &TFormNVXChildStatistics::BtnCalcClick},
                                                 });
}

void TFormNVXChildStatistics::buildDesign()
{
    SetCaption(QStringLiteral("Statistics"));
    SetBounds(0, 0, 400, 300);
    Constraints()->SetMinWidth(kMinimumWidth);
    Constraints()->SetMinHeight(kMinimumHeight);

    // SetFocusControl ties each label to the control it names, so the label's accelerator moves
    // the focus there.
    auto label = [this](const char* name, TWinControl* parent, const QString& caption, int left, int top,
                        TWinControl* focus) {
        auto* l = new TLabel(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(parent);
        l->SetBounds(left, top, 120, 13);
        l->SetCaption(caption);
        l->SetFocusControl(focus);
    };

    MakeSourceCombo(this, 6, 22, 190);
    MakeFieldList(this, 202, 22, 186, 150);

    m_cbFunction = new TComboBox(this);
    m_cbFunction->SetName(QStringLiteral("CBFunction"));
    m_cbFunction->SetParent(this);
    // A drop-down list only takes listed items, so ItemIndex is either -1 or a statistic index
    // that Compute and StatArgCount can use.
    m_cbFunction->SetStyle(csDropDownList);
    m_cbFunction->SetBounds(6, 77, 190, 21);
    // The item order is the statistic numbering: Compute stores the chosen index as Stat.
    m_cbFunction->Items()->Assign(TCustomStatistiCalc::StatisticCaptions());
    m_cbFunction->OnChange.bind(QStringLiteral("CBFunctionChange"), [this](TObject* s) { CBFunctionChange(s); });
    label("LabelFunction", this, QStringLiteral("Function"), 6, 62, m_cbFunction);

    auto* editor = new TGroupBox(this);
    editor->SetName(QStringLiteral("GroupBoxArgs"));
    editor->SetParent(this);
    editor->SetBounds(6, 104, 190, 122);
    editor->SetCaption(QStringLiteral("Arguments Editor"));
    auto edit = [this, editor](const char* name, int top) {
        auto* e = new TEdit(this);
        e->SetName(QString::fromLatin1(name));
        e->SetParent(editor);
        e->SetBounds(8, top, 174, 21);
        e->SetText(QString());
        return e;
    };
    m_editArg1 = edit("EditArg1", 31);
    m_editArg2 = edit("EditArg2", 54);
    // Stays disabled until CBFunctionChange picks a statistic whose argument count is 2.
    m_editArg2->SetEnabled(false);
    label("LabelArgs", editor, QStringLiteral("Arguments"), 8, 16, m_editArg1);
    m_editArg1->OnClick.bind(QStringLiteral("EditArg1Click"), [this](TObject* s) { EditArg1Click(s); });
    m_editArg2->OnClick.bind(QStringLiteral("EditArg2Click"), [this](TObject* s) { EditArg2Click(s); });
    MarkOnFocus(m_editArg1, m_editArg2);
    MarkOnFocus(m_editArg2, m_editArg1);
    MakeOperators(editor, 8, 80);
    // A single popup serves both edits, and insertionTarget decides which edit receives the chosen
    // function.
    TPopupMenu* functions = MakeFunctionsPopup();
    m_editArg1->SetPopupMenu(functions);
    m_editArg2->SetPopupMenu(functions);

    m_btnCalc = new TSpeedButton(this);
    m_btnCalc->SetName(QStringLiteral("BtnCalc"));
    m_btnCalc->SetParent(this);
    m_btnCalc->SetBounds(6, 234, 60, 22);
    m_btnCalc->SetCaption(QStringLiteral("Result"));
    m_btnCalc->OnClick.bind(QStringLiteral("BtnCalcClick"), [this](TObject* s) { BtnCalcClick(s); });
    TComboBox* convert = MakeConvertCombo(this, 70, 235, 126, false);
    convert->SetHint(QStringLiteral("Conversion"));
    convert->OnChange.bind(QStringLiteral("CBConvertChange"), [this](TObject* s) { CBConvertChange(s); });
    m_editResult = new TEdit(this);
    m_editResult->SetName(QStringLiteral("EditResult"));
    m_editResult->SetParent(this);
    m_editResult->SetBounds(202, 235, 186, 21);
    m_editResult->SetReadOnly(true);
    m_editResult->SetText(QString());
    m_editResult->Font()->SetStyle({fsBold});
    m_editResult->Font()->SetColor(clNavy);

    // The window owns the calculator, and its name lets FindDesignedParts find it again after a
    // definition is read.
    m_calc = new TDBStatistiCalc(this);
    m_calc->SetName(QStringLiteral("DBStatistiCalc"));

    // The button takes no focus: the command has a key.
    AddCommandKey(QKeySequence(Qt::Key_F9), [this] { BtnCalcClick(m_btnCalc); });
}


void TFormNVXChildStatistics::FindDesignedParts()
{
    // The base parts are found first, then this window's; any pointer is nullptr when no component
    // of that name and kind exists.
    TFormNVXChildFuncEditor::FindDesignedParts();
    m_cbFunction = DesignedPart<TComboBox>("CBFunction");
    m_editArg1 = DesignedPart<TEdit>("EditArg1");
    m_editArg2 = DesignedPart<TEdit>("EditArg2");
    m_btnCalc = DesignedPart<TSpeedButton>("BtnCalc");
    m_editResult = DesignedPart<TEdit>("EditResult");
    m_calc = DesignedPart<TDBStatistiCalc>("DBStatistiCalc");
    // Focus marking is paired again only when both edits were found.
    if (m_editArg1 && m_editArg2) {
        MarkOnFocus(m_editArg1, m_editArg2);
        MarkOnFocus(m_editArg2, m_editArg1);
    }
}

// ---------------------------------------------------------------- editing aids

void TFormNVXChildStatistics::EditArg1Click(TObject*)
{
    MarkTarget(m_editArg1, m_editArg2);
}

void TFormNVXChildStatistics::EditArg2Click(TObject*)
{
    MarkTarget(m_editArg2, m_editArg1);
}

TEdit* TFormNVXChildStatistics::insertionTarget() const
{
    // The first argument is the default, so after a function change, which marks the first edit,
    // picks go there.
    return IsTarget(m_editArg2) ? m_editArg2 : m_editArg1;
}

void TFormNVXChildStatistics::InsertField(const QString& name)
{
    // The blank makes a picked field an expression (a float), not the raw value.
    insertionTarget()->insert(name + u' ');
}

void TFormNVXChildStatistics::InsertOperator(const QString& text)
{
    insertionTarget()->insert(text);
}

void TFormNVXChildStatistics::InsertFunction(const QString& text)
{
    insertionTarget()->insert(text);
}

void TFormNVXChildStatistics::CBDataSrcChange(TObject* sender)
{
    // With no item chosen, nothing is applied and the typed arguments are kept.
    if (CBDataSrc()->ItemIndex() < 0)
        return;
    TFormNVXChildFuncEditor::CBDataSrcChange(sender);
    // Choosing another source empties both arguments, since what was typed named the previous
    // source's fields.
    m_editArg1->SetText(QString());
    m_editArg2->SetText(QString());
}

void TFormNVXChildStatistics::SourceReopened()
{
    // Calls the base handler directly, skipping this class's override, so the argument edits keep
    // their text.
    TFormNVXChildFuncEditor::CBDataSrcChange(CBDataSrc());
}

void TFormNVXChildStatistics::SourceApplied(TDataSet* dataSet)
{
    m_calc->SetDataSet(dataSet);
}

void TFormNVXChildStatistics::CBFunctionChange(TObject*)
{
    const int stat = m_cbFunction->ItemIndex();
    // The stat >= 0 check keeps StatArgCount from being asked about -1, which is the value when no
    // function is chosen.
    m_editArg2->SetEnabled(stat >= 0 && TCustomStatistiCalc::StatArgCount(stat) == 2);
    MarkTarget(m_editArg1, m_editArg2);
}

// ---------------------------------------------------------------- computing

void TFormNVXChildStatistics::BtnCalcClick(TObject*)
{
    Compute();
}

void TFormNVXChildStatistics::Compute()
{
    // Clearing first leaves at most one parameter. With no function chosen the list stays empty
    // and the result edit is left alone, and CBConvertChange then finds no parameter and does
    // nothing.
    TDBFuncList& parms = m_calc->Parms();
    parms.Clear();
    const int stat = m_cbFunction->ItemIndex();
    if (stat < 0)
        return;
    TDBCalcParm* parm = parms.AddParm();
    parm->Name = QStringLiteral("Result");
    parm->Stat = quint8(stat);
    parm->Func = TCustomStatistiCalc::JoinArguments(stat, m_editArg1->GetText(), m_editArg2->GetText());
    parm->DataType = 6;
    parm->Conversion = quint8(ConversionIndex());
    // A thrown Exception and a syntax error in an argument both show kErrorText; otherwise the
    // parameter's ResultText is shown.
    bool failed = false;
    try {
        m_calc->Calculate();
    } catch (const Exception&) {
        failed = true;
    }
    m_editResult->SetText(failed || parm->SyntaxError ? kErrorText : parm->ResultText);
}

void TFormNVXChildStatistics::CBConvertChange(TObject*)
{
    // nullptr until Compute has built a parameter.
    TDBCalcParm* parm = m_calc->Parms().Parms(0);
    if (!parm)
        return;
    parm->Conversion = quint8(ConversionIndex());
    // Reconverts the result already computed; the statistic is not computed again.
    m_calc->ReconvertResults();
    // A result that failed to parse has no text to convert: it stays an error.
    m_editResult->SetText(parm->SyntaxError ? kErrorText : parm->ResultText);
}

// ---------------------------------------------------------------- broadcasts

void TFormNVXChildStatistics::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    // The base handles the broadcast first. Only a notification from another child window that
    // carries "DATACHANGED" goes further.
    TFormNVXChildFuncEditor::AppNotify(sender, action, parms);
    if (!FollowOpenAndClose(sender, action) || action != QLatin1String("DATACHANGED"))
        return;
    // Computes again only when the notification concerns the current source. Example: a change to
    // a dataset that is not the current source leaves the shown result as it is.
    if (TDataSet* source = CurrentSource(); source && IsDataChangedFor(parms, *source))
        Compute();
}

// ---------------------------------------------------------------- schemes

void TFormNVXChildStatistics::SaveState(QIODevice& stream)
{
    // The line order here fixes the indexes LoadState reads: 0 is the source, 1 the function, 2
    // and 3 the arguments, 4 the conversion.
    TStringList lines;
    lines.Add(CBDataSrc()->GetText());
    lines.Add(QString::number(m_cbFunction->ItemIndex()));
    lines.Add(m_editArg1->GetText());
    lines.Add(m_editArg2->GetText());
    lines.Add(QString::number(CBConvert()->ItemIndex()));
    // When SchemeText raises, its message names this window by its caption, and nothing is written
    // to the stream.
    WriteBlock(stream, SchemeText(lines.Text(), QStringLiteral("The source, function and arguments of %1").arg(Caption())));
}

void TFormNVXChildStatistics::LoadState(QIODevice& stream)
{
    TStringList lines;
    // Decoded with code page 1252, the same code page SchemeText encodes with.
    lines.SetText(cp1252::decode(ReadBlock(stream)));
    // A record with any other line count leaves the window unchanged.
    if (lines.Count() != kRecordLines)
        return;
    // The arguments are set only after the source is chosen, because choosing a source through
    // CBDataSrcChange empties both edits.
    SelectSourceByText(lines[0]);
    // QString::toInt gives 0 for text that is not a number, which selects the first statistic.
    m_cbFunction->SetItemIndex(lines[1].toInt());
    // Run directly, so that the second edit's enabling follows the loaded statistic.
    CBFunctionChange(m_cbFunction);
    m_editArg1->SetText(lines[2]);
    m_editArg2->SetText(lines[3]);
    CBConvert()->SetItemIndex(lines[4].toInt());
    // Applies the loaded conversion to any result that already exists; when none exists it does
    // nothing.
    CBConvertChange(CBConvert());
}
