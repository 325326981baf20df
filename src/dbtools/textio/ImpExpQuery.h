#pragma once
// TImpExpQuery: the query of the text import and export tool. Its SQL is
// the user's select as written (no parameters are parsed from it), and it
// tells the import which table and columns its fields write to, so rows
// are inserted straight into that table.

#include "platform/dbengine/Query.h"

#include <vector>

class TImpExpQuery : public TQuery {
public:
    explicit TImpExpQuery(TComponent* owner = nullptr);

    struct Target {
        QString table;
        // Per field (in field order): the table's column it writes, empty
        // for a field that cannot be written (an expression).
        std::vector<QString> columns;
    };
    // The table of an open live query; false when its rows cannot be
    // written.
    bool ImportTarget(Target& target) const;
};
