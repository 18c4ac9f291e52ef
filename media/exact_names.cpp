/*
 * Handles extracted files through the wide (UTF-16) Windows API: listing, creating, moving and
 * deleting folder trees, and turning a name into the ANSI form a listing shows. Every recursive
 * walk (collecting files, moving one tree over another, removing a tree) is built on
 * for_each_entry. That helper searches one folder with FindFirstFileW and skips "." and "..".
 * Folder arguments to these walks must end with a backslash, because entry names are appended
 * directly and the search pattern is the folder plus "*". A move first tries one rename of the
 * whole folder and only then falls back to moving entry by entry.
 */
#include "media/exact_names.h"

#include <windows.h>

#include "platform/unique_resource.h"
#include "platform/wide_text.h"

namespace qm::media_files {

namespace {

bool is_dot_entry(const WIN32_FIND_DATAW& found) {
  return wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0;
}

bool is_folder(const WIN32_FIND_DATAW& found) { return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

template <typename Visit>
void for_each_entry(const std::wstring& folder, Visit visit) {
  WIN32_FIND_DATAW found;
  // A folder that cannot be searched yields no entries and no error.
  const platform::UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &found));
  if (!search) return;
  do {
    if (!is_dot_entry(found)) visit(found);
  } while (FindNextFileW(search.get(), &found));
}

// Subfolders are only gathered during the walk and recursed into after it, so a folder's files
// come before its subfolders' files; with relative "" and a subfolder "a", a file there is listed
// as "a\x.txt".
void collect_files(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& files) {
  std::vector<std::wstring> folders;
  for_each_entry(root + relative, [&](const WIN32_FIND_DATAW& found) {
    if (is_folder(found)) {
      folders.push_back(relative + found.cFileName + L"\\");
    } else {
      files.push_back(relative + found.cFileName);
    }
  });
  for (const std::wstring& folder : folders) collect_files(root, folder, files);
}

bool replace_file(const std::wstring& from, const std::wstring& to) {
  // Clearing the target's attributes lets a read-only file be replaced; this call's result is
  // ignored, so a missing target does no harm.
  SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

}  // namespace

std::wstring wide(std::string_view ansi) { return platform::wide_from_ansi(ansi); }

std::string listed_form(std::wstring_view name) {
  if (name.empty()) return {};
  const int length = static_cast<int>(name.size());
  // WC_NO_BEST_FIT_CHARS makes unmapped characters the default "?" instead of look-alikes; with
  // the UTF-8 code page the flags must be zero.
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int bytes = WideCharToMultiByte(CP_ACP, flags, name.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string(name.size(), '?');
  std::string ansi(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, flags, name.data(), length, ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}

std::wstring lower_case(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folder_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool create_folders(const std::wstring& folder) {
  std::wstring path = folder;
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  // An empty or all-separator path gives false; an existing folder gives true without any call
  // that creates.
  if (path.empty() || folder_exists(path)) return !path.empty();
  const std::size_t split = path.find_last_of(L"\\/");
  // The parent is made first unless the split reaches a drive root or a leading backslash; for
  // "C:\a\b", "C:\a" is made, but "C:" is not tried. The parent's own result is ignored, since the
  // final check decides.
  if (split != std::wstring::npos && split > 0 && path[split - 1] != L':' && path[split - 1] != L'\\') {
    create_folders(path.substr(0, split));
  }
  // Failure here is not checked: a folder that appeared meanwhile still counts, as only
  // folder_exists decides.
  CreateDirectoryW(path.c_str(), nullptr);
  return folder_exists(path);
}

std::vector<std::wstring> files_below(const std::wstring& folder) {
  std::vector<std::wstring> files;
  collect_files(folder, L"", files);
  return files;
}

namespace {

std::wstring without_trailing_backslash(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// Where nothing lies yet, the folder goes over whole, by one rename on the
// same volume rather than one per file.
bool rename_folder_to_new_place(const std::wstring& from, const std::wstring& to) {
  const std::wstring target = without_trailing_backslash(to);
  // Anything already at the target, file or folder, rules out the rename, and the caller merges
  // entry by entry instead.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const std::size_t split = target.find_last_of(L'\\');
  if (split != std::wstring::npos && !create_folders(target.substr(0, split + 1))) return false;
  // With no flags the rename cannot copy, so across volumes it fails and move_folder_over falls
  // back to moving each entry.
  return MoveFileExW(without_trailing_backslash(from).c_str(), target.c_str(), 0) != 0;
}

}  // namespace

bool move_folder_over(const std::wstring& from, const std::wstring& to) {
  if (!folder_exists(from)) return false;
  if (rename_folder_to_new_place(from, to)) return true;
  if (!create_folders(to)) return false;
  bool moved = true;
  // Each entry's move runs before being combined with moved, so one failure does not stop the
  // remaining entries from moving.
  for_each_entry(from, [&](const WIN32_FIND_DATAW& found) {
    const std::wstring name = found.cFileName;
    if (is_folder(found)) {
      moved = move_folder_over(from + name + L"\\", to + name + L"\\") && moved;
    } else {
      moved = replace_file(from + name, to + name) && moved;
    }
  });
  // The source goes only when every entry moved; otherwise it stays with what could not be moved.
  if (moved) RemoveDirectoryW(from.c_str());
  return moved;
}

void remove_tree(const std::wstring& folder) {
  for_each_entry(folder, [&](const WIN32_FIND_DATAW& found) {
    const std::wstring path = folder + found.cFileName;
    if (is_folder(found)) {
      remove_tree(path + L"\\");
    } else {
      // Clearing the attributes lets read-only files be deleted; failures are not reported, and a
      // folder that stays non-empty is not removed.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  });
  RemoveDirectoryW(folder.c_str());
}

std::wstring folder_part(const std::wstring& path) {
  const std::size_t split = path.find_last_of(L'\\');
  // For "a\b\c.txt" this gives "a\b\" and name_part gives "c.txt"; with no backslash, "" and the
  // whole path.
  return split == std::wstring::npos ? std::wstring() : path.substr(0, split + 1);
}

std::wstring name_part(const std::wstring& path) {
  const std::size_t split = path.find_last_of(L'\\');
  return split == std::wstring::npos ? path : path.substr(split + 1);
}

}  // namespace qm::media_files
