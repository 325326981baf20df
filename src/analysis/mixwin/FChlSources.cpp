/*
 * A base for child windows that draw on the datasets of the other child windows and show one
 * result table of their own. A drop-down list pairs each source's display name with its dataset
 * object. Each listed dataset is watched, so a destroyed one leaves the list through Notification
 * and DataSetGone. A closing window's entries go at once, but deciding what happens to the current
 * source waits for a zero-delay timer, so a window reopened under the same caption can offer its
 * datasets again first. The file also builds the shared parts (source list, pages, result table
 * with grid and popup) and reads and writes the scheme's length-prefixed blocks and field
 * definition lines.
 */
#include "analysis/mixwin/FChlSources.h"

#include "core/childwin/WindowSources.h"

#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FChlDSet.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"

#include <QAction>
#include <QIODevice>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QtEndian>

namespace {
// A scheme block larger than this is damaged, whatever its count says.
constexpr qint32 kLargestBlock = 64 * 1024 * 1024;
// The widest string column a definition line may ask for.
constexpr int kLargestFieldSize = 65535;
// What the list views keep of a text.
constexpr int kLongestStoredText = 255;
} // namespace

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildSources, TFormNVXChildVoid)

TFormNVXChildSources::TFormNVXChildSources(TComponent* owner) : TFormNVXChildSources(owner, true) {}

// The base is built without firing its create step. This constructor fires DoCreate itself, after
// the source handlers are published, unless a derived class passes false to fire it later.
TFormNVXChildSources::TFormNVXChildSources(TComponent* owner, bool fireCreate) : TFormNVXChildVoid(owner, false)
{
    publishSourceHandlers();
    if (fireCreate)
        DoCreate();
}

TFormNVXChildSources::~TFormNVXChildSources() = default;

// The names here match those that MakeSourceCombo and MakeResultTable bind their events under.
void TFormNVXChildSources::publishSourceHandlers()
{
    PublishClicks<TFormNVXChildSources>(this, {
                                                  {"CBDataSrcChange", &TFormNVXChildSources::CBDataSrcChange},
                                                  {"PopDefGridShowRecClick", &TFormNVXChildSources::PopDefGridShowRecClick},
                                                  {"PopDefGridExportClick", &TFormNVXChildSources::PopDefGridExportClick},
                                                  {"PopDefGridCustomizeClick",
                                                   &TFormNVXChildSources::PopDefGridCustomizeClick},
                                                  {"PopDefGridRestoreClick", &TFormNVXChildSources::PopDefGridRestoreClick},
                                                  {"TableMasterAfterSort", &TFormNVXChildSources::TableMasterAfterSort},
                                              });
    // The main window refreshes the source lists by this name.
    registerHandler<TObject*>(QStringLiteral("RefreshDataSources"), [this](TObject*) { RefreshDataSources(); });
}

// ---------------------------------------------------------------- the source list

QList<TSourceEntry> TFormNVXChildSources::SourcesOf(TFormNVXChildVoid* window)
{
    QList<TSourceEntry> entries;
    // Each (display name, dataset) pair of the window becomes one entry, in the order
    // SourcesOfWindow gives them.
    for (const auto& [displayName, dataSet] : SourcesOfWindow(window))
        entries << TSourceEntry{displayName, dataSet};
    return entries;
}

bool TFormNVXChildSources::BelongsToWindow(const QString& displayName, const QString& caption)
{
    return SourceOfCaption(displayName, caption);
}

QString TFormNVXChildSources::ExportTitle(const QString& caption)
{
    return CaptionWithoutNumber(caption);
}

void TFormNVXChildSources::AddSourcesOf(TFormNVXChildVoid* window)
{
    // A window never lists its own datasets, and without the source list there is nothing to fill.
    if (!m_cbDataSrc || window == this)
        return;
    TStringList* items = m_cbDataSrc->Items();
    for (const TSourceEntry& entry : SourcesOf(window)) {
        // A window announced twice is listed once.
        const int listed = items->IndexOfObject(entry.dataSet);
        // An entry is skipped only when both the dataset and the name match. The same dataset
        // under another name is listed again. IndexOfObject finds only the first entry holding
        // that dataset.
        if (listed >= 0 && items->Strings(listed) == entry.displayName)
            continue;
        // The dataset is watched before it is listed, so its destruction later removes the entry
        // through Notification.
        WatchDataSet(entry.dataSet);
        items->AddObject(entry.displayName, entry.dataSet);
    }
}

