// Opening boards of many items and a drawing of many points, to show that both grow linearly.
//  - Items: boards of 1,000, 10,000 and 100,000 items (groups of nine notes, and a 2 x 2 table
//    of notes every 100 groups), each opened as the program does: ParseBoard, then the board's
//    InsertBatch (which runs Normalize) and one lookup of every arrival. Time and resident-set
//    growth per item are reported as ratios against the 1,000-item board measured in the same
//    run: linear growth keeps them near 1.
//  - Strokes: one Drawing of 100,000 and of 1,000,000 points, opened the same way and drawn once
//    (the thinned levels made on first sight and one frame's segments), against the smaller; once
//    on a spiral, once as a zig-zag over the drawing's whole height (a scribble filling an area)
//    and once along a line, each point off it by less than a pixel at the largest zoom (the reader
//    keeps the few points that show).
// With --write-boards FOLDER the program writes grouped_200000.wall, grouped_100000.wall (10,000
// groups), loose_100000.wall (the same notes without groups), stroke_100000.wall,
// stroke_1000000.wall, stroke_3000000.wall (over the point cap), zigzag_1000000.wall,
// line_1000000.wall and huge_coordinates.wall there
// and exits, for opening in the program itself.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "board/board.h"
#include "board/camera.h"
#include "board/stroke_data.h"
#include "editing/group_directory.h"
#include "formats/board_file.h"
#include "platform/files.h"
#include "render/stroke_geometry.h"

namespace {

using pinwall::bench::Clock;
using pinwall::bench::PeakRssMiB;
using pinwall::bench::SecondsBetween;

long CurrentRssKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Groups of nine notes plus a table of four notes every 100 groups, until there are n items.
// Without groups the same notes stand at the same places, loose, and fill the n items alone.
std::vector<uint8_t> GroupedBoard(size_t n, bool groups = true) {
    std::vector<pinwall::Item> items;
    items.reserve(n + 16);
    uint64_t id = 1;
    for (int g = 0; items.size() < n; ++g) {
        pinwall::Item group;
        group.kind = pinwall::ItemKind::Group;
        group.id = id++;
        if (groups) items.push_back(group);
        for (int m = 0; m < 9 && items.size() < n; ++m) {
            pinwall::Item note = pinwall::MakeNote(
                "note", {float(g % 200) * 500 + float(m % 3) * 120, float(g / 200) * 500 + float(m / 3) * 60}, 12);
            note.w = 100, note.h = 40;
            note.id = id++;
            note.parent = groups ? group.id : 0;
            items.push_back(note);
        }
        if (groups && g % 100 == 0 && items.size() + 5 <= n) {
            pinwall::Item table = pinwall::MakeTable({-400, float(g) * 3, 200, 200}, 2, 2, {1, 1, 1, 1}, 1);
            table.id = id++;
            items.push_back(table);
            for (int c = 0; c < 4; ++c) {
                pinwall::Item cell = pinwall::MakeNote("cell", {0, 0}, 12);
                cell.w = cell.h = 30;
                cell.id = id++;
                cell.parent = table.id;
                cell.cellColumn = c % 2, cell.cellRow = c / 2;
                items.push_back(cell);
            }
        }
    }
    std::vector<const pinwall::Item*> list;
    for (const pinwall::Item& item : items) list.push_back(&item);
    return pinwall::SerializeBoard(list);
}

// A board of one drawing, 2000 units across, holding the stroke.
std::vector<uint8_t> DrawingBoard(std::shared_ptr<pinwall::StrokeData> stroke) {
    pinwall::Item drawing;
    drawing.kind = pinwall::ItemKind::Drawing;
    drawing.name = "Drawing";
    drawing.x = -1000, drawing.y = -1000, drawing.w = 2000, drawing.h = 2000;
    stroke->refWidth = stroke->refHeight = 2000;
    drawing.strokes = std::move(stroke);
    return pinwall::SerializeBoard({&drawing}, pinwall::Camera{0, 0, 0.4f});
}

// One drawing of n points on a spiral of twenty turns, 2000 units across.
std::vector<uint8_t> StrokeBoard(size_t n) {
    auto stroke = std::make_shared<pinwall::StrokeData>();
    stroke->points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        const float a = t * 125.0f, r = 0.05f + 0.45f * t;
        stroke->points.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
    }
    return DrawingBoard(std::move(stroke));
}

