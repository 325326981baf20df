#pragma once
// TFormNVXChildSources: what the data mixer, calculated fields and
// statistics windows share. Each lists, in its "Source" drop-down, the
// datasets of the other child windows under their display names (a table
// or query window's query under the window caption; other queries and
// memory tables with a caption under "caption->dataset caption"), keeps
// that list current through the broadcast ("OPEN", "CLOSE") and through
// RefreshDataSources, and shows a result grid with the same popup
// commands (show record, export and print, customize, restore).
//
// A list entry belongs to a window when its display name is the window's
// caption or starts with the caption and "->" (never by prefix alone:
// "1 - Data Mixer" is not "11 - Data Mixer"). Every dataset the window
// refers to is watched, so that one freed without a "CLOSE" (the main
// window closing all children) is dropped instead of being used.

#include "core/childwin/FChlVoid.h"

#include <QList>
#include <QStringList>
#include <functional>

class QKeySequence;
class TComboBox;
class TDataSet;
class TDataSource;
class TEnhDBGrid;
class TMemoTable;
class TPageControl;
class TPopupMenu;
class TTabSheet;

// One dataset of another window as the source lists show it.
struct TSourceEntry {
    QString displayName;
    TDataSet* dataSet = nullptr;
};

class TFormNVXChildSources : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildSources)
public:
    explicit TFormNVXChildSources(TComponent* owner = nullptr);
    ~TFormNVXChildSources() override;

    TComboBox* CBDataSrc() const { return m_cbDataSrc; }
    // The dataset that the chosen source stands for (nullptr: none).
    TDataSet* CurrentSource() const { return m_currentSource; }

    // Refills the source list from the other child windows, keeping the
    // shown text selected when it is still there.
    virtual void RefreshDataSources();
    // Adds the datasets of one window to the source list.
    void AddSourcesOf(TFormNVXChildVoid* window);

    // The datasets a window offers, in component order.
    static QList<TSourceEntry> SourcesOf(TFormNVXChildVoid* window);
    // Whether a display name belongs to the window of that caption.
    static bool BelongsToWindow(const QString& displayName, const QString& caption);
    // The title of an export: the caption after its first " - ", else all of it.
    static QString ExportTitle(const QString& caption);

    // --- Scheme blocks: a 32-bit little-endian byte count and the bytes ---
    static void WriteBlock(QIODevice& stream, const QByteArray& bytes);
    // Raises EReadError when the stream ends before the block does.
    static QByteArray ReadBlock(QIODevice& stream);
    // The field definitions of a table as lines "name|type#size".
    static QByteArray FieldDefLines(TMemoTable& table);
    // Rebuilds and opens `table` from such lines; reading stops silently at
    // the first line that is malformed or names no field type.
    static void ReadFieldDefLines(TMemoTable& table, const QByteArray& lines);
    // Why a result column name cannot be kept in a scheme, or "".
    static QString ColumnNameProblem(const QString& name);
    // The first character of `text` that code page 1252 (the schemes'
    // bytes) cannot hold, as the user reads it ("\"X\" (U+4E2D)"), or "".
    static QString UnstorableCharacter(const QString& text);
    // Why a picked field cannot be kept in a scheme (a character its name
    // holds), or "": the windows refuse such a field where it is picked.
    static QString FieldNameProblem(const QString& field);
    // The scheme bytes of `text`; raises EWriteError naming `what` and the
    // character when code page 1252 cannot hold it, so that a scheme is
    // never written with an empty or altered block.
    static QByteArray SchemeText(const QString& text, const QString& what);

    // Announces the window, then lists the sources already open (the
    // window may be shown only later, or never while minimized).
    void Prepare() override;
    // Lets go of the designed components' handlers before they are freed,
    // reads the stored window, and finds its parts again by name.
    void ReadDefinition(const QByteArray& definition) override;

    // --- Published handlers ---
    void FormShow(TObject* sender) override;
    virtual void CBDataSrcChange(TObject* sender);
    virtual void PopDefGridShowRecClick(TObject* sender);
    virtual void PopDefGridExportClick(TObject* sender);
    virtual void PopDefGridCustomizeClick(TObject* sender);
    virtual void PopDefGridRestoreClick(TObject* sender);
    // The result table was sorted in the grid: windows using it follow.
    virtual void TableMasterAfterSort(TObject* sender);

