// Messages between board windows of the same user (a dragged tab handed to another window).
// Each board window listens on a Unix socket of its own; a sender connects, writes one framed
// message and waits a bounded time for a one-byte answer. What arrives is untrusted.
//
// On the wire: the tag 0x56454C41 ("VELA") as 4 big-endian bytes, the length as a big-endian
// 32-bit number, then that many bytes. The answer is one byte: 1 accepted, 0 refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pinwall {

inline constexpr uint32_t kBoardMessageTag = 0x56454C41;
inline constexpr size_t kMaxBoardMessageBytes = 16u << 20;
// How long a sender waits for the whole exchange, and a listener for a message to arrive.
inline constexpr int kBoardMessageTimeoutMs = 3000;

// A listening socket and the thread that serves it. Destroying it (or StopBoardMessages)
// stops the thread at once and removes the socket file. It must not be destroyed from inside
// its own onMessage.
struct BoardMessageListener;

// Listens on $XDG_RUNTIME_DIR/pinwall-<pid>-<n>.sock (/tmp when the variable is unset or not an
// absolute path), a socket only its user may use (mode 0600, and the peer's user is checked).
// Several senders are served at once, each within its own time limit, so a slow or silent one holds
// up no other; when too many are connected, the one that has waited longest is dropped.
// onMessage runs on the listener thread, one message at a time, and says whether the message
// was accepted; it must answer quickly, since the sender gives up after kBoardMessageTimeoutMs.
// Null when the socket cannot be set up.
std::shared_ptr<BoardMessageListener> ListenForBoardMessages(std::function<bool(std::string)> onMessage);

std::string BoardMessageSocketPath(const BoardMessageListener& listener);

// Stops the thread and removes the socket file; later calls do nothing.
void StopBoardMessages(BoardMessageListener& listener);

// Sends the bytes to the board window listening at socketPath. The path must name a socket of
// the same user. True only when the receiver accepted them within kBoardMessageTimeoutMs.
bool SendToBoardWindow(const std::string& socketPath, std::string_view bytes);

}  // namespace pinwall
