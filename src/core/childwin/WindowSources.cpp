/*
 * Lists the datasets a child window offers to others by display name, finds the main window's
 * other live child windows, and matches display names back to a window's caption. Higher-layer
 * dataset classes are checked through the class registry by name, and captions are read through
 * the published "Caption" property, so this code links to neither.
 */
#include "core/childwin/WindowSources.h"

#include "core/childwin/FChlVoid.h"
#include "core/childwin/MainServices.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/dbengine/DataSet.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kArrow = QStringLiteral("->");

// The dataset classes of higher layers are known here by name only.
bool isOfClass(const TDataSet* dataSet, const char* className)
{
    // A class absent from the registry matches nothing, so its datasets are never listed.
    const TClassInfo* info = TClassRegistry::find(QLatin1String(className));
    return info && dataSet->classInfo().inheritsFrom(*info);
}

QString captionOf(TDataSet* dataSet)
{
    const TPropInfo* prop = dataSet->classInfo().findProperty(QStringLiteral("Caption"));
    return prop && prop->get ? prop->get(*dataSet).toString() : QString();
}

} // namespace

std::vector<std::pair<QString, TDataSet*>> SourcesOfWindow(TFormNVXChildVoid* window)
{
    std::vector<std::pair<QString, TDataSet*>> out;
    if (!window)
        return out;
    const bool dataSetWindow = window->IsKindOf(QStringLiteral("TFormNVXChildDataSet"));
    for (int i = 0; i < window->ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<TDataSet*>(window->Components(i));
        if (!dataSet)
            continue;
        const bool query = isOfClass(dataSet, "TEnhQuery");
        if (!query && !isOfClass(dataSet, "TMemoTable"))
            continue;
        const QString caption = captionOf(dataSet);
        if (caption.isEmpty())
            continue;
        // With the window caption "2 - Orders", a query in a table or query window gives "2 -
        // Orders"; a memory table, or a query in another kind of window, captioned "Temp" gives "2
        // - Orders->Temp".
        out.emplace_back(query && dataSetWindow ? window->Caption() : window->Caption() + kArrow + caption, dataSet);
    }
    return out;
}

std::vector<TFormNVXChildVoid*> OtherChildWindows(const TFormNVXChildVoid* except)
{
    std::vector<TFormNVXChildVoid*> out;
    IMainServices* services = MainServices();
    QMdiArea* area = services ? services->MdiArea() : nullptr;
    if (!area)
        return out;
    // Sub-windows whose widget is not one of the program's child windows are left out.
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        if (auto* window = dynamic_cast<TFormNVXChildVoid*>(sub->widget());
            window && window != except && !window->Closing)
            out.push_back(window);
    return out;
}

bool SourceOfCaption(const QString& displayName, const QString& caption)
{
    if (caption.isEmpty())
        return false;
    if (displayName == caption)
        return true;
    // The size check keeps the slice inside the name. Example: caption "1 - A" and name "1 - A->Q"
    // give true, because the name starts with the caption and the next two characters are "->".
    return displayName.size() >= caption.size() + kArrow.size() && displayName.startsWith(caption)
           && QStringView(displayName).mid(caption.size(), kArrow.size()) == kArrow;
}

QString CaptionWithoutNumber(const QString& caption)
{
    const qsizetype dash = caption.indexOf(QStringLiteral(" - "));
    return dash < 0 ? caption : caption.mid(dash + 3);
}
