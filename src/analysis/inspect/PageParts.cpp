/*
 * Helpers for the inspector pages: captioned edits and lists placed on a two-column grid, with the
 * caption in column 0 and the control in column 1 of the given row, unplaced buttons, and a runner
 * that does a calculation under the hourglass and reports its Exception as an error message.
 */
#include "analysis/inspect/PageParts.h"

#include "datasets/DlgParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void addCaptioned(QWidget* page, QGridLayout* grid, int row, QWidget* control, const QString& caption)
{
    auto* label = new QLabel(caption, page);
    // The buddy lets the label's mnemonic move focus to its control.
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
}

} // namespace

QLineEdit* AddPageEdit(QWidget* page, QGridLayout* grid, int row, const QString& name, const QString& caption,
                       const QString& hint)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    // An empty hint leaves the control without one.
    if (!hint.isEmpty())
        SetDialogHint(edit, hint);
    addCaptioned(page, grid, row, edit, caption);
    return edit;
}

QComboBox* AddPageList(QWidget* page, QGridLayout* grid, int row, const QString& name, const QString& caption,
                       const QString& hint)
{
    auto* list = new QComboBox(page);
    list->setObjectName(name);
    if (!hint.isEmpty())
        SetDialogHint(list, hint);
    addCaptioned(page, grid, row, list, caption);
    return list;
}

QPushButton* AddPageButton(QWidget* page, const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QPushButton(text, page);
    button->setObjectName(name);
    // Without auto-default the button cannot become the default button that Enter presses.
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        SetDialogHint(button, hint);
    return button;
}

void RunCalculation(const std::function<void()>& work)
{
    QString problem;
    {
        // The inner block ends the hourglass before any message box opens.
        THourglassCursor hourglass;
        try {
            work();
        } catch (const Exception& e) {
            problem = e.message();
        }
    }
    // An Exception whose message is empty shows nothing.
    if (!problem.isEmpty())
        UiService().showMessage(TMessageKind::Error, problem);
}
