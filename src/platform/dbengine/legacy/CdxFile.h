#pragma once
// The tag list of a FoxPro compound index file (.CDX): the structural index
// a FoxPro table flags in its header. Its tags are the keys of a small
// index of their own (the tag directory) whose record numbers are the
// offsets of the tags' headers; only the directory and the tag headers are
// read, not the tags' key pages.

#include "platform/dbengine/legacy/DbfIndexTag.h"

namespace legacy {

// Raises FileError naming the file when a length, offset or count of it
// does not hold (nodes out of the file, loops between nodes, entries that
// run past their node).
DbfIndexTags ReadCdxTags(const QString& path);

} // namespace legacy
