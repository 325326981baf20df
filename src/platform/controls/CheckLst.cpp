/*
 * Keeps a check state per list row in m_rows and carries the checks over when the items are
 * rebuilt. The Items change handler wraps the list box's own handler: it copies m_rows, lets the
 * list box rebuild its rows, then restoreChecks reassigns the old checks to the new rows by text
 * and object. Clicks by the user reach m_rows through Qt's itemChanged, while m_applying mutes
 * that path during changes made in code.
 */
#include "platform/controls/CheckLst.h"

#include "platform/classlib/ClassInfo.h"

#include <QListWidgetItem>

// The list box's published properties and two of its own.
QV_DEFINE_CLASS(TCheckListBox, TListBox, [](TClassBuilder<TCheckListBox>& b) {
    b.boolean(QStringLiteral("AllowGrayed"), &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed, false);
    b.event(QStringLiteral("OnClickCheck"), &TCheckListBox::OnClickCheck);
})

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner)
{
    // The list box rebuilds its rows on every change of Items; the checks
    // are carried over after it.
    auto rebuild = std::move(Items()->OnChange);
    // The list box's handler is moved into the capture and still runs, but the copy of m_rows must
    // be taken before it rebuilds the rows.
    Items()->OnChange = [this, rebuild](TStringList* list) {
        const std::vector<Entry> before = m_rows;
        if (rebuild)
            rebuild(list);
        restoreChecks(before);
    };
    QObject::connect(this, &QListWidget::itemChanged, [this](QListWidgetItem* item) {
        if (m_applying)
            return;
        const int index = row(item);
        // Rows unknown to m_rows and changes that leave the check as it was (e.g. a text edit) are
        // ignored, so OnClickCheck fires only when a check really flips.
        if (index < 0 || index >= int(m_rows.size()))
            return;
        const bool checked = item->checkState() == Qt::Checked;
        if (checked == m_rows[std::size_t(index)].checked)
            return;
        m_rows[std::size_t(index)].checked = checked;
        OnClickCheck(this);
    });
    // Makes any rows present at construction checkable and unchecked.
    restoreChecks({});
}

void TCheckListBox::restoreChecks(const std::vector<Entry>& before)
{
    // Each old entry may serve only one new row, e.g. with two rows both "A" and no object, the
    // first new "A" takes the first old check and the second takes the second.
    std::vector<bool> used(before.size(), false);
    m_applying = true;
    m_rows.clear();
    for (int i = 0; i < count(); ++i) {
        // A row with no matching old entry starts unchecked.
        Entry entry{Items()->Strings(i), Items()->Objects(i), false};
        for (std::size_t j = 0; j < before.size(); ++j)
            if (!used[j] && before[j].text == entry.text && before[j].object == entry.object) {
                used[j] = true;
                entry.checked = before[j].checked;
                break;
            }
        QListWidgetItem* row = item(i);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        m_rows.push_back(entry);
    }
    m_applying = false;
}

bool TCheckListBox::Checked(int index) const
{
    // An out-of-range index reads as unchecked instead of failing.
    return index >= 0 && index < int(m_rows.size()) && m_rows[std::size_t(index)].checked;
}

void TCheckListBox::SetChecked(int index, bool on)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_rows[std::size_t(index)].checked = on;
    // Muted so a change made in code does not fire OnClickCheck.
    m_applying = true;
    item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_applying = false;
}
