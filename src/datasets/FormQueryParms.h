#pragma once
// TFormQueryParms: the dialog in which the enhanced query asks the values
// of condition lines and the values of its parameters: one row per value,
// the name and the operator (or type) in fixed columns, the value
// editable. Rows of dates and times get a picker whose choice lands in the
// value column.

#include "platform/classlib/DateTime.h"

#include <QDialog>
#include <map>

class QDateTimeEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class TFormQueryParms : public QDialog {
    Q_OBJECT
public:
    static constexpr int ColName = 0;
    static constexpr int ColOperator = 1;
    static constexpr int ColValue = 2;
    static constexpr int ColType = 3;
    static constexpr int DefaultRowHeight = 18;

    explicit TFormQueryParms(QWidget* parent = nullptr);
    ~TFormQueryParms() override;

    QWidget* PanelClient = nullptr;
    QTableWidget* SGParms = nullptr;
    QWidget* PanelBottom = nullptr;
    QPushButton* BtnOkAsk = nullptr;
    QPushButton* BtnCancelAsk = nullptr;

    // Fixed (not editable) columns from the left: 1 unless set.
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    int RowCount() const;
    void SetRowCount(int rows);
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // The picker of a date or time row (after FormShow), or nullptr.
    QDateTimeEdit* PickerOfRow(int row) const;

    // Handlers.
    void FormShow();
    void DTPickerChange(int row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFixedColumns();
    int m_fixedCols = 1;
    bool m_shown = false;
    std::map<int, QDateTimeEdit*> m_pickers;
};

// The date text a date picker of the dialog writes (month-first).
QString PickerDateToText(TDateTime date);
