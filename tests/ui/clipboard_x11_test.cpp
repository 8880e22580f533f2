// The clipboard against other X clients: xclip as the other program, and bare Xlib clients that
// own the selection without answering.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"
#include "platform/clipboard_uri_list.h"
#include "support/run_program.h"
#include "ui/clipboard.h"

// Last: Xlib's macros (None, Bool) clash with names in the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Handed to xclip unchanged, so that it connects to the same display as the test.
extern char** environ;

namespace pinwall {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Polls the condition until it holds or the time is up.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 10s) {
    // The condition is tried at least once, even with a limit of zero, and then about every 20 ms.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The test's own connection, for looking at the selection from outside.
struct TestDisplay {
    // Null when no server can be reached. The other methods need a connection, so tests that can't
    // rely on one check this first.
    Display* display = XOpenDisplay(nullptr);
    ~TestDisplay() {
        if (display) XCloseDisplay(display);
    }
    // Asks the server itself, so the answer doesn't depend on what the clipboard code believes. It
    // is None when nobody owns the selection.
    Window ClipboardOwner() const { return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)); }
    size_t MaxRequestBytes() const {
        // The extended size is 0 when the server lacks big requests, and then the ordinary limit
        // applies. Both count units of four bytes.
        long units = XExtendedMaxRequestSize(display);
        if (units == 0) units = XMaxRequestSize(display);
        return static_cast<size_t>(units) * 4;
    }
};

// xclip offering a file as a target. It serves in the foreground until it is killed.
class XclipOffer {
public:
    XclipOffer(const std::string& target, const std::string& file) {
        // Has to be read before xclip starts: the wait below recognises xclip by the owner being a
        // different window from this one.
        const Window before = test_.ClipboardOwner();
        // -quiet keeps xclip in the foreground. Otherwise it would fork and serve from a child,
        // and killing pid_ would not end the offer.
        std::vector<std::string> args = {"xclip", "-quiet", "-i", "-selection", "clipboard", "-t", target, file};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Looks xclip up in PATH. If it can't be started, pid_ is 0 and Owns() is false, which the
        // tests assert on right after construction.
        if (posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // xclip needs a moment to take the selection, so construction waits for it. The condition
        // also stores the owner it saw, which Owns() and the destructor compare with later.
        if (pid_ > 0) WaitUntil([&] { return (window_ = test_.ClipboardOwner()) != before && window_ != None; });
    }
    ~XclipOffer() {
        if (pid_ <= 0) return;
        // Kill and reap come before the wait for the server, which drops the ownership only once
        // xclip's connection is gone. A following test step would otherwise still see the old
        // owner.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // The server has seen it go when it no longer owns the selection.
        WaitUntil([&] { return test_.ClipboardOwner() != window_; });
    }
    bool Owns() const { return pid_ > 0 && window_ != None && test_.ClipboardOwner() == window_; }

private:
    TestDisplay test_;
    pid_t pid_ = 0;
    Window window_ = None;
};

// Without a target xclip asks for its default text. A failure is recorded but doesn't stop the
// test, which then goes on with whatever was printed.
std::string XclipOut(const std::string& target = "") {
    std::vector<std::string> args = {"-o", "-selection", "clipboard"};
    if (!target.empty()) args.insert(args.end(), {"-t", target});
    // The full path is needed because RunProgram doesn't search PATH.
    const auto result = test::RunProgram("/usr/bin/xclip", args, {}, 60);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// RGBA pixels whose every channel differs, so that a swap or flip shows.
std::vector<uint8_t> Gradient(int width, int height) {
    // For 5 x 3 the last pixel is (160, 120, 194, 142), so the values fit in a byte and alpha is
    // not opaque, which also shows a lost alpha channel.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60),
                                         static_cast<uint8_t>(200 - x - y), static_cast<uint8_t>(100 + x * 10 + y)});
    return pixels;
}

