#include <windows.h>
// windows.h first: the shell headers depend on it.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ratio>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/read_to_end.h"
#include "platform/windows/file_trust_windows.h"
#include "platform/windows/path_walk_windows.h"
#include "platform/windows/platform_windows.h"
#include "platform/windows/process_token_windows.h"
#include "platform/windows/reparse_point_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"

namespace openvr_api::platform {
namespace {

SystemError LastError() { return SystemError{::GetLastError()}; }

// The \\?\ form of a path, which file functions take at any length, whatever MAX_PATH and
// the process's manifest say. It must be a full path with backslashes only, which
// GetFullPathNameW makes of any other form. nullopt with the last error set: for a path that is
// not UTF-8, or too long to convert, ERROR_NO_UNICODE_TRANSLATION.
std::optional<std::wstring> ExtendedLengthPath(const std::string& path) {
  std::optional<std::wstring> wide_path = ToWide(path);
  if (!wide_path) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return std::nullopt;
  }
  if (IsDeviceOrVerbatimPath(*wide_path)) {
    return wide_path;
  }
  // GetFullPathNameW gives the full path's length when it fits, and the size it needs (its NUL
  // included) when it does not.
  std::wstring full_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(
        wide_path->c_str(), static_cast<DWORD>(full_path.size()), full_path.data(), nullptr);
    if (length == 0) {
      return std::nullopt;
    }
    const bool fits = length < full_path.size();
    full_path.resize(length);
    if (fits) {
      break;
    }
  }
  // Forward slashes become backslashes: //./C:/x is a device path too, not a server's share.
  if (IsDeviceOrVerbatimPath(full_path)) {
    return full_path;
  }
  if (full_path.starts_with(LR"(\\)")) {
    return LR"(\\?\UNC\)" + full_path.substr(2);
  }
  return LR"(\\?\)" + full_path;
}

// Opens path in every share mode, following links and other reparse points unless flags hold
// FILE_FLAG_OPEN_REPARSE_POINT. Access 0 asks for attributes only, which no other program's
// share mode refuses; a directory opens only with FILE_FLAG_BACKUP_SEMANTICS.
UniqueHandle OpenExisting(const std::string& path, DWORD access, DWORD flags) {
  const std::optional<std::wstring> wide_path = ExtendedLengthPath(path);
  if (!wide_path) {
    return OwnHandle(INVALID_HANDLE_VALUE);
  }
  return OwnHandle(::CreateFileW(wide_path->c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, flags, nullptr));
}

// Converts a function's address found at run time to its type.
template <typename Function>
Function* FunctionAt(FARPROC address) {
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

// A known folder of the shell's, or why there is none. Known folders are only needed when a
// variable is missing, so the shell's DLLs are loaded then, from the system folder only, instead
// of at every start; they stay loaded, as unloading the shell is not safe while it may run
// threads.
FallbackFolder KnownFolder(REFKNOWNFOLDERID id) {
  FallbackFolder fallback{.base = std::nullopt, .subfolder = "", .source = {}, .error = {}};
  const HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const HMODULE com = shell == nullptr
                          ? nullptr
                          : ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const auto get_known_folder_path = FunctionAt<decltype(::SHGetKnownFolderPath)>(
      com == nullptr ? nullptr : ::GetProcAddress(shell, "SHGetKnownFolderPath"));
  const auto free_task_memory = FunctionAt<decltype(::CoTaskMemFree)>(
      get_known_folder_path == nullptr ? nullptr : ::GetProcAddress(com, "CoTaskMemFree"));
  // Each step runs only when the one before it succeeded: the last error is the failed one's.
  if (free_task_memory == nullptr) {
    fallback.error = LastError();
    return fallback;
  }
  PWSTR folder = nullptr;
  const HRESULT result = get_known_folder_path(id, KF_FLAG_DEFAULT, nullptr, &folder);
  // The folder's text is the caller's to free, whether the call succeeded or not, also when
  // converting it throws.
  const std::unique_ptr<WCHAR, decltype(&::CoTaskMemFree)> owned_folder(folder, free_task_memory);
  if (SUCCEEDED(result)) {
    fallback.base = ToUtf8(folder);
  } else {
    fallback.error = SystemError{static_cast<unsigned long>(result)};
  }
  return fallback;
}

// The folder that variable names when it is absolute, else the shell's known folder.
std::optional<std::string> VariableOrKnownFolder(const char* variable, REFKNOWNFOLDERID id) {
  if (std::optional<std::string> folder = EnvironmentVariable(variable);
      folder && IsAbsolutePath(*folder)) {
    return folder;
  }
  return KnownFolder(id).base;
}

FileType TypeOfOpenFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileType::kDirectory;
  }
  switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
      return FileType::kRegularFile;
    case FILE_TYPE_CHAR:
      return FileType::kCharacterDevice;
    case FILE_TYPE_PIPE:
      return FileType::kNamedPipe;
    default:
      return FileType::kOther;
  }
}

