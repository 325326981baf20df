/*
 * Builds the calculated-field dialog from the shared expression parts: the result name at row 0,
 * the expression at row 1, and the shared editor from row 2. The Insert overrides route each pick
 * by which edit is yellow, and Problem passes the name and expression to DefinitionProblem for
 * checking.
 */
#include "analysis/anldialogs/FFuncPrm.h"

#include "analysis/DBCalcParm.h"
#include "datasets/DlgParts.h"

#include <QGridLayout>
#include <QLineEdit>

TFormFuncParm::TFormFuncParm(QWidget* parent) : TFormExprParmDialog(parent)
{
    setObjectName(QStringLiteral("FormFuncParm"));
    setWindowTitle(QStringLiteral("Calculated Field Parameters"));
    m_editFldName = MakeEdit(QStringLiteral("EditFldName"), QStringLiteral("Result Field"), m_grid, 0);
    m_editFldName->setMaxLength(kMaxNameLength);
    m_editFunc = MakeEdit(QStringLiteral("EditFunc"), QStringLiteral("Function"), m_grid, 1);
    SetDialogHint(m_editFunc, QStringLiteral("|Use popup menù to insert one on the available functions"));
    BuildShared(m_grid, 2, QStringLiteral("Function Editor"));
    UseFunctionsMenu(m_editFunc);
    WatchTargetPair(m_editFldName, m_editFunc);
    // The name edit starts yellow, so the first field picked sets the result name until the
    // expression edit is chosen.
    MarkTarget(m_editFldName, m_editFunc);
    resize(420, 420);
}

void TFormFuncParm::FillFrom(const TDBCalcParm& parm)
{
    m_editFldName->setText(parm.Name);
    m_editFunc->setText(parm.Func);
    FillTypes(parm.DataType, parm.DataSize, parm.Conversion);
}

void TFormFuncParm::ReadInto(TDBCalcParm& parm) const
{
    parm.Name = m_editFldName->text();
    parm.Func = m_editFunc->text();
    ReadTypes(parm);
}

void TFormFuncParm::InsertField(const QString& name)
{
    if (IsTarget(m_editFunc))
        m_editFunc->insert(name + u' ');
    else
        m_editFldName->setText(name.left(kMaxNameLength));
}

void TFormFuncParm::InsertOperator(const QString& text)
{
    // Operators are dropped while the expression edit is white.
    if (!IsWhite(m_editFunc))
        m_editFunc->insert(text);
}

void TFormFuncParm::InsertFunction(const QString& text)
{
    m_editFunc->insert(text);
}

QString TFormFuncParm::Problem() const
{
    return TDBFuncList::DefinitionProblem(m_editFldName->text(), m_editFunc->text());
}
