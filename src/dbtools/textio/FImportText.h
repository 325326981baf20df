#pragma once
// TFormImportText: appends the records of a delimited text file to the
// table behind the import tool's query. The user checks the fields to
// fill and, after parsing the first record, the text columns to take; the
// n-th checked field takes the n-th checked column.

#include "core/childwin/FDlgVoid.h"
#include "dbtools/textio/TextImport.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TImpExpQuery;

class TFormImportText : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    TFormImportText(const QString& fileName, TImpExpQuery* query, QWidget* parent = nullptr);

    void FormShow();
    void BtnParseClick();
    void BtnAllClick();
    void BtnNoneClick();
    void BtnMoveUpClick();
    void BtnMoveDnClick();
    void BtnSelClick();
    void BtnDeselClick();
    // Imports, tells how it went and closes the dialog.
    void BtnOkClick();

    QListWidget* CheckListFields() const { return m_fields; }
    QListWidget* CheckListTextF() const { return m_columns; }
    QLineEdit* EditSep() const { return m_editSep; }
    QCheckBox* CBSkipFirst() const { return m_skipFirst; }
    QPushButton* BtnParse() const { return m_btnParse; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QProgressBar* ProgressBar() const { return m_progress; }
    const TImportResult& LastResult() const { return m_result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Tells the user and answers false when the separator cannot split values.
    bool separatorUsable();
    void buildForm();

    QString m_fileName;
    TImpExpQuery* m_query;
    bool m_shown = false;
    bool m_importing = false;
    bool m_cancel = false;
    TImportResult m_result;
    QListWidget* m_fields = nullptr;
    QListWidget* m_columns = nullptr;
    QLineEdit* m_editSep = nullptr;
    QCheckBox* m_skipFirst = nullptr;
    QPushButton* m_btnParse = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_progress = nullptr;
};