// A PNG whose pixel data is stored uncompressed, so that it is as large as its pixels.
std::vector<uint8_t> StoredPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> raw;
    // Each row takes a filter byte and four bytes per pixel: at a width of 3700 that is 14801
    // bytes.
    raw.reserve(static_cast<size_t>(width * 4 + 1) * height);
    // A fixed start value gives the same noise in every run.
    uint32_t state = 12345;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (uint32_t i = 0; i < width * 4; ++i) {
            state = state * 1664525u + 1013904223u;
            raw.push_back(static_cast<uint8_t>(state >> 24));
        }
    }
    // compressBound gives the room needed at worst, and compress2 then sets packedSize to what was
    // used. Level 0 stores the data without compressing it.
    uLongf packedSize = compressBound(raw.size());
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), raw.size(), 0) != Z_OK) return {};
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG numbers are written with the highest byte first.
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(static_cast<uint32_t>(data.size()));
        // Taken after the length is written, because the checksum covers the type and data but not
        // the length. It is an index rather than a pointer since the inserts may move the buffer.
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32(static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
    // Eight bits per channel and colour type 6, which is RGBA, then the standard compression and
    // filter methods and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// The type of the first answer to a request for the target, asked by a bare client.
std::string FirstAnswerType(const std::string& target) {
    TestDisplay test;
    Display* d = test.display;
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(d, "TEST_ANSWER", False);
    // The owner is asked to put its answer in the property on this window and to report with a
    // SelectionNotify event.
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, target.c_str(), False), property, window,
                      CurrentTime);
    XFlush(d);
    XEvent event;
    // Polling instead of blocking for the event means that an owner which never answers costs ten
    // seconds, not a hung test.
    const bool answered = WaitUntil([&] { return XCheckTypedWindowEvent(d, window, SelectionNotify, &event) == True; });
    // A property of None is how an owner refuses a target.
    if (!answered || event.xselection.property == None) return "";
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches the type without any data, and False leaves the property in place.
    // Deleting it would tell the owner of an INCR transfer to send the first chunk, so such a
    // transfer is begun here but never carried on.
    XGetWindowProperty(d, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    if (type == None) return "";
    char* name = XGetAtomName(d, type);
    std::string result = name;
    XFree(name);
    return result;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test's body from running, so the tests may rely on
        // DISPLAY being set.
        if (!getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    }
    test::TempDir dir;
};

TEST_F(Clipboard, TextPictureAndItemsWrittenAreReadByXclip) {
    const auto pixels = Gradient(5, 3);
    ClipboardContent content;
    // The length is given because the bytes contain a zero: a plain C string would end after
    // "items", 5 of the 11 bytes.
    content.items = Bytes(std::string("items\0bytes", 11));
    content.png = EncodePng(pixels.data(), 5, 3);
    content.text = "Grüße, 世界";
    ASSERT_TRUE(ClipboardWrite(content));

    EXPECT_EQ(XclipOut(), content.text);
    EXPECT_EQ(XclipOut("text/plain;charset=utf-8"), content.text);
    // ü and ß become FC and DF, and the two Chinese characters a question mark each. The literal
    // is split because an "e" right after \xDF would be read as another hex digit.
    EXPECT_EQ(XclipOut("STRING"),
              "Gr\xFC\xDF"
              "e, ??");
    EXPECT_EQ(Bytes(XclipOut("Pinwall.Items")), content.items);
    // xclip prints the names the owner lists, so this checks what is announced and not only what
    // is answered.
    const std::string targets = XclipOut("TARGETS");
    for (const char* name : {"TARGETS", "TIMESTAMP", "Pinwall.Items", "image/png", "UTF8_STRING"})
        EXPECT_NE(targets.find(name), std::string::npos) << name << " in " << targets;
    EXPECT_EQ(targets.find("text/uri-list"), std::string::npos);

    const auto png = Bytes(XclipOut("image/png"));
    // The PNG given is passed on byte for byte, not decoded and encoded again.
    EXPECT_EQ(png, content.png);
    const auto decoded = DecodePicture(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(std::vector<uint8_t>(decoded->pixels.begin(), decoded->pixels.end()), pixels);

    // Our own reads are answered while we own the selection.
    EXPECT_EQ(ClipboardReadText(), content.text);
    // These reads come from the process that owns the selection, so it has to answer its own
    // requests while it waits for them.
    EXPECT_EQ(ClipboardReadItems(), content.items);
    const auto picture = ClipboardReadPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->png, content.png);
    EXPECT_TRUE(ClipboardReadFiles().empty());
}

