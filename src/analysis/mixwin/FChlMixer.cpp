/*
 * The Data Mixer window lets the user pick columns from several source datasets. Each list row
 * holds the source caption, the field, the new name and the dataset itself. The user ticks key
 * fields that all listed datasets share, and Mix Data or Look Up passes the columns and keys to a
 * TDBDatasetMixer, which fills a memory table and announces it. ApplyDefinition rebuilds the mixer
 * from the list under a TRecalcGuard, and RefreshKeyList narrows the keys to names every listed
 * dataset has. Broadcasts and window closes prune or rebind rows, and a data change in any mixed
 * source mixes again.
 */
#include "analysis/mixwin/FChlMixer.h"

#include "analysis/DatasetMixer.h"
#include "analysis/RecalcGuard.h"
#include "components/trees/ListView.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"

#include <QBuffer>
#include <QKeySequence>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildMixer, TFormNVXChildSources)

namespace {

// Sub-items of a column item.
constexpr int kFieldSubItem = 0;
constexpr int kNewNameSubItem = 1;

// A missing sub-item gives an empty string rather than failing.
QString subItem(const TListItem* item, int index)
{
    return item->SubItems().value(index);
}

} // namespace

// The order matters: handlers are named before buildDesign binds to those names, and DoCreate
// fires once, after both.
TFormNVXChildMixer::TFormNVXChildMixer(TComponent* owner) : TFormNVXChildSources(owner, false)
{
    publishHandlers();
    buildDesign();
    DoCreate();
}

TFormNVXChildMixer::~TFormNVXChildMixer() = default;

void TFormNVXChildMixer::publishHandlers()
{
    PublishClicks<TFormNVXChildMixer>(this, {
                                                {"CBFieldChange", &TFormNVXChildMixer::CBFieldChange},
                                                {"BtnInsertClick", &TFormNVXChildMixer::BtnInsertClick},
                                                {"BtnDeleteClick", &TFormNVXChildMixer::BtnDeleteClick},
                                                {"BtnEmptyClick", &TFormNVXChildMixer::BtnEmptyClick},
                                                {"BtnDataMixClick", &TFormNVXChildMixer::BtnDataMixClick},
                                                {"BtnLookUpClick", &TFormNVXChildMixer::BtnLookUpClick},
                                            });
    // The mixer's event is stored by this name: a stored window binds it again.
    registerHandler<TObject*, TDataSet*>(QStringLiteral("DataMixerAfterMix"),
                                         [this](TObject* s, TDataSet* d) { DataMixerAfterMix(s, d); });
}

