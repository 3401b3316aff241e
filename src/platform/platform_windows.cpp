// Windows implementation of the operating-system services. Every path goes through the
// wide-character (W) calls, converted from UTF-8, so that a game folder under a Lithuanian
// user name works; the narrow calls would go through the system's ANSI code page.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/file_helpers.h"

namespace platform {
namespace {

// --- text and paths ---

// Invalid UTF-8 or an embedded NUL gives an empty text, which every call below refuses, so
// a damaged name can never name a different file.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty() || utf8.find('\0') != std::string::npos) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* w, std::size_t length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(length), s.data(), n, nullptr, nullptr);
  return s;
}
std::string narrow(const std::wstring& w) { return narrow(w.data(), w.size()); }

// The game builds paths with '/' between the parts; Windows wants '\'.
std::wstring widePath(const std::string& path) {
  std::wstring w = wide(path);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

bool hasSeparator(const std::string& path) { return path.find_first_of("/\\:") != std::string::npos; }

// --- files ---

constexpr std::uint64_t kMaxFileSize = std::uint64_t(256) * 1024 * 1024;

[[noreturn]] void fail(FileFailure::Step step, const std::string& path, DWORD err = 0) {
  FileFailure::Cause cause = FileFailure::Cause::Other;
  if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL)
    cause = FileFailure::Cause::NoSpace;
  else if (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT)
    cause = FileFailure::Cause::NoPermission;
  throw FileFailure{step, cause, path};
}

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
  BOOL close() {
    BOOL r = TRUE;
    if (ok()) r = CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    return r;
  }
};

bool writeAll(HANDLE h, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
    DWORD n = 0;
    if (!WriteFile(h, data.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

// Unique within the process and, by the random part, between processes sharing the folder.
std::string tempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(salt) + "-" +
         std::to_string(counter++);
}

DWORD attributesOf(const std::string& path) {
  const std::wstring w = widePath(path);
  return w.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(w.c_str());
}

// The shell's calls want COM on the calling thread; the setup helper has its own session,
// the game asks for one the first time it opens something.
void ensureCom() {
  static const bool once = [] {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return true;
  }();
  (void)once;
}

bool shellOpen(const std::wstring& file, const std::wstring& folder) {
  if (file.empty()) return false;
  ensureCom();
  const HINSTANCE r = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(),
                                    SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace

// --- files ---

namespace {

// A disk file opened for reading. A pipe, a console or a device under a file's name is
// refused: reading it could wait for ever.
HANDLE openRegular(const std::string& path) {
  const std::wstring w = widePath(path);
  if (w.empty()) fail(FileFailure::Step::Open, path);
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(FileFailure::Step::Open, path, GetLastError());
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    fail(FileFailure::Step::Open, path);
  }
  return h;
}

// Whether the process that wrote a temporary still runs. A process we may not look at is
// taken as running: its temporary stays rather than a live write losing its file.
bool processRuns(DWORD pid) {
  if (pid == GetCurrentProcessId()) return true;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  // A handle can outlive its process; an ended one is signalled.
  const bool runs = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return runs;
}

}  // namespace

std::vector<std::string> readFileLines(const std::string& path, std::size_t maxLines, std::size_t maxLineLength) {
  Handle file(openRegular(path));
  detail::LineCollector lines(maxLines, maxLineLength);
  char buf[65536];
  while (!lines.full()) {
    DWORD n = 0;
    if (!ReadFile(file.h, buf, sizeof buf, &n, nullptr)) fail(FileFailure::Step::Read, path, GetLastError());
    if (n == 0) break;
    lines.feed(buf, n);
  }
  return lines.finish();
}

std::string readWholeFile(const std::string& path) {
  Handle file(openRegular(path));
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size) || size.QuadPart < 0) fail(FileFailure::Step::Read, path, GetLastError());
  if (static_cast<std::uint64_t>(size.QuadPart) > kMaxFileSize) fail(FileFailure::Step::TooLarge, path);
  std::string data;
  data.reserve(static_cast<std::size_t>(size.QuadPart));
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.h, buf, sizeof buf, &n, nullptr)) fail(FileFailure::Step::Read, path, GetLastError());
    if (n == 0) break;
    data.append(buf, n);
    if (data.size() > kMaxFileSize) fail(FileFailure::Step::TooLarge, path);  // grew while being read
  }
  return data;
}

