#include "platform/board_messages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <vector>

#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;
using test::WriteText;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Keeps every message it is given; accepts all but "no".
struct Inbox {
    // Guards messages, because the handler runs while the test's own thread is blocked inside a
    // send.
    std::mutex mutex;
    std::vector<std::string> messages;

    // The returned function keeps a pointer to this Inbox, so the Inbox must outlive the listener
    // that holds it.
    std::function<bool(std::string)> Handler() {
        return [this](std::string text) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(text);
            // A refused "no" has already been stored, so it still counts among the taken messages.
            return text != "no";
        };
    }
    // Returns a copy made under the lock, so callers can compare it without holding the mutex.
    std::vector<std::string> Taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
};

// A plain client socket connected to path, with a generous receive time-out as a safety net.
int ConnectRaw(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies no terminator and checks no length: the zeroed address supplies the final zero, so
    // path must be shorter than sun_path.
    std::memcpy(address.sun_path, path.data(), path.size());
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Builds an 8-byte header, tag then length, both with the high byte first, followed by the body.
// Length 5 becomes 00 00 00 05. The length is passed apart from the body so that a test can make
// the two disagree.
std::string Frame(uint32_t tag, uint32_t length, const std::string& body) {
    std::string frame;
    for (uint32_t value : {tag, length})
        for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((value >> shift) & 0xFF);
    return frame + body;
}

// Sends the bytes, ends the writing side and returns everything the listener answers until it closes.
std::string Exchange(const std::string& path, const std::string& bytes) {
    const int fd = ConnectRaw(path);
    if (fd < 0) return "(no connection)";
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE would
    // end the whole test process.
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    // Ending the writing side lets the listener see that a short frame is over, instead of waiting
    // for more bytes until its time-out.
    shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[16];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
    // A listener that drops a frame with bytes still unread resets the connection: that is a close too.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) answer += "(timed out)";
    close(fd);
    return answer;
}

// Member order matters: runtimeEnv reads runtime.path, so runtime comes first. Listeners are
// locals of the test bodies and are therefore destroyed before the inbox they write to.
struct BoardMessagesTest : testing::Test {
    ScratchFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path};
    Inbox inbox;
};

TEST_F(BoardMessagesTest, MessagesArriveWholeAndTheAnswerIsTheHandlers) {
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    const std::string path = BoardMessageSocketPath(*listener);
    // The explicit count of 9 keeps the embedded zero byte; without it the string would end after
    // "tab".
    const std::string withZero("tab\0file\n", 9);
    const std::string large(3u << 20, 'x');  // far more than a socket buffer holds
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {{"/tmp/board.tab", true}, {withZero, true}, {"", true}, {large, true}, {"no", false}};
    // A true result is the handler's answer, so the message is in the inbox by then and the order
    // matches cases. The false for "no" could also come from a failed send, which is why the inbox
    // is compared afterwards.
    for (const Case& c : cases) EXPECT_EQ(SendToBoardWindow(path, c.text), c.accepted) << c.text.substr(0, 20);
    const std::vector<std::string> got = inbox.Taken();
    ASSERT_EQ(got.size(), std::size(cases));
    // Comparing inside EXPECT_TRUE keeps the 3 MiB text out of the failure output.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == cases[i].text) << i;
}

TEST_F(BoardMessagesTest, SocketIsPrivateUniqueAndGoneWhenStopped) {
    const mode_t oldMask = umask(0);  // the file must not depend on the process umask
    auto first = ListenForBoardMessages(inbox.Handler());
    auto second = ListenForBoardMessages(inbox.Handler());
    umask(oldMask);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string path = BoardMessageSocketPath(*first);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(path.rfind(runtime.path + "pinwall-" + std::to_string(getpid()) + "-", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 5), ".sock");
    // Both listeners share the process id, so the part of the name after it has to differ.
    EXPECT_NE(BoardMessageSocketPath(*second), path);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask drops the file-type bits but keeps the set-id and sticky bits, so those must be
    // clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const auto start = Clock::now();
    StopBoardMessages(*first);
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(SendToBoardWindow(path, "late"));
    StopBoardMessages(*first);  // a second stop does nothing

    const std::string secondPath = BoardMessageSocketPath(*second);
    EXPECT_TRUE(SendToBoardWindow(secondPath, "still there"));
    // Destroying a listener that was never stopped must also remove its socket file.
    second.reset();
    EXPECT_NE(lstat(secondPath.c_str(), &st), 0);
}

