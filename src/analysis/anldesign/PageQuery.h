#pragma once
// The "Query" page: a query's database, name, title, its two detail
// queries with their key fields, the SQL wizard, and opening and closing
// it. In a data form the master query keeps its name, and "Enable Data
// Edit" asks for the master query to be opened live (Tag 1).

#include "analysis/anldesign/PageParts.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TEnhQuery;
class TFormSQLWizard;

class TPageQuery : public TEditingPage {
    Q_OBJECT
public:
    TPageQuery(IInspectorHost& host, TInspectorKind kind, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QComboBox* CBQueryDataB() const { return m_database; }
    QLineEdit* EditQueryName() const { return m_name; }
    QLineEdit* EditQueryCaption() const { return m_caption; }
    QComboBox* CBQueryDetail1() const { return m_detail1; }
    QLineEdit* EditQueryDetIdx1() const { return m_index1; }
    QComboBox* CBQueryDetail2() const { return m_detail2; }
    QLineEdit* EditQueryDetIdx2() const { return m_index2; }
    QPushButton* BtnQueryEditSQL() const { return m_editSql; }
    QPushButton* BtnOpenQuery() const { return m_open; }
    QPushButton* BtnQueryClose() const { return m_close; }
    // Data form only (nullptr on the module's page).
    QCheckBox* CheckBQueryLive() const { return m_live; }

    void CBQueryDataBChange();
    void EditQueryCaptionChange();
    void CBQueryDetailChange(int which);
    void EditQueryDetIdxChange(int which);
    // Nothing until a database is chosen.
    void BtnQueryEditSQLClick();
    void BtnOpenQueryClick();
    void BtnQueryCloseClick();
    void CheckBQueryLiveClick();

    // Shows the SQL wizard modally and answers its result; tests replace it.
    static std::function<int(TFormSQLWizard&)> ExecWizard;

private:
    TEnhQuery* query() const;

    QComboBox* m_database = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_caption = nullptr;
    QComboBox* m_detail1 = nullptr;
    QLineEdit* m_index1 = nullptr;
    QComboBox* m_detail2 = nullptr;
    QLineEdit* m_index2 = nullptr;
    QPushButton* m_editSql = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_live = nullptr;
};
