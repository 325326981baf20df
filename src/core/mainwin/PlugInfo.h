#pragma once
// TPlugInfo: what the plug-in manager keeps of one registered library;
// TPlugInfoList: the records in menu order.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

struct QvPluginObject;

struct TPlugInfo {
    int Index = 0;                     // position in the list (the menu item's data)
    void* Handle = nullptr;            // the loaded library, else nullptr
    int LibraryFile = -1;              // the open file it was loaded from
    QvPluginObject* Object = nullptr;  // from the library's start, else nullptr
    QString Path;                      // the library's full path
    QString Name;
    QString Description;
    QString Extra;                     // the manifest's third text: kept, not shown
    QString Version;                   // "1.2.3.4" or ""
    QImage MenuBitmap;                 // 16 by 16
    bool Started = false;
    // Windows opened since the start: the number of the next one, less one.
    int WindowsOpened = 0;
    // The plug-in's open windows, oldest first (the widgets it handed over;
    // a framed one lives in its MDI frame).
    QList<QPointer<QWidget>> Forms;
};

class TPlugInfoList {
public:
    // A new record at the end with a blank 16 by 16 bitmap.
    TPlugInfo* AddInfo();
    // The record of that name without regard to case, or nullptr.
    TPlugInfo* FindByName(const QString& name) const;
    TPlugInfo* At(int index) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TPlugInfo>> m_items;
};