// One drawing of n points zig-zagging over its whole height, 2000 units across: a scribble that
// fills an area, where no point lies near the one before it.
std::vector<uint8_t> ZigZagBoard(size_t n) {
    auto stroke = std::make_shared<pinwall::StrokeData>();
    stroke->points.reserve(n);
    for (size_t i = 0; i < n; ++i) stroke->points.push_back({float(i) / float(n), float(i % 2)});
    return DrawingBoard(std::move(stroke));
}

// One drawing of n points along its diagonal, 2000 units across, each point a little off the line
// (a tenth of a window unit at the largest zoom), back and forth across it.
std::vector<uint8_t> LineBoard(size_t n) {
    auto stroke = std::make_shared<pinwall::StrokeData>();
    stroke->points.reserve(n);
    const float off = 0.1f / pinwall::kMaxZoom / 2000;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        stroke->points.push_back({t, t + (i % 2 ? off : -off)});
    }
    return DrawingBoard(std::move(stroke));
}

// A picture-free board whose item floats are all about 3e38: the reader clamps them.
std::vector<uint8_t> HugeCoordinateBoard() {
    std::vector<pinwall::Item> items;
    pinwall::Item group;
    group.kind = pinwall::ItemKind::Group;
    group.id = 1;
    items.push_back(group);
    for (int i = 0; i < 3; ++i) {
        pinwall::Item note = pinwall::MakeNote("far away", {0, 0}, 12);
        note.parent = 1;
        note.fill = {0.3f, 0.5f, 0.9f, 1};
        items.push_back(note);
    }
    auto stroke = std::make_shared<pinwall::StrokeData>();
    stroke->points = {{0, 0}, {1, 1}};
    pinwall::Item drawing;
    drawing.kind = pinwall::ItemKind::Drawing;
    drawing.strokes = stroke;
    items.push_back(drawing);
    float sign = 1;
    for (pinwall::Item& it : items) {
        for (float* f : {&it.x, &it.y, &it.w, &it.h, &it.rotation, &it.fontSize}) *f = sign * 3.0e38f;
        sign = -sign;
    }
    items[1].y = -3.0e38f;
    std::vector<const pinwall::Item*> list;
    for (const pinwall::Item& item : items) list.push_back(&item);
    return pinwall::SerializeBoard(list);
}

struct Opened {
    bool ok = false;
    size_t items = 0;
    size_t segments = 0;
};

// What opening a board does up to its first frame, less the GPU: parse, insert (normalize),
// look up every arrival; for drawings also the thinned levels and one frame's segments.
// residentKiB, when given, receives the resident set with all of it still alive.
Opened OpenBoard(const std::vector<uint8_t>& bytes, long* residentKiB = nullptr) {
    Opened o;
    pinwall::BoardLoad load;
    std::string message;
    if (!pinwall::ParseBoard(bytes, load, message) || !message.empty()) return o;
    pinwall::Board board;
    board.InsertBatch(std::move(load.items), false);
    for (uint64_t id : board.TakeArrivals()) o.items += board.Find(id) != nullptr;
    pinwall::Camera cam;
    cam.viewW = 1920, cam.viewH = 1080, cam.zoom = 0.4f;
    pinwall::StrokeScratch scratch;
    std::vector<pinwall::StrokeSegment> segments;
    for (const auto& item : board.items)
        if (item->strokes) {
            const pinwall::StrokeDetail detail = pinwall::BuildStrokeDetail(item->strokes->points);
            pinwall::AppendStrokeSegments(*item, *item->strokes, &detail, cam, scratch, segments);
        }
    o.segments = segments.size();
    o.ok = o.items == board.items.size();
    if (residentKiB) *residentKiB = CurrentRssKiB();
    return o;
}

