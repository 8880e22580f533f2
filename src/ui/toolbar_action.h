// What the controls of the item toolbar asked for this frame: the commands of the table, in the
// order the controls were used, each with the value its control handed over.
#pragma once

#include <utility>
#include <vector>

#include "app/core/command_ids.h"

namespace pinwall {

struct ToolbarAction {
    std::vector<CommandRequest> requests;
};

inline void Ask(ToolbarAction& act, CommandId id, CommandValue value = {}) {
    act.requests.push_back({id, std::move(value)});
}

}  // namespace pinwall
