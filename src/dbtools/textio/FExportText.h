#pragma once
// TFormExportText: writes the rows of the import tool's query to a
// delimited text file: the checked fields in list order, a title line of
// their names first. The dialog stays open for further exports.

#include "core/childwin/FDlgVoid.h"
#include "dbtools/textio/TextExport.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TQuery;

class TFormExportText : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormExportText(TQuery* query, QWidget* parent = nullptr);

    void FormShow();
    void BtnMoveUpClick();
    void BtnMoveDnClick();
    // Asks for the file and exports.
    void BtnOkClick();
    // Exports to `path` with the dialog's choices.
    TTextExportResult ExportTo(const QString& path);

    QLineEdit* EditSep() const { return m_editSep; }
    QListWidget* CheckListFields() const { return m_fields; }
    QCheckBox* CBQuoted() const { return m_quoted; }
    QProgressBar* ProgressBar() const { return m_progress; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();

    TQuery* m_query;
    bool m_exporting = false;
    bool m_cancel = false;
    QLineEdit* m_editSep = nullptr;
    QListWidget* m_fields = nullptr;
    QCheckBox* m_quoted = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
