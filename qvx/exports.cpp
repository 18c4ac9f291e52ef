// The four exports of qvx.lib (see qvx_archive.h). No exception leaves
// them: every failure becomes the code GetLastArchiveError reports.

#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvx/archive.h"
#include "qvx/archive_file.h"
#include "qvx/extract.h"
#include "qvx/failure.h"
#include "qvx/keys.h"
#include "qvx/password_callback.h"
#include "qvx/paths.h"
#include "qvx/qvx_archive.h"
#include "qvx/text.h"

// The handle given to callers is this object's address; each QvxEntry name points into names, so
// the strings live until the listing closes.
struct QvxListing {
  std::vector<std::string> names;
  std::vector<QvxEntry> entries;
  // The keys that opened the archive: an extraction while the listing is
  // open (the usual list, then extract) takes them instead of deriving them
  // again. Wiped when the listing closes.
  qvx::KeyCache keys;
};

namespace {

// Shared by all threads; every export run through run_call overwrites it, with QVX_OK on success
// too.
std::atomic<std::int32_t> g_last_error{QVX_OK};

// Listings handed out and not yet closed: a handle is checked before use.
std::mutex g_listings_mutex;
// CloseListArchive deletes only pointers found here, so an unknown or already closed handle fails
// with QVX_ERROR_ARGUMENT instead of being freed.
std::set<QvxListing*> g_listings;

// Failure gives its own code, bad_alloc and length_error give QVX_ERROR_MEMORY, anything else
// QVX_ERROR_INTERNAL; the answer is true only for QVX_OK.
template <typename Work>
bool run_call(Work&& work) noexcept {
  std::int32_t code = QVX_OK;
  try {
    work();
  } catch (const qvx::Failure& failure) {
    code = failure.code();
  } catch (const std::bad_alloc&) {
    code = QVX_ERROR_MEMORY;
  } catch (const std::length_error&) {
    code = QVX_ERROR_MEMORY;
  } catch (...) {
    code = QVX_ERROR_INTERNAL;
  }
  g_last_error = code;
  return code == QVX_OK;
}

void list(const qvx::Archive& archive, QvxListing* listing) {
  const std::uint32_t count = archive.count();
  // The count is handed back as int32_t, so a larger count cannot be reported.
  if (count > static_cast<std::uint32_t>(INT32_MAX)) qvx::fail(QVX_ERROR_MEMORY, "too many entries");
  std::vector<bool> encrypted(archive.folder_count(), false);
  for (std::uint32_t f = 0; f < archive.folder_count(); ++f) {
    try {
      encrypted[f] = archive.folder_layout(f).encrypted();
    } catch (const qvx::Failure&) {
      // A block this library cannot decode still lists; extraction reports it.
    }
  }

  listing->names.reserve(count);
  listing->entries.resize(count);
  for (std::uint32_t e = 0; e < count; ++e) {
    listing->names.push_back(qvx::listed_name(archive.name(e)));
    QvxEntry& entry = listing->entries[e];
    entry.index = e;
    entry.size = archive.size(e);
    entry.block = archive.folder(e);
    if (archive.is_directory(e)) {
      entry.flags |= QVX_ENTRY_DIRECTORY;
      // Directories start from the directory bit, then the archive's own attributes are ORed in.
      entry.attributes = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
    }
    if (archive.has_attributes(e)) {
      entry.flags |= QVX_ENTRY_HAS_ATTRIBUTES;
      entry.attributes |= archive.attributes(e);
    }
    if (archive.has_mtime(e)) {
      entry.flags |= QVX_ENTRY_HAS_TIME;
      entry.last_write_time = archive.mtime(e);
    }
    if (archive.has_crc(e)) {
      entry.flags |= QVX_ENTRY_HAS_CRC;
      entry.crc = archive.crc(e);
    }
    if (entry.block != qvx::kNoFolder && entry.block < encrypted.size()) {
      if (encrypted[entry.block]) entry.flags |= QVX_ENTRY_ENCRYPTED;
      // Only the entry the database maps this block to gets the block's packed size, so each
      // block's size appears once.
      if (archive.db().FolderToFile[entry.block] == e) entry.packed_size = archive.folder_pack_size(entry.block);
    }
  }
  // The names no longer move: point the records at them.
  for (std::uint32_t e = 0; e < count; ++e) listing->entries[e].name = listing->names[e].c_str();
}

// Copies of the keys of the listings open now.
void add_keys_of_open_listings(qvx::KeyCache& keys) {
  const std::lock_guard<std::mutex> lock(g_listings_mutex);
  // Copies are taken under the lock, so a listing cannot be closed and freed while its keys are
  // read, and the extraction never changes a listing's cache.
  for (const QvxListing* listing : g_listings) keys.add_copies_of(listing->keys);
}

}  // namespace

