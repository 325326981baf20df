#pragma once
// TFormFuncParm ("Calculated Field Parameters"): edits one calculated
// field: its result name, its expression, and its result column's type,
// size and conversion. The caller fills it (FillFrom), shows it modally
// and, after OK, reads it back (ReadInto); Cancel and Escape leave the
// caller's definition as it was.
//
// Insertions: a field picked in the list goes into the expression at the
// caret while the expression edit is the yellow one, else it replaces the
// result name; operators go into the expression only while its edit is
// not white; functions from the menu always go into the expression.

#include "analysis/anldialogs/ExprParmDlg.h"

class TFormFuncParm : public TFormExprParmDialog {
    Q_OBJECT
public:
    explicit TFormFuncParm(QWidget* parent = nullptr);

    void FillFrom(const TDBCalcParm& parm);
    // Name, expression, type (the unknown type taken as float), size (0
    // unless a string) and conversion; the statistic index is left alone.
    void ReadInto(TDBCalcParm& parm) const;

    QLineEdit* EditFldName() const { return m_editFldName; }
    QLineEdit* EditFunc() const { return m_editFunc; }

protected:
    void InsertField(const QString& name) override;
    void InsertOperator(const QString& text) override;
    void InsertFunction(const QString& text) override;
    QString Problem() const override;

private:
    QLineEdit* m_editFldName = nullptr;
    QLineEdit* m_editFunc = nullptr;
};
