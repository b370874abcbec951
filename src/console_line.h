// Writing the tool's line to a Windows console as text.
#ifndef VR_RUNTIME_PATH_CONSOLE_LINE_H
#define VR_RUNTIME_PATH_CONSOLE_LINE_H

#include <string_view>

// When standard output is a console, writes line and a line end to it as text (the UTF-8 line as
// UTF-16, through WriteConsoleW), so that the console shows its characters whatever its code
// page. Returns false when the line did not reach the console whole that way: standard output
// is not a console, the line is not UTF-8, or the console refused the text; the caller then
// writes the bytes as they are.
bool WriteLineToConsole(std::string_view line);

#endif  // VR_RUNTIME_PATH_CONSOLE_LINE_H