// The resident-set growth of one open, in a forked child (this process has no other threads).
long GrowthInChildKiB(const std::vector<uint8_t>& bytes) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fds[0]);
        // The child shares this process's pages, so its resident set starts at ours; what the
        // open adds shows as growth while the board is still held. Freed heap pages go back
        // first, or the open would fill them unseen.
        malloc_trim(0);
        const long start = CurrentRssKiB();
        long end = start;
        long figures[2] = {0, 0};
        figures[1] = OpenBoard(bytes, &end).ok ? 1 : 0;
        figures[0] = end - start;
        const ssize_t written = write(fds[1], figures, sizeof figures);
        _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
    }
    close(fds[1]);
    long figures[2] = {-1, 0};
    size_t got = 0;
    while (got < sizeof figures) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(figures) + got, sizeof figures - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return got == sizeof figures && figures[1] == 1 ? figures[0] : -1;
}

struct Figures {
    double seconds = 0;  // one open
    double growthKiB = 0;
    double fileBytes = 0;
    double count = 0;  // items or points
};
std::map<std::string, Figures> g_figures;

void Measure(benchmark::State& state, const std::string& key, const std::vector<uint8_t>& bytes, double count) {
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const Opened o = OpenBoard(bytes);
        const double s = SecondsBetween(start, Clock::now());
        state.SetIterationTime(s);
        total += s;
        if (!o.ok) {
            state.SkipWithError("the board did not open whole");
            return;
        }
        state.counters["segments"] = double(o.segments);
    }
    const long growth = GrowthInChildKiB(bytes);
    if (growth < 0) {
        state.SkipWithError("opening in the child process failed");
        return;
    }
    Figures& f = g_figures[key];
    f.seconds = total / double(state.iterations());
    f.growthKiB = double(growth);
    f.fileBytes = double(bytes.size());
    f.count = count;
    state.counters["us_per_unit"] = f.seconds * 1e6 / count;
    state.counters["bytes_per_unit"] = f.growthKiB * 1024.0 / count;
}

void OpenGroupedBoard(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> bytes = GroupedBoard(n);
    Measure(state, "items/" + std::to_string(n), bytes, double(n));
}
BENCHMARK(OpenGroupedBoard)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

void OpenStrokeBoard(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> bytes = StrokeBoard(n);
    Measure(state, "points/" + std::to_string(n), bytes, double(n));
}
BENCHMARK(OpenStrokeBoard)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void OpenZigZagBoard(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> bytes = ZigZagBoard(n);
    Measure(state, "zig-zag points/" + std::to_string(n), bytes, double(n));
}
BENCHMARK(OpenZigZagBoard)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void OpenLineBoard(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> bytes = LineBoard(n);
    Measure(state, "line points/" + std::to_string(n), bytes, double(n));
}
BENCHMARK(OpenLineBoard)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
// 100,000 items in 10,000 groups against the same notes without groups: the open, and the work
// one frame of a pan does over the whole board (the consistency pass, the group list the
// navigator and the group titles read, the hit test under the pointer, the board's bounds).
struct GroupCost {
    double openSeconds = 0, frameSeconds = 0;
};
std::map<bool, GroupCost> g_groupCost;

