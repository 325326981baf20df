#pragma once
// A transfer whose relations each hand a source value through unchanged
// (function 0, no condition) writes its rows without the target's Append,
// field writes and Post: each source row's values go straight into the
// target's queue of appends (TDBDataSet::QueueNewRecord), which takes them
// only where the usual round would write the very same record. A row it
// does not take is written the usual way.

#include "platform/classlib/Variant.h"

#include <vector>

class TDBDataSet;
class TField;

class PlainAppendRoute {
public:
    // Clears the route: no row goes this way.
    void clear();
    // Makes the route from (source field, target field) pairs, one for each
    // relation that writes; nothing when any pair lacks a field.
    void set(TDBDataSet& target, const std::vector<std::pair<TField*, TField*>>& pairs);
    bool open() const { return m_target != nullptr; }
    // Queues the source's current row; false, with nothing written, when
    // the target does not take it so.
    bool append();

private:
    TDBDataSet* m_target = nullptr;
    std::vector<TField*> m_sources;
    std::vector<TField*> m_targets;
    std::vector<Variant> m_values;
};