void writeFileAtomic(const std::string& path, std::string_view data) {
  const std::wstring target = widePath(path);
  if (target.empty()) fail(FileFailure::Step::Write, path);
  const DWORD old = GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) fail(FileFailure::Step::Write, path);

  std::wstring tmp;
  Handle file(INVALID_HANDLE_VALUE);
  DWORD err = 0;
  for (int attempt = 0; attempt < 16 && !file.ok(); ++attempt) {
    tmp = widePath(tempNameFor(path));
    file.h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    err = GetLastError();
    if (!file.ok() && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  if (!file.ok()) fail(FileFailure::Step::Write, path, err);

  bool ok = writeAll(file.h, data);
  err = ok ? 0 : GetLastError();
  // On disk before the rename, so that a crash leaves the old file or the whole new one.
  if (ok && !FlushFileBuffers(file.h)) {
    ok = false;
    err = GetLastError();
  }
  if (!file.close() && ok) {
    ok = false;
    err = GetLastError();
  }
  if (ok && !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    err = GetLastError();
  }
  if (!ok) {
    DeleteFileW(tmp.c_str());
    fail(FileFailure::Step::Write, path, err);
  }
}

int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
  std::wstring pattern = widePath(folder);
  if (pattern.empty()) return 0;
  if (pattern.back() != L'\\') pattern += L'\\';
  const std::wstring dir = pattern;
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::wstring> stale;
  do {
    // Only a plain file: a folder or a link of that name is not a temporary of ours.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
      continue;
    const std::string name = narrow(found.cFileName, wcslen(found.cFileName));
    std::string target;
    unsigned long id = 0;
    if (!detail::parseTemporary(name, target, id)) continue;
    if (!names.empty() && std::find(names.begin(), names.end(), target) == names.end()) continue;
    if (processRuns(static_cast<DWORD>(id))) continue;  // a write still under way, perhaps of another instance
    stale.emplace_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  int removed = 0;
  for (const std::wstring& name : stale)
    if (DeleteFileW((dir + name).c_str())) ++removed;
  return removed;
}

bool fileExists(const std::string& path) {
  const DWORD a = attributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  const std::wstring w = widePath(path);
  if (w.empty()) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return std::nullopt;
  return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool dirExists(const std::string& path) {
  const DWORD a = attributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FolderEntry> listFolder(const std::string& path) {
  std::vector<FolderEntry> out;
  std::wstring pattern = widePath(path);
  if (pattern.empty()) return out;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW fd{};
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry e;
    e.name = narrow(name);
    if (e.name.empty()) continue;
    e.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.isFile = !e.isDirectory && !(fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
    out.push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return out;
}

bool makeFolders(const std::string& path) {
  const std::wstring w = widePath(path);
  if (w.empty()) return false;
  // Each prefix ending before a separator, then the whole; a drive or share root is skipped
  // by CreateDirectoryW failing on it, which is harmless.
  for (std::size_t i = 1; i <= w.size(); ++i) {
    if (i == w.size() || w[i] == L'\\') {
      const std::wstring prefix = w.substr(0, i);
      if (!prefix.empty() && prefix.back() != L':') CreateDirectoryW(prefix.c_str(), nullptr);
    }
  }
  return dirExists(path);
}

bool removeFile(const std::string& path) {
  const std::wstring w = widePath(path);
  return !w.empty() && DeleteFileW(w.c_str());
}

bool removeFolder(const std::string& path) {
  const std::wstring w = widePath(path);
  return !w.empty() && RemoveDirectoryW(w.c_str());
}

// --- programs and folders ---

bool openDocument(const std::string& target) { return shellOpen(wide(target), {}); }

bool startProgram(const std::string& executable, const std::string& workingDir) {
  if (executable.empty()) return false;
  std::string path = executable;
  // Never the search path: a bare name means the program in its working folder.
  if (!hasSeparator(path)) path = (workingDir.empty() ? currentDirectory() : workingDir) + "\\" + path;
  if (!fileExists(path)) return false;
  return shellOpen(widePath(path), widePath(workingDir));
}

std::string displayPath(const std::string& path) { return detail::joinSeparators(path, "/\\", '\\'); }

std::string ownExecutablePath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return narrow(buf.data(), n);
    if (buf.size() > 32768) return {};
    buf.resize(buf.size() * 2);
  }
}

std::string currentDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::vector<wchar_t> buf(n + 1);
  const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
  if (got == 0 || got >= buf.size()) return {};
  return narrow(buf.data(), got);
}

// --- fonts ---

bool registerFont(const std::string& path) {
  if (!fileExists(path)) return false;
  // For this process only: the game needs no other program to see them, and nothing is left
  // registered if it ends without the exit dialog. The toolkit reads the files itself, so a
  // font the system cannot take is no reason to tell the player it is missing.
  (void)AddFontResourceExW(widePath(path).c_str(), FR_PRIVATE, nullptr);
  return true;
}

void removeFont(const std::string& path) {
  const std::wstring w = widePath(path);
  if (!w.empty()) (void)RemoveFontResourceExW(w.c_str(), FR_PRIVATE, nullptr);
}

namespace {

// The system's fonts folder, as the shell names it; empty when it cannot say.
std::wstring shellFontsFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, buf))) return {};
  std::wstring folder(buf);
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// The file of an installed font as the system's font list names it ("Tahoma (TrueType)"):
// the user's own list first, then the machine's. A bare file name lies in the fonts folder.
// Wine lists the host's fonts there with their full paths; its fonts folder stays empty.
std::wstring listedFontFile(const std::wstring& family, const std::wstring& fontsFolder) {
  const std::wstring value = family + L" (TrueType)";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD size = sizeof buf - sizeof(wchar_t);
    if (RegGetValueW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", value.c_str(),
                     RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
      continue;
    std::wstring file(buf);
    if (file.empty()) continue;
    if (file.find_first_of(L"\\/:") == std::wstring::npos) {
      if (fontsFolder.empty()) continue;
      file = fontsFolder + L"\\" + file;
    }
    return file;
  }
  return {};
}

}  // namespace

