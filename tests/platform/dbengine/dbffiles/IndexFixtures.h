#pragma once
// Index files written from the documented layouts of dBASE IV multiple
// index files (.MDX) and FoxPro compound index files (.CDX): their headers
// and tag lists as those programs write them. The tags' own key pages hold
// no keys (an empty root leaf each): the tests read the catalog only.

#include <QStringList>
#include <string>
#include <vector>

struct FixtureTag {
    std::string name;
    std::string expression;
    std::string filter; // FOR condition (.CDX only)
    bool unique = false;
    bool descending = false;
};

// A .MDX file of `tags` for the table `tableName`.
std::string MdxBytes(const std::vector<FixtureTag>& tags, const std::string& tableName);
// A .CDX file of `tags`; with `leavesOfTwo` its tag directory is a root
// node over leaves of at most two tags each, else a single root leaf.
std::string CdxBytes(const std::vector<FixtureTag>& tags, bool leavesOfTwo);

void WriteFile(const QString& path, const std::string& bytes);
// Sets bit 0 of byte 28 of a table file: "keeps a production index".
void FlagProductionIndex(const QString& tablePath);

// The tags of an index file as an independent reader (the XBase Perl
// modules, libdbd-xbase-perl) lists them, one line each: "name|key|for"
// (it reads no key expressions of .MDX files: "name||"). Fails the test
// when the reader fails.
QStringList IndependentIndexTags(const QString& path);

// Little-endian fields as the headers hold them.
void PutLe16(std::string& s, size_t at, uint32_t v);
void PutLe32(std::string& s, size_t at, uint32_t v);