// Whether error means PathType::missing.
bool IsMissing(SystemError error) {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

// Why a file could not be opened for reading: nothing there, or something that is not a
// regular file (a directory cannot be opened for reading), or the error.
FileRead OpenFailure(const std::string& path, SystemError error) {
  if (IsMissing(error)) {
    return {.result = FileRead::Result::kMissing, .error = error};
  }
  if (const PathType found = TypeOfPath(path); found.type && found.type != FileType::kRegularFile) {
    return {.result = FileRead::Result::kNotRegular, .type = *found.type};
  }
  return {.result = FileRead::Result::kUnreadable, .error = error};
}

bool SameState(const BY_HANDLE_FILE_INFORMATION& before, const BY_HANDLE_FILE_INFORMATION& after) {
  return before.nFileSizeHigh == after.nFileSizeHigh && before.nFileSizeLow == after.nFileSizeLow &&
         before.ftLastWriteTime.dwHighDateTime == after.ftLastWriteTime.dwHighDateTime &&
         before.ftLastWriteTime.dwLowDateTime == after.ftLastWriteTime.dwLowDateTime;
}

// FILETIME counts 100 ns steps since 1601; the system clock, since 1970.
WallClockTime ToWallClock(const FILETIME& time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  constexpr Ticks kFrom1601To1970 = std::chrono::seconds(11'644'473'600);
  const Ticks since_1601(static_cast<std::int64_t>(
      (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime));
  return WallClockTime(
      std::chrono::duration_cast<WallClockTime::duration>(since_1601 - kFrom1601To1970));
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

SRWLOCK diagnostics_lock = SRWLOCK_INIT;

// Writes to the console as text, so that it shows whatever the console's code page; elsewhere
// (a file, a pipe) as UTF-8 bytes. A pipe whose reader has stopped reading holds the write up:
// Windows has no way to write to a pipe without waiting that leaves the pipe as it is for its
// other users, and the free space it reports shrinks while a reader waits, so checking it would
// drop lines that a reader wants.
void WriteToStandardError(std::string_view utf8_line) {
  const HANDLE standard_error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (standard_error == nullptr || standard_error == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD mode = 0;
  if (::GetConsoleMode(standard_error, &mode)) {
    if (const std::optional<std::wstring> wide = ToWide(utf8_line)) {
      DWORD written = 0;
      ::WriteConsoleW(standard_error, wide->data(), static_cast<DWORD>(wide->size()), &written,
                      nullptr);
    }
    return;
  }
  DWORD written = 0;
  ::WriteFile(standard_error, utf8_line.data(), static_cast<DWORD>(utf8_line.size()), &written,
              nullptr);
}

constexpr std::array<ConfigFolderVariable, kConfigFolderVariableCount> kConfigFolderVariables{
    {{"LOCALAPPDATA", ""}}};

// The profile folder's file ID, by which the walk knows it however a path spells it.
std::optional<FileId> ProfileFolderId() {
  const std::optional<std::string> home = HomeFolder();
  const UniqueHandle folder =
      home ? OpenExisting(*home, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS)
           : OwnHandle(nullptr);
  return folder ? FileIdOf(folder.get()) : std::nullopt;
}

// Reads an open regular file.
FileRead ReadOpenFile(HANDLE file, std::size_t max_size) {
  BY_HANDLE_FILE_INFORMATION before{};
  if (!::GetFileInformationByHandle(file, &before)) {
    return {.result = FileRead::Result::kUnreadable, .error = LastError()};
  }
  const ULONGLONG file_size =
      (static_cast<ULONGLONG>(before.nFileSizeHigh) << 32) | before.nFileSizeLow;
  FileRead read = ReadToEnd(
      file_size, max_size, [file](char* destination, std::size_t capacity, SystemError& error) {
        DWORD count = 0;
        const DWORD chunk = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
        if (!::ReadFile(file, destination, chunk, &count, nullptr)) {
          error = LastError();
          return -1LL;
        }
        return static_cast<long long>(count);
      });
  if (read.result == FileRead::Result::kRead) {
    BY_HANDLE_FILE_INFORMATION after{};
    const bool known_after = ::GetFileInformationByHandle(file, &after);
    read.changed_while_read = !known_after || !SameState(before, after);
    read.modified = ToWallClock((known_after ? after : before).ftLastWriteTime);
  }
  return read;
}

}  // namespace

std::string DescribeSystemError(SystemError error) {
  PWSTR text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.code), 0, reinterpret_cast<PWSTR>(&text), 0, nullptr);
  // Freed also when converting the text throws.
  const LocalMemory owned_text = OwnLocal(text);
  std::optional<std::string> description;
  if (length != 0) {
    std::wstring_view message(text, length);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L' ' || message.back() == L'.')) {
      message.remove_suffix(1);
    }
    description = ToUtf8(message);
  }
  if (!description || description->empty()) {
    // HRESULTs read best in hexadecimal, the system's error codes in decimal.
    const bool hresult = error.code > 0xffff;
    char digits[16];
    char* const end =
        std::to_chars(std::begin(digits), std::end(digits), error.code, hresult ? 16 : 10).ptr;
    return (hresult ? "error 0x" : "error ") + std::string(digits, end);
  }
  return *description;
}