void TFormNVXChildSources::RefreshDataSources()
{
    if (!m_cbDataSrc)
        return;
    // The list is rebuilt from every other child window, and the choice is found again by its
    // text. This does not call CBDataSrcChange, so the current source stays as it was even when
    // its text is gone.
    const QString shown = m_cbDataSrc->GetText();
    m_cbDataSrc->Items()->BeginUpdate();
    m_cbDataSrc->Items()->Clear();
    for (TFormNVXChildVoid* window : OtherChildWindows(this))
        AddSourcesOf(window);
    m_cbDataSrc->Items()->EndUpdate();
    m_cbDataSrc->SetItemIndex(m_cbDataSrc->Items()->IndexOf(shown));
}

void TFormNVXChildSources::SelectSourceByText(const QString& text)
{
    if (!m_cbDataSrc)
        return;
    m_cbDataSrc->SetItemIndex(m_cbDataSrc->Items()->IndexOf(text));
    // The change handler is called directly, so the current source and its name follow the new
    // choice.
    CBDataSrcChange(m_cbDataSrc);
}

void TFormNVXChildSources::CBDataSrcChange(TObject*)
{
    // With no list or no choice, the current source is left as it was.
    const int index = m_cbDataSrc ? m_cbDataSrc->ItemIndex() : -1;
    if (index < 0)
        return;
    // An entry whose object is not a TDataSet makes the current source null, but its name is still
    // kept. That name is what SettleClosedSources looks for after a close.
    SetCurrentSource(dynamic_cast<TDataSet*>(m_cbDataSrc->Items()->Objects(index)));
    m_currentSourceName = m_cbDataSrc->Items()->Strings(index);
}

void TFormNVXChildSources::SetCurrentSource(TDataSet* dataSet)
{
    // Watching the current source lets its destruction reach DataSetGone even if it is no longer
    // listed.
    WatchDataSet(dataSet);
    m_currentSource = dataSet;
}

bool TFormNVXChildSources::FollowOpenAndClose(TComponent* sender, const QString& action)
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(sender);
    // The answer tells whether the sender was another child window. Any action from such a window
    // answers true, even one other than OPEN or CLOSE.
    if (!window || window == this)
        return false;
    if (action == QLatin1String("OPEN")) {
        AddSourcesOf(window);
    } else if (action == QLatin1String("CLOSE") && m_cbDataSrc) {
        const QString caption = window->Caption();
        bool currentGone = false;
        // Only the closing window's own datasets leave the list: a window
        // opened anew under the same caption keeps its entries.
        removeSourceItems([&](const QString& name, const TObject* dataSet) {
            if (!BelongsToWindow(name, caption))
                return false;
            // An object that is not a component is dropped on its name alone. A component stays
            // unless the closing window owns it.
            if (const auto* component = dynamic_cast<const TComponent*>(dataSet);
                component && component->Owner() != window)
                return false;
            currentGone = currentGone || dataSet == static_cast<const TObject*>(m_currentSource);
            return true;
        });
        // The source may have left the list earlier: its owner tells.
        currentGone = currentGone || (m_currentSource && m_currentSource->Owner() == window);
        // The current source may already be off the list yet still be owned by the closing window;
        // the owner check catches that case. The source's name is then kept as pending so a
        // reopened window can be chosen again by it.
        if (currentGone) {
            m_pendingSourceName = m_currentSourceName;
            m_currentSource = nullptr;
        }
        // Captions pile up until the settle runs, and one timer serves every close in the same
        // pass. Because the timer waits for the event loop, any OPEN announced meanwhile is
        // handled first.
        m_closedCaptions << caption;
        if (!m_settleScheduled) {
            m_settleScheduled = true;
            QTimer::singleShot(0, this, [this] {
                m_settleScheduled = false;
                SettleClosedSources();
            });
        }
    }
    return true;
}

// True while the name belongs to a window that closed since the last settle. SettleClosedSources
// empties the caption list.
bool TFormNVXChildSources::IsClosedSource(const QString& displayName) const
{
    for (const QString& caption : m_closedCaptions)
        if (BelongsToWindow(displayName, caption))
            return true;
    return false;
}

