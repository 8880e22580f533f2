// Reading a window's X property in window tests.
#pragma once

#include <string>

namespace pinwall::test {

// A 32-bit CARDINAL property of the window (an id as xdotool prints it), read in one request;
// -1 when the window or the property is missing.
long ReadCardinalProperty(const std::string& window, const char* name);

// Sets a 32-bit CARDINAL property on the window; the server has done it when this returns.
void WriteCardinalProperty(const std::string& window, const char* name, long value);

}  // namespace pinwall::test
