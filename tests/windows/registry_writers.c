/*
 * Asks our openvr_api.dll for the runtime 200 times while a thread rewrites the registry again
 * and again, the way one kind of Windows program does:
 *
 *   registry_writers exclusive           holds the file with share mode 0 for 5 ms, every 25 ms
 *   registry_writers delete-then-move    deletes the file, then moves a new one into its place
 *   registry_writers replace             puts a new file in its place with ReplaceFileW
 *   registry_writers truncate-and-stall  truncates the file and writes it 100 ms later, and
 *                                        leaves it so for 100 ms
 *
 * The registry and the runtime live in a folder of the program's own under the temporary
 * folder, which LOCALAPPDATA names for the library. Exits with 0 when every answer was the
 * runtime; otherwise prints the answers that were not, and exits with 1.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "openvr_api.h"

enum { kAsks = 200 };

static wchar_t registry[MAX_PATH];
static wchar_t new_registry[MAX_PATH];
static char contents[3 * MAX_PATH];
static DWORD contents_size;
static volatile LONG done;

static void Fail(const char* what) {
  fprintf(stderr, "registry_writers: %s failed: error %lu\n", what, GetLastError());
  exit(2);
}

/* Writes the registry's contents into a file that is created or emptied first. */
static void WriteWhole(const wchar_t* path) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW");
  if (!WriteFile(file, contents, contents_size, &written, NULL)) Fail("WriteFile");
  CloseHandle(file);
}

/* Opens the registry for writing with the given share mode and creation disposition, waits,
 * then writes it whole. A reader that holds it meanwhile makes the open fail: tried again. */
static void RewriteAfter(DWORD share_mode, DWORD disposition, DWORD pause) {
  DWORD written = 0;
  HANDLE file = CreateFileW(registry, GENERIC_WRITE, share_mode, NULL, disposition,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  Sleep(pause);
  SetFilePointer(file, 0, NULL, FILE_BEGIN);
  if (!WriteFile(file, contents, contents_size, &written, NULL)) Fail("WriteFile");
  SetEndOfFile(file);
  CloseHandle(file);
}

/* A file still open elsewhere stays in its place, pending deletion, until it is closed: the
 * move is tried until it succeeds. */
static void DeleteThenMove(void) {
  WriteWhole(new_registry);
  DeleteFileW(registry);
  while (!MoveFileW(new_registry, registry)) Sleep(1);
}

static void Replace(void) {
  WriteWhole(new_registry);
  while (!ReplaceFileW(registry, new_registry, NULL, REPLACEFILE_IGNORE_MERGE_ERRORS, NULL, NULL))
    Sleep(1);
}

enum Writer { kExclusive, kDeleteThenMove, kReplace, kTruncateAndStall, kWriters };
static const wchar_t* const kWriterNames[kWriters] = {L"exclusive", L"delete-then-move", L"replace",
                                                      L"truncate-and-stall"};
static enum Writer writer;

static DWORD WINAPI Write(LPVOID unused) {
  (void)unused;
  while (!done) {
    switch (writer) {
      case kExclusive:
        RewriteAfter(0, OPEN_EXISTING, 5);
        Sleep(20);
        break;
      case kDeleteThenMove:
        DeleteThenMove();
        Sleep(10);
        break;
      case kReplace:
        Replace();
        Sleep(10);
        break;
      default:
        RewriteAfter(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, TRUNCATE_EXISTING,
                     100);
        Sleep(100);
        break;
    }
  }
  return 0;
}

/* folder\name, into path. */
static void Join(wchar_t* path, const wchar_t* folder, const wchar_t* name) {
  if (swprintf(path, MAX_PATH, L"%ls\\%ls", folder, name) < 0) Fail("swprintf");
}

int wmain(int argc, wchar_t* argv[]) {
  wchar_t temporary[MAX_PATH], root[MAX_PATH], local[MAX_PATH], openvr[MAX_PATH], runtime[MAX_PATH];
  char runtime_utf8[MAX_PATH * 3], escaped[MAX_PATH * 3];
  char buffer[1024];
  size_t length = 0;
  int answered = 0;
  HANDLE thread;

  for (writer = 0; writer < kWriters; ++writer) {
    if (argc == 2 && wcscmp(argv[1], kWriterNames[writer]) == 0) break;
  }
  if (writer == kWriters) {
    fputs("usage: registry_writers exclusive|delete-then-move|replace|truncate-and-stall\n",
          stderr);
    return 2;
  }

  if (!GetTempPathW(MAX_PATH, temporary)) Fail("GetTempPathW");
  swprintf(root, MAX_PATH, L"%lsregistry-writers-%lu", temporary, GetCurrentProcessId());
  Join(local, root, L"local");
  Join(openvr, local, L"openvr");
  Join(runtime, root, L"runtime");
  Join(registry, openvr, L"openvrpaths.vrpath");
  Join(new_registry, openvr, L"openvrpaths.vrpath.new");
  if (!CreateDirectoryW(root, NULL) || !CreateDirectoryW(local, NULL) ||
      !CreateDirectoryW(openvr, NULL) || !CreateDirectoryW(runtime, NULL))
    Fail("CreateDirectoryW");
  SetEnvironmentVariableW(L"LOCALAPPDATA", local);

  /* JSON strings escape the backslashes of a Windows path. */
  if (!WideCharToMultiByte(CP_UTF8, 0, runtime, -1, runtime_utf8, sizeof runtime_utf8, NULL, NULL))
    Fail("WideCharToMultiByte");
  for (const char* c = runtime_utf8; *c != '\0'; ++c) {
    if (*c == '\\') escaped[length++] = '\\';
    escaped[length++] = *c;
  }
  escaped[length] = '\0';
  contents_size = (DWORD)snprintf(contents, sizeof contents,
                                  "{ \"runtime\": [ \"%s\" ], \"version\": 1 }", escaped);
  WriteWhole(registry);

  thread = CreateThread(NULL, 0, Write, NULL, 0, NULL);
  if (thread == NULL) Fail("CreateThread");
  for (int ask = 0; ask < kAsks; ++ask) {
    uint32_t required_size = 0;
    if (VR_GetRuntimePath(buffer, sizeof buffer, &required_size) &&
        strcmp(buffer, runtime_utf8) == 0) {
      ++answered;
    } else {
      printf("ask %d: not the runtime\n", ask);
    }
    Sleep(2);
  }
  InterlockedExchange(&done, 1);
  WaitForSingleObject(thread, INFINITE);

  DeleteFileW(registry);
  DeleteFileW(new_registry);
  RemoveDirectoryW(openvr);
  RemoveDirectoryW(local);
  RemoveDirectoryW(runtime);
  RemoveDirectoryW(root);
  printf("%ls: %d of %d answers were the runtime\n", kWriterNames[writer], answered, kAsks);
  return answered == kAsks ? 0 : 1;
}
