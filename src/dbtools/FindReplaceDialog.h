#pragma once
// The console's find and replace dialogs: one small modeless window that
// shows the replace row only in replace mode. It holds the texts and the
// match-case option and calls back for each of its commands.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFindReplaceDialog : public QDialog {
public:
    TFindReplaceDialog(bool replaceMode, QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    void SetReplaceText(const QString& text);
    bool MatchCase() const;
    void SetMatchCase(bool on);

    std::function<void()> OnFind;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;
    std::function<void()> OnClose;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_find;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase;
};
