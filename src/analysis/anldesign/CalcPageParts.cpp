/*
 * Helpers the inspector pages build their rows from. A captioned edit or list goes into a
 * two-column grid row, and buttons are made without auto-default. A Delete key filter is tied to a
 * control. Calculations run under an hourglass, and an Exception's message is reported instead of
 * passed on.
 */
#include "analysis/anldesign/CalcPageParts.h"

#include "datasets/DlgParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The caption goes in column 0 and the control in column 1. The buddy link lets the caption's
// mnemonic focus the control.
void addCaptioned(QWidget* page, QGridLayout* grid, int row, QWidget* control, const QString& caption)
{
    auto* label = new QLabel(caption, page);
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
}

// Delete on the control runs the handler.
class TDeleteKeyFilter : public QObject {
public:
    TDeleteKeyFilter(QObject* parent, std::function<void()> onDelete) : QObject(parent), m_onDelete(std::move(onDelete))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The Delete key is consumed here, so the control never handles it itself.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            m_onDelete();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onDelete;
};

} // namespace

QLineEdit* AddPageEdit(QWidget* page, QGridLayout* grid, int row, const QString& name, const QString& caption,
                       const QString& hint)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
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
    // Enter pressed elsewhere on the page does not press this button.
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        SetDialogHint(button, hint);
    return button;
}

void OnDeleteKey(QWidget* control, std::function<void()> onDelete)
{
    // The filter is a child of the control, so it is destroyed with the control.
    control->installEventFilter(new TDeleteKeyFilter(control, std::move(onDelete)));
}

void RunCalculation(const std::function<void()>& work)
{
    QString problem;
    {
        // The inner scope ends the hourglass before any message box appears.
        THourglassCursor hourglass;
        try {
            work();
        } catch (const Exception& e) {
            problem = e.message();
        }
    }
    // An exception whose message is empty shows nothing.
    if (!problem.isEmpty())
        UiService().showMessage(TMessageKind::Error, problem);
}
