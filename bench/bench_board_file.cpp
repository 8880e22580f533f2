// Saving and reopening a board of 200 pictures (about 400 MB) against moving the same number of
// bytes to and from the same disk in the same run, with the peak memory of each step.
//  - Write: SerializeBoard + WriteFileAtomic, as the save job does, against WriteFileAtomic of a
//    buffer of the board file's size.
//  - Read: ReadWholeFile + ParseBoard (which decodes every picture), as opening does, against
//    ReadWholeFile of that buffer's file, and against reading and decoding the 200 picture files
//    with the same decoder. Every read starts with the file dropped from the page cache.
//  - Memory: the growth of the resident set during one save and one reopen, each run in a forked
//    child, and the peak of this process.
//  - Fresh memory: how fast this machine hands out and fills new pages, since saving and opening
//    both fill buffers of the board's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "board/board.h"
#include "board/item.h"
#include "formats/board_file.h"
#include "import/picture_import.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace {

using pinwall::bench::Clock;
using pinwall::bench::DiskTempFolder;
using pinwall::bench::PeakRssMiB;
using pinwall::bench::SecondsBetween;

// With kColumns at 20, the 200 pictures fill a grid of 10 full rows. The centring of the camera
// divides the two, so a count that is not a multiple of the columns would leave the last row out
// of that sum.
constexpr int kPictures = 200;
// 910 x 910 pixels of colour noise make a JPEG of about 2 MB at this quality; JPEG because the
// encoder is fast enough to make 200 of them in a few seconds.
constexpr int kSide = 910;
constexpr int kQuality = 95;
constexpr int kColumns = 20;

// Decimal megabytes, used for file sizes and MB/s, while the memory figures are in MiB:
// 400,000,000 bytes are 400.0 MB here but 381.5 MiB there.
double Mb(double bytes) { return bytes / 1e6; }

// The resident set now, KiB.
long CurrentRssKiB() {
    // The second field of statm is the resident page count. It comes in pages, so 100 pages of
    // 4096 bytes give 100 * 4 = 400 KiB. A file that cannot be opened or parsed gives 0.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Writes the file's pages out and drops them from the page cache, so that the next read comes
// from the disk.
void DropFromCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // Must come before the fadvise call: POSIX_FADV_DONTNEED leaves dirty pages in the cache, so a
    // file just written would otherwise still be read from memory. Offset 0 with length 0 covers
    // the whole file.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Fills the buffer from a linear congruential sequence, so the same seed always gives the same
// bytes. The top byte of each step is taken because the low bits of such a sequence repeat after
// very few steps.
void FillNoise(std::vector<uint8_t>& bytes, uint32_t seed) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(seed >> 24);
    }
}

// The board that the benchmarks share, built once in the constructor: it makes the JPEG files,
// imports them as items and works out the board file's size. A failure is left in error rather
// than thrown, so Ready must be asked before anything else here is used. The destructor removes
// the folder with whatever the benchmarks wrote into it.
struct Fixture {
    std::string folder;
    bool onDisk = false;
    std::vector<std::string> paths;  // the picture files
    uint64_t pictureBytes = 0;
    // Refs hands out pointers into this vector, so it must not grow or shrink while such a list is
    // in use.
    std::vector<pinwall::Item> items;
    pinwall::Camera camera;
    pinwall::BoardHeader header;
    std::vector<pinwall::BoardView> views;
    std::vector<uint8_t> thumbnail;
    size_t boardSize = 0;
    std::string boardPath, copyPath;
    double makeSeconds = 0;
    std::string error;

