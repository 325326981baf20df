/*
 * Declares the page control with its sheets, and the date-time picker, each a TQtControl over a Qt
 * widget. The page control holds the ordered sheet list and the record of the shown page. Sheets
 * find their control through their parent and call back sheetChanged and moveSheet so it can
 * update its tabs. The picker keeps its format choices and limits in fields, while the value
 * itself lives in the Qt editor.
 */
#pragma once
// TPageControl with its TTabSheet pages, and TDateTimePicker.

#include "platform/classlib/DateTime.h"
#include "platform/controls/QtControl.h"

#include <QDateTimeEdit>
#include <QTabWidget>
#include <QWidget>

class TTabSheet;
using TTabChangingEvent = TEvent<TObject*, bool&>;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
extern const TEnumInfo kTabPositionInfo;

class TPageControl : public TQtControl<QTabWidget, TWinControl> {
    QV_CLASS(TPageControl)
public:
    explicit TPageControl(TComponent* owner = nullptr);

    // Counts sheets only, not other child controls.
    int PageCount() const { return int(m_pages.size()); }
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TTabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(TTabPosition p);
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool on) { m_multiLine = on; }
    // The page before or after `current` (wrapping), among visible tabs when asked.
    TTabSheet* FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const;
    // Moves to the next visible tab, wrapping around, and OnChanging may veto the move.
    void SelectNextPage(bool forward);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    // Lists the sheets in page order before the other owned children.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;

    // Called by the sheets.
    void sheetChanged(TTabSheet* sheet);
    // index is clamped into the page range.
    void moveSheet(TTabSheet* sheet, int index);

protected:
    void insertControl(TControl* control) override;
    void removeControl(TControl* control) override;

private:
    void updateTabBar();
    // Sheet order, kept in step with the Qt tab order by insertControl, removeControl and
    // moveSheet.
    std::vector<TTabSheet*> m_pages;
    TTabPosition m_tabPosition = tpTop;
    bool m_multiLine = false;
    // Index of the last accepted page; it stays -1 until a page has been shown, so the first
    // change skips OnChanging.
    int m_shownIndex = -1;
    // While set, the currentChanged handler ignores index changes.
    bool m_reverting = false;
    QString m_pendingActive;
};

class TTabSheet : public TQtControl<QWidget, TWinControl> {
    QV_CLASS(TTabSheet)
public:
    explicit TTabSheet(TComponent* owner = nullptr);

    TPageControl* PageControl() const;
    // Setting the page control means reparenting the sheet; insertControl then adds its tab.
    void SetPageControl(TPageControl* control) { SetParent(control); }
    int PageIndex() const;
    void SetPageIndex(int index);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool on);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }
    void SetText(const QString& s) override;
    // Bounds are not stored because the page control places its sheets.
    bool boundsStored() const override { return false; }

protected:
    bool captionFollowsName() const override { return true; }
    void setWidgetGeometry(int left, int top, int width, int height) override;

private:
    // When this flag is false on every sheet, the page control hides the tab bar instead of the
    // tabs.
    bool m_tabVisible = true;
    int m_imageIndex = -1;
};

enum TDateTimeKind { dtkDate, dtkTime };
extern const TEnumInfo kDateTimeKindInfo;
enum TDTDateFormat { dfShort, dfLong };
extern const TEnumInfo kDTDateFormatInfo;
enum TDTDateMode { dmComboBox, dmUpDown };
extern const TEnumInfo kDTDateModeInfo;

class TDateTimePicker : public TQtControl<QDateTimeEdit, TWinControl> {
    QV_CLASS(TDateTimePicker)
public:
    explicit TDateTimePicker(TComponent* owner = nullptr);

    TDateTime DateTime() const;
    void SetDateTime(TDateTime value);
    // Date part of the current value; GetTime gives the time part.
    TDateTime GetDate() const { return DateOf(DateTime()); }
    void SetDate(TDateTime value);
    TDateTime GetTime() const { return TimeOf(DateTime()); }
    void SetTime(TDateTime value);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind k);
    TDTDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(TDTDateFormat f);
    TDTDateMode DateMode() const { return m_dateMode; }
    void SetDateMode(TDTDateMode m);
    // 0 means no limit.
    TDateTime MinDate() const { return m_minDate; }
    void SetMinDate(TDateTime d);
    TDateTime MaxDate() const { return m_maxDate; }
    void SetMaxDate(TDateTime d);
    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool on) { m_showCheckbox = on; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool on) { m_checked = on; }

    TNotifyEvent OnChange;

protected:
    bool fillsBackground() const override { return false; }

private:
    void applyFormat();
    TDateTimeKind m_kind = dtkDate;
    TDTDateFormat m_dateFormat = dfShort;
    TDTDateMode m_dateMode = dmComboBox;
    TDateTime m_minDate = 0;
    TDateTime m_maxDate = 0;
    bool m_showCheckbox = false;
    bool m_checked = true;
};