// Variables are honoured in an elevated process too. Windows does not treat elevation within one
// user as a security boundary: the elevated process belongs to the same user, who also set its
// environment. (Wine, moreover, reports every process as elevated, so a rule keyed to elevation
// would ignore VR_OVERRIDE there for everybody.)
std::optional<std::string> EnvironmentVariable(const char* name) {
  const std::optional<std::wstring> wide_name = ToWide(name);
  const DWORD size = wide_name ? ::GetEnvironmentVariableW(wide_name->c_str(), nullptr, 0) : 0;
  if (size == 0) {
    return std::nullopt;
  }
  // A value that changed since its size was asked for reads as unset: the environment must not
  // change while a call reads it.
  std::wstring value(size, L'\0');
  ::SetLastError(ERROR_SUCCESS);
  const DWORD length = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(), size);
  if (length >= size || (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)) {
    return std::nullopt;
  }
  value.resize(length);
  return ToUtf8(value);
}

std::span<const ConfigFolderVariable, kConfigFolderVariableCount> ConfigFolderVariables() {
  return kConfigFolderVariables;
}

FallbackFolder FallbackConfigFolder() {
  FallbackFolder fallback = KnownFolder(FOLDERID_LocalAppData);
  fallback.source = FallbackSource::kLocalApplicationData;
  return fallback;
}

std::optional<std::string> HomeFolder() {
  return VariableOrKnownFolder("USERPROFILE", FOLDERID_Profile);
}

