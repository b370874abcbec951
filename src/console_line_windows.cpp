/*
 * Writes a line to a Windows console as UTF-16 text. It checks that standard output is a console,
 * converts the UTF-8 bytes with MultiByteToWideChar, appends a CRLF, and calls WriteConsoleW until
 * every character is out.
 */
#include <windows.h>

#include <string>

#include "console_line.h"

bool WriteLineToConsole(std::string_view line) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for a file or pipe, so redirected output takes the caller's byte path.
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !::GetConsoleMode(output, &mode)) {
    return false;
  }
  // The line is a path of at most 1022 bytes, so its length fits an int.
  std::wstring text;
  if (!line.empty()) {
    const int length = static_cast<int>(line.size());
    const int size =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(), length, nullptr, 0);
    // With MB_ERR_INVALID_CHARS, invalid UTF-8 such as a lone 0xff byte gives 0.
    if (size <= 0) {
      return false;
    }
    text.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(), length, text.data(), size);
  }
  text += L"\r\n";
  // WriteConsoleW may write fewer characters than asked. A zero count is treated as failure so the
  // loop cannot spin.
  for (std::size_t done = 0; done < text.size();) {
    DWORD written = 0;
    if (!::WriteConsoleW(output, text.data() + done, static_cast<DWORD>(text.size() - done),
                         &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}