TEST_F(Clipboard, PixelsWithoutPngAreServedAsPngAndNothingElse) {
    const auto pixels = Gradient(4, 4);
    // Only pixels are given, so the PNG that xclip receives has to be made from them.
    ASSERT_TRUE(ClipboardWrite({.width = 4, .height = 4, .pixels = pixels}));
    const auto decoded = DecodePicture(Bytes(XclipOut("image/png")));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<uint8_t>(decoded->pixels.begin(), decoded->pixels.end()), pixels);
    const std::string targets = XclipOut("TARGETS");
    EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("Pinwall.Items"), std::string::npos) << targets;
    // Parts that aren't there read as an empty string for text and as no value for items.
    EXPECT_EQ(ClipboardReadText(), "");
    EXPECT_FALSE(ClipboardReadItems());
}

// A copied picture's PNG is offered at once while it is still being made: a program that asks for
// it meanwhile is answered once it is there. A copy with nothing for other programs still answers
// the list of targets.
TEST_F(Clipboard, APngStillBeingMadeIsOfferedAtOnceAndSentWhenDone) {
    auto late = std::make_shared<LateBytes>();
    ClipboardContent content;
    content.text = "note";
    content.latePng = late;
    ASSERT_TRUE(ClipboardWrite(content));
    const std::string targets = XclipOut("TARGETS");
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;

    auto asked = std::async(std::launch::async, [] { return XclipOut("image/png"); });
    EXPECT_EQ(XclipOut(), "note") << "the rest is served meanwhile";
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "answered before the PNG was there";
    const auto pixels = Gradient(6, 2);
    late->bytes = EncodePng(pixels.data(), 6, 2);
    late->done.store(true);
    WakeClipboardOwner();
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(Bytes(asked.get()), late->bytes);
    const auto picture = ClipboardReadPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->png, late->bytes);

    ASSERT_TRUE(ClipboardWrite(ClipboardContent{}));
    EXPECT_NE(XclipOut("TARGETS").find("TARGETS"), std::string::npos) << "owning, the list is answered";
}

TEST_F(Clipboard, ReadsWhatXclipOffers) {
    const auto pixels = Gradient(3, 2);
    const auto png = EncodePng(pixels.data(), 3, 2);
    ASSERT_TRUE(test::WriteBytes(dir / "a.png", std::string(png.begin(), png.end())));
    {
        XclipOffer offer("image/png", dir / "a.png");
        ASSERT_TRUE(offer.Owns());
        const auto picture = ClipboardReadPicture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->png, png);
        EXPECT_TRUE(picture->pixels.empty());
        EXPECT_EQ(ClipboardReadText(), "");
        EXPECT_TRUE(ClipboardReadFiles().empty());
    }
    const std::vector<std::string> paths = {"/tmp/with space/ä.png", "/srv/x#1.mp4"};
    ASSERT_TRUE(test::WriteBytes(dir / "list", "# files\r\n" + MakeUriList(paths) + "http://elsewhere/x\r\n"));
    {
        XclipOffer offer("text/uri-list", dir / "list");
        ASSERT_TRUE(offer.Owns());
        // Web addresses come along: they are downloaded like files.
        std::vector<std::string> listed = paths;
        listed.push_back("http://elsewhere/x");
        EXPECT_EQ(ClipboardReadFiles(), listed);
        EXPECT_FALSE(ClipboardReadPicture());
    }
    ASSERT_TRUE(test::WriteBytes(dir / "copied", "copy\nfile:///home/u/b.jpg"));
    {
        XclipOffer offer("x-special/gnome-copied-files", dir / "copied");
        ASSERT_TRUE(offer.Owns());
        EXPECT_EQ(ClipboardReadFiles(), std::vector<std::string>{"/home/u/b.jpg"});
    }
    ASSERT_TRUE(test::WriteBytes(dir / "text", "plain \xC3\xA9t\xC3\xA9"));
    {
        XclipOffer offer("UTF8_STRING", dir / "text");
        ASSERT_TRUE(offer.Owns());
        EXPECT_EQ(ClipboardReadText(), "plain \xC3\xA9t\xC3\xA9");
    }
    ASSERT_TRUE(test::WriteBytes(dir / "latin1", "caf\xE9"));
    {
        XclipOffer offer("STRING", dir / "latin1");
        ASSERT_TRUE(offer.Owns());
        EXPECT_EQ(ClipboardReadText(), "caf\xC3\xA9");
    }
}

