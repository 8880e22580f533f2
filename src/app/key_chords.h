// Chords as text: the names keys have in menus, help and settings.ini ("Ctrl+Shift+K", "Alt+1",
// "F1", "Del", "PgUp"), and the way back from such a text to the key and its modifiers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/command_table.h"

namespace pinwall {

// The key's own name ("K", "1", "F5", ",", "Left", "Num+"), "" for a key without one.
std::string KeyName(int key);

// Modifiers first, in the order Ctrl, Shift, Alt, then the key's name; "" for no key.
std::string ChordText(const KeyChord& chord);

// The chord a text names; none for an unknown key name, a repeated or unknown modifier, or a
// modifier without a key. Modifier names compare without regard to case.
std::optional<KeyChord> ParseChord(std::string_view text);

// Keys the board keeps for itself or that cannot stand alone: the modifiers, Space (held to pan).
bool ReservedKey(int key);

}  // namespace pinwall
