// What an editing command did: whether the board changed (the caller then marks it changed) and
// the status message to show, empty for none.
#pragma once

#include <string>

namespace pinwall {

struct EditResult {
    bool changed = false;
    std::string message;
};

}  // namespace pinwall
