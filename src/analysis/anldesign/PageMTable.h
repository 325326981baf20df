/*
 * Declares the memory-table page: two edits and a close button over the shown TMemoTable, with
 * accessors for each control and the handlers its constructor connects.
 */
#pragma once
// The "MTable" page: a memory table's name and title, and closing it.

#include "analysis/anldesign/PageParts.h"

class QLineEdit;
class QPushButton;
class TMemoTable;

class TPageMTable : public TEditingPage {
    Q_OBJECT
public:
    TPageMTable(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditTableName() const { return m_name; }
    QLineEdit* EditTableCaption() const { return m_caption; }
    QPushButton* BtnTableClose() const { return m_close; }

    void EditTableCaptionChange();
    void BtnTableCloseClick();

private:
    // The shown component as a memory table, or null.
    TMemoTable* table() const;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_caption = nullptr;
    QPushButton* m_close = nullptr;
};
