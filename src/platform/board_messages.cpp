#include "platform/board_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace pinwall {

struct BoardMessageListener {
    std::function<bool(std::string)> onMessage;
    std::string path;
    int listenFd = -1;
    int stopRead = -1;  // the thread's wake-up pipe: a byte written to stopWrite ends it
    int stopWrite = -1;
    bool bound = false;  // the socket file at path is ours (dev and ino say which)
    dev_t dev = 0;
    ino_t ino = 0;
    std::thread thread;
    std::mutex stopMutex;
    bool stopped = false;

    ~BoardMessageListener() { StopBoardMessages(*this); }
};

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<unsigned> gListenerCount{0};

Clock::time_point DeadlineIn(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class Wait { Ready, TimedOut, Stopped, Failed };

// Waits until fd is ready for events, the deadline passes or stopFd (when >= 0) becomes readable.
Wait WaitFor(int fd, short events, Clock::time_point deadline, int stopFd) {
    while (true) {
        pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int rc = poll(fds, stopFd >= 0 ? 2 : 1, RemainingMs(deadline));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return Wait::Failed;
        if (stopFd >= 0 && fds[1].revents) return Wait::Stopped;
        if (fds[0].revents) return Wait::Ready;  // errors and hang-ups show in the read or write
        if (RemainingMs(deadline) == 0) return Wait::TimedOut;
    }
}

// Reads exactly size bytes from a non-blocking socket; false on end of stream, error, time-out or stop.
bool ReadExactly(int fd, char* data, size_t size, Clock::time_point deadline, int stopFd) {
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (WaitFor(fd, POLLIN, deadline, stopFd) != Wait::Ready) return false;
    }
    return true;
}

// Writes all bytes to a non-blocking socket without ever raising SIGPIPE.
bool WriteAll(int fd, const char* data, size_t size, Clock::time_point deadline, int stopFd) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        if (WaitFor(fd, POLLOUT, deadline, stopFd) != Wait::Ready) return false;
    }
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
           cred.uid == getuid();
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool IsOwnSocket(const struct stat& st) { return S_ISSOCK(st.st_mode) && st.st_uid == getuid(); }

uint32_t ReadBigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteBigEndian32(uint32_t value, unsigned char* p) {
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

// One sender being served: the frame is read as it arrives, then the one-byte answer is written.
// Each connection has its own deadline, so a slow or silent sender holds up no other.
struct Connection {
    int fd = -1;
    Clock::time_point deadline;
    unsigned char header[8] = {};
    size_t headerBytes = 0;
    uint32_t length = 0;
    std::string body;  // grows with what arrives, never to more than the header's length
    bool answering = false;
    char reply = 0;
};

// At most this many senders are served at once.
constexpr size_t kMaxConnections = 32;
constexpr size_t kReadChunk = 64 * 1024;

enum class Step { Going, Done };

// Reads what has arrived; hands a whole frame to the handler and turns to answering.
Step ReadSome(BoardMessageListener& listener, Connection& c) {
    while (true) {
        const bool inHeader = c.headerBytes < sizeof c.header;
        const size_t have = c.body.size();
        const size_t want = inHeader ? sizeof c.header - c.headerBytes : std::min<size_t>(c.length - have, kReadChunk);
        if (!inHeader) c.body.resize(have + want);
        char* into = inHeader ? reinterpret_cast<char*>(c.header) + c.headerBytes : c.body.data() + have;
        const ssize_t n = want == 0 ? 0 : recv(c.fd, into, want, 0);
        const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
        if (inHeader)
            c.headerBytes += got;
        else
            c.body.resize(have + got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Step::Going : Step::Done;
        }
        if (want != 0 && n == 0) return Step::Done;  // the sender left before the frame was whole
        if (c.headerBytes < sizeof c.header) continue;
        if (inHeader) {
            c.length = ReadBigEndian32(c.header + 4);
            if (ReadBigEndian32(c.header) != kBoardMessageTag || c.length > kMaxBoardMessageBytes) return Step::Done;
        }
        if (c.body.size() < c.length) continue;
        bool accepted = false;
        try {
            accepted = listener.onMessage && listener.onMessage(std::move(c.body));
        } catch (...) {
            accepted = false;
        }
        c.body = {};
        c.reply = accepted ? 1 : 0;
        c.answering = true;
        // A handler that took its time does not eat into the answer's own.
        c.deadline = DeadlineIn(kBoardMessageTimeoutMs);
        return Step::Going;
    }
}

Step Answer(Connection& c) {
    while (true) {
        const ssize_t n = send(c.fd, &c.reply, 1, MSG_NOSIGNAL);
        if (n == 1) return Step::Done;
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Step::Going : Step::Done;
    }
}

// Takes every waiting sender. When the table is full, the sender that has waited longest gives
// way: an honest sender needs a few milliseconds, so only senders that hang about can be pushed out.
void Accept(BoardMessageListener& listener, std::vector<Connection>& connections) {
    while (true) {
        const int fd = accept4(listener.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: the connection stays pending, so pause instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                pollfd stop{listener.stopRead, POLLIN, 0};
                poll(&stop, 1, 100);
            }
            return;
        }
        if (!PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        if (connections.size() >= kMaxConnections) {
            auto oldest =
                std::min_element(connections.begin(), connections.end(),
                                 [](const Connection& a, const Connection& b) { return a.deadline < b.deadline; });
            close(oldest->fd);
            connections.erase(oldest);
        }
        Connection c;
        c.fd = fd;
        c.deadline = DeadlineIn(kBoardMessageTimeoutMs);
        connections.push_back(std::move(c));
    }
}

void Serve(BoardMessageListener* listener) {
    std::vector<Connection> connections;
    std::vector<pollfd> fds;
    while (true) {
        fds.clear();
        fds.push_back({listener->stopRead, POLLIN, 0});
        fds.push_back({listener->listenFd, POLLIN, 0});
        auto soonest = Clock::time_point::max();
        for (const Connection& c : connections) {
            fds.push_back({c.fd, static_cast<short>(c.answering ? POLLOUT : POLLIN), 0});
            soonest = std::min(soonest, c.deadline);
        }
        const int timeout = connections.empty() ? -1 : RemainingMs(soonest);
        const int rc = poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR) break;
        if (rc > 0 && fds[0].revents) break;

        std::vector<bool> finished(connections.size(), false);
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            const short events = rc > 0 ? fds[i + 2].revents : 0;
            if (events) finished[i] = (c.answering ? Answer(c) : ReadSome(*listener, c)) == Step::Done;
            if (!finished[i] && RemainingMs(c.deadline) == 0) finished[i] = true;
        }
        size_t kept = 0;
        for (size_t i = 0; i < connections.size(); ++i) {
            if (finished[i]) {
                close(connections[i].fd);
                continue;
            }
            if (kept != i) connections[kept] = std::move(connections[i]);
            ++kept;
        }
        connections.resize(kept);
        if (rc > 0 && fds[1].revents) Accept(*listener, connections);
    }
    for (const Connection& c : connections) close(c.fd);
}

