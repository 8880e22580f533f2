#include "app/core/window_title.h"

namespace pinwall {

std::string WindowTitle(const std::string& boardTitle, bool dirty) {
    std::string title = boardTitle;
    if (dirty) title += " \xE2\x80\xA2";  // space, U+2022
    title += "  \xE2\x80\x94  Pinwall";   // two spaces, U+2014, two spaces
    return title;
}

}  // namespace pinwall