    Fixture() {
        const Clock::time_point start = Clock::now();
        const std::string base = DiskTempFolder(onDisk);
        // The process id in the name keeps two runs at the same time out of each other's files. It
        // also means that a run finds no board or copy left by an earlier one.
        folder = base + "/pinwall-bench-board-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        boardPath = folder + "/board.wall";
        copyPath = folder + "/copy.bin";
        std::fprintf(stderr, "Making %d JPEG pictures of %d x %d in %s (%s) ...\n", kPictures, kSide, kSide,
                     folder.c_str(), onDisk ? "on disk" : "memory file system");

        pinwall::RgbaImage img;
        img.width = kSide;
        img.height = kSide;
        // Four bytes a pixel, 4 * 910 * 910 = 3,312,400 bytes. The one image is reused for every
        // picture, and each pass overwrites all of it.
        img.pixels.resize(4ull * kSide * kSide);
        items.reserve(kPictures);
        for (int i = 0; i < kPictures; ++i) {
            // Colour noise over a gradient, a different sequence for every picture.
            uint32_t seed = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
            for (size_t p = 0; p < img.pixels.size(); p += 4) {
                seed = seed * 1664525u + 1013904223u;
                const size_t px = p / 4;
                // The gradient adds at most 909 / 4 = 227 to the noise, and the cast wraps the sum
                // at 256. Pixel 1000 is column 90 of row 1, so it gets 90 / 4 = 22 on red and 1 /
                // 4 = 0 on green.
                img.pixels[p] = static_cast<uint8_t>((seed >> 24) + (px % kSide) / 4);
                img.pixels[p + 1] = static_cast<uint8_t>((seed >> 16) + (px / kSide) / 4);
                img.pixels[p + 2] = static_cast<uint8_t>((seed >> 8) + i);
                img.pixels[p + 3] = 255;
            }
            std::vector<uint8_t> jpeg = pinwall::EncodeJpeg(img, kQuality);
            paths.push_back(folder + "/picture" + std::to_string(i) + ".jpg");
            if (jpeg.empty() || !pinwall::WriteFilePlain(paths.back(), jpeg)) {
                // Returning early still leaves a constructed fixture, so it is not built again:
                // every later benchmark sees the same error, and the destructor still clears the
                // folder.
                error = "cannot make the picture files";
                return;
            }
            // Counted before the import below, which is handed the buffer by std::move.
            pictureBytes += jpeg.size();
            // As the loader imports a picture file.
            pinwall::Item item;
            uint64_t saved = 0;
            std::string message;
            if (!pinwall::ImportPicture(std::move(jpeg), paths.back(), 0, item, saved, message)) {
                error = "cannot import a picture: " + message;
                return;
            }
            // On a board the decoded pixels are freed once they are on the GPU.
            item.image->decoded = pinwall::RgbaImage{};
            item.id = static_cast<uint64_t>(i + 1);
            // Cells are 910 + 40 = 950 units apart. Picture 27 is in column 7 of row 1, so it goes
            // to x = 6650, y = 950.
            item.x = static_cast<float>((i % kColumns) * (kSide + 40));
            item.y = static_cast<float>((i / kColumns) * (kSide + 40));
            items.push_back(std::move(item));
        }
        // The camera and one saved view on the middle of the grid.
        const float middleX = kColumns * (kSide + 40) / 2.0f;
        // Half the extent of the grid: 20 * 950 / 2 = 9500 across and 10 * 950 / 2 = 4750 down.
        const float middleY = (kPictures / kColumns) * (kSide + 40) / 2.0f;
        camera.x = middleX;
        camera.y = middleY;
        camera.zoom = 0.05f;
        header = {"bench", "bench", 1700000000, 1700000000};
        views = {{"all", middleX, middleY, 0.05f}};
        pinwall::RgbaImage thumb;
        thumb.width = 360;
        thumb.height = 225;
        thumb.pixels.resize(4ull * 360 * 225);
        for (size_t p = 0; p < thumb.pixels.size(); p += 4) {
            // Red runs from 0 in column 0 to 359 * 255 / 359 = 255 in the last column. Green is
            // the row number, at most 224, so neither wraps.
            thumb.pixels[p] = static_cast<uint8_t>((p / 4) % 360 * 255 / 359);
            thumb.pixels[p + 1] = static_cast<uint8_t>((p / 4) / 360);
            thumb.pixels[p + 2] = 96;
            thumb.pixels[p + 3] = 255;
        }
        thumbnail = pinwall::EncodePng(thumb);

        // Serialises once without writing, because FreshMemory and CopyWrite need the size before
        // SaveBoard has made a file. SaveTo later checks each save against this size.
        boardSize = Pieces().size;
        makeSeconds = SecondsBetween(start, Clock::now());
    }
    ~Fixture() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::vector<const pinwall::Item*> Refs() const {
        std::vector<const pinwall::Item*> refs;
        for (const pinwall::Item& item : items) refs.push_back(&item);
        return refs;
    }

