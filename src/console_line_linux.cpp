#include "console_line.h"

// A Linux terminal shows the UTF-8 bytes as they are: the line goes out as on any other output.
bool WriteLineToConsole(std::string_view /*line*/) { return false; }