void TFormNVXChildSources::SettleClosedSources()
{
    m_closedCaptions.clear();
    // The pending name is taken and cleared at once. Nothing more happens when no source was
    // pending or when a source was chosen meanwhile.
    const QString name = std::exchange(m_pendingSourceName, QString());
    if (name.isEmpty() || m_currentSource)
        return;
    const int index = m_cbDataSrc ? m_cbDataSrc->Items()->IndexOf(name) : -1;
    // Only an entry with exactly the pending text counts as the source reopened. Otherwise the
    // source counts as dropped.
    if (index >= 0 && m_cbDataSrc->Items()->Strings(index) == name) {
        m_cbDataSrc->SetItemIndex(index);
        SourceReopened();
    } else {
        SourceDropped();
    }
}

void TFormNVXChildSources::SourceReopened()
{
    // By default a reopened source is taken up through the change handler, which reads the dataset
    // of the entry just reselected.
    CBDataSrcChange(m_cbDataSrc);
}

// ---------------------------------------------------------------- watching datasets

void TFormNVXChildSources::WatchDataSet(TDataSet* dataSet)
{
    // After FreeNotification, the dataset's destruction calls this window's Notification with
    // Remove.
    if (dataSet)
        dataSet->FreeNotification(this);
}

void TFormNVXChildSources::Notification(TComponent* component, TOperation operation)
{
    // The base runs first. After that, only a Remove of a component owned elsewhere, outside
    // ReadDefinition, reaches DataSetGone.
    TFormNVXChildVoid::Notification(component, operation);
    // Only datasets of other windows matter here; this window's own parts
    // go with it.
    if (operation != TOperation::Remove || !component || component->Owner() == this || m_readingDefinition)
        return;
    // The component may be half destroyed: only its identity is used.
    DataSetGone(static_cast<const TObject*>(component));
}

void TFormNVXChildSources::DataSetGone(const TObject* gone)
{
    // Every entry holding the dataset goes, whatever its name.
    removeSourceItems([gone](const QString&, const TObject* dataSet) { return dataSet == gone; });
    if (static_cast<const TObject*>(m_currentSource) == gone) {
        // While a close is pending, SettleClosedSources later decides between reopened and
        // dropped, so SourceDropped is not called here.
        m_currentSource = nullptr;
        // A source of a window that closed waits for the close to settle.
        if (m_pendingSourceName.isEmpty())
            SourceDropped();
    }
}

void TFormNVXChildSources::removeSourceItems(const std::function<bool(const QString&, const TObject*)>& drop)
{
    if (!m_cbDataSrc)
        return;
    // Deleting items shifts the choice: the shown entry is chosen again by name.
    const QString shown = m_cbDataSrc->ItemIndex() >= 0 ? m_cbDataSrc->GetText() : QString();
    TStringList* items = m_cbDataSrc->Items();
    bool removed = false;
    // Walking from the end keeps the indexes still to be visited valid after each Delete.
    for (int i = items->Count() - 1; i >= 0; --i)
        if (drop(items->Strings(i), items->Objects(i))) {
            items->Delete(i);
            removed = true;
        }
    // The choice is reset only when something was deleted. If the shown text itself went, IndexOf
    // finds nothing and the list has no choice.
    if (removed)
        m_cbDataSrc->SetItemIndex(shown.isEmpty() ? -1 : items->IndexOf(shown));
}

// ---------------------------------------------------------------- building

TComboBox* TFormNVXChildSources::MakeSourceCombo(TWinControl* parent, int left, int top, int width)
{
    // The 13-pixel label sits at top, and the list 15 pixels below it. Being a drop-down list, it
    // allows only listed entries to be chosen.
    auto* label = new TLabel(this);
    label->SetName(QStringLiteral("LabelDataSrc"));
    label->SetParent(parent);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(QStringLiteral("Source"));
    m_cbDataSrc = new TComboBox(this);
    m_cbDataSrc->SetName(QStringLiteral("CBDataSrc"));
    m_cbDataSrc->SetParent(parent);
    m_cbDataSrc->SetStyle(csDropDownList);
    m_cbDataSrc->SetBounds(left, top + 15, width, 21);
    label->SetFocusControl(m_cbDataSrc);
    // The binding name lets UnbindDesignedHandlers clear this event before the window is read
    // again.
    m_cbDataSrc->OnChange.bind(QStringLiteral("CBDataSrcChange"), [this](TObject* s) { CBDataSrcChange(s); });
    return m_cbDataSrc;
}