FileRead ReadRegularFile(const std::string& path, std::size_t max_size, Trust trust) {
  if (trust == Trust::kNotNeeded) {
    const UniqueHandle file = OpenExisting(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
    return file ? ReadOpenFile(file.get(), max_size) : OpenFailure(path, LastError());
  }
  const std::optional<std::wstring> full_path = ExtendedLengthPath(path);
  if (!full_path) {
    return OpenFailure(path, LastError());
  }
  const PathWalk walk = WalkPath(*full_path, SystemOpener(ProfileFolderId()));
  if (const WalkEnd& end = walk.end; !end.reached) {
    FileRead failure = OpenFailure(path, end.error);
    if (failure.result == FileRead::Result::kUnreadable && !end.failed_at.empty()) {
      failure.failed_at = PathAsWritten(end.failed_at);
    }
    return failure;
  }
  const HANDLE file = walk.objects.back().handle.get();
  if (const FileType type = TypeOfOpenFile(file); type != FileType::kRegularFile) {
    return {.result = FileRead::Result::kNotRegular, .type = type};
  }
  SystemError no_token{};
  const std::optional<ProcessToken> token = ProcessToken::Read(no_token);
  Judgement judgement =
      JudgeWalk(walk, token ? std::optional<Accounts>(token->accounts()) : std::nullopt, no_token);
  if (!judgement.refusals.empty()) {
    return {.result = FileRead::Result::kUntrusted, .trust = std::move(judgement)};
  }
  FileRead read = ReadOpenFile(file, max_size);
  if (read.result == FileRead::Result::kRead) {
    read.trust = std::move(judgement);
  }
  return read;
}

ReadError KindOfReadError(SystemError error) {
  switch (error.code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ReadError::kInUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_DELETE_PENDING:
      return ReadError::kMayBeDeleted;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ReadError::kNoDescriptor;
    default:
      return ReadError::kFinal;
  }
}

// A change notification, closed when it goes.
using ChangeNotification = std::unique_ptr<void, decltype(&::FindCloseChangeNotification)>;

struct FolderWatch::System {
  ChangeNotification changes;
};

FolderWatch::FolderWatch(const std::string& folder) {
  const std::optional<std::wstring> wide_folder = ExtendedLengthPath(folder);
  if (!wide_folder) {
    return;
  }
  const HANDLE notification = ::FindFirstChangeNotificationW(
      wide_folder->c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  if (notification == INVALID_HANDLE_VALUE) {
    return;
  }
  // Closed also when there is no memory for the watch.
  ChangeNotification changes(notification, &::FindCloseChangeNotification);
  system_.reset(new System{std::move(changes)});
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::Stop() { system_.reset(); }

void FolderWatch::Wait(std::chrono::milliseconds timeout) {
  const auto milliseconds = static_cast<DWORD>(timeout.count());
  if (!system_) {
    ::Sleep(milliseconds);
    return;
  }
  if (::WaitForSingleObject(system_->changes.get(), milliseconds) == WAIT_OBJECT_0) {
    ::FindNextChangeNotification(system_->changes.get());  // waits for the next change from now on
  }
}

std::optional<WallClockTime> ModificationTime(const std::string& path) {
  const UniqueHandle handle = OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!handle || !::GetFileInformationByHandle(handle.get(), &information)) {
    return std::nullopt;
  }
  return ToWallClock(information.ftLastWriteTime);
}

// Every user has the bypass traverse checking privilege by default: an error says all there is.
std::optional<std::string> UnsearchableFolderOnTheWay(const std::string& /*path*/,
                                                      SystemError /*error*/) {
  return std::nullopt;
}

// \\server\share\..., or \\?\UNC\server\share\...; not a local device's \\.\ or \\?\ path.
bool OnANetwork(std::string_view path, SystemError error) {
  switch (error.code) {
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_NOT_READY:
      return true;
    default:
      break;
  }
  return path.starts_with(R"(\\?\UNC\)") ||
         (path.size() > 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
          path[2] != '?' && path[2] != '.');
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::optional<std::wstring> pattern = ExtendedLengthPath(folder + "\\*");
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      pattern ? ::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH)
              : INVALID_HANDLE_VALUE;
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  // Closed also when keeping a name throws.
  const std::unique_ptr<void, decltype(&::FindClose)> owned_search(search, &::FindClose);
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    if (std::optional<std::string> utf8 = ToUtf8(name)) {
      names.push_back(std::move(*utf8));
    }
  } while (::FindNextFileW(search, &found));
  std::sort(names.begin(), names.end());
  return names;
}

bool IsAbsolutePath(std::string_view path) {
  // X:\... and \\server\share\... (\\?\... and \\.\... among them), a server and a share named;
  // "X:folder" and "\folder" depend on the current drive or its working directory.
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && IsPathSeparator(path[2])) {
    return true;
  }
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) {
    return false;
  }
  const std::string_view server_and_share = path.substr(2);
  const std::size_t server_end = server_and_share.find_first_of("\\/");
  return server_end != 0 && server_end != std::string_view::npos &&
         server_end + 1 < server_and_share.size() &&
         !IsPathSeparator(server_and_share[server_end + 1]);
}

// GetFullPathNameW, and so every file function, trims a path that is not verbatim.
bool SystemTrimsPath(std::string_view path) {
  if (path.starts_with(R"(\\?\)")) {
    return false;
  }
  const std::size_t separator = path.find_last_of("\\/");
  const std::string_view last_name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  return !last_name.empty() && last_name != "." && last_name != ".." &&
         (last_name.back() == ' ' || last_name.back() == '.');
}