void GroupsAgainstLoose(benchmark::State& state) {
    const bool groups = state.range(0) != 0;
    const std::vector<uint8_t> bytes = GroupedBoard(100000, groups);
    double open = 0, frame = 0;
    int frames = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        pinwall::BoardLoad load;
        std::string message;
        if (!pinwall::ParseBoard(bytes, load, message)) {
            state.SkipWithError("the board did not parse");
            return;
        }
        pinwall::Board board;
        board.InsertBatch(std::move(load.items), false);
        for (uint64_t id : board.TakeArrivals()) benchmark::DoNotOptimize(board.Find(id));
        pinwall::GroupDirectory directory;
        pinwall::RefreshGroupDirectory(directory, board, {1, 1, board.items.size()});
        open += SecondsBetween(start, Clock::now());
        board.camera.viewW = 1920, board.camera.viewH = 1080, board.camera.zoom = 0.5f;
        const Clock::time_point panStart = Clock::now();
        for (int i = 0; i < 20; ++i) {
            board.camera.x += 7;
            board.Normalize();
            pinwall::RefreshGroupDirectory(directory, board, {1, 1, board.items.size()});
            benchmark::DoNotOptimize(board.Pick({board.camera.x, board.camera.y}, 2));
            benchmark::DoNotOptimize(board.Bounds());
            ++frames;
        }
        const double panSeconds = SecondsBetween(panStart, Clock::now());
        frame += panSeconds;
        state.SetIterationTime(panSeconds / 20);
    }
    GroupCost& c = g_groupCost[groups];
    c.openSeconds = open / double(state.iterations());
    c.frameSeconds = frame / frames;
    state.counters["open_ms"] = c.openSeconds * 1e3;
    state.counters["frame_ms"] = c.frameSeconds * 1e3;
}
BENCHMARK(GroupsAgainstLoose)
    ->ArgName("groups")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void Finalize() override {
        ConsoleReporter::Finalize();
        Report("items", "items/1000", {"items/10000", "items/100000"});
        Report("points", "points/100000", {"points/1000000"});
        Report("zig-zag points", "zig-zag points/100000", {"zig-zag points/1000000"});
        Report("line points", "line points/100000", {"line points/1000000"});
        if (g_groupCost.count(false) && g_groupCost.count(true)) {
            const GroupCost& loose = g_groupCost[false];
            const GroupCost& grouped = g_groupCost[true];
            std::printf(
                "ratio: 100000 items in 10000 groups against the same items loose: open %.0f ms = %.2f x "
                "(target <= 2), board work per pan frame %.2f ms = %.2f x\n",
                grouped.openSeconds * 1e3, grouped.openSeconds / loose.openSeconds, grouped.frameSeconds * 1e3,
                grouped.frameSeconds / loose.frameSeconds);
        }
        std::printf("peak memory of this process %ld MiB\n", PeakRssMiB());
    }

private:
    static void Report(const char* unit, const std::string& base, const std::vector<std::string>& others) {
        auto b = g_figures.find(base);
        if (b == g_figures.end() || b->second.seconds <= 0) return;
        const Figures& f0 = b->second;
        std::printf(
            "baseline %.0f %s: open %.1f ms (%.2f us per %s), growth %.0f KiB (%.0f bytes per %s), "
            "file %.0f bytes per %s\n",
            f0.count, unit, f0.seconds * 1e3, f0.seconds * 1e6 / f0.count, unit, f0.growthKiB,
            f0.growthKiB * 1024 / f0.count, unit, f0.fileBytes / f0.count, unit);
        for (const std::string& key : others) {
            auto o = g_figures.find(key);
            if (o == g_figures.end()) continue;
            const Figures& f = o->second;
            const double timeRatio = (f.seconds / f.count) / (f0.seconds / f0.count);
            const double memoryRatio = f0.growthKiB > 0 ? (f.growthKiB / f.count) / (f0.growthKiB / f0.count) : 0.0;
            std::printf(
                "ratio: %.0f %s open in %.1f ms (%.2f us per %s = %.2f x the baseline's time per %s), "
                "growth %.1f MiB (%.0f bytes per %s = %.2f x the baseline's; file %.0f bytes per %s)\n",
                f.count, unit, f.seconds * 1e3, f.seconds * 1e6 / f.count, unit, timeRatio, unit, f.growthKiB / 1024,
                f.growthKiB * 1024 / f.count, unit, memoryRatio, f.fileBytes / f.count, unit);
        }
    }
};

bool WriteBoards(const std::string& folder) {
    const std::pair<const char*, std::vector<uint8_t>> boards[] = {
        {"grouped_200000.wall", GroupedBoard(200000)},      {"grouped_100000.wall", GroupedBoard(100000)},
        {"loose_100000.wall", GroupedBoard(100000, false)}, {"stroke_100000.wall", StrokeBoard(100000)},
        {"stroke_1000000.wall", StrokeBoard(1000000)},      {"stroke_3000000.wall", StrokeBoard(3000000)},
        {"zigzag_1000000.wall", ZigZagBoard(1000000)},      {"line_1000000.wall", LineBoard(1000000)},
        {"huge_coordinates.wall", HugeCoordinateBoard()},
    };
    for (const auto& [name, bytes] : boards) {
        const std::string path = folder + "/" + name;
        if (!pinwall::WriteFileAtomic(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write-boards") == 0) return WriteBoards(argv[i + 1]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