protected:
    TFormNVXChildSources(TComponent* owner, bool fireCreate);

    // The handling of "OPEN" and "CLOSE" shared by the windows: the
    // source list follows; true when the sender is another child window.
    // What depends on a closing window is settled only once the close is
    // over (SettleClosedSources): a window of the same caption opened
    // meanwhile (the window reopened) takes its place.
    bool FollowOpenAndClose(TComponent* sender, const QString& action);
    // Whether a display name belongs to a window that closed and is not
    // settled yet.
    bool IsClosedSource(const QString& displayName) const;
    // After a close: the current source is chosen again by its name when a
    // window offers it again, else dropped (SourceDropped).
    virtual void SettleClosedSources();
    // The current source came back under its name after a close.
    virtual void SourceReopened();
    // Selects the source item of that text (none when absent) and applies it.
    void SelectSourceByText(const QString& text);
    // Makes `dataSet` the current source (nullptr: none) and watches it.
    void SetCurrentSource(TDataSet* dataSet);
    // Watches a dataset this window refers to.
    void WatchDataSet(TDataSet* dataSet);
    // A watched dataset is being freed (only its identity may be used):
    // the window forgets it. The base drops its source items and the
    // current source.
    virtual void DataSetGone(const TObject* gone);
    // The current source belonged to a window that closed.
    virtual void SourceDropped() {}
    // Clears the events of the designed components that call back into the
    // window (they fire while the components are taken down). Subclasses
    // clear theirs and call this.
    virtual void UnbindDesignedHandlers();
    // After a stored definition was read: the window finds its parts again
    // by name. Subclasses find theirs and call this.
    virtual void FindDesignedParts();

    // A designed component by name (nullptr: none of that kind).
    template <class T>
    T* DesignedPart(const char* name) const
    {
        return dynamic_cast<T*>(FindComponent(QString::fromLatin1(name)));
    }

    // Publishes the window's click handlers by name (stored events and the
    // main window find them so).
    template <class W>
    void PublishClicks(W* window, std::initializer_list<std::pair<const char*, void (W::*)(TObject*)>> clicks)
    {
        // No structured binding: clang before 16 cannot capture one.
        for (const auto& entry : clicks) {
            const auto click = entry.second;
            registerHandler<TObject*>(QString::fromLatin1(entry.first), [window, click](TObject* s) { (window->*click)(s); });
        }
    }
    // The page control filling the window: "Settings" and the result page.
    TPageControl* MakePages(const QString& resultCaption, TTabSheet*& settings, TTabSheet*& result);
    // The result table "TableMaster" captioned `caption`, its source
    // "DSMaster" and the grid `gridName` on `parent` that shows it
    // (read-only, one fixed column, raised cells, filtering allowed), with
    // the grid popup.
    TMemoTable* MakeResultTable(const QString& caption, const QString& gridName, TWinControl* parent,
                                TDataSource*& source, TEnhDBGrid*& grid);
    // Tells the other windows that the result table changed.
    void AnnounceResult();
    TMemoTable* ResultTable() const { return m_resultTable; }

    // Builds the "Source" label and drop-down on `parent`.
    TComboBox* MakeSourceCombo(TWinControl* parent, int left, int top, int width);
    // The grid popup of the result grid.
    TPopupMenu* MakeGridPopup(TEnhDBGrid* grid);
    // A key that runs a command while the focus is inside this window.
    void AddCommandKey(const QKeySequence& key, std::function<void()> command);

    void Notification(TComponent* component, TOperation operation) override;

    TEnhDBGrid* m_resultGrid = nullptr;
    TMemoTable* m_resultTable = nullptr;

private:
    void publishSourceHandlers();
    // Deletes the source items for which `drop(name, dataset)` holds.
    void removeSourceItems(const std::function<bool(const QString&, const TObject*)>& drop);

    TComboBox* m_cbDataSrc = nullptr;
    TDataSet* m_currentSource = nullptr;
    QString m_currentSourceName;
    // What a close left to settle.
    QStringList m_closedCaptions;
    QString m_pendingSourceName;
    bool m_settleScheduled = false;
    bool m_readingDefinition = false;
};


