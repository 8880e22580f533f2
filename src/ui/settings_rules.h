// The settings window's rules that need no drawing: its height, the largest-side rounding, the
// palette-column choices, the reset to defaults and the board font shown as chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/settings.h"

namespace pinwall {

// min(860 s, window height - 70 s).
float SettingsWindowHeight(float windowH, float s);

// The slider's value for "Largest side": the nearest multiple of 256 within 1024..8192.
int32_t RoundImageSide(float value);

// The palette "Columns" choices: "Auto (wrap)", "1" ... "6", "8", standing for 0, 1 ... 6, 8.
inline constexpr int kColumnChoices = 8;
int32_t ColumnChoiceValue(int index);
const char* ColumnChoiceLabel(int index);
// The choice shown for a stored value: values without a choice of their own show "Auto (wrap)".
int ColumnChoiceOf(int32_t value);

// Every setting back to its default except the author name and the file association switch.
void ResetSettings(Settings& settings);

// The board font the settings window shows as chosen: the stored one when it is among the loaded
// fonts (the interface font first), else the first of them, which is what the board then uses.
std::string ShownBoardFont(const std::string& stored, const std::vector<std::string>& loaded);

}  // namespace pinwall
