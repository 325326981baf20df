/*
 * Lists a window's captioned queries and memory tables as entries of the form "window caption -
 * dataset caption", and decides whether an entry belongs to a given window. An entry's dataset
 * decides when it has one; otherwise its text does.
 */
#include "analysis/custom/ExternSources.h"

#include "core/childwin/FChlVoid.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"

namespace {

const QString kSeparator = QStringLiteral(" - ");

} // namespace

std::vector<std::pair<QString, TDataSet*>> ExternSourcesOf(TFormNVXChildVoid* window)
{
    std::vector<std::pair<QString, TDataSet*>> out;
    if (!window)
        return out;
    for (int i = 0; i < window->ComponentCount(); ++i) {
        TComponent* c = window->Components(i);
        QString caption;
        TDataSet* dataSet = nullptr;
        if (auto* query = dynamic_cast<TEnhQuery*>(c)) {
            caption = query->Caption();
            dataSet = query;
        } else if (auto* table = dynamic_cast<TMemoTable*>(c)) {
            caption = table->Caption();
            dataSet = table;
        }
        // Components that are neither a TEnhQuery nor a TMemoTable are skipped, and so are
        // datasets with an empty caption.
        if (dataSet && !caption.isEmpty())
            out.emplace_back(window->Caption() + kSeparator + caption, dataSet);
    }
    return out;
}

bool ExternItemOfWindow(const QString& text, const TDataSet* dataSet, const TFormNVXChildVoid* window)
{
    if (!window)
        return false;
    // When there is a dataset, only its owner counts and the text is ignored.
    if (dataSet)
        return dataSet->Owner() == window;
    const QString caption = window->Caption();
    // Adding the separator stops window "Sales" from claiming an entry of window "Sales 2". An
    // empty caption matches nothing.
    return !caption.isEmpty() && text.startsWith(caption + kSeparator);
}
