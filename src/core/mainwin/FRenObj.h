#pragma once
// TFormRenObject: the dialog that edits an object's (or a project's) name
// and description, titled by its caller ("New Project...", "New Object...",
// "Rename Object..."). Texts that cannot be stored in the project file (a
// tab or line break in a name, characters code page 1252 cannot hold) are
// refused with a message when OK is pressed, and the dialog stays open.

#include "core/childwin/FDlgVoid.h"

class QLineEdit;
class QPushButton;
class TPatternPanel;

class TFormRenObject : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 64;
    static constexpr int kMaxDescriptionLength = 255;

    explicit TFormRenObject(QWidget* parent = nullptr);

    QLineEdit* EditName() const { return m_name; }
    QLineEdit* EditDesc() const { return m_desc; }
    QPushButton* BtnOk() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }
    TPatternPanel* PanelClient() const { return m_panel; }

    // Why a name or description cannot be stored ("" when it can).
    static QString NameProblem(const QString& name);
    static QString DescriptionProblem(const QString& description);

    // Shows the dialog modally; true on OK, with the edited texts.
    static bool Execute(const QString& title, QString& name, QString& description);

    void accept() override;

private:
    TPatternPanel* m_panel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_desc = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
