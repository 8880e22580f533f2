/*
 * Answers questions about a dialog's buttons from their labels alone, giving indices into the
 * request so that drawing and keys agree on them.
 */
#include "ui/dialog_queue.h"

namespace pinwall {

bool IsDontLabel(const std::string& label) { return label.rfind("Don't", 0) == 0; }

std::vector<int> DialogButtonOrder(const DialogRequest& d) {
    // Buttons labelled "Don't" come first, the others next and a valid default last: "Save",
    // "Don't save", "Cancel" with default 0 gives 1, 2, 0.
    std::vector<int> order;
    const int n = static_cast<int>(d.buttons.size());
    for (int i = 0; i < n; ++i)
        if (IsDontLabel(d.buttons[i]) && i != d.defaultIndex) order.push_back(i);
    for (int i = 0; i < n; ++i)
        if (!IsDontLabel(d.buttons[i]) && i != d.defaultIndex) order.push_back(i);
    if (d.defaultIndex >= 0 && d.defaultIndex < n) order.push_back(d.defaultIndex);
    return order;
}

int DialogEscapeChoice(const DialogRequest& d) {
    // -1 means no such button; with several, the last one wins.
    int found = -1;
    for (int i = 0; i < static_cast<int>(d.buttons.size()); ++i)
        if (d.buttons[i] == "Cancel") found = i;
    return found;
}

int DialogDontChoice(const DialogRequest& d) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(d.buttons.size()); ++i)
        if (IsDontLabel(d.buttons[i])) found = i;
    return found;
}

}  // namespace pinwall