TEST_F(Clipboard, BmpOfferedAloneIsDecoded) {
    // A 2 x 2 bottom-up 24-bit file: bottom row blue, white; top row red, green.
    std::vector<uint8_t> bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    // Pixels are stored as blue, green, red. A row of two takes 6 bytes and is padded to 8, so two
    // rows add 16 to the 54 bytes of headers, the 70 given as the file size.
    bmp.insert(bmp.end(), {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});
    ASSERT_TRUE(test::WriteBytes(dir / "a.bmp", std::string(bmp.begin(), bmp.end())));
    XclipOffer offer("image/bmp", dir / "a.bmp");
    ASSERT_TRUE(offer.Owns());
    const auto picture = ClipboardReadPicture();
    ASSERT_TRUE(picture);
    // Other formats come back the opposite way from a PNG: pixels filled and png empty.
    EXPECT_TRUE(picture->png.empty());
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 2);
    // The rows are now top first, red comes before blue, and alpha is 255, which the file didn't
    // contain: red, green, blue, white.
    EXPECT_EQ(picture->pixels,
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
}

TEST_F(Clipboard, LargePngGoesInChunksBothWays) {
    // 3700 rows of 14801 bytes make 54,763,700, just over the 52,428,800 checked below.
    const auto png = StoredPng(3700, 3700);
    const TestDisplay test;
    ASSERT_GT(png.size(), size_t{50} << 20);
    // Without this the transfer could fit in one request and the chunked path would go untested.
    ASSERT_GT(png.size(), test.MaxRequestBytes());  // cannot go in one request

    ASSERT_TRUE(ClipboardWrite({.png = png}));
    // INCR as the type announces a transfer in chunks.
    EXPECT_EQ(FirstAnswerType("image/png"), "INCR");
    // A short answer still goes out directly, even though the transfer asked for just before was
    // abandoned by its requester.
    EXPECT_EQ(FirstAnswerType("TARGETS"), "ATOM");
    EXPECT_TRUE(Bytes(XclipOut("image/png")) == png);

    ASSERT_TRUE(test::WriteBytes(dir / "big.png", std::string(png.begin(), png.end())));
    // Now the other direction: xclip has to send in chunks, and the read has to join them.
    XclipOffer offer("image/png", dir / "big.png");
    ASSERT_TRUE(offer.Owns());
    const auto picture = ClipboardReadPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->png.size(), png.size());
    EXPECT_TRUE(picture->png == png);
}

TEST_F(Clipboard, SequenceCountsOwnerChanges) {
    // The first write takes in whatever changes came before.
    ASSERT_TRUE(ClipboardWrite({.text = "first"}));
    const uint32_t first = ClipboardSequence();
    // 0 is what the sequence gives without a display, so a running clipboard must differ from it.
    EXPECT_NE(first, 0u);
    ASSERT_TRUE(ClipboardWrite({.text = "second"}));
    const uint32_t second = ClipboardSequence();
    EXPECT_EQ(second, first + 1);  // counted before the write returned, not later

    ASSERT_TRUE(test::WriteBytes(dir / "text", "from xclip"));
    XclipOffer offer("UTF8_STRING", dir / "text");
    ASSERT_TRUE(offer.Owns());
    // Another program's change reaches the clipboard code as an event at some later time, so it
    // has to be waited for, unlike our own writes.
    EXPECT_TRUE(WaitUntil([&] { return ClipboardSequence() != second; }));
    EXPECT_EQ(ClipboardReadText(), "from xclip");
    // One change of owner counts once, and reading adds nothing.
    EXPECT_EQ(ClipboardSequence(), second + 1);
}

