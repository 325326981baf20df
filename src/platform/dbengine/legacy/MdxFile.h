#pragma once
// The tag list of a dBASE IV multiple index file (.MDX): the production
// index a dBASE IV table flags in its header. Only the header and the tag
// headers are read (names, key expressions, unique and descending); the
// key pages are not.

#include "platform/dbengine/legacy/DbfIndexTag.h"

namespace legacy {

// Raises FileError naming the file when a length, offset or count of its
// header does not hold.
DbfIndexTags ReadMdxTags(const QString& path);

} // namespace legacy