PathType TypeOfPath(const std::string& path) {
  const UniqueHandle handle = OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
  if (!handle) {
    const SystemError error = LastError();
    return PathType{.type = std::nullopt, .error = error, .missing = IsMissing(error)};
  }
  return PathType{.type = TypeOfOpenFile(handle.get()), .error = {}};
}

bool OthersMayChange(const std::string& path) {
  const UniqueHandle folder = OpenExisting(path, READ_CONTROL, FILE_FLAG_BACKUP_SEMANTICS);
  return folder && BroadGroupMayChangeOpenFolder(folder.get());
}

// Windows has no cancellation that unwinds a thread: nothing to hold back.
int HoldBackCancellation() noexcept { return 0; }
void RestoreCancellation(int /*previous*/) noexcept {}

// Standard error for a console or whoever reads the process's output, and the debugger for
// programs that have neither.
void WriteDiagnosticLine(std::string_view line) noexcept {
  ::AcquireSRWLockExclusive(&diagnostics_lock);
  try {
    std::string line_with_end(line);
    line_with_end += "\r\n";
    WriteToStandardError(line_with_end);
    line_with_end.erase(line.size());
    line_with_end += '\n';
    if (const std::optional<std::wstring> wide = ToWide(line_with_end)) {
      ::OutputDebugStringW(wide->c_str());
    }
  } catch (...) {
    // Out of memory: the line is lost, nothing else.
  }
  ::ReleaseSRWLockExclusive(&diagnostics_lock);
}

// A symbolic link's or a junction's target, from its reparse point.
std::optional<std::string> LinkTarget(const std::string& path) {
  const UniqueHandle link =
      OpenExisting(path, 0, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
  const std::optional<std::vector<std::byte>> data =
      link ? ReparseDataOf(link.get()) : std::nullopt;
  const std::optional<LinkNames> names = data ? LinkNamesInReparseData(*data) : std::nullopt;
  return names ? ToUtf8(names->target) : std::nullopt;
}

std::optional<std::string> ProfilesFolder() { return KnownFolder(FOLDERID_UserProfiles).base; }

std::optional<std::string> RoamingFolder() {
  return VariableOrKnownFolder("APPDATA", FOLDERID_RoamingAppData);
}

// ntdll is in every process: looking it up loads nothing.
bool RunsUnderWine() {
  const HMODULE system = ::GetModuleHandleW(L"ntdll.dll");
  return system != nullptr && ::GetProcAddress(system, "wine_get_version") != nullptr;
}

// Wine's kernel32 turns a Unix path, in the Unix locale's encoding (UTF-8 on today's systems, as
// this library's text), into a path of this process, on the process's heap.
std::optional<std::string> UnixPathSeenHere(const std::string& unix_path) {
  const HMODULE system = ::GetModuleHandleW(L"kernel32.dll");
  using DosFileName = WCHAR*(const char*);
  const auto dos_file_name = FunctionAt<DosFileName>(
      system == nullptr ? nullptr : ::GetProcAddress(system, "wine_get_dos_file_name"));
  if (dos_file_name == nullptr || !unix_path.starts_with('/') ||
      unix_path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  WCHAR* const path = dos_file_name(unix_path.c_str());
  if (path == nullptr) {
    return std::nullopt;
  }
  // Freed also when converting it throws.
  const auto free_path = [](WCHAR* memory) { ::HeapFree(::GetProcessHeap(), 0, memory); };
  const std::unique_ptr<WCHAR, decltype(free_path)> owned_path(path, free_path);
  return ToUtf8(path);
}

// WINEHOMEDIR holds the system's own form of a path, \??\Z:\home\user, which is Z:\home\user
// for programs (and \\?\unix\home\user where no drive shows the folder).
std::optional<std::string> WineHomeFolder() {
  std::optional<std::string> home = EnvironmentVariable("WINEHOMEDIR");
  if (home && home->starts_with(R"(\??\)")) {
    home->erase(0, 4);
    if (!IsAbsolutePath(*home)) {
      home->insert(0, R"(\\?\)");
    }
  }
  return home && IsAbsolutePath(*home) ? home : std::nullopt;
}

}  // namespace openvr_api::platform