extern "C" {

QvxListHandle QVX_CALL OpenListArchive(const char* archive_path, int32_t, QvxPasswordCallback password_callback,
                                       void*, void*, void*, const char* password, QvxEntry** entries,
                                       int32_t* count) {
  QvxListing* handle = nullptr;
  run_call([&] {
    // Outputs are cleared first so a failed call leaves them null and zero.
    if (entries != nullptr) *entries = nullptr;
    if (count != nullptr) *count = 0;
    if (archive_path == nullptr || entries == nullptr || count == nullptr) {
      qvx::fail(QVX_ERROR_ARGUMENT, "a required argument is missing");
    }
    auto listing = std::make_unique<QvxListing>();
    {
      qvx::Passwords passwords(qvx::password_text(password), qvx::ask_with(password_callback));
      const qvx::Limits limits;
      // Keys derived while opening land in the listing's cache, for a later ExtractArchive to
      // reuse.
      qvx::Keys keys(passwords, limits.key_cycles_power, &listing->keys);
      const qvx::ArchiveFile file(qvx::ansi_to_wide(archive_path));
      const qvx::Archive archive(file, keys, limits);
      list(archive, listing.get());
    }
    {
      const std::lock_guard<std::mutex> lock(g_listings_mutex);
      // Registered before the outputs are set; the entries pointer stays valid until
      // CloseListArchive.
      g_listings.insert(listing.get());
    }
    *entries = listing->entries.empty() ? nullptr : listing->entries.data();
    *count = static_cast<int32_t>(listing->entries.size());
    // Released only once nothing more can throw; on any failure before this, the unique_ptr frees
    // the listing.
    handle = listing.release();
  });
  return handle;
}

int32_t QVX_CALL CloseListArchive(QvxListHandle handle) {
  bool known = false;
  run_call([&] {
    {
      const std::lock_guard<std::mutex> lock(g_listings_mutex);
      // Erasing under the lock means two closes of one handle delete it once; the second fails.
      known = g_listings.erase(handle) == 1;
    }
    if (!known) qvx::fail(QVX_ERROR_ARGUMENT, "not an open listing");
    delete handle;
  });
  return known ? 1 : 0;
}

int32_t QVX_CALL ExtractArchive(const char* archive_path, int32_t mode, const char* destination,
                                const QvxTargetFiles* targets, int32_t overwrite, const char* password,
                                QvxPasswordCallback password_callback, QvxFileCallback file_callback,
                                QvxProgressCallback progress_callback, QvxQueryCallback query_callback) {
  const bool done = run_call([&] {
    if (archive_path == nullptr || destination == nullptr) qvx::fail(QVX_ERROR_ARGUMENT, "a path is missing");
    // Only the two known modes and two overwrite flags pass; anything else fails before the
    // archive is opened.
    if (mode != QVX_MODE_FULL_PATHS && mode != QVX_MODE_NO_PATHS) qvx::fail(QVX_ERROR_ARGUMENT, "unknown mode");
    if (overwrite != QVX_OVERWRITE_ASK && overwrite != QVX_OVERWRITE_KEEP) {
      qvx::fail(QVX_ERROR_ARGUMENT, "unknown overwrite flag");
    }
    qvx::ExtractRequest request;
    request.archive = qvx::ansi_to_wide(archive_path);
    request.destination = qvx::ansi_to_wide(destination);
    request.full_paths = mode == QVX_MODE_FULL_PATHS;
    request.keep_existing = overwrite == QVX_OVERWRITE_KEEP;
    request.targets = targets;
    request.password = password;
    request.password_callback = password_callback;
    request.file_callback = file_callback;
    request.progress_callback = progress_callback;
    request.query_callback = query_callback;
    // The cache is local, so keys this extraction derives are dropped when it ends.
    qvx::KeyCache known_keys;
    add_keys_of_open_listings(known_keys);
    request.key_cache = &known_keys;
    qvx::extract(request);
  });
  return done ? 1 : 0;
}

// The argument is ignored; the answer is the code of the last call from any thread.
int32_t QVX_CALL GetLastArchiveError(int32_t) { return g_last_error; }

}  // extern "C"
