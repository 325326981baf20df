/*
 * Keeps the page registry, which maps an inspector class to its page names and each name to a
 * factory. Also holds the page base class, which stores its host and uses the page name as its
 * object name.
 */
#include "analysis/anldesign/DesignerPage.h"

#include <QHash>

namespace {

QHash<QString, QHash<QString, TInspectorPageFactory>>& pageRegistry()
{
    // A function-local static is built on first use, so registrations made during other files'
    // static initialisation find it ready whatever their order.
    static QHash<QString, QHash<QString, TInspectorPageFactory>> registry;
    return registry;
}

} // namespace

TInspectorPage::TInspectorPage(IInspectorHost& host, const QString& pageName, QWidget* parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(pageName);
}

void RegisterInspectorPage(const QString& inspector, const QString& pageName, TInspectorPageFactory factory)
{
    pageRegistry()[inspector][pageName] = std::move(factory);
}

TInspectorPageFactory InspectorPageFactory(const QString& inspector, const QString& pageName)
{
    return pageRegistry().value(inspector).value(pageName);
}

QStringList InspectorPageNames(const QString& inspector)
{
    // value() on an inspector with no registrations gives an empty map, so the result is an empty
    // list.
    QStringList names = pageRegistry().value(inspector).keys();
    names.sort();
    return names;
}