    // What the save job hands the serialiser (the progress goes to the job's progress bar).
    pinwall::BoardFilePieces Pieces() const {
        // The callback refers to this local, so it may be called only until Pieces returns.
        // Serialising takes the first 5 % of the progress and SaveTo's write the rest: halfway
        // through the write stands at 0.05 + 0.95 * 0.5 = 0.525.
        std::atomic<float> progress{0};
        return pinwall::SerializeBoardPieces(Refs(), camera, views, thumbnail, header,
                                             [&progress](float p) { progress = 0.05f * p; });
    }
};

// Stays null when no selected benchmark calls Board, which lets Finalize tell that there is
// nothing to report without building 200 pictures.
Fixture* g_board = nullptr;  // made by the first benchmark that needs it

// Built on the first call and destroyed at normal process exit. The benchmarks call it ahead of
// their timed loops, so making the pictures is not in their times.
Fixture& Board() {
    static Fixture f;
    g_board = &f;
    return f;
}

// On false the benchmark is already marked as failed, and the caller must return without entering
// its loop.
bool Ready(benchmark::State& state, const Fixture& f) {
    if (f.error.empty()) return true;
    state.SkipWithError(f.error.c_str());
    return false;
}

// Saves the board in two timed steps, serialising and then writing, with the end of the first as
// the start of the second. Either time pointer may be null, as in the forked child. The pieces are
// freed only after the last clock reading, so that is not timed.
bool SaveTo(const Fixture& f, const std::string& path, double* serializeSeconds, double* writeSeconds) {
    const Clock::time_point start = Clock::now();
    const pinwall::BoardFilePieces pieces = f.Pieces();
    const Clock::time_point serialized = Clock::now();
    std::atomic<float> progress{0};
    const bool ok = pinwall::WriteFileAtomicStreamed(path, [&](pinwall::ByteSink& sink) {
        return pinwall::WriteBoardFilePieces(pieces, sink, [&progress](float p) { progress = 0.05f + 0.95f * p; });
    });
    const Clock::time_point written = Clock::now();
    if (serializeSeconds) *serializeSeconds = SecondsBetween(start, serialized);
    if (writeSeconds) *writeSeconds = SecondsBetween(serialized, written);
    // A save of another size counts as a failure, since the throughput and the comparison with
    // CopyWrite both assume boardSize bytes.
    return ok && pieces.size == f.boardSize;
}

// Opens the board file as the loader does: the read is the first quarter of its progress.
bool Open(const Fixture& f, pinwall::BoardLoad& load, double* readSeconds, double* parseSeconds) {
    std::atomic<float> progress{0};
    const Clock::time_point start = Clock::now();
    pinwall::FileBytes file = pinwall::ReadWholeFile(f.boardPath, [&progress](float p) { progress = 0.25f * p; });
    const Clock::time_point read = Clock::now();
    std::string message;
    // A failed read is never parsed. The file's bytes stay allocated while the pictures are
    // decoded, so the growth measured for a reopen holds both.
    const bool ok = file.ok && pinwall::ParseBoard(file.bytes, load, message,
                                                   [&progress](float p) { progress = 0.25f + 0.75f * p; });
    const Clock::time_point parsed = Clock::now();
    if (readSeconds) *readSeconds = SecondsBetween(start, read);
    if (parseSeconds) *parseSeconds = SecondsBetween(read, parsed);
    // A message counts as failure even when ParseBoard returns true, and all 200 items must be
    // there. A partly loaded board would make opening look faster than it is.
    return ok && message.empty() && load.items.size() == static_cast<size_t>(kPictures);
}

// growthKiB means something only when ok is true; after a failure it may be 0 or come from figures
// that did not all arrive.
struct ChildPeak {
    bool ok = false;
    long growthKiB = 0;  // peak resident set during the work minus the resident set before it
};