std::string RuntimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/') return "/tmp";
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == "/" ? "" : path;
}

}  // namespace

std::shared_ptr<BoardMessageListener> ListenForBoardMessages(std::function<bool(std::string)> onMessage) {
    auto listener = std::make_shared<BoardMessageListener>();
    listener->onMessage = std::move(onMessage);
    listener->path = RuntimeFolder() + "/pinwall-" + std::to_string(getpid()) + "-" +
                     std::to_string(gListenerCount.fetch_add(1)) + ".sock";
    sockaddr_un address;
    if (!FillAddress(listener->path, address)) return nullptr;

    // A file of this name is left over from an earlier process with the same id; only our own
    // socket is taken away, anything else means the name is not ours to use.
    struct stat st;
    if (lstat(listener->path.c_str(), &st) == 0) {
        if (!IsOwnSocket(st) || unlink(listener->path.c_str()) != 0) return nullptr;
    } else if (errno != ENOENT) {
        return nullptr;
    }

    listener->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener->listenFd < 0) return nullptr;
    // On Linux the file that bind creates takes the socket's own mode (less the umask), so the
    // file is never open to others, whatever the process umask is meanwhile.
    if (fchmod(listener->listenFd, S_IRUSR | S_IWUSR) != 0) return nullptr;
    if (bind(listener->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return nullptr;
    if (lstat(listener->path.c_str(), &st) != 0 || !IsOwnSocket(st)) return nullptr;
    listener->bound = true;
    listener->dev = st.st_dev;
    listener->ino = st.st_ino;
    // The umask may have taken owner bits away; set exactly 0600.
    if ((st.st_mode & 07777) != (S_IRUSR | S_IWUSR) && chmod(listener->path.c_str(), S_IRUSR | S_IWUSR) != 0)
        return nullptr;
    if (listen(listener->listenFd, 64) != 0) return nullptr;

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    listener->stopRead = pipeFds[0];
    listener->stopWrite = pipeFds[1];
    try {
        listener->thread = std::thread(Serve, listener.get());
    } catch (...) {
        return nullptr;
    }
    return listener;
}

std::string BoardMessageSocketPath(const BoardMessageListener& listener) { return listener.path; }

void StopBoardMessages(BoardMessageListener& listener) {
    std::lock_guard<std::mutex> lock(listener.stopMutex);
    if (listener.stopped) return;
    listener.stopped = true;
    // Remove the name first so that no new sender finds it, then end the thread.
    struct stat st;
    if (listener.bound && lstat(listener.path.c_str(), &st) == 0 && st.st_dev == listener.dev &&
        st.st_ino == listener.ino)
        unlink(listener.path.c_str());
    if (listener.thread.joinable()) {
        const char byte = 1;
        while (write(listener.stopWrite, &byte, 1) < 0 && errno == EINTR) {}
        listener.thread.join();
    }
    for (int* fd : {&listener.listenFd, &listener.stopRead, &listener.stopWrite}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

bool SendToBoardWindow(const std::string& socketPath, std::string_view bytes) {
    if (bytes.size() > kMaxBoardMessageBytes) return false;
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) return false;
    // The path comes from another program's window: it must be a socket of this user.
    struct stat st;
    if (lstat(socketPath.c_str(), &st) != 0 || !IsOwnSocket(st)) return false;

    const auto deadline = DeadlineIn(kBoardMessageTimeoutMs);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = false;
    while (true) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            ok = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t length = sizeof error;
            ok = WaitFor(fd, POLLOUT, deadline, -1) == Wait::Ready &&
                 getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            break;
        }
        // EAGAIN: the listener's queue is full while it serves another sender; try again shortly.
        if (errno != EAGAIN || RemainingMs(deadline) == 0) break;
        poll(nullptr, 0, std::min(20, RemainingMs(deadline)));
    }
    if (ok) {
        unsigned char header[8];
        WriteBigEndian32(kBoardMessageTag, header);
        WriteBigEndian32(static_cast<uint32_t>(bytes.size()), header + 4);
        char reply = 0;
        ok = PeerIsSameUser(fd) && WriteAll(fd, reinterpret_cast<const char*>(header), sizeof header, deadline, -1) &&
             WriteAll(fd, bytes.data(), bytes.size(), deadline, -1) && ReadExactly(fd, &reply, 1, deadline, -1) &&
             reply == 1;
    }
    close(fd);
    return ok;
}

}  // namespace pinwall
