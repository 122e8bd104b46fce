// A SQLite file system over the default one that fails on demand the way a
// full disk, a failing device or a read-only folder does. While it lives it
// is the default, so every connection opened meanwhile goes through it.
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace engine::testing {

// Wraps each file the default file system opens: SQLite sees a File whose methods check the
// current fault and otherwise forward to the real file behind it. Connections opened through it
// keep pointers into this object, so close them before it goes out of scope.
class FailingVfs {
 public:
  enum class Fault {
    kNone,
    // Writes fail with "database or disk is full"; a new connection cannot
    // grow its shared-memory index, which SQLite reports as "disk I/O error".
    kFull,
    // Writes and syncs fail with "disk I/O error".
    kDevice,
    // Files cannot be made or deleted; existing ones open as before.
    kReadOnlyFolder,
  };

  FailingVfs() {
    // Looked up before registering, since afterwards the default would be this object itself.
    real_ = sqlite3_vfs_find(nullptr);
    // Starts from a copy, so the hooks not replaced below, such as those for time and randomness,
    // stay the default's own.
    vfs_ = *real_;
    vfs_.zName = "towline-failing";
    // Lets the static hooks find this object again. It overwrites what the default kept in the
    // field, so the replaced hooks pass real_ and not this copy when they forward.
    vfs_.pAppData = this;
    // SQLite allocates this many bytes for each file: the wrapper first, the real file's own data
    // right behind it. With 8-byte pointers File takes 24, so a real size of 120 would make 144.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    // The copied link belongs to SQLite's list of file systems; registering sets it anew.
    vfs_.pNext = nullptr;
    vfs_.xOpen = &FailingVfs::Open;
    vfs_.xDelete = &FailingVfs::Delete;
    vfs_.xAccess = &FailingVfs::Access;
    vfs_.xFullPathname = &FailingVfs::FullPathname;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FailingVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // SQLite allows a known file system to be registered again; here that makes it the default
    // once more.
    sqlite3_vfs_register(real_, 1);
  }
  // SQLite holds the address of vfs_, and vfs_ points back to this object, so a copy would carry
  // pointers to the wrong one.
  FailingVfs(const FailingVfs&) = delete;
  FailingVfs& operator=(const FailingVfs&) = delete;

  // Works at once on files already open too, as their methods look the fault up through owner on
  // each call. fault_ is a plain member, so no other thread may be doing file work meanwhile.
  void Set(Fault fault) { fault_ = fault; }

 private:
  struct File {
    // Must stay the first member: SQLite passes a pointer to it, and Of casts that pointer to the
    // whole File.
    sqlite3_file base;
    FailingVfs* owner;
    sqlite3_file* real;
  };

  static FailingVfs& Of(sqlite3_vfs* vfs) { return *static_cast<FailingVfs*>(vfs->pAppData); }
  static File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
  static sqlite3_file* Real(sqlite3_file* file) { return Of(file).real; }
  static Fault FaultOf(sqlite3_file* file) { return Of(file).owner->fault_; }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    FailingVfs& self = Of(vfs);
    File& f = Of(file);
    // SQLite calls xClose after a failed open if pMethods is set. Null here means that the early
    // returns below leave nothing to close.
    f.base.pMethods = nullptr;
    f.owner = &self;
    // Points just past the wrapper, into the extra bytes asked for in szOsFile.
    f.real = reinterpret_cast<sqlite3_file*>(&f + 1);
    // Temporary files come without a name and pass through, as do opens that do not ask to create.
    if (self.fault_ == Fault::kReadOnlyFolder && name != nullptr &&
        (flags & SQLITE_OPEN_CREATE) != 0) {
      int exists = 0;
      // Asks the real file system, so an existing file still opens even with the create flag set.
      self.real_->xAccess(self.real_, name, SQLITE_ACCESS_EXISTS, &exists);
      if (exists == 0) {
        const bool journal = (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
        // A journal or WAL that cannot be made gets the code for a read-only folder, other files
        // the general one for a failed open.
        return journal ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
      }
    }
    const int rc = self.real_->xOpen(self.real_, name, f.real, flags, outFlags);
    // Tests the real file's methods and not rc: if a failed open left them set, SQLite must still
    // call Close so that the real file gets closed.
    if (f.real->pMethods != nullptr) f.base.pMethods = &kMethods;
    return rc;
  }
  static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    FailingVfs& self = Of(vfs);
    // Refuses without looking whether the file is there.
    if (self.fault_ == Fault::kReadOnlyFolder) return SQLITE_IOERR_DELETE;
    return self.real_->xDelete(self.real_, name, syncDir);
  }
  static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Of(vfs).real_->xAccess(Of(vfs).real_, name, flags, out);
  }
  static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Of(vfs).real_->xFullPathname(Of(vfs).real_, name, size, out);
  }

  static int Close(sqlite3_file* file) {
    const int rc = Real(file)->pMethods->xClose(Real(file));
    // Marks the wrapper as closed for SQLite.
    file->pMethods = nullptr;
    return rc;
  }
  // Reads go through under every fault, so what is already on disk stays readable.
  static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
  }
  static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // The two faults differ only in their code here, and in both nothing reaches the real file.
    if (FaultOf(file) == Fault::kFull) return SQLITE_FULL;
    if (FaultOf(file) == Fault::kDevice) return SQLITE_IOERR_WRITE;
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
  }
  // Still works on a full disk, where shrinking a file needs no space.
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (FaultOf(file) == Fault::kDevice) return SQLITE_IOERR_TRUNCATE;
    return Real(file)->pMethods->xTruncate(Real(file), size);
  }
  // Under kFull a sync goes through, so only the writes before it report the full disk.
  static int Sync(sqlite3_file* file, int flags) {
    if (FaultOf(file) == Fault::kDevice) return SQLITE_IOERR_FSYNC;
    return Real(file)->pMethods->xSync(Real(file), flags);
  }
  static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
  }
  // Locks are taken on the real file, so they hold against connections that do not use this
  // wrapper as well.
  static int Lock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
  }
  static int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
  }
  static int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
  }
  static int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
  }
  static int SectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
  }
  static int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
  }
  // Under kFull each call fails whatever extend says, so a connection that needs its first region
  // gets this error before it writes anything.
  static int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    if (FaultOf(file) == Fault::kFull) return SQLITE_IOERR_SHMSIZE;
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
  static int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
  }
  static int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
  }
  static int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
  }

  // Version 3 tells SQLite that the shared-memory and the fetch methods are there. The entries go
  // by position and must keep the order of sqlite3_io_methods. The forwards do not test for null,
  // so the real file must offer the same methods.
  static constexpr sqlite3_io_methods kMethods = {3,
                                                  &Close,
                                                  &Read,
                                                  &Write,
                                                  &Truncate,
                                                  &Sync,
                                                  &FileSize,
                                                  &Lock,
                                                  &Unlock,
                                                  &CheckReservedLock,
                                                  &FileControl,
                                                  &SectorSize,
                                                  &DeviceCharacteristics,
                                                  &ShmMap,
                                                  &ShmLock,
                                                  &ShmBarrier,
                                                  &ShmUnmap,
                                                  &Fetch,
                                                  &Unfetch};

  // Belongs to SQLite and is never freed here.
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  Fault fault_ = Fault::kNone;
};

}  // namespace engine::testing
