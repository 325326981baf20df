#pragma once
// TFormEditRecord: the record form of a grid: one labelled editor per
// grid column that has a field, built when the form is shown, read-only
// or editable. Enter keeps the changes (a record that cannot be posted is
// reported and the form stays open), Escape cancels them.

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QToolButton;
class TEnhDBGrid;
class TFieldDataLink;

class TFormEditRecord : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditRecord(QWidget* parent = nullptr);
    ~TFormEditRecord() override;

    void SetGrid(TEnhDBGrid* grid, bool editMode);
    TEnhDBGrid* Grid() const { return m_grid; }
    bool EditMode() const { return m_editMode; }

    QScrollArea* ScrollBox = nullptr;
    QWidget* PanelBottom = nullptr;
    QWidget* DBNavigator = nullptr;
    QPushButton* BtnOk = nullptr;
    // Hidden templates.
    QLabel* LabelDef = nullptr;
    QLineEdit* DBEditDef = nullptr;
    QTextEdit* DBRichDef = nullptr;
    QCheckBox* DBCheckDef = nullptr;
    QLabel* DBImageDef = nullptr;

    // The labels and editors built by FormShow, one pair per column with a field.
    const std::vector<QLabel*>& Labels() const { return m_labels; }
    const std::vector<QWidget*>& Editors() const { return m_editors; }
    // The message of the last post that failed.
    const QString& LastPostError() const { return m_postError; }

    void FormShow();
    // Ends the form: OK posts an edited record (a failure is reported and
    // the form stays open), any other result cancels the edit.
    void done(int result) override;
    void DBImageDefDblClick(QLabel* image);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding;
    QWidget* makeEditor(int column, QWidget* parent);
    void navigate(int action);

    TEnhDBGrid* m_grid = nullptr;
    bool m_editMode = false;
    bool m_shown = false;
    std::vector<QLabel*> m_labels;
    std::vector<QWidget*> m_editors;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    QString m_postError;
};
