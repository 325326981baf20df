#pragma once
// TFormRenObject: the dialog that edits an object's (or a project's) name
// and description, titled by its caller ("New Project...", "New Object...",
// "Rename Object..."). Texts that cannot be stored in the project file (a
// tab or line break in a name, characters code page 1252 cannot hold) are
// refused with a message when OK is pressed, and the dialog stays open.

#include "core/childwin/FDlgVoid.h"

#include <functional>

class QBoxLayout;
class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class TPatternPanel;

// The parts every object dialog repeats.
namespace ObjectDialogParts {
// The client pattern panel filling the dialog, with the main window's
// child pattern.
TPatternPanel* MakeClientPanel(QDialog& dialog);
// The name (at most 64 characters) and description (255) edits, "EditName"
// and "EditDesc", as rows of `form`.
void AddNameAndDescription(QFormLayout& form, QWidget* parent, QLineEdit*& name, QLineEdit*& description);
// The right-aligned "&OK" (default, runs accept) and "&Cancel" buttons.
void AddOkCancel(QDialog& dialog, QBoxLayout& column, QWidget* parent, QPushButton*& ok, QPushButton*& cancel);
// The characters of `text` that code page 1252 cannot hold, once each.
QString UnstorableCharacters(const QString& text);
// Where a file or folder dialog starts for `current` (a file or folder
// path, may be empty): its folder when it has one, else the user's
// documents folder, never the program's working folder.
QString StartFolderFor(const QString& current);
// Why an object cannot take this name and description ("" when it can):
// an empty name, texts the project file cannot hold, or what `nameCheck`
// (may be empty) says of the name. `inName` tells which text is at fault.
QString ObjectTextProblem(const QString& name, const QString& description,
                          const std::function<QString(const QString&)>& nameCheck, bool& inName);
} // namespace ObjectDialogParts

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

    // Why a typed name cannot be used, e.g. taken by a sibling ("" when
    // it can); asked on OK for a name that is not blank. May be empty.
    std::function<QString(const QString& name)> NameCheck;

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
