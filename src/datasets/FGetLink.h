#pragma once
// TFormGetLink: the dialog that defines one detail link of a dataset
// window: another open dataset window (the detail) and the key fields,
// chosen among the fields of that window's query, whose values the detail
// reads from this window's current record.
//
// GetLinkDef runs the dialog and gives the detail's caption and the link
// line "CAPTION=FIELD;FIELD"; a dialog left without a window or without a
// checked field gives no link.

#include "core/childwin/FDlgVoid.h"

#include <QList>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class TEnhQuery;
class TFormNVXChildVoid;
class TPatternPanel;

class TFormGetLink : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormGetLink(QWidget* parent = nullptr);

    // The open child windows in the main window's order (none without a
    // main window).
    static QList<TFormNVXChildVoid*> OpenChildWindows();
    // A window's query as a dataset window holds it (its "QueryMaster"),
    // or nullptr when the window is no dataset window.
    static TEnhQuery* QueryMasterOf(TFormNVXChildVoid* window);

    // Lists every dataset window of `windows` but `asking` (and those that
    // are closing), by caption, with its query.
    void FillDataSources(TFormNVXChildVoid* asking, const QList<TFormNVXChildVoid*>& windows);
    void FillDataSources(TFormNVXChildVoid* asking) { FillDataSources(asking, OpenChildWindows()); }

    // Runs the dialog for `asking`; true with the chosen window's caption
    // and the link line when a window and at least one key field were chosen.
    bool GetLinkDef(TFormNVXChildVoid* asking, QString& targetCaption, QString& linkLine);
    // The result of a dialog closed with `modalResult` (the last step of GetLinkDef).
    bool ReadLinkDef(int modalResult, QString& targetCaption, QString& linkLine) const;

    // The query of the chosen window, or nullptr.
    TEnhQuery* ChosenQuery() const;

    // --- Components ---
    TPatternPanel* PanelClient() const { return m_panel; }
    QComboBox* CBDataSrc() const { return m_cbDataSrc; }
    QListWidget* CLBFields() const { return m_clbFields; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    // --- Handlers ---
    void CBDataSrcChange();
    // Closes with OK only when a window and a key field are chosen.
    void BtnOkClick();

private:
    TPatternPanel* m_panel = nullptr;
    QComboBox* m_cbDataSrc = nullptr;
    QListWidget* m_clbFields = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    std::vector<TEnhQuery*> m_queries; // parallel to the items of CBDataSrc
};