void TFormNVXChildMixer::buildDesign()
{
    SetCaption(QStringLiteral("Data Mixer"));
    // Equal minimum and maximum heights leave only the width resizable, down to kMinimumWidth.
    SetBounds(0, 0, 430, kFixedHeight);
    Constraints()->SetMinHeight(kFixedHeight);
    Constraints()->SetMaxHeight(kFixedHeight);
    Constraints()->SetMinWidth(kMinimumWidth);

    // The settings controls go on the first tab, and the grid with the mixed result goes on the
    // second.
    m_pageControl = MakePages(QStringLiteral("Mixed Data"), m_tabSett, m_tabGrid);

    auto label = [this](const char* name, const QString& caption, int left, int top, TWinControl* focus) {
        auto* l = new TLabel(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(m_tabSett);
        l->SetBounds(left, top, 120, 13);
        l->SetCaption(caption);
        l->SetFocusControl(focus);
    };
    // Each button's click is bound under its name plus "Click", the names publishHandlers
    // registered, so a stored design binds the same methods.
    auto button = [this](const char* name, const QString& caption, const QString& hint, int left, int top,
                         int width, void (TFormNVXChildMixer::*click)(TObject*)) {
        auto* b = new TSpeedButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(m_tabSett);
        b->SetBounds(left, top, width, 22);
        b->SetCaption(caption);
        if (!hint.isEmpty())
            b->SetHint(hint);
        b->OnClick.bind(QString::fromLatin1(name) + QStringLiteral("Click"),
                        [this, click](TObject* s) { (this->*click)(s); });
        return b;
    };

    MakeSourceCombo(m_tabSett, 6, 4, 214);
    m_cbField = new TComboBox(this);
    m_cbField->SetName(QStringLiteral("CBField"));
    m_cbField->SetParent(m_tabSett);
    m_cbField->SetStyle(csDropDownList);
    m_cbField->SetBounds(6, 58, 214, 21);
    // Picking a field proposes it as the new name, through CBFieldChange.
    m_cbField->OnChange.bind(QStringLiteral("CBFieldChange"), [this](TObject* s) { CBFieldChange(s); });
    label("LabelField", QStringLiteral("Field Name"), 6, 43, m_cbField);
    m_editNewName = new TEdit(this);
    m_editNewName->SetName(QStringLiteral("EditNewName"));
    m_editNewName->SetParent(m_tabSett);
    m_editNewName->SetBounds(6, 97, 214, 21);
    m_editNewName->SetText(QString());
    label("LabelNewName", QStringLiteral("New Name"), 6, 82, m_editNewName);
    m_btnInsert = button("BtnInsert", QStringLiteral("Insert"), QStringLiteral("Insert a Field"), 6, 123, 70,
                         &TFormNVXChildMixer::BtnInsertClick);
    m_btnDelete = button("BtnDelete", QStringLiteral("Delete"), QStringLiteral("Delete selected Field"), 78, 123, 70,
                         &TFormNVXChildMixer::BtnDeleteClick);
    m_btnEmpty = button("BtnEmpty", QStringLiteral("Empty"), QStringLiteral("Delete all fields"), 150, 123, 70,
                        &TFormNVXChildMixer::BtnEmptyClick);

    m_listViewFields = new TListView(this);
    m_listViewFields->SetName(QStringLiteral("ListViewFields"));
    m_listViewFields->SetParent(m_tabSett);
    m_listViewFields->SetBounds(6, 150, 214, 140);
    m_listViewFields->SetViewStyle(vsReport);
    m_listViewFields->SetReadOnly(true);
    m_listViewFields->SetRowSelect(true);
    m_listViewFields->SetHideSelection(false);
    // The caption column shows the source, and the two sub-items hold the field and the new name
    // (kFieldSubItem, kNewNameSubItem).
    for (const char* caption : {"Source", "Field Name", "New Name"}) {
        TListColumn* column = m_listViewFields->Columns()->Add();
        column->SetCaption(QString::fromLatin1(caption));
        column->SetWidth(70);
    }

    m_clbKey = new TCheckListBox(this);
    m_clbKey->SetName(QStringLiteral("CLBKey"));
    m_clbKey->SetParent(m_tabSett);
    m_clbKey->SetBounds(228, 19, 180, 244);
    label("LabelKey", QStringLiteral("Key Fields"), 228, 4, m_clbKey);
    m_btnDataMix = button("BtnDataMix", QStringLiteral("Mix Data"),
                          QStringLiteral("Execute data mix taking only distinct records based on key"), 228, 268, 88,
                          &TFormNVXChildMixer::BtnDataMixClick);
    m_btnLookUp = button("BtnLookUp", QStringLiteral("Look Up"),
                         QStringLiteral("Complete recors of first table with values in others tables"), 320, 268, 88,
                         &TFormNVXChildMixer::BtnLookUpClick);

    m_tableMaster = MakeResultTable(QStringLiteral("Resulting Series"), QStringLiteral("DBGridMix"), m_tabGrid,
                                    m_dsMaster, m_grid);

    // The mixer writes into the window's result table; look-up stays off until a button chooses
    // the mode.
    m_mixer = new TDBDatasetMixer(this);
    m_mixer->SetName(QStringLiteral("DataMixer"));
    m_mixer->SetResultTable(m_tableMaster);
    m_mixer->SetDoLookUp(false);
    m_mixer->AfterMix.bind(QStringLiteral("DataMixerAfterMix"),
                           [this](TObject* s, TDataSet* d) { DataMixerAfterMix(s, d); });

    // Speed buttons take no focus: each command has a key.
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_I), [this] { BtnInsertClick(m_btnInsert); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { BtnDeleteClick(m_btnDelete); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), [this] { BtnEmptyClick(m_btnEmpty); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_M), [this] { BtnDataMixClick(m_btnDataMix); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { BtnLookUpClick(m_btnLookUp); });
}

void TFormNVXChildMixer::FindDesignedParts()
{
    // After a stored design is read, every part is looked up again by the names buildDesign gave
    // it.
    TFormNVXChildSources::FindDesignedParts();
    m_pageControl = DesignedPart<TPageControl>("PageControl");
    m_tabSett = DesignedPart<TTabSheet>("TabSheetSett");
    m_tabGrid = DesignedPart<TTabSheet>("TabSheetGrid");
    m_cbField = DesignedPart<TComboBox>("CBField");
    m_editNewName = DesignedPart<TEdit>("EditNewName");
    m_btnInsert = DesignedPart<TSpeedButton>("BtnInsert");
    m_btnDelete = DesignedPart<TSpeedButton>("BtnDelete");
    m_btnEmpty = DesignedPart<TSpeedButton>("BtnEmpty");
    m_listViewFields = DesignedPart<TListView>("ListViewFields");
    m_clbKey = DesignedPart<TCheckListBox>("CLBKey");
    m_btnDataMix = DesignedPart<TSpeedButton>("BtnDataMix");
    m_btnLookUp = DesignedPart<TSpeedButton>("BtnLookUp");
    m_grid = DesignedPart<TEnhDBGrid>("DBGridMix");
    m_dsMaster = DesignedPart<TDataSource>("DSMaster");
    m_tableMaster = DesignedPart<TMemoTable>("TableMaster");
    m_mixer = DesignedPart<TDBDatasetMixer>("DataMixer");
}

// ---------------------------------------------------------------- choosing columns

void TFormNVXChildMixer::CBDataSrcChange(TObject* sender)
{
    TFormNVXChildSources::CBDataSrcChange(sender);
    // When no source is selected, the field combo keeps its items.
    if (CBDataSrc()->ItemIndex() < 0)
        return;
    QStringList names;
    try {
        if (TDataSet* source = CurrentSource())
            names = source->FieldNames();
    } catch (const Exception&) {
        // A source that cannot tell its fields offers none.
    }
    m_cbField->Items()->Assign(names);
}

void TFormNVXChildMixer::CBFieldChange(TObject*)
{
    // The column's field goes into the window scheme: a field whose name it
    // cannot hold is refused where it is picked.
    if (const QString problem = FieldNameProblem(m_cbField->GetText()); !problem.isEmpty()) {
        ShowMessage(problem);
        // A refused field clears both the pick and the proposed name, so Insert cannot use it.
        m_cbField->SetItemIndex(-1);
        m_editNewName->SetText(QString());
        return;
    }
    m_editNewName->SetText(m_cbField->GetText());
}

void TFormNVXChildMixer::SourceDropped()
{
    m_cbField->Items()->Clear();
}

int TFormNVXChildMixer::selectedIndex() const
{
    // This returns the selected row's index, or -1 when none is selected.
    TListItem* selected = m_listViewFields->Selected();
    return selected ? m_listViewFields->indexOfTopLevelItem(selected) : -1;
}

TDataSet* TFormNVXChildMixer::itemDataSet(const TListItem* item) const
{
    // A row whose dataset was released holds null, and so does anything that is not a dataset.
    return dynamic_cast<TDataSet*>(item->Data());
}

void TFormNVXChildMixer::BtnInsertClick(TObject*)
{
    const QString field = m_cbField->GetText();
    // Without a source or a field, nothing is inserted.
    if (!CurrentSource() || field.isEmpty()) {
        ShowMessage(QStringLiteral("Choose a source and one of its fields first."));
        return;
    }
    QString newName = m_editNewName->GetText().trimmed();
    // An empty new name falls back to the field name.
    if (newName.isEmpty())
        newName = field;
    // The field and the name go into the scheme's table definition and its list.
    QString problem = FieldNameProblem(field);
    if (problem.isEmpty())
        problem = ColumnNameProblem(newName);
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    // New names are compared ignoring case, so "PRICE" after "Price" is dropped without a message.
    for (int i = 0; i < m_listViewFields->ItemCount(); ++i)
        if (subItem(m_listViewFields->Item(i), kNewNameSubItem).toUpper() == newName.toUpper())
            return;
    // The row goes in before the selected one, or at the end when none is selected.
    const int at = selectedIndex();
    TListItem* item = m_listViewFields->Items()->Insert(at < 0 ? m_listViewFields->ItemCount() : at,
                                                        CBDataSrc()->GetText());
    item->SetSubItems({field, newName});
    // The caption is the source's display name; SettleClosedSources and LoadState use it to find
    // the dataset again.
    item->SetData(CurrentSource());
    RefreshKeyList();
}

void TFormNVXChildMixer::BtnDeleteClick(TObject*)
{
    const int at = selectedIndex();
    if (at < 0)
        return;
    m_listViewFields->Items()->Delete(at);
    RefreshKeyList();
}

void TFormNVXChildMixer::BtnEmptyClick(TObject*)
{
    // Emptying the columns leaves no common fields, so the keys and their names are cleared as
    // well.
    m_listViewFields->Items()->Clear();
    m_clbKey->Items()->Clear();
    m_keyNames.clear();
}

QStringList TFormNVXChildMixer::TickedKeys() const
{
    QStringList ticked;
    for (int i = 0; i < m_clbKey->Items()->Count(); ++i)
        if (m_clbKey->Checked(i))
            ticked << m_clbKey->Items()->Strings(i);
    return ticked;
}

void TFormNVXChildMixer::RefreshKeyList()
{
    // The ticks are read before the list is rebuilt, so keys that survive keep their tick.
    const QStringList ticked = TickedKeys();
    QStringList candidates;
    if (m_listViewFields->ItemCount() > 0) {
        try {
            // Candidates are the first dataset's fields minus any missing from a later row's
            // dataset: with ID, Date and Value against ID and Value, ID and Value remain. A later
            // row without a dataset removes every candidate.
            if (TDataSet* first = itemDataSet(m_listViewFields->Item(0)))
                candidates = first->FieldNames();
            for (int i = 1; i < m_listViewFields->ItemCount(); ++i) {
                TDataSet* other = itemDataSet(m_listViewFields->Item(i));
                // Going backwards keeps removeAt from skipping the name after a removed one.
                for (int k = int(candidates.size()) - 1; k >= 0; --k)
                    if (!other || !other->FindField(candidates[k]))
                        candidates.removeAt(k);
            }
        } catch (const Exception&) {
            // A dataset that fails while being asked offers no keys at all.
            candidates.clear();
        }
    }
    m_keyNames = candidates;
    m_clbKey->Items()->Assign(candidates);
    for (int i = 0; i < m_clbKey->Items()->Count(); ++i)
        if (ticked.contains(m_clbKey->Items()->Strings(i)))
            m_clbKey->SetChecked(i, true);
}

// ---------------------------------------------------------------- mixing

void TFormNVXChildMixer::BtnDataMixClick(TObject*)
{
    mixInMode(false);
}

void TFormNVXChildMixer::BtnLookUpClick(TObject*)
{
    mixInMode(true);
}

void TFormNVXChildMixer::mixInMode(bool lookUp)
{
    // The mode is set before the definition is applied, because ApplyDefinition ends by mixing.
    m_mixer->SetDoLookUp(lookUp);
    ApplyDefinition();
}

void TFormNVXChildMixer::ApplyDefinition()
{
    // A mix that comes back here through the windows it feeds stops.
    TRecalcGuard guard(*m_tableMaster);
    // A guard that fails means this table is already being recalculated, so nothing is rebuilt.
    if (!guard)
        return;
    m_mixer->Columns().Clear();
    const QStringList keys = TickedKeys();
    QStringList keysInCapitals;
    for (const QString& key : keys)
        keysInCapitals << key.toUpper();
    // A row whose new name matches a ticked key, ignoring case, is deleted from the list itself.
    // The keys reach the mixer separately through SIdxFields.
    for (int i = m_listViewFields->ItemCount() - 1; i >= 0; --i)
        if (keysInCapitals.contains(subItem(m_listViewFields->Item(i), kNewNameSubItem).toUpper()))
            m_listViewFields->Items()->Delete(i);
    for (int i = 0; i < m_listViewFields->ItemCount(); ++i) {
        const TListItem* item = m_listViewFields->Item(i);
        // Each column is "field=new name" with its dataset as the object, as in "Value=Price".
        m_mixer->Columns().AddObject(subItem(item, kFieldSubItem) + u'=' + subItem(item, kNewNameSubItem),
                                     itemDataSet(item));
    }
    // Keys are joined with semicolons, as in "ID;Date".
    m_mixer->SetSIdxFields(keys.join(u';'));
    m_mixer->BuildResultFields();
    // The result fields are built before mixing; the mixer's AfterMix then announces the result.
    m_mixer->Mix();
}

// The return value tells AppNotify whether it should still mix: true when nothing was removed, and
// false after a removal, because that path has already re-applied and mixed.
bool TFormNVXChildMixer::RemoveItemsOf()
{
    bool removed = false;
    for (int i = m_listViewFields->ItemCount() - 1; i >= 0; --i) {
        const TListItem* item = m_listViewFields->Item(i);
        if (IsClosedSource(item->Caption()))
            continue; // settled once its window's close is over
        bool drop = true;
        try {
            // A closed dataset is being reopened: its fields come back.
            TDataSet* dataSet = itemDataSet(item);
            // An inactive dataset keeps its row because its fields cannot be checked; a missing
            // dataset, or an active one without the field, drops the row.
            drop = !dataSet || (dataSet->Active() && !dataSet->FindField(subItem(item, kFieldSubItem)));
        } catch (const Exception&) {
        }
        if (drop) {
            m_listViewFields->Items()->Delete(i);
            removed = true;
        }
    }
    if (!removed)
        return true;
    RefreshKeyList();
    ApplyDefinition();
    return false;
}

void TFormNVXChildMixer::SettleClosedSources()
{
    bool changed = false;
    IMainServices* services = MainServices();
    for (int i = m_listViewFields->ItemCount() - 1; i >= 0; --i) {
        TListItem* item = m_listViewFields->Item(i);
        // Only rows whose source window was closing are handled, each either bound to a dataset
        // found under its caption or deleted.
        if (!IsClosedSource(item->Caption()))
            continue;
        // A window closing is no longer among the children: only one opened
        // again under its caption is found.
        TDataSet* found = services ? services->FindDataSet(item->Caption()) : nullptr;
        if (found) {
            // The new dataset is watched, so its disappearance reaches DataSetGone.
            WatchDataSet(found);
            item->SetData(found);
        } else {
            m_listViewFields->Items()->Delete(i);
        }
        changed = true;
    }
    // The base settles its own records only after the rows were matched against the closed
    // sources.
    TFormNVXChildSources::SettleClosedSources();
    if (changed) {
        RefreshKeyList();
        ApplyDefinition();
    }
}

void TFormNVXChildMixer::DataMixerAfterMix(TObject*, TDataSet*)
{
    AnnounceResult();
}

// ---------------------------------------------------------------- broadcasts

void TFormNVXChildMixer::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    // The base sees every broadcast first, and when FollowOpenAndClose returns false this window
    // goes no further.
    TFormNVXChildSources::AppNotify(sender, action, parms);
    if (!FollowOpenAndClose(sender, action))
        return;
    // Only data changes count, and not while loading or during this window's own recalculation,
    // which includes the announcement of its own mix.
    if (action != QLatin1String("DATACHANGED") || Loading || TRecalcGuard::Active(*m_tableMaster))
        return;
    // A false return means RemoveItemsOf has already mixed.
    if (!RemoveItemsOf())
        return;
    // The first column whose dataset the broadcast names causes one mix under the guard; further
    // matches are not checked.
    for (int i = 0; i < m_mixer->Columns().Count(); ++i) {
        auto* dataSet = dynamic_cast<TDataSet*>(m_mixer->Columns().Objects(i));
        if (dataSet && IsDataChangedFor(parms, *dataSet)) {
            TRecalcGuard guard(*m_tableMaster);
            m_mixer->Mix();
            return;
        }
    }
}