std::vector<std::string> fallbackFonts(bool preferTahoma) {
  const std::wstring folder = shellFontsFolder();
  std::vector<std::string> fonts;
  auto add = [&](const std::wstring& file) {
    if (file.empty()) return false;
    std::string path = narrow(file);
    if (path.empty() || !fileExists(path)) return false;
    if (std::find(fonts.begin(), fonts.end(), path) == fonts.end()) fonts.push_back(std::move(path));
    return true;
  };
  // For the small face, the system's own MS Sans Serif in its Baltic code page, as on Linux.
  if (!preferTahoma && !folder.empty()) add(folder + L"\\ssee1257.fon");
  // Then sans-serif faces that have the Lithuanian letters, nearest to Tahoma first.
  static const struct {
    const wchar_t* family;
    const wchar_t* file;
  } kFaces[] = {{L"Tahoma", L"tahoma.ttf"},   {L"Segoe UI", L"segoeui.ttf"},      {L"Verdana", L"verdana.ttf"},
                {L"Arial", L"arial.ttf"},     {L"DejaVu Sans", L"DejaVuSans.ttf"}};
  for (const auto& face : kFaces) {
    if (!folder.empty() && add(folder + L"\\" + face.file)) continue;
    add(listedFontFile(face.family, folder));
  }
  return fonts;
}

// --- freedesktop services: none on Windows ---

std::string desktopFolder() { return shellDesktopFolder(); }
std::string userFontFolder() { return {}; }
bool refreshFontCache() { return false; }
bool writeLauncher(const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&) {
  return false;
}

// --- the shell ---

ShellSession::ShellSession() { ok_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

ShellSession::~ShellSession() {
  if (ok_) CoUninitialize();
}

std::string shellDesktopFolder() {
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl)) || !pidl) return {};
  wchar_t buf[MAX_PATH + 1] = {};
  const BOOL ok = SHGetPathFromIDListW(pidl, buf);
  CoTaskMemFree(pidl);
  return ok ? narrow(std::wstring(buf)) : std::string();
}

std::string writeShortcut(const std::string& linkPath, const Shortcut& link) {
  const std::wstring file = widePath(linkPath);
  const std::wstring target = widePath(link.target);
  const std::wstring folder = widePath(link.workingDir);
  const std::wstring icon = widePath(link.iconFile);
  if (file.empty() || target.empty()) return "a path cannot be written in UTF-16";
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink))) || !shellLink)
    return "the shell link object cannot be created";
  IPersistFile* persist = nullptr;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) || !persist) {
    shellLink->Release();
    return "the shell link object cannot be saved";
  }
  std::string why;
  if (FAILED(shellLink->SetPath(target.c_str())) || FAILED(shellLink->SetWorkingDirectory(folder.c_str())) ||
      FAILED(shellLink->SetIconLocation(icon.c_str(), link.iconIndex)) || FAILED(shellLink->SetArguments(L"")) ||
      FAILED(shellLink->SetDescription(L"")) || FAILED(shellLink->SetShowCmd(link.showCommand)) ||
      FAILED(shellLink->SetHotkey(0))) {
    why = "the shortcut's fields cannot be set";
  } else if (FAILED(persist->Save(file.c_str(), TRUE))) {
    why = "the shortcut cannot be saved";
  }
  persist->Release();
  shellLink->Release();
  return why;
}

bool registerFontForSession(const std::string& path, unsigned timeoutMs) {
  const std::wstring w = widePath(path);
  if (w.empty() || AddFontResourceW(w.c_str()) == 0) return false;
  // Sent with a time limit: one hung window must not hold up the installation.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, timeoutMs, &answer);
  return true;
}

bool shellOpenProgram(const std::string& executable) {
  // The program in the current folder, never one found on the search path.
  const std::string path = hasSeparator(executable) ? executable : currentDirectory() + "\\" + executable;
  if (!fileExists(path)) return false;
  return shellOpen(widePath(path), {});
}

}  // namespace platform
