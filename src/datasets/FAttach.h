#pragma once
// TFormAttachment: the dialog that edits the files attached to one record
// of a dataset window. The window keeps one line per record in its
// attachment list: the record key, the separator "=/^\=", then the full
// paths joined with ";". The dialog lists the paths of RecordKey's line,
// lets the user add (open dialog or drop), remove, show and open files,
// and on OK rewrites that line (or appends one when the record had none
// and files were added). Cancel leaves the lines as they were.
//
// A path that holds ";" or a line break cannot be stored in that line: it
// is refused with a message when it is added; so is any file of a record
// whose key the line cannot hold (a character code page 1252 has not, a
// line break, the separator). Opening a file that is a program or a script
// asks first. A dialog shown ReadOnly lists, shows and opens files only.

#include "core/Util.h"
#include "core/childwin/FDlgVoid.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class QPushButton;
class TPatternHolder;
class TPatternPanel;
class TStringList;

class TFormAttachment : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    static const QString KeySeparator;   // "=/^\="
    static const QString DesignCaption;  // "Attachments to"
    static const QString NotFoundType;   // "Attachment non found!"
    static const QString OpenDialogFilter;
    static constexpr int kCaptionKeyLength = 64;

    explicit TFormAttachment(QWidget* parent = nullptr);

    // --- Set by the caller before showing; Modified read afterwards ---
    QString RecordKey;
    // The window's attachment lines, edited in place on OK (not owned).
    TStringList* AttachLines = nullptr;
    // The index of RecordKey's line, -1 when it has none (set when shown).
    int LineIndex = -1;
    // Set when the dialog was closed with OK.
    bool Modified = false;
    // Files are listed, shown and opened, never added or removed (set before
    // showing: the user may not change the window's definition).
    bool ReadOnly = false;
    TStringParser Parser;

    // Starts a file with its default program; by default ShellOpen with
    // "open" (tests replace it).
    std::function<int(const QString& path)> OpenWithShell;

    void SetPatternHolder(TPatternHolder* holder);

    // Lists one file; true when it exists. A path that holds ";" or a line
    // break raises EConvertError (it cannot be stored).
    bool AddAttachment(const QString& fullPath);
    // Why a path cannot be attached ("" when it can).
    static QString PathProblem(const QString& path);
    // Why no file can be attached to the record of this key ("" when it can).
    static QString KeyProblem(const QString& key);
    // The full path of a listed file, as it is stored.
    QString ItemPath(const QTreeWidgetItem* item) const;
    // The paths listed, in order.
    QStringList ListedPaths() const;
    bool LargeIcons() const { return m_largeIcons; }

    // --- Components ---
    TPatternPanel* PanelTop() const { return m_panel; }
    QToolButton* BtnNew() const { return m_btnNew; }
    QToolButton* BtnDelete() const { return m_btnDelete; }
    QToolButton* BtnShow() const { return m_btnShow; }
    QToolButton* BtnOpen() const { return m_btnOpen; }
    QToolButton* BtnBigIcon() const { return m_btnBigIcon; }
    QToolButton* BtnDetIcon() const { return m_btnDetIcon; }
    QTreeWidget* ListView() const { return m_list; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    // --- Handlers ---
    void FormShow();
    void BtnNewClick();
    // Adds dropped files (full paths).
    void FileDragDrop(const QStringList& files);
    void BtnDeleteClick();
    void BtnShowClick();
    void BtnOpenClick();
    void ListViewChange();
    void BtnBigIconClick();
    void BtnDetIconClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* selectedItem() const;
    // Adds each file; an error shows its message and the next file follows.
    void addFiles(const QStringList& files);
    // Whether files may be added here; says why not when they may not.
    bool mayAdd();
    void setLargeIcons(bool on);

    TPatternPanel* m_panel = nullptr;
    QToolButton* m_btnNew = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QToolButton* m_btnShow = nullptr;
    QToolButton* m_btnOpen = nullptr;
    QToolButton* m_btnBigIcon = nullptr;
    QToolButton* m_btnDetIcon = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    bool m_largeIcons = true;
};
