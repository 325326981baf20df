#pragma once
// Whether an enhanced query has a statement to run: its free SQL text, or
// its FROM list. A query nobody wrote one for yet (new in a designer) has
// nothing to open, and so nothing to fail or report.

#include "datasets/EnhQuery.h"

inline bool HasStatement(TEnhQuery& query)
{
    return query.FreeSQL() ? !query.SQL()->Text().trimmed().isEmpty() : !query.ZFrom()->Text().trimmed().isEmpty();
}