TPageControl* TFormNVXChildSources::MakePages(const QString& resultCaption, TTabSheet*& settings, TTabSheet*& result)
{
    auto* pages = new TPageControl(this);
    pages->SetName(QStringLiteral("PageControl"));
    pages->SetParent(this);
    pages->SetAlign(alClient);
    settings = new TTabSheet(this);
    settings->SetName(QStringLiteral("TabSheetSett"));
    settings->SetPageControl(pages);
    settings->SetCaption(QStringLiteral("Settings"));
    result = new TTabSheet(this);
    result->SetName(QStringLiteral("TabSheetGrid"));
    result->SetPageControl(pages);
    result->SetCaption(resultCaption);
    // Settings is the page shown first; both sheets go back through the reference parameters.
    pages->SetActivePage(settings);
    return pages;
}

TMemoTable* TFormNVXChildSources::MakeResultTable(const QString& caption, const QString& gridName, TWinControl* parent,
                                                  TDataSource*& source, TEnhDBGrid*& grid)
{
    // The table is kept in m_resultTable, so AnnounceResult and the sort handler work on it.
    m_resultTable = new TMemoTable(this);
    m_resultTable->SetName(QStringLiteral("TableMaster"));
    m_resultTable->SetCaption(caption);
    m_resultTable->AfterSort.bind(QStringLiteral("TableMasterAfterSort"),
                                  [this](TObject* s) { TableMasterAfterSort(s); });
    source = new TDataSource(this);
    source->SetName(QStringLiteral("DSMaster"));
    source->SetDataSet(m_resultTable);
    grid = new TEnhDBGrid(this);
    grid->SetName(gridName);
    grid->SetParent(parent);
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetFixedColumns(1);
    grid->SetCellStyle(csRaised);
    grid->SetCanFilter(true);
    grid->SetGridCaption(caption);
    // MakeGridPopup also records this grid as the one its menu commands act on.
    MakeGridPopup(grid);
    return m_resultTable;
}

void TFormNVXChildSources::AnnounceResult()
{
    // Without a result table nothing is announced.
    if (m_resultTable)
        BroadcastDataChanged(this, *m_resultTable);
}

void TFormNVXChildSources::TableMasterAfterSort(TObject*)
{
    // A sort changes the result's order, so it is announced like a new result.
    AnnounceResult();
}

TPopupMenu* TFormNVXChildSources::MakeGridPopup(TEnhDBGrid* grid)
{
    m_resultGrid = grid;
    auto* menu = new TPopupMenu(this);
    menu->SetName(QStringLiteral("PopupMenuDefGrid"));
    const struct {
        const char* name;
        const char* caption;
        void (TFormNVXChildSources::*click)(TObject*);
    } items[] = {
        {"PopDefGridShowRec", "&Show Record", &TFormNVXChildSources::PopDefGridShowRecClick},
        {"PopDefGridExport", "&Data Export / Print", &TFormNVXChildSources::PopDefGridExportClick},
        {"PopDefGridN1", "-", nullptr},
        {"PopDefGridCustomize", "Customize &Grid", &TFormNVXChildSources::PopDefGridCustomizeClick},
        {"PopDefGridRestore", "&Restore Default", &TFormNVXChildSources::PopDefGridRestoreClick},
    };
    // The "-" entry has no click handler; every other entry calls its member through the captured
    // pointer.
    for (const auto& it : items) {
        auto* item = new TMenuItem(this);
        item->SetName(QString::fromLatin1(it.name));
        item->SetCaption(QString::fromLatin1(it.caption));
        menu->Items()->Add(item);
        if (auto click = it.click)
            item->OnClick = [this, click](TObject* s) { (this->*click)(s); };
    }
    grid->SetPopupMenu(menu);
    return menu;
}

void TFormNVXChildSources::AddCommandKey(const QKeySequence& key, std::function<void()> command)
{
    auto* action = new QAction(this);
    action->setShortcut(key);
    // The shortcut fires only while the focus is in this window or one of its children.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
    addAction(action);
}

// ---------------------------------------------------------------- handlers

void TFormNVXChildSources::Prepare()
{
    TFormNVXChildVoid::Prepare();
    // The base's preparation runs first, then the source list is filled from the other windows.
    RefreshDataSources();
}

