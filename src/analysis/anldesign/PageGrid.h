#pragma once
// The "Grid" page: a grid's name, its title (used by export and print), its
// data source and its column settings; in a data form also its anchors.

#include "analysis/anldesign/PageParts.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TEnhDBGrid;

class TPageGrid : public TEditingPage {
    Q_OBJECT
public:
    TPageGrid(IInspectorHost& host, TInspectorKind kind, QWidget* parent = nullptr);
    ~TPageGrid() override;

    void Fill(TComponent* component) override;

    QLineEdit* EditGridName() const { return m_name; }
    QLineEdit* EditGridCaption() const { return m_caption; }
    QComboBox* CBGridDataS() const { return m_source; }
    QPushButton* BtnSetGrid() const { return m_settings; }
    // The data form's anchors (nullptr on the module's page).
    TAnchorChecks* Anchors() const { return m_anchors.get(); }

    void EditGridCaptionChange();
    void CBGridDataSChange();
    void BtnSetGridClick();

private:
    TEnhDBGrid* grid() const;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_caption = nullptr;
    QComboBox* m_source = nullptr;
    QPushButton* m_settings = nullptr;
    std::unique_ptr<TAnchorChecks> m_anchors;
};
