#pragma once
// A pass-through SQLite VFS that counts the xSync calls made on the files
// it opens, so that a write case can see each side really commit (a write
// of a value a row already holds leaves no page dirty, and its commit
// syncs nothing). Registered as the default VFS it serves every connection
// opened afterwards, our driver's and the raw peer's alike (both pass no
// VFS name), and forwards every call to the VFS that was the default.

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace syncvfs {

struct File {
    sqlite3_file base;
    sqlite3_file* real; // the real VFS's file, in the memory after this one
};

inline std::atomic<long> g_syncs{0};
inline sqlite3_vfs* g_real = nullptr;

inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
inline int xSync(sqlite3_file* f, int flags)
{
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
inline int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
inline int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int xShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), i, sz, ext, p);
}
inline int xShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

// One table per method version the real files may have (1 to 3).
inline sqlite3_io_methods* methodsFor(int version)
{
    static sqlite3_io_methods tables[3];
    sqlite3_io_methods& m = tables[version - 1];
    m = sqlite3_io_methods{version, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                           xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                           version >= 2 ? xShmMap : nullptr, version >= 2 ? xShmLock : nullptr,
                           version >= 2 ? xShmBarrier : nullptr, version >= 2 ? xShmUnmap : nullptr,
                           version >= 3 ? xFetch : nullptr, version >= 3 ? xUnfetch : nullptr};
    return &m;
}

inline int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    const sqlite3_io_methods* m = file->real->pMethods;
    file->base.pMethods = m ? methodsFor(m->iVersion < 1 ? 1 : m->iVersion > 3 ? 3 : m->iVersion) : nullptr;
    return rc;
}

inline sqlite3_vfs& shim()
{
    static sqlite3_vfs vfs;
    return vfs;
}

// Makes the counting VFS the default; until Uninstall, every connection
// opened goes through it.
inline void Install()
{
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) {
        std::fprintf(stderr, "no SQLite VFS to count syncs through\n");
        std::exit(1);
    }
    sqlite3_vfs& v = shim();
    v = *g_real; // every other call goes straight to the real VFS
    v.iVersion = g_real->iVersion < 3 ? g_real->iVersion : 3;
    v.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    v.pNext = nullptr;
    v.zName = "quarvel-sync-count";
    v.xOpen = xOpen;
    sqlite3_vfs_register(&v, 1);
}

inline void Uninstall() { sqlite3_vfs_unregister(&shim()); }

// Install for as long as it lives.
struct Counting {
    Counting() { Install(); }
    ~Counting() { Uninstall(); }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

inline long Syncs() { return g_syncs.load(std::memory_order_relaxed); }

} // namespace syncvfs
