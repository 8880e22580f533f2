// Keys on the board, each frame: every key chord of the command table runs its command.
#include <imgui.h>

#include "app/app.h"
#include "app/command_table.h"

namespace pinwall {

void App::HandleKeyboard() {
    ImGuiIO& io = ImGui::GetIO();
    // While a note is edited its text field takes the keys (also before it has the focus). The
    // interface's "wants text" is last frame's: a field that a key closed then (Enter on a group's
    // name) is no longer active, and a Ctrl+S typed right after goes to the board.
    const bool typing = io.WantTextInput && ImGui::IsAnyItemActive();
    if (typing || EditingNote(Active().ui.notes) || !dialogs.queue.empty() || Active().ui.menu.open ||
        shortcutCapture >= 0)
        return;
    const uint8_t mods = (io.KeyCtrl ? kCtrl : 0) | (io.KeyShift ? kShift : 0) | (io.KeyAlt ? kAlt : 0);
    for (const Command& c : CommandTable())
        for (const KeyChord& k : EffectiveKeys(c))
            if (k.key != 0 && k.mods == mods && ImGui::IsKeyPressed(k.key, k.repeat)) RunCommand(*this, c.id);
}

}  // namespace pinwall
