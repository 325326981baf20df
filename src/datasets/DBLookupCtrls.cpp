/*
 * Fills a drop-down list from a second dataset and stores the chosen row's key in the bound field.
 * refillList reads every visible row of the list dataset into parallel lists, the item texts and
 * m_keys, then calls DataChange, which selects the item whose key matches the field's value. A
 * user's pick reaches userChose, which starts the edit and writes through the binding, whose write
 * handler UpdateData stores KeyValue. m_showing marks selections the control makes itself, which
 * userChose ignores.
 */
#include "datasets/DBLookupCtrls.h"

#include "platform/classlib/Exceptions.h"
#include "platform/controls/ControlProps.h"
#include "platform/dbengine/DataSet.h"

#include <limits>

// Rebuilds the items when the list dataset opens, closes or changes its data.
class TDBLookupComboBox::ListLink : public TDataLink {
public:
    explicit ListLink(TDBLookupComboBox& owner) : m_owner(owner) {}
    void ActiveChanged() override { m_owner.refillList(); }
    void DataSetChanged() override { m_owner.refillList(); }
    // Moving in the list dataset changes no list entry.
    void DataSetScrolled(int) override {}
    void RecordChanged(TField*) override {}

private:
    TDBLookupComboBox& m_owner;
};

QV_DEFINE_CLASS(TDBLookupComboBox, TCustomComboBox, [](TClassBuilder<TDBLookupComboBox>& b) {
    props::Anchors(b);
    props::Color(b, clWindow);
    b.string(QStringLiteral("DataField"), &TDBLookupComboBox::GetDataField, &TDBLookupComboBox::SetDataField);
    b.component(QStringLiteral("DataSource"), &TDBLookupComboBox::GetDataSource, &TDBLookupComboBox::SetDataSource);
    b.integer(QStringLiteral("DropDownRows"), &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, 8);
    props::Enabled(b);
    props::Font(b);
    b.string(QStringLiteral("KeyField"), &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField);
    b.string(QStringLiteral("ListField"), &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField);
    b.component(QStringLiteral("ListSource"), &TDBLookupComboBox::ListSource, &TDBLookupComboBox::SetListSource);
    props::ParentColor(b, false);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ReadOnly"), &TDBLookupComboBox::ReadOnly, &TDBLookupComboBox::SetReadOnly, false);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
})

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TDBBoundControl(owner), m_listLink(std::make_unique<ListLink>(*this))
{
    SetStyle(csDropDownList);
    m_binding.Link().OnDataChange = [this] { DataChange(); };
    m_binding.Link().OnUpdateData = [this] { UpdateData(); };
    // activated reports a user's pick; selections the control makes go through DataChange instead.
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int) { userChose(); });
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    m_listLink->SetDataSource(nullptr);
}

TDataSource* TDBLookupComboBox::ListSource() const
{
    return isLoading() && m_pendingListSource ? m_pendingListSource : m_listLink->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* source)
{
    // The free notification makes Notification run when that source is destroyed, even while the
    // setting is still pending.
    if (source)
        FreeNotification(source);
    // While loading, the source waits for Loaded, so the list is first built with source and both
    // field names set.
    if (isLoading()) {
        m_pendingListSource = source;
        return;
    }
    if (m_listLink->DataSource() && m_listLink->DataSource() != source)
        RemoveFreeNotification(m_listLink->DataSource());
    m_listLink->SetDataSource(source);
    refillList();
}

void TDBLookupComboBox::SetListField(const QString& name)
{
    m_listField = name;
    refillList();
}

void TDBLookupComboBox::SetKeyField(const QString& name)
{
    m_keyField = name;
    refillList();
}

void TDBLookupComboBox::Loaded()
{
    TDBBoundControl::Loaded();
    if (m_pendingListSource) {
        TDataSource* source = m_pendingListSource;
        m_pendingListSource = nullptr;
        m_listLink->SetDataSource(source);
    }
    refillList();
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation)
{
    TDBBoundControl::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_listLink->DataSource()) {
        m_listLink->SetDataSource(nullptr);
        refillList();
    }
    if (component == m_pendingListSource)
        m_pendingListSource = nullptr;
}

void TDBLookupComboBox::refillList()
{
    if (isLoading())
        return;
    QStringList texts;
    std::vector<Variant> keys;
    TDataSet* ds = m_listLink->DataSet();
    try {
        // Without an active dataset or either field name the list stays empty; a failure while
        // reading falls to the catch below.
        if (ds && ds->Active() && !m_listField.isEmpty() && !m_keyField.isEmpty()) {
            TField* listField = ds->FieldByName(m_listField);
            TField* keyField = ds->FieldByName(m_keyField);
            // Read without moving the list dataset's cursor.
            const qint64 rows = ds->VisibleRowCount(std::numeric_limits<qint64>::max());
            // Row r gives item r and m_keys[r], so an item's index is also its key's index, which
            // KeyValue and DataChange rely on.
            for (qint64 r = 0; r < rows; ++r) {
                keys.push_back(ds->VisibleRowValue(r, keyField));
                texts << listField->FormatValue(ds->VisibleRowValue(r, listField), true);
            }
        }
    } catch (const Exception&) {
        // A list that cannot be read offers nothing.
        texts.clear();
        keys.clear();
    }
    m_keys = std::move(keys);
    // Replacing the items is the control's own change, marked so userChose does not act on it.
    m_showing = true;
    Items()->Assign(texts);
    m_showing = false;
    // Reselects the field's value among the new keys; a value no longer listed leaves the box
    // blank.
    DataChange();
}

Variant TDBLookupComboBox::KeyValue() const
{
    const int index = currentIndex();
    // Index -1 (nothing chosen) or one past m_keys gives Null, which UpdateData then writes into
    // the field.
    return index >= 0 && size_t(index) < m_keys.size() ? m_keys[size_t(index)] : Variant::Null();
}

void TDBLookupComboBox::DataChange()
{
    m_showing = true;
    int index = -1;
    if (TField* f = m_binding.Field(); f && !f->IsNull()) {
        const Variant value = f->Value();
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (!m_keys[i].isEmptyOrNull() && m_keys[i].toString() == value.toString()) {
                index = int(i);
                break;
            }
    }
    setCurrentIndex(index);
    m_showing = false;
}

void TDBLookupComboBox::UpdateData()
{
    if (TField* f = m_binding.Field())
        f->SetValue(KeyValue());
}

void TDBLookupComboBox::SelectIndex(int index)
{
    setCurrentIndex(index);
    userChose();
}

void TDBLookupComboBox::userChose()
{
    if (m_showing || isLoading())
        return;
    const int chosen = currentIndex();
    // The choice is read before BeginChange; when the edit cannot start, the display returns to
    // the field's stored value.
    if (!m_binding.BeginChange()) {
        DataChange();
        return;
    }
    // If starting the edit redisplayed the stored value, the user's choice is put back and the
    // record marked modified before writing.
    if (currentIndex() != chosen) {
        m_showing = true;
        setCurrentIndex(chosen);
        m_showing = false;
        m_binding.Link().Modified();
    }
    m_binding.WritePending(this);
}
