#pragma once
// TFormSelSheetType ("Panel Type"): the layout of a new sheet, chosen
// among seven pictured layouts. OK is enabled exactly while a layout is
// selected; a double click on the selected layout confirms it. The result
// is the layout's index (0 to 6).

#include "core/childwin/FDlgVoid.h"

#include <QList>
#include <QPixmap>

class QListWidget;
class QPushButton;
class TPatternPanel;

class TFormSelSheetType : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    static constexpr int kImageWidth = 160;
    static constexpr int kImageHeight = 100;

    explicit TFormSelSheetType(QWidget* parent = nullptr);

    static const QStringList& LayoutCaptions();
    // The pictures of the layouts, in item order (the image list).
    static QList<QPixmap> ImageList();

    // The selected layout, -1 when none.
    int SelectedLayout() const;

    TPatternPanel* PanelClient() const { return m_panel; }
    QListWidget* ListView() const { return m_listView; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    void ListViewChange();
    void ListViewDblClick();

private:
    TPatternPanel* m_panel = nullptr;
    QListWidget* m_listView = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