// Runs the work in a forked child and measures how far its resident set grows. The child starts
// with this process's memory shared, so only what the work itself allocates and touches counts.
// This process must have no other threads.
ChildPeak MeasureInChild(const std::function<bool()>& work) {
    ChildPeak result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        // Slot 0 holds the resident set before the work, slot 1 the peak and slot 2 the result.
        // Slot 0 has to be read before work() runs, or the growth would lose what the work added.
        long figures[3] = {CurrentRssKiB(), 0, 0};
        figures[2] = work() ? 1 : 0;
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        // On Linux ru_maxrss is a high-water mark in KiB, so buffers the work freed before
        // returning still count. A start of 500,000 and a peak of 620,000 give a growth of 120,000
        // KiB.
        figures[1] = u.ru_maxrss;
        const ssize_t written = write(fds[1], figures, sizeof figures);
        // _exit skips the static destructors. A plain exit would run ~Fixture in the child and
        // delete the folder the parent is still using, and could print the parent's buffered
        // output a second time.
        _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
    }
    // The parent's copy of the write end must be closed first. Otherwise a child that died before
    // writing would never show as end of file, and the read below would block for good.
    close(fds[1]);
    long figures[3] = {0, 0, 0};
    size_t got = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal, so it repeats
    // until all the figures are in. End of file or another error stops it short, and the check on
    // got then reports failure.
    while (got < sizeof figures) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(figures) + got, sizeof figures - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child so that it does not stay behind as a zombie, and starts over when a signal
    // interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.ok = got == sizeof figures && figures[2] == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.growthKiB = figures[1] - figures[0];
    return result;
}

