/*
 * Serves as both the find and the replace window. In replace mode, the constructor adds the
 * replace field and two more buttons. Each command button calls its std::function member at click
 * time. Cancel only hides the window, and every hide then runs OnClose. The window is modeless, so
 * the owner can keep editing while it is open.
 */
#include "dbtools/FindReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindReplaceDialog::TFindReplaceDialog(bool replaceMode, QWidget* parent) : QDialog(parent)
{
    setObjectName(replaceMode ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(replaceMode ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setModal(false);
    auto* grid = new QGridLayout;
    m_find = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), this), 0, 0);
    grid->addWidget(m_find, 0, 1);
    if (replaceMode) {
        m_replace = new QLineEdit(this);
        grid->addWidget(new QLabel(QStringLiteral("Re&place with:"), this), 1, 0);
        grid->addWidget(m_replace, 1, 1);
    }
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    // Match case sits in row 2 in both modes. In find mode, row 1 simply stays empty.
    grid->addWidget(m_matchCase, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    // The lambda captures the address of the member, not its value. Handlers assigned after
    // construction are therefore the ones that run, and an unset handler makes the button do
    // nothing.
    auto addButton = [&](const QString& caption, std::function<void()>* handler) {
        auto* b = new QPushButton(caption, this);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [handler] {
            if (*handler)
                (*handler)();
        });
        return b;
    };
    // As the default button, Find Next is triggered by Enter in a text field.
    addButton(QStringLiteral("&Find Next"), &OnFind)->setDefault(true);
    if (replaceMode) {
        addButton(QStringLiteral("&Replace"), &OnReplace);
        addButton(QStringLiteral("Replace &All"), &OnReplaceAll);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Hiding keeps the window and its texts for the next time it is shown.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

QString TFindReplaceDialog::FindText() const { return m_find->text(); }
void TFindReplaceDialog::SetFindText(const QString& text) { m_find->setText(text); }
// In find mode there is no replace field: reading gives an empty string, and setting does nothing.
QString TFindReplaceDialog::ReplaceText() const { return m_replace ? m_replace->text() : QString(); }
void TFindReplaceDialog::SetReplaceText(const QString& text)
{
    if (m_replace)
        m_replace->setText(text);
}
bool TFindReplaceDialog::MatchCase() const { return m_matchCase->isChecked(); }
void TFindReplaceDialog::SetMatchCase(bool on) { m_matchCase->setChecked(on); }

// Every hide runs OnClose, whether it comes from Cancel or any other path.
void TFindReplaceDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (OnClose)
        OnClose();
}