void TFormNVXChildSources::UnbindDesignedHandlers()
{
    // Clearing the bindings first keeps the parts about to be replaced from calling into this
    // window's handlers.
    if (m_cbDataSrc)
        m_cbDataSrc->OnChange.clear();
    if (m_resultTable)
        m_resultTable->AfterSort.clear();
}

void TFormNVXChildSources::FindDesignedParts()
{
    m_cbDataSrc = dynamic_cast<TComboBox*>(FindComponent(QStringLiteral("CBDataSrc")));
    m_resultTable = dynamic_cast<TMemoTable*>(FindComponent(QStringLiteral("TableMaster")));
    m_resultGrid = nullptr;
    // The grid is the first TEnhDBGrid among the components, not found by name, since
    // MakeResultTable accepts any grid name.
    for (int i = 0; i < ComponentCount() && !m_resultGrid; ++i)
        m_resultGrid = dynamic_cast<TEnhDBGrid*>(Components(i));
}

void TFormNVXChildSources::ReadDefinition(const QByteArray& definition)
{
    UnbindDesignedHandlers();
    m_cbDataSrc = nullptr;
    m_resultTable = nullptr;
    m_resultGrid = nullptr;
    // The current source is forgotten as well; after the read, a choice has to be made again.
    m_currentSource = nullptr;
    m_currentSourceName.clear();
    // What goes while the window is read again is replaced whole: nothing
    // is followed meanwhile.
    m_readingDefinition = true;
    try {
        TFormNVXChildVoid::ReadDefinition(definition);
    } catch (...) {
        // A failed read still clears the flag and looks the parts up again before the error goes
        // on.
        m_readingDefinition = false;
        FindDesignedParts();
        throw;
    }
    m_readingDefinition = false;
    FindDesignedParts();
}

void TFormNVXChildSources::FormShow(TObject* sender)
{
    TFormNVXChildVoid::FormShow(sender);
    RefreshDataSources();
}

void TFormNVXChildSources::PopDefGridShowRecClick(TObject*)
{
    if (m_resultGrid)
        m_resultGrid->ShowRecord();
}

void TFormNVXChildSources::PopDefGridExportClick(TObject*)
{
    if (!m_resultGrid)
        return;
    IMainServices* services = MainServices();
    if (!services) {
        // Export and print go through the main window's services, titled with the caption without
        // its number.
        ShowMessage(QStringLiteral("Export and print are not available without the main window."));
        return;
    }
    services->ExportPrintGrid(m_resultGrid, nullptr, ExportTitle(Caption()));
}

void TFormNVXChildSources::PopDefGridCustomizeClick(TObject*)
{
    if (m_resultGrid)
        m_resultGrid->Customize();
}

void TFormNVXChildSources::PopDefGridRestoreClick(TObject*)
{
    if (!m_resultGrid)
        return;
    m_resultGrid->RestoreDefault();
    // The raised cell style is set again, as the grid had it when built.
    m_resultGrid->SetCellStyle(csRaised);
}

// ---------------------------------------------------------------- scheme blocks

