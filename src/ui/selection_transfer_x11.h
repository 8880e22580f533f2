// Receiving the data of an X selection (the clipboard, a drag's XdndSelection): a conversion
// request answered by the owner within a time-out, large data in INCR chunks, every size bounded.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace pinwall {

enum class SelectionOutcome { kData, kRefused, kNoAnswer };

struct SelectionData {
    SelectionOutcome outcome = SelectionOutcome::kRefused;
    Atom type = None;
    int format = 0;
    std::vector<uint8_t> bytes;  // for format 32, the items as the longs Xlib returns
};

struct SelectionQuery {
    Display* display = nullptr;
    Window requestor = 0;  // a window of the display's own, selecting PropertyChangeMask
    Atom selection = None;
    Atom property = None;  // where the owner puts the data on the requestor
    Time time = CurrentTime;
    size_t maxBytes = 0;                           // a larger offer is refused
    std::chrono::milliseconds replyTimeout{1000};  // for the owner's answer
    std::chrono::milliseconds chunkTimeout{2000};  // for each INCR chunk
};

// Asks the selection's owner for the target and waits for the data. Other events stay queued.
// kNoAnswer when the owner did not answer in time; kRefused when it had no such data, or sent
// more than allowed or in a form that cannot be taken.
SelectionData ReceiveSelection(const SelectionQuery& request, Atom target);

}  // namespace pinwall