// A client that owns the selection and never answers a request.
TEST_F(Clipboard, ReadsGiveUpOnAnOwnerThatDoesNotAnswer) {
    // Nothing in this test takes events from this connection, so requests sent to its window stay
    // unanswered.
    TestDisplay mute;
    ASSERT_TRUE(mute.display);
    const Window window = XCreateSimpleWindow(mute.display, DefaultRootWindow(mute.display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(mute.display, XInternAtom(mute.display, "CLIPBOARD", False), window, CurrentTime);
    // Makes sure the server has handled the ownership before the clipboard code asks over its own
    // connection.
    XSync(mute.display, False);
    ASSERT_EQ(mute.ClipboardOwner(), window);

    const auto start = Clock::now();
    EXPECT_EQ(ClipboardReadText(), "");
    EXPECT_FALSE(ClipboardReadPicture());
    EXPECT_TRUE(ClipboardReadFiles().empty());
    EXPECT_FALSE(ClipboardReadItems());
    // The limit is for the four reads together, so a single wait must be well below it.
    EXPECT_LT(Clock::now() - start, 20s);
    // Writing still works and takes the selection over.
    ASSERT_TRUE(ClipboardWrite({.text = "mine"}));
    EXPECT_EQ(XclipOut(), "mine");
}

// A client that starts an INCR transfer and then sends nothing.
TEST_F(Clipboard, ReadGivesUpOnAStalledChunkedTransfer) {
    TestDisplay stalled;
    ASSERT_TRUE(stalled.display);
    Display* d = stalled.display;
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), window, CurrentTime);
    // From here until the join only the owner thread uses this connection, so Xlib needs no
    // locking between threads.
    XSync(d, False);
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::thread owner([&] {
        const Atom incr = XInternAtom(d, "INCR", False);
        while (!done) {
            XEvent event;
            // This check returns at once when there is no request. The poll then sleeps for at
            // most 50 ms, so the thread soon notices that done was set.
            if (!XCheckTypedWindowEvent(d, window, SelectionRequest, &event)) {
                pollfd fd = {ConnectionNumber(d), POLLIN, 0};
                poll(&fd, 1, 50);
                continue;
            }
            const auto& request = event.xselectionrequest;
            // Xlib takes data of format 32 as an array of long, even where a long has 64 bits.
            const long size = 1000000;
            // A property of type INCR holding a size tells the reader to delete it and wait for
            // chunks. The loop handles only new requests, so no chunk ever follows.
            XChangeProperty(d, request.requestor, request.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.property = request.property;
            reply.time = request.time;
            // Without this event the reader would still be waiting for a first answer, which is
            // the case of the test before.
            XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(d);
            ++answered;
        }
    });
    const auto start = Clock::now();
    EXPECT_EQ(ClipboardReadText(), "");
    EXPECT_LT(Clock::now() - start, 20s);
    // Shows that the read got as far as a transfer that began and then stalled.
    EXPECT_GE(answered.load(), 1);
    // Has to come before the join, since the thread leaves its loop only when it sees this.
    done = true;
    owner.join();
}

TEST_F(Clipboard, EverythingFailsQuietlyWithoutADisplay) {
    // A stopped clipboard has to start anew on its next use, and that is when the missing DISPLAY
    // is noticed.
    StopClipboard();
    StopClipboard();  // twice is fine
    // Copied into a string because the pointer from getenv may no longer be valid after unsetenv.
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_FALSE(ClipboardWrite({.text = "x"}));
    EXPECT_EQ(ClipboardSequence(), 0u);
    EXPECT_EQ(ClipboardReadText(), "");
    EXPECT_FALSE(ClipboardReadPicture());
    EXPECT_FALSE(ClipboardReadItems());
    EXPECT_TRUE(ClipboardReadFiles().empty());
    // Stopping must also work after starts that failed.
    StopClipboard();
    // The environment belongs to the whole process, so later tests need it back. The checks above
    // don't end the test on failure, so this line is still reached.
    setenv("DISPLAY", display.c_str(), 1);
    // And it starts again once there is one.
    EXPECT_TRUE(ClipboardWrite({.text = "back"}));
    EXPECT_NE(ClipboardSequence(), 0u);
    // Read by another program, which proves that the selection was really taken again.
    EXPECT_EQ(XclipOut(), "back");
}

}  // namespace
}  // namespace pinwall
