// settings.ini: reading, writing and the file in the application-data folder.
#pragma once

#include <string>
#include <string_view>

#include "formats/settings.h"

namespace pinwall {

// Applies every recognised "key = value" line of the text to the record; values are clamped to
// their ranges, and lines that do not parse leave their setting as it was.
void ParseSettings(std::string_view text, Settings& settings);

// The whole file text: the header line, then every key in its fixed order, then the user's own
// keys under "[keys]", one "command = chord" line each.
std::string SerializeSettings(const Settings& settings);

// Reads settings.ini from the application-data folder. False (record unchanged) when there is
// no such folder or the file cannot be read.
bool LoadSettings(Settings& settings);

// Replaces settings.ini atomically. False when the folder is unknown or the write failed.
bool SaveSettings(const Settings& settings);

}  // namespace pinwall
