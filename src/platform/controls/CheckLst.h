#pragma once
// TCheckListBox: a list box whose items carry a check box. The check of an
// item travels with it when the list is changed (items moved, exchanged,
// inserted or deleted): checks are matched to the items by text and object.
// Checks are run-time state: the stored form is the list box's (its Items
// lines), as the platform stores it.

#include "platform/controls/StdCtrls.h"

#include <vector>

class TCheckListBox : public TListBox {
    QV_CLASS(TCheckListBox)
public:
    explicit TCheckListBox(TComponent* owner = nullptr);

    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool on) { m_allowGrayed = on; }

    // The user changed a check.
    TNotifyEvent OnClickCheck;

private:
    struct Entry {
        QString text;
        TObject* object = nullptr;
        bool checked = false;
    };
    // Puts the checks back on the rebuilt rows and remembers the rows.
    void restoreChecks(const std::vector<Entry>& before);

    std::vector<Entry> m_rows;
    bool m_allowGrayed = false;
    bool m_applying = false;
};