TEST_F(BoardMessagesTest, RuntimeFolderMustBeAbsolute) {
    // Overrides the fixture's value for the rest of this test; a relative folder is passed over in
    // favour of /tmp, as is an unset one below.
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/folder");
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(BoardMessageSocketPath(*listener).rfind("/tmp/pinwall-", 0), 0u);
    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    auto other = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(BoardMessageSocketPath(*other).rfind("/tmp/pinwall-", 0), 0u);
}

// The name holds a counter, so the next listener's name is known: a leftover socket of ours under
// it is replaced, any other file is left alone and the listener fails.
TEST_F(BoardMessagesTest, LeftoverSocketIsReplacedOtherFilesAreNot) {
    auto probe = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(probe, nullptr);
    const std::string probePath = BoardMessageSocketPath(*probe);
    const std::string prefix = probePath.substr(0, probePath.rfind('-') + 1);
    // stoul stops at the dot, so "7.sock" yields 7. The plain file then takes number 8 and the
    // stale socket number 9.
    const unsigned n = static_cast<unsigned>(std::stoul(probePath.substr(prefix.size())));
    const std::string plainFile = prefix + std::to_string(n + 1) + ".sock";
    const std::string staleSocket = prefix + std::to_string(n + 2) + ".sock";
    WriteText(plainFile, "not a socket");
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, staleSocket.data(), staleSocket.size());
    // bind alone creates the socket file; nothing ever listens on it.
    ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(stale);  // the file stays, as after a crash

    // The failed attempt still uses up number n + 1, so the next listener tries n + 2 and meets
    // the stale socket.
    EXPECT_EQ(ListenForBoardMessages(inbox.Handler()), nullptr);
    EXPECT_EQ(test::ReadText(plainFile), "not a socket");
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(BoardMessageSocketPath(*listener), staleSocket);
    EXPECT_TRUE(SendToBoardWindow(staleSocket, "fresh"));
}

TEST_F(BoardMessagesTest, MalformedFramesAreDroppedUnanswered) {
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    const std::string path = BoardMessageSocketPath(*listener);
    const std::string cases[] = {
        Frame(0x56454C42, 5, "hello"),                      // wrong tag
        Frame(kBoardMessageTag, (16u << 20) + 1, "hello"),  // longer than any message may be
        Frame(kBoardMessageTag, 10, "hello"),               // ends early
        Frame(kBoardMessageTag, 5, "").substr(0, 6),        // not even a whole header
    };
    // An empty answer rules out a reply, a time-out and a refused connection at once. The last
    // case sends only 6 of the 8 header bytes.
    for (const std::string& frame : cases) EXPECT_EQ(Exchange(path, frame), "") << testing::PrintToString(frame);
    EXPECT_TRUE(inbox.Taken().empty());
    // The same listener must still serve a good frame after the bad ones; the single byte 1 means
    // accepted.
    EXPECT_EQ(Exchange(path, Frame(kBoardMessageTag, 5, "hello")), std::string(1, '\1'));
    EXPECT_EQ(inbox.Taken(), std::vector<std::string>{"hello"});
}

