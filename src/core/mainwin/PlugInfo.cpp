/*
 * Keeps the plug-in records in insertion order, each owned by a unique_ptr, so a record's Index
 * equals its place and the pointers handed out stay valid until Clear.
 */
#include "core/mainwin/PlugInfo.h"

TPlugInfo* TPlugInfoList::AddInfo()
{
    auto info = std::make_unique<TPlugInfo>();
    // Count is taken before the push, so the first record gets 0.
    info->Index = Count();
    info->MenuBitmap = QImage(16, 16, QImage::Format_ARGB32);
    info->MenuBitmap.fill(Qt::transparent);
    m_items.push_back(std::move(info));
    return m_items.back().get();
}

TPlugInfo* TPlugInfoList::FindByName(const QString& name) const
{
    for (const auto& info : m_items)
        if (info->Name.compare(name, Qt::CaseInsensitive) == 0)
            return info.get();
    return nullptr;
}

TPlugInfo* TPlugInfoList::At(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}
