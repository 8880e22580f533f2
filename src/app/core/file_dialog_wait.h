// The file dialog a window has open: its run, and what happens with its answer. One at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace pinwall {

struct FileDialogWait {
    std::shared_ptr<FileDialogRun> run;  // null while no dialog is open
    std::function<void(std::vector<std::string>)> then;
    uint64_t tab = 0;  // the tab that asked
};

}  // namespace pinwall
