#pragma once

namespace pinwall {

// Which of the floating panels are open.
struct PanelState {
    bool viewsOpen = false;
    bool helpOpen = false;
    bool aboutOpen = false;
    double aboutOpenTime = -1;  // -1 while closed, so each opening animates
    bool settingsOpen = false;
    bool libraryOpen = false;
};

}  // namespace pinwall