void TFormNVXChildMixer::DataSetGone(const TObject* gone)
{
    TFormNVXChildSources::DataSetGone(gone);
    // Without a list there are no rows to prune.
    if (!m_listViewFields)
        return;
    bool removed = false;
    for (int i = m_listViewFields->ItemCount() - 1; i >= 0; --i) {
        TListItem* item = m_listViewFields->Item(i);
        if (item->Data() != gone)
            continue;
        // A row of a closing window keeps its place with no dataset, so that SettleClosedSources
        // can rebind it.
        if (IsClosedSource(item->Caption())) {
            item->SetData(nullptr); // its window may open again
        } else {
            m_listViewFields->Items()->Delete(i);
            removed = true;
        }
    }
    if (removed)
        RefreshKeyList();
}

// ---------------------------------------------------------------- schemes

void TFormNVXChildMixer::SaveState(QIODevice& stream)
{
    // The first block is the column list, written as a component resource.
    WriteBlock(stream, WriteComponentRes(QString(), m_listViewFields));

    // The ticks travel as a first character of each key text.
    TStringList* keys = m_clbKey->Items();
    const QStringList texts = keys->toQStringList();
    std::vector<bool> ticks;
    for (int i = 0; i < keys->Count(); ++i)
        ticks.push_back(m_clbKey->Checked(i));
    QStringList marked;
    for (int i = 0; i < int(texts.size()); ++i)
        marked << QString(QChar(ticks[size_t(i)] ? u'1' : u'0')) + texts[i];
    QByteArray keyBlock;
    // The marked texts replace the items only while the resource is written. The plain texts come
    // back on failure before the rethrow, and after success, where the ticks are also set again.
    keys->Assign(marked);
    try {
        keyBlock = WriteComponentRes(QString(), m_clbKey);
    } catch (...) {
        keys->Assign(texts);
        throw;
    }
    keys->Assign(texts);
    for (int i = 0; i < int(ticks.size()); ++i)
        m_clbKey->SetChecked(i, ticks[size_t(i)]);
    WriteBlock(stream, keyBlock);

    // The third block holds the result table's field definitions.
    WriteBlock(stream, FieldDefLines(*m_tableMaster));
}

