#pragma once
// The project password question: an input box titled "Security Control..."
// with the prompt "Insert Password" whose typed characters are masked.
// Through a test's UI service it is that service's password box.

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

// The box the program shows: a dialog frame (no minimize or maximize) wide
// enough for its whole caption.
class TPasswordPromptDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordPromptDialog(QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    QString Password() const;

private:
    QLineEdit* m_edit = nullptr;
};

// The typed password, or nothing on Cancel.
std::optional<QString> AskProjectPassword();
