/*
 * Builds the statistic dialog on the shared expression parts: the result name at row 0, the
 * statistic box at row 1, two argument edits at rows 2 and 3, and the shared editor from row 4.
 * The statistic box's item index is the statistic index. FillFrom splits the stored text with
 * SplitArguments, and ReadInto and Problem join it with JoinArguments, so validation checks the
 * same text that is stored.
 */
#include "analysis/anldialogs/FFunMPrm.h"

#include "analysis/DBCalcParm.h"
#include "analysis/FunctionCalc.h"
#include "components/pattern/PatPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFormFunMParm::TFormFunMParm(QWidget* parent) : TFormExprParmDialog(parent)
{
    setObjectName(QStringLiteral("FormFunMParm"));
    setWindowTitle(QStringLiteral("Statistic Function Parameters"));
    m_editStatName = MakeEdit(QStringLiteral("EditStatName"), QStringLiteral("Result Field"), m_grid, 0);
    m_editStatName->setMaxLength(kMaxNameLength);

    m_cbFuncType = new QComboBox(m_panel);
    m_cbFuncType->setObjectName(QStringLiteral("CBFuncType"));
    m_cbFuncType->addItems(TCustomStatistiCalc::StatisticCaptions());
    auto* funcLabel = new QLabel(QStringLiteral("Function"), m_panel);
    funcLabel->setBuddy(m_cbFuncType);
    m_grid->addWidget(funcLabel, 1, 0);
    // The box spans three columns, from column 1.
    m_grid->addWidget(m_cbFuncType, 1, 1, 1, 3);

    m_editArg1 = MakeEdit(QStringLiteral("EditArg1"), QStringLiteral("Arguments"), m_grid, 2);
    m_editArg2 = MakeEdit(QStringLiteral("EditArg2"), QString(), m_grid, 3);
    BuildShared(m_grid, 4, QStringLiteral("Arguments Editor"));
    UseFunctionsMenu(m_editArg1);
    UseFunctionsMenu(m_editArg2);
    WatchTargetPair(m_editArg1, m_editArg2);
    // The first argument starts as the yellow target. The second starts closed until
    // CBFuncTypeChange runs, which FillFrom and any change of statistic trigger.
    MarkTarget(m_editArg1, m_editArg2);
    m_editArg2->setEnabled(false);
    connect(m_cbFuncType, &QComboBox::currentIndexChanged, this, [this] { CBFuncTypeChange(); });
    resize(460, 460);
}

void TFormFunMParm::CBFuncTypeChange()
{
    const bool two = TCustomStatistiCalc::StatArgCount(StatIndex()) == 2;
    m_editArg2->setEnabled(two);
    // A closed edit never stays the target of insertions.
    if (!two && IsTarget(m_editArg2))
        MarkTarget(m_editArg1, m_editArg2);
}

int TFormFunMParm::StatIndex() const
{
    // When nothing is selected, this counts as statistic 0.
    return std::max(m_cbFuncType->currentIndex(), 0);
}

QString TFormFunMParm::Arg1() const
{
    return m_editArg1->text();
}

QString TFormFunMParm::Arg2() const
{
    // A closed second edit returns empty text even if it still holds text from an earlier
    // two-argument choice, so that text is never stored.
    return m_editArg2->isEnabled() ? m_editArg2->text() : QString();
}

void TFormFunMParm::FillFrom(const TDBCalcParm& parm)
{
    m_editStatName->setText(parm.Name);
    // An index past the list falls back to statistic 0.
    m_cbFuncType->setCurrentIndex(parm.Stat < m_cbFuncType->count() ? parm.Stat : 0);
    const auto [first, second] = TCustomStatistiCalc::SplitArguments(parm.Stat, parm.Func);
    m_editArg1->setText(first);
    m_editArg2->setText(second);
    // Called directly because setCurrentIndex emits no change when the index is already
    // `parm.Stat`, which would leave the second edit's state stale.
    CBFuncTypeChange();
    FillTypes(parm.DataType, parm.DataSize, parm.Conversion);
}

void TFormFunMParm::ReadInto(TDBCalcParm& parm) const
{
    parm.Name = m_editStatName->text();
    parm.Stat = quint8(StatIndex());
    parm.Func = TCustomStatistiCalc::JoinArguments(parm.Stat, Arg1(), Arg2());
    ReadTypes(parm);
}

QLineEdit* TFormFunMParm::target() const
{
    // The second edit receives text only while it is both open and yellow; otherwise the first
    // edit does.
    return m_editArg2->isEnabled() && IsTarget(m_editArg2) ? m_editArg2 : m_editArg1;
}

void TFormFunMParm::InsertField(const QString& name)
{
    // The trailing blank keeps the next inserted token apart from the field name.
    target()->insert(name + u' ');
}

void TFormFunMParm::InsertOperator(const QString& text)
{
    target()->insert(text);
}

void TFormFunMParm::InsertFunction(const QString& text)
{
    target()->insert(text);
}

QString TFormFunMParm::Problem() const
{
    // For two-argument statistics the arguments are split at the first "|", so a "|" inside the
    // first argument would move that split.
    if (TCustomStatistiCalc::StatArgCount(StatIndex()) == 2 && Arg1().contains(u'|'))
        return QStringLiteral("The first argument \"%1\" cannot contain \"|\".").arg(Arg1());
    return TDBFuncList::DefinitionProblem(m_editStatName->text(),
                                          TCustomStatistiCalc::JoinArguments(StatIndex(), Arg1(), Arg2()));
}
