#pragma once
// A forward-only reader beside a query a window shows: the same rows read
// once, forward, without moving the query or filling its row store.

#include <memory>

class TQuery;

// A forward-only query over the same database, session and SQL as `query`,
// opened; nullptr when a copy would not give the same records (fields of
// its own, calculated fields, a filter, parameters, pending changes, or a
// query kind that builds its own statement): the caller then reads `query`.
std::unique_ptr<TQuery> OpenForwardCopy(TQuery& query);
