#pragma once

#include <string>

namespace pinwall {

// "<board title> •  —  Pinwall": the dot marks unsaved changes.
std::string WindowTitle(const std::string& boardTitle, bool dirty);

}  // namespace pinwall
