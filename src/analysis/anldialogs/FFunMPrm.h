#pragma once
// TFormFunMParm ("Statistic Function Parameters"): edits one statistic:
// its result name, the statistic, its one or two argument expressions and
// its result column's type, size and conversion. The second argument is
// open exactly while the chosen statistic takes two. Whatever is picked
// (a field and a blank, an operator, a function) goes into the second
// argument while it is the yellow edit, else into the first.

#include "analysis/anldialogs/ExprParmDlg.h"

class TFormFunMParm : public TFormExprParmDialog {
    Q_OBJECT
public:
    explicit TFormFunMParm(QWidget* parent = nullptr);

    // The arguments are split at the first "|" for a two-argument statistic.
    void FillFrom(const TDBCalcParm& parm);
    // The second argument is read only for a two-argument statistic.
    void ReadInto(TDBCalcParm& parm) const;

    int StatIndex() const;
    QString Arg1() const;
    // Empty unless the statistic takes two arguments.
    QString Arg2() const;

    QLineEdit* EditStatName() const { return m_editStatName; }
    QComboBox* CBFuncType() const { return m_cbFuncType; }
    QLineEdit* EditArg1() const { return m_editArg1; }
    QLineEdit* EditArg2() const { return m_editArg2; }

    // The second argument opens for two-argument statistics only.
    void CBFuncTypeChange();

protected:
    void InsertField(const QString& name) override;
    void InsertOperator(const QString& text) override;
    void InsertFunction(const QString& text) override;
    QString Problem() const override;

private:
    QLineEdit* target() const;

    QLineEdit* m_editStatName = nullptr;
    QComboBox* m_cbFuncType = nullptr;
    QLineEdit* m_editArg1 = nullptr;
    QLineEdit* m_editArg2 = nullptr;
};
