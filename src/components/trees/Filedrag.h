#pragma once
// TFileDrag: accepts files dropped from the desktop on its owner's window
// and lists them: full names, names alone and extensions (everything after
// the first point of the name; empty when it has none).

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/ControlTypes.h"

#include <QPointer>
#include <memory>

class QWidget;

class TFileDrag : public TComponent {
    QV_CLASS(TFileDrag)
public:
    // Drops are taken on the window of `owner` when it is a windowed
    // control; otherwise EnableDrop is off and stays without effect.
    explicit TFileDrag(TComponent* owner = nullptr);
    ~TFileDrag() override;

    const TStringList& NameWithPath() const { return m_nameWithPath; }
    const TStringList& NameOnly() const { return m_nameOnly; }
    const TStringList& Extension() const { return m_extension; }
    int FileCount() const { return m_fileCount; }
    bool EnableDrop() const { return m_enableDrop; }
    // Registers (true) or unregisters (false) the owner's window as a drop target.
    void SetEnableDrop(bool on);

    // Takes a drop of these files (full local paths) and fires OnDrop.
    void HandleDrop(const QStringList& files);

    TNotifyEvent OnDrop;

private:
    class Filter;
    QPointer<QWidget> m_window;
    std::unique_ptr<Filter> m_filter;
    TStringList m_nameWithPath;
    TStringList m_nameOnly;
    TStringList m_extension;
    int m_fileCount = 0;
    bool m_enableDrop = true;
};
