// Questions to the user: a first-in, first-out queue of modal dialogs with two or three buttons.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pinwall {

struct DialogRequest {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // the answer is a label's index in this list
    int defaultIndex = 0;
    std::function<void(int)> onChosen;
};

struct DialogState {
    std::deque<DialogRequest> queue;  // only the first is shown
    double openTime = -1;             // when the first request was shown
};

// Left to right: the "Don't" buttons, the others in their order except the default, the default last.
std::vector<int> DialogButtonOrder(const DialogRequest& d);
// Escape: the index of the (last) button labelled "Cancel", or -1.
int DialogEscapeChoice(const DialogRequest& d);
// Ctrl+D / Alt+D: the last button whose label begins with "Don't", or -1.
int DialogDontChoice(const DialogRequest& d);
bool IsDontLabel(const std::string& label);

}  // namespace pinwall
