#pragma once
// The "Mixer" page of the module inspector: a data mixer
// (TDBDatasetMixer): its name, result table, up to four sources with the
// fields taken from each, the key fields, the lookup mode, and "Esegui
// Mix", which builds the result table again from what the page shows.

#include "analysis/anldesign/DesignerPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDBDatasetMixer;

class TPageMixer : public TInspectorPage {
    Q_OBJECT
public:
    static constexpr int kSourceCount = 4;

    explicit TPageMixer(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditMixerName() const { return m_editName; }
    QComboBox* CBMixerDSOut() const { return m_cbDSOut; }
    // Sources 1 to 4 by index 0 to 3.
    QComboBox* CBMixerDS(int index) const { return m_cbDS[size_t(index)]; }
    QLineEdit* EditMixerFld(int index) const { return m_editFld[size_t(index)]; }
    QPushButton* BtnMixerGetFld(int index) const { return m_btnGetFld[size_t(index)]; }
    QLineEdit* EditMixerKey() const { return m_editKey; }
    QPushButton* BtnMixerGetKey() const { return m_btnGetKey; }
    QCheckBox* CBMixerLookUp() const { return m_cbLookUp; }
    QPushButton* BtnMixerRecalc() const { return m_btnRecalc; }

    void EditMixerNameChange();
    void CBMixerDSOutChange();
    void CBMixerDSChange(int index);
    void EditMixerFldChange(int index);
    void EditMixerKeyChange();
    void CBMixerLookUpClick();
    // The fields of source `index` through the field dialog.
    void BtnMixerGetFldClick(int index);
    // The key through the field dialog: the fields that every chosen
    // source has.
    void BtnMixerGetKeyClick();
    void BtnMixerRecalcClick();

    // The field names of the first chosen source that every other chosen
    // source has too; a source that cannot tell its fields is left out.
    QStringList CommonKeyCandidates() const;

private:
    TDBDatasetMixer* mixer() const;
    // Shows the field dialog with `names` (those of `current` checked);
    // on OK puts the checked ones, joined by ";", into `edit`.
    void chooseFields(const QStringList& names, QLineEdit* edit);
    // A field button is open while its source is chosen, the key button
    // while any is.
    void updatePickButtons();

    QLineEdit* m_editName = nullptr;
    QComboBox* m_cbDSOut = nullptr;
    std::array<QComboBox*, kSourceCount> m_cbDS{};
    std::array<QLineEdit*, kSourceCount> m_editFld{};
    std::array<QPushButton*, kSourceCount> m_btnGetFld{};
    QLineEdit* m_editKey = nullptr;
    QPushButton* m_btnGetKey = nullptr;
    QCheckBox* m_cbLookUp = nullptr;
    QPushButton* m_btnRecalc = nullptr;
};
