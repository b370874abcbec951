// Writing the tool's line to a console as text, where a console needs it.
#ifndef VR_RUNTIME_PATH_CONSOLE_LINE_H
#define VR_RUNTIME_PATH_CONSOLE_LINE_H

#include <string_view>

// On Windows, when standard output is a console, writes line and a line end to it as text (the
// UTF-8 line as UTF-16, through WriteConsoleW), so that the console shows its characters whatever
// its code page. Returns false when the line did not reach a console whole that way: standard
// output is not a console, the line is not UTF-8, the console refused the text, or the system
// (Linux) has no such console; the caller then writes the bytes as they are.
bool WriteLineToConsole(std::string_view line);

#endif  // VR_RUNTIME_PATH_CONSOLE_LINE_H