// New pages filled once, the board file's size: what any buffer of that size costs before a
// single byte of it is useful.
void FreshMemory(benchmark::State& state) {
    Fixture& f = Board();
    if (!Ready(state, f)) return;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // The constructor writes zeros to every byte, which is what makes the kernel supply the
        // pages. DoNotOptimize keeps the unused buffer from being removed, and the clock is read
        // before the buffer is freed.
        std::vector<uint8_t> buffer(f.boardSize);
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(SecondsBetween(start, Clock::now()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.boardSize));
}
// Benchmarks run in the order they are registered, and two depend on it: CopyRead reads the file
// CopyWrite leaves, and OpenBoard the one SaveBoard leaves. The millisecond unit matters too, as
// ReportRuns divides the times by 1000.
BENCHMARK(FreshMemory)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void CopyWrite(benchmark::State& state) {
    Fixture& f = Board();
    if (!Ready(state, f)) return;
    // Allocated and filled ahead of the loop, so the timed part is the write alone. SaveBoard's
    // time does include building its data, which is why its two parts are also reported
    // separately.
    std::vector<uint8_t> buffer(f.boardSize);
    FillNoise(buffer, 11);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!pinwall::WriteFileAtomic(f.copyPath, buffer)) {
            state.SkipWithError("cannot write the copy");
            return;
        }
        state.SetIterationTime(SecondsBetween(start, Clock::now()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.boardSize));
}
BENCHMARK(CopyWrite)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void SaveBoard(benchmark::State& state) {
    Fixture& f = Board();
    if (!Ready(state, f)) return;
    double serialize = 0, write = 0;
    for (auto _ : state) {
        double s = 0, w = 0;
        if (!SaveTo(f, f.boardPath, &s, &w)) {
            state.SkipWithError("saving the board failed");
            return;
        }
        // Uses only the two spans measured inside SaveTo, so the total always equals serialising
        // plus writing.
        state.SetIterationTime(s + w);
        serialize += s;
        write += w;
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.boardSize));
    state.counters["serialize_s"] = serialize / n;
    state.counters["write_s"] = write / n;
    // The child saves under another name, leaving the board file for OpenBoard as the loop wrote
    // it. The extra file is removed before the result is checked, so it goes away after a failure
    // too.
    const std::string childPath = f.boardPath + ".child";
    const ChildPeak peak = MeasureInChild([&f, &childPath] { return SaveTo(f, childPath, nullptr, nullptr); });
    std::error_code ec;
    std::filesystem::remove(childPath, ec);
    if (!peak.ok) {
        state.SkipWithError("saving in the child process failed");
        return;
    }
    state.counters["growth_MiB"] = static_cast<double>(peak.growthKiB) / 1024.0;
}
BENCHMARK(SaveBoard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// A board holding one model as large as an import may make (5 million vertices and as many
// corners, 172 MiB of geometry): its geometry is packed straight into the file as it is saved.
struct ModelBoard {
    // SaveModelBoardTo passes pointers into this vector, so it must stay unchanged during a save.
    std::vector<pinwall::Item> items;
    std::string path;
    double geometryMiB = 0;
};

ModelBoard& LargeModelBoard() {
    // Built once on the first call and kept until the process exits, so its memory also counts
    // towards the process peak printed at the end.
    static ModelBoard board = [] {
        ModelBoard b;
        pinwall::ModelData data;
        constexpr uint32_t kCount = 5'000'000;
        data.vertices.resize(kCount);
        data.indices.resize(kCount);
        uint32_t seed = 7;
        for (uint32_t i = 0; i < kCount; ++i) {
            seed = seed * 1664525u + 1013904223u;
            pinwall::ModelVertex& v = data.vertices[i];
            // The vertices lie on a sheet 2000 wide and 2500 deep, with noise as height. Vertex
            // 4001 is column 1 of row 2, at px 0.01 and py 0.02. The height is the top 12 bits of
            // the seed, 0 to 4095, so pz stays within 4.095.
            v.px = static_cast<float>(i % 2000) * 0.01f;
            v.py = static_cast<float>(i / 2000) * 0.01f;
            v.pz = static_cast<float>(seed >> 20) * 0.001f;
            v.nz = 1;
            v.u = static_cast<float>(i % 2000) / 2000.0f;
            v.v = static_cast<float>(i / 2000) / 2500.0f;
            // Each corner has a vertex of its own; none is shared.
            data.indices[i] = i;
        }
        data.subMeshes.push_back({0, kCount, {1, 1, 1, 1}, -1});
        // Has to be measured here, since the next statement moves the data into the asset.
        b.geometryMiB = static_cast<double>(pinwall::ModelGeometryBytes(data)) / (1024.0 * 1024.0);
        b.items.push_back(pinwall::MakeModelItem(pinwall::MakeModelAsset(std::move(data)), "large", 400));
        b.items.back().id = 1;
        // Lies in the fixture's folder, so ~Fixture removes it if the benchmark stops early.
        // Calling Board() here also builds the fixture when it does not exist yet.
        b.path = Board().folder + "/model.wall";
        return b;
    }();
    return board;
}

bool SaveModelBoardTo(const ModelBoard& b, const std::string& path) {
    std::vector<const pinwall::Item*> refs;
    for (const pinwall::Item& item : b.items) refs.push_back(&item);
    // Serialises with the default camera and header. The items, refs and pieces all stay alive
    // until the write below has returned.
    const pinwall::BoardFilePieces pieces = pinwall::SerializeBoardPieces(refs);
    return pinwall::WriteFileAtomicStreamed(
        path, [&](pinwall::ByteSink& sink) { return pinwall::WriteBoardFilePieces(pieces, sink); });
}

void SaveModelBoard(benchmark::State& state) {
    // Asked before LargeModelBoard, so a failed fixture does not cost the building of five million
    // vertices.
    if (!Ready(state, Board())) return;
    ModelBoard& b = LargeModelBoard();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!SaveModelBoardTo(b, b.path)) {
            state.SkipWithError("saving the model board failed");
            return;
        }
        state.SetIterationTime(SecondsBetween(start, Clock::now()));
    }
    const std::string childPath = b.path + ".child";
    const ChildPeak peak = MeasureInChild([&b, &childPath] { return SaveModelBoardTo(b, childPath); });
    std::error_code ec;
    std::filesystem::remove(childPath, ec);
    // Nothing reads the model board back, so both files go at once instead of taking disk space
    // during the read benchmarks.
    std::filesystem::remove(b.path, ec);
    if (!peak.ok) {
        state.SkipWithError("saving the model board in the child process failed");
        return;
    }
    state.counters["growth_MiB"] = static_cast<double>(peak.growthKiB) / 1024.0;
    state.counters["geometry_MiB"] = b.geometryMiB;
}
BENCHMARK(SaveModelBoard)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void CopyRead(benchmark::State& state) {
    Fixture& f = Board();
    if (!Ready(state, f)) return;
    for (auto _ : state) {
        // Done before the clock starts, because flushing and dropping the pages is not part of the
        // read.
        DropFromCache(f.copyPath);
        std::atomic<float> progress{0};
        const Clock::time_point start = Clock::now();
        pinwall::FileBytes file = pinwall::ReadWholeFile(f.copyPath, [&progress](float p) { progress = 0.25f * p; });
        state.SetIterationTime(SecondsBetween(start, Clock::now()));
        // Fails when CopyWrite has not run in this process, for instance when a filter selects
        // only CopyRead.
        if (!file.ok || file.bytes.size() != f.boardSize) {
            state.SkipWithError("cannot read the copy back");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.boardSize));
}
BENCHMARK(CopyRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// Reading and decoding the picture files one by one with the decoder the board reader uses,
// keeping each file's bytes and pixels as importing them would (and as a reopened board does).
void PlainDecode(benchmark::State& state) {
    Fixture& f = Board();
    if (!Ready(state, f)) return;
    for (auto _ : state) {
        // All the files are dropped before the clock starts, so the timed loop holds only reading
        // and decoding.
        for (const std::string& p : f.paths) DropFromCache(p);
        std::vector<std::vector<uint8_t>> files;
        std::vector<pinwall::RgbaImage> images;
        files.reserve(f.paths.size());
        images.reserve(f.paths.size());
        const Clock::time_point start = Clock::now();
        for (const std::string& p : f.paths) {
            pinwall::FileBytes file = pinwall::ReadWholeFile(p);
            std::optional<pinwall::RgbaImage> image = pinwall::DecodePicture(file.bytes);
            if (!image || image->width != kSide) {
                state.SkipWithError("a picture file did not decode");
                return;
            }
            // Both vectors live until the end of the iteration, after the time is set. The cost of
            // keeping everything in memory is therefore counted and the cost of freeing it is not.
            files.push_back(std::move(file.bytes));
            images.push_back(std::move(*image));
        }
        state.SetIterationTime(SecondsBetween(start, Clock::now()));
    }
    // The rate is over the bytes of the picture files, not the board file's size as in the other
    // benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.pictureBytes));
}
BENCHMARK(PlainDecode)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void OpenBoard(benchmark::State& state) {
    Fixture& f = Board();
    if (!Ready(state, f)) return;
    double read = 0, parse = 0;
    for (auto _ : state) {
        DropFromCache(f.boardPath);
        double r = 0, p = 0;
        {
            // The inner scope frees the decoded pictures before the next iteration. Open has read
            // its clock by then, so freeing them is not in the time.
            pinwall::BoardLoad load;
            if (!Open(f, load, &r, &p)) {
                state.SkipWithError("the saved board did not open whole");
                return;
            }
        }
        state.SetIterationTime(r + p);
        read += r;
        parse += p;
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.boardSize));
    state.counters["read_s"] = read / n;
    state.counters["parse_s"] = parse / n;
    // The loop has just brought the file into the page cache, so it is dropped again for the
    // child's read. That child must succeed as well, or the whole benchmark is reported as failed.
    DropFromCache(f.boardPath);
    const ChildPeak peak = MeasureInChild([&f] {
        pinwall::BoardLoad load;
        return Open(f, load, nullptr, nullptr);
    });
    if (!peak.ok) {
        state.SkipWithError("opening in the child process failed");
        return;
    }
    state.counters["growth_MiB"] = static_cast<double>(peak.growthKiB) / 1024.0;
}
BENCHMARK(OpenBoard)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            const double seconds = r.GetAdjustedRealTime() / 1000.0;  // reported in milliseconds
            if (name.rfind("CopyWrite", 0) == 0) copyWrite_ = seconds;
            if (name.rfind("CopyRead", 0) == 0) copyRead_ = seconds;
            if (name.rfind("PlainDecode", 0) == 0) plainDecode_ = seconds;
            if (name.rfind("FreshMemory", 0) == 0) fresh_ = seconds;
            if (name.rfind("SaveBoard", 0) == 0) {
                save_ = seconds;
                serialize_ = Counter(r, "serialize_s");
                write_ = Counter(r, "write_s");
                saveGrowth_ = Counter(r, "growth_MiB");
            }
            if (name.rfind("SaveModelBoard", 0) == 0) {
                modelSave_ = seconds;
                modelSaveGrowth_ = Counter(r, "growth_MiB");
                modelGeometry_ = Counter(r, "geometry_MiB");
            }
            if (name.rfind("OpenBoard", 0) == 0) {
                open_ = seconds;
                read_ = Counter(r, "read_s");
                parse_ = Counter(r, "parse_s");
                openGrowth_ = Counter(r, "growth_MiB");
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!g_board || !g_board->error.empty()) return;
        const Fixture& f = *g_board;
        const double size = static_cast<double>(f.boardSize);
        std::printf(
            "board of %d JPEG pictures of %d x %d (quality %d): %.1f MB of picture files, board file %.1f MB; "
            "made in %.1f s; temp folder %s (%s); reads start with the file dropped from the page cache\n",
            kPictures, kSide, kSide, kQuality, Mb(static_cast<double>(f.pictureBytes)), Mb(size), f.makeSeconds,
            f.folder.c_str(), f.onDisk ? "on disk" : "memory file system, not a disk");
        if (fresh_ > 0)
            std::printf("fresh memory: a new buffer of the board's size is filled at %.0f MB/s on this machine\n",
                        Mb(size) / fresh_);
        if (save_ > 0 && copyWrite_ > 0)
            std::printf(
                "ratio: saving (SerializeBoardPieces + WriteBoardFilePieces into WriteFileAtomicStreamed) writes %.0f "
                "MB/s and takes %.2f x as long as "
                "writing the same bytes with WriteFileAtomic (%.0f MB/s); serialising %.2f s, writing %.2f s\n",
                Mb(size) / save_, save_ / copyWrite_, Mb(size) / copyWrite_, serialize_, write_);
        if (open_ > 0 && copyRead_ > 0) {
            std::printf(
                "ratio: reopening (ReadWholeFile + ParseBoard) reads %.0f MB/s and takes %.2f x as long as "
                "reading the same bytes with ReadWholeFile (%.0f MB/s)",
                Mb(size) / open_, open_ / copyRead_, Mb(size) / copyRead_);
            if (plainDecode_ > 0)
                std::printf(
                    " and %.2f x as long as reading and decoding the %d picture files with the same decoder, "
                    "keeping bytes and pixels (%.2f s)",
                    open_ / plainDecode_, kPictures, plainDecode_);
            std::printf("; reading %.2f s, parsing and decoding %.2f s\n", read_, parse_);
        }
        std::printf(
            "peak memory %ld MiB; resident set growth during one save %.0f MiB and one reopen %.0f MiB "
            "(board file %.0f MiB)\n",
            PeakRssMiB(), saveGrowth_, openGrowth_, size / (1024.0 * 1024.0));
        if (modelSave_ > 0)
            std::printf(
                "saving a board of one model of %.0f MiB of geometry took %.2f s; resident set growth %.0f MiB "
                "(the geometry is packed into the file as it is written)\n",
                modelGeometry_, modelSave_, modelSaveGrowth_);
    }

private:
    // Gives 0 for a counter the run does not have, the same value as not measured.
    static double Counter(const Run& r, const char* name) {
        auto found = r.counters.find(name);
        return found == r.counters.end() ? 0.0 : found->second.value;
    }
    // Times are in seconds, growth and geometry in MiB.
    double copyWrite_ = 0, copyRead_ = 0, plainDecode_ = 0, fresh_ = 0;
    double save_ = 0, serialize_ = 0, write_ = 0, saveGrowth_ = 0;
    double open_ = 0, read_ = 0, parse_ = 0, openGrowth_ = 0;
    double modelSave_ = 0, modelSaveGrowth_ = 0, modelGeometry_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Calls the reporter's Finalize before returning, while the static fixture still exists. The
    // fixture is destroyed, and its folder removed, only after main returns.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