void TFormNVXChildMixer::LoadState(QIODevice& stream)
{
    // All three blocks are read first, so the stream is consumed the same way even if a block
    // fails to apply.
    const QByteArray columns = ReadBlock(stream);
    const QByteArray keys = ReadBlock(stream);
    const QByteArray fieldDefs = ReadBlock(stream);

    m_listViewFields->Items()->Clear();
    try {
        ReadComponentRes(columns, m_listViewFields);
    } catch (const Exception&) {
        // An unreadable column block leaves an empty list.
        m_listViewFields->Items()->Clear();
    }

    m_clbKey->Items()->Clear();
    try {
        ReadComponentRes(keys, m_clbKey);
    } catch (const Exception&) {
        m_clbKey->Items()->Clear();
    }
    const QStringList marked = m_clbKey->Items()->toQStringList();
    QStringList texts;
    std::vector<bool> ticks;
    for (const QString& text : marked) {
        if (text.isEmpty())
            continue; // an item without its mark is skipped
        texts << text.mid(1);
        // The first character is the mark and the rest is the key name; only "1" means ticked.
        ticks.push_back(text.front() == u'1');
    }
    m_clbKey->Items()->Assign(texts);
    for (int i = 0; i < int(ticks.size()); ++i)
        m_clbKey->SetChecked(i, ticks[size_t(i)]);
    // The key names are restored from the block rather than worked out again, since the rows'
    // datasets are only bound further down.
    m_keyNames = texts;

    // The result table takes back its field definitions from the third block.
    ReadFieldDefLines(*m_tableMaster, fieldDefs);

    IMainServices* services = MainServices();
    // Each row is bound to a dataset found by its caption, and rows with no dataset under that
    // caption are deleted; going backwards keeps the deletions from skipping rows.
    for (int i = m_listViewFields->ItemCount() - 1; i >= 0; --i) {
        TListItem* item = m_listViewFields->Item(i);
        TDataSet* dataSet = services ? services->FindDataSet(item->Caption()) : nullptr;
        if (dataSet) {
            WatchDataSet(dataSet);
            item->SetData(dataSet);
        } else {
            m_listViewFields->Items()->Delete(i);
        }
    }
}
