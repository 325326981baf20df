#pragma once
// THelpWindow: the window the help pages are read in. Its page browser
// keeps the pages seen, walked with Back and Forward (Alt+Left, Alt+Right,
// or the buttons), and its find box searches the page shown: Ctrl+F puts
// the focus in the box, Enter or F3 finds the next match and Shift+F3 the
// one before. A search that reaches the end of the page goes on from its
// other end and says so; a text the page does not hold is named in the
// line beside the box.

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QTextBrowser;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    QLineEdit* findBox() const { return m_findBox; }
    // The line beside the find box: where the last search ended.
    QLabel* findStatus() const { return m_findStatus; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

    // Selects the next (previous) match of the find box's text on the page.
    // False, leaving the selection where it was, when the page holds none.
    bool findNext();
    bool findPrevious();
    // Ctrl+F: the focus to the find box, its text selected.
    void focusFindBox();

private:
    bool find(bool backward);
    void showFindStatus(const QString& text, bool notFound);
    void pageChanged();

    QTextBrowser* m_browser = nullptr;
    QLineEdit* m_findBox = nullptr;
    QLabel* m_findStatus = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
};