void TFormNVXChildSources::WriteBlock(QIODevice& stream, const QByteArray& bytes)
{
    char count[4];
    // A block is a signed 32-bit little-endian byte count followed by the bytes. A short write of
    // either part throws.
    qToLittleEndian<qint32>(qint32(bytes.size()), count);
    if (stream.write(count, 4) != 4 || stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TFormNVXChildSources::ReadBlock(QIODevice& stream)
{
    char count[4];
    if (stream.read(count, 4) != 4)
        throw EReadError(QStringLiteral("The window scheme is damaged: a window record is cut short."));
    const qint32 size = qFromLittleEndian<qint32>(count);
    // The count must lie between 0 and 64 MiB and not exceed what the stream still holds. A count
    // of 10 with 6 bytes left is rejected before anything is read.
    if (size < 0 || size > kLargestBlock || size > stream.bytesAvailable())
        throw EReadError(QStringLiteral("The window scheme is damaged: a window record runs past its end."));
    return stream.read(size);
}

QByteArray TFormNVXChildSources::FieldDefLines(TMemoTable& table)
{
    QString text;
    TFieldDefs& defs = table.FieldDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs[i];
        // Each definition becomes one line, so a field named Price with type ordinal 6 and size 0
        // gives "Price|6#0". The text must encode in cp1252, otherwise SchemeText throws.
        text += def->Name() + u'|' + QString::number(def->DataTypeOrdinal()) + u'#' + QString::number(def->Size())
              + QStringLiteral("\r\n");
    }
    return SchemeText(text, QStringLiteral("The result table's columns"));
}

void TFormNVXChildSources::ReadFieldDefLines(TMemoTable& table, const QByteArray& lines)
{
    table.Close();
    table.FieldDefs().Clear();
    TStringList text;
    text.SetText(cp1252::decode(lines));
    for (int i = 0; i < text.Count(); ++i) {
        const QString& line = text[i];
        const qsizetype bar = line.indexOf(u'|');
        const qsizetype hash = line.indexOf(u'#');
        // The first malformed line ends the reading, and the definitions already added are kept.
        // An empty name, a missing bar or a "#" before the bar stops it.
        if (bar <= 0 || hash < bar)
            break;
        bool typeOk = false;
        bool sizeOk = false;
        // For "Qty|3#0" the bar is at 3 and the hash at 5, so the type is the text "3" and the
        // size "0".
        const int type = line.mid(bar + 1, hash - bar - 1).toInt(&typeOk);
        const int size = line.mid(hash + 1).toInt(&sizeOk);
        // The type must lie strictly between ftUnknown and FieldTypeCount, and the size between 0
        // and 65535.
        if (!typeOk || !sizeOk || type <= ftUnknown || type >= FieldTypeCount || size < 0 || size > kLargestFieldSize)
            break;
        table.FieldDefs().Add(line.left(bar), TFieldType(type), size);
    }
    try {
        table.RebuildFields();
        table.Open();
    } catch (const Exception&) {
        // A definition the table cannot make leaves it closed and empty.
        table.Close();
        table.FieldDefs().Clear();
    }
}

QString TFormNVXChildSources::UnstorableCharacter(const QString& text)
{
    qsizetype bad = -1;
    // An empty answer means the text encodes, or that no usable bad position came back.
    if (cp1252::encode(text, &bad) || bad < 0 || bad >= text.size())
        return {};
    // A character outside the basic plane is named whole.
    const char32_t code = text[bad].isHighSurrogate() && bad + 1 < text.size()
                              ? QChar::surrogateToUcs4(text[bad], text[bad + 1])
                              : char32_t(text[bad].unicode());
    const QString shown = QString::fromUcs4(&code, 1);
    // The code is shown in upper-case hex padded to four digits, so 0x3A9 gives "U+03A9" and
    // 0x1F600 gives "U+1F600".
    return QStringLiteral("\"%1\" (U+%2)").arg(shown, QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
}

QString TFormNVXChildSources::FieldNameProblem(const QString& field)
{
    const QString character = UnstorableCharacter(field);
    // An empty answer means the name can be stored.
    if (character.isEmpty())
        return {};
    return QStringLiteral("The field \"%1\" cannot be used here: its name holds the character %2, which a window "
                          "scheme cannot store.")
        .arg(field, character);
}

QByteArray TFormNVXChildSources::SchemeText(const QString& text, const QString& what)
{
    if (std::optional<QByteArray> bytes = cp1252::encode(text))
        return *bytes;
    // The message names the part being written and its first character that cannot be stored.
    throw EWriteError(QStringLiteral("%1 cannot be kept in the window scheme: the character %2 cannot be stored.")
                          .arg(what, UnstorableCharacter(text)));
}

QString TFormNVXChildSources::ColumnNameProblem(const QString& name)
{
    // The rules follow the definition line format: "|" and "#" would misplace the parser's split,
    // and a line break would split the line. Only the first rule broken is reported.
    for (const QChar c : {QChar(u'|'), QChar(u'#')})
        if (name.contains(c))
            return QStringLiteral("The name \"%1\" cannot contain \"%2\".").arg(name, c);
    if (name.contains(u'\r') || name.contains(u'\n'))
        return QStringLiteral("The name \"%1\" cannot contain a line break.").arg(name);
    if (!cp1252::canEncode(name))
        return QStringLiteral("The name \"%1\" holds a character that cannot be stored.").arg(name);
    // A name longer than 255 characters is quoted by its first 20 characters only.
    if (name.size() > kLongestStoredText)
        return QStringLiteral("The name \"%1...\" is longer than %2 characters.")
            .arg(name.left(20))
            .arg(kLongestStoredText);
    return {};
}
