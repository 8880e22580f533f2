/*
 * Narrows the selection to models and writes their view fields in place; reset borrows the orbit
 * controls' defaults, while the lock toggle gathers its models first so one decision covers them
 * all.
 */
#include "editing/model_view_commands.h"

#include "editing/model_view_controls.h"

namespace pinwall {

bool ApplyModelView(Board& board, const Selection& selection, ModelViewCommand command) {
    bool changed = false;
    for (Item* m : SelectedItems(board, selection)) {
        if (m->kind != ItemKind::Model) continue;
        switch (command) {
            case ModelViewCommand::Lit:
                m->shading = 0;
                break;
            case ModelViewCommand::Clay:
                m->shading = 1;
                break;
            case ModelViewCommand::Normals:
                m->shading = 2;
                break;
            case ModelViewCommand::Wireframe:
                // Flips per model, so a mixed selection stays mixed.
                m->wireframe = !m->wireframe;
                break;
            case ModelViewCommand::Turntable:
                m->turntable = !m->turntable;
                break;
            case ModelViewCommand::Reset:
                // Also skips the changed flag below, so resetting only locked models returns
                // false.
                if (m->viewLocked) continue;
                ResetModelView(*m);
                break;
        }
        changed = true;
    }
    return changed;
}

bool ToggleModelViewLock(Board& board, UndoHistory& history, const Selection& selection) {
    std::vector<Item*> models;
    for (Item* m : SelectedItems(board, selection))
        if (m->kind == ItemKind::Model) models.push_back(m);
    if (models.empty()) return false;
    // Read once before the loop writes: with the first locked and the second not, both end
    // unlocked.
    const bool lock = !models.front()->viewLocked;
    // Comes before the writes, so the step holds the old locks.
    PushUndo(history, board);
    for (Item* m : models) {
        m->viewLocked = lock;
        if (lock) m->turntable = false;
    }
    return true;
}

}  // namespace pinwall