TEST_F(BoardMessagesTest, SenderGivesUpOnAHangingReceiver) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto listener = ListenForBoardMessages([released](std::string) {
        released.wait();
        return true;
    });
    ASSERT_NE(listener, nullptr);
    const auto start = Clock::now();
    EXPECT_FALSE(SendToBoardWindow(BoardMessageSocketPath(*listener), "anyone there?"));
    const double waited = SecondsSince(start);
    // The lower bound shows that the sender really waited for an answer instead of failing at
    // once; the upper one leaves room for a slow machine.
    EXPECT_GT(waited, 2.9);
    EXPECT_LT(waited, 6.0);
    // Must run before the listener is destroyed, or its handler would still be blocked. The checks
    // since the send are EXPECTs, so a failure does not skip this line.
    release.set_value();
}

TEST_F(BoardMessagesTest, SilentPeerIsDroppedAfterTheTimeOut) {
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    const std::string path = BoardMessageSocketPath(*listener);
    const int silent = ConnectRaw(path);
    ASSERT_GE(silent, 0);
    const auto start = Clock::now();
    char byte;
    // recv gives 0 for an orderly close, whereas the client's own time-out would give -1.
    EXPECT_EQ(recv(silent, &byte, 1, 0), 0);  // closed by the listener, not by our 10 s safety net
    close(silent);
    EXPECT_LT(SecondsSince(start), 6.0);
    EXPECT_TRUE(SendToBoardWindow(path, "next"));
}

// Senders that connect and say nothing, or stop halfway through a frame, hold up nobody: a tab
// handed over meanwhile arrives at once, and a frame sent a byte at a time beside them arrives whole.
TEST_F(BoardMessagesTest, HalfOpenSendersDoNotHoldUpOthers) {
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    const std::string path = BoardMessageSocketPath(*listener);
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
        const int fd = ConnectRaw(path);
        ASSERT_GE(fd, 0);
        if (i % 2) {
            const std::string part = Frame(kBoardMessageTag, 100, "half");
            ASSERT_EQ(send(fd, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
        }
        idle.push_back(fd);
    }
    const int slow = ConnectRaw(path);
    ASSERT_GE(slow, 0);
    const std::string frame = Frame(kBoardMessageTag, 4, "slow");
    ASSERT_EQ(send(slow, frame.data(), 3, MSG_NOSIGNAL), 3);

    const auto start = Clock::now();
    EXPECT_TRUE(SendToBoardWindow(path, "tab"));
    EXPECT_LT(SecondsSince(start), 1.5);
    ASSERT_EQ(send(slow, frame.data() + 3, frame.size() - 3, MSG_NOSIGNAL), static_cast<ssize_t>(frame.size() - 3));
    char reply = 0;
    EXPECT_EQ(recv(slow, &reply, 1, 0), 1);
    EXPECT_EQ(reply, 1);
    close(slow);
    for (int fd : idle) close(fd);
    EXPECT_EQ(inbox.Taken(), (std::vector<std::string>{"tab", "slow"}));
}

TEST_F(BoardMessagesTest, SendRefusesAnythingButASocketOfTheUser) {
    auto listener = ListenForBoardMessages(inbox.Handler());
    ASSERT_NE(listener, nullptr);
    const std::string socketPath = BoardMessageSocketPath(*listener);
    WriteText(runtime / "plain", "x");
    // The link leads to a live socket, so its refusal shows that the path itself is examined and
    // not only its target.
    ASSERT_EQ(symlink(socketPath.c_str(), (runtime / "link").c_str()), 0);
    const std::string cases[] = {runtime / "missing",        runtime / "plain", runtime.path, runtime / "link", "",
                                 "/" + std::string(200, 'a')};
    for (const std::string& path : cases) {
        const auto start = Clock::now();
        EXPECT_FALSE(SendToBoardWindow(path, "hello")) << path;
        EXPECT_LT(SecondsSince(start), 1.0) << path;
    }
    // The socket is a working one here, so only the size, one byte over the limit, can cause the
    // refusal.
    EXPECT_FALSE(SendToBoardWindow(socketPath, std::string(kMaxBoardMessageBytes + 1, 'x')));
    EXPECT_TRUE(inbox.Taken().empty());
}

}  // namespace
}  // namespace pinwall
