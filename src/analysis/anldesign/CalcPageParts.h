#pragma once
// Small pieces the calculator, mixer and chart pages build their rows from:
// a captioned edit or drop-down list in a grid row, a button with the
// program's hint, and running a calculation under the hourglass.

#include <QString>
#include <functional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// An edit named `name` in `row` of `grid`, its caption in the first column.
QLineEdit* AddPageEdit(QWidget* page, QGridLayout* grid, int row, const QString& name, const QString& caption,
                       const QString& hint = QString());
// A drop-down list (nothing typed) likewise.
QComboBox* AddPageList(QWidget* page, QGridLayout* grid, int row, const QString& name, const QString& caption,
                       const QString& hint = QString());
QPushButton* AddPageButton(QWidget* page, const QString& name, const QString& text, const QString& hint = QString());

// The Delete key on `control` runs `onDelete` (a list's keyboard road to
// its Delete button).
void OnDeleteKey(QWidget* control, std::function<void()> onDelete);

// Runs `work` under the hourglass; an error is shown, not passed on.
void RunCalculation(const std::function<void()>& work);
