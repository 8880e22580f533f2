// The board library's two searches: a text query over 10,000 boards against one substring scan
// of the raw index text, and a similar-picture query across 1,000 boards' feature files against
// reading the same files without scoring them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "library/library.h"
#include "media/picture/picture_features.h"
#include "platform/files.h"

namespace {

const char* kWords[] = {"dragon",  "forest",   "armour",   "lighting", "castle", "portrait", "vehicle", "ruins",
                        "costume", "interior", "creature", "weapon",   "sketch", "colour",   "study",   "night"};

pinwall::Library& TextLibrary() {
    static pinwall::Library library = [] {
        pinwall::Library l;
        std::mt19937 random(5);
        for (int i = 0; i < 10000; ++i) {
            pinwall::LibraryEntry e;
            e.path = "/home/artist/boards/project " + std::to_string(i % 97) + "/board " + std::to_string(i) + ".wall";
            e.title = std::string(kWords[random() % 16]) + " " + kWords[random() % 16] + " " + std::to_string(i);
            e.tags = {kWords[random() % 16], kWords[random() % 16]};
            e.opened = 1700000000 + static_cast<int64_t>(random() % 10000000);
            for (int w = 0; w < 60; ++w)
                e.text += std::string(kWords[random() % 16]) + "_" + std::to_string(random() % 500) + " ";
            e.key = pinwall::EntryKey(e.path);
            l.entries.push_back(std::move(e));
        }
        return l;
    }();
    return library;
}

void RawIndexScan(benchmark::State& state) {
    const std::string text = pinwall::SerializeIndex(TextLibrary().entries);
    for (auto _ : state) {
        size_t hits = 0;
        // The trailing space keeps castle_420 and its like from counting as hits. Each search
        // resumes one character past the last hit, and npos ends the loop.
        for (size_t at = text.find("castle_42 "); at != std::string::npos; at = text.find("castle_42 ", at + 1)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(RawIndexScan)->Unit(benchmark::kMillisecond);

void LibraryTextSearch(benchmark::State& state) {
    pinwall::Library& library = TextLibrary();
    for (auto _ : state) {
        std::vector<pinwall::LibraryEntry*> found = pinwall::Search(library, "castle_42 #lighting", "", false);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(LibraryTextSearch)->Unit(benchmark::kMillisecond);

// 1,000 boards of 12 pictures each, their feature files on disk.
struct FeatureLibrary {
    pinwall::Library library;
    pinwall::PictureFeatures query;
    std::string folder;
    FeatureLibrary() {
        bool onDisk = false;
        // The process id keeps two simultaneous runs out of each other's folder. The closing slash
        // matters, because file names are joined on by plain concatenation.
        folder = pinwall::bench::DiskTempFolder(onDisk) + "/pinwall-bench-library-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        library.folder = folder;
        std::mt19937 random(9);
        std::vector<uint8_t> pixels(64 * 48 * 4);
        auto picture = [&] {
            for (uint8_t& b : pixels) b = static_cast<uint8_t>(random());
            return pinwall::ExtractFeatures(64, 48, pixels);
        };
        query = picture();
        for (int i = 0; i < 1000; ++i) {
            pinwall::LibraryEntry e;
            e.path = "/boards/" + std::to_string(i) + ".wall";
            e.key = pinwall::EntryKey(e.path);
            std::vector<pinwall::PictureFeatures> blocks;
            for (int k = 0; k < 12; ++k) blocks.push_back(picture());
            const std::vector<uint8_t> bytes = pinwall::SerializeFeatureFile(blocks);
            // The file is named by the entry's key, which ReadFeatureFiles uses to find it again;
            // this must come before the entry is moved into the library.
            pinwall::WriteFileAtomic(folder + e.key + ".feat", std::span<const uint8_t>(bytes));
            library.entries.push_back(std::move(e));
        }
    }
    ~FeatureLibrary() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(folder, ec);
    }
};

FeatureLibrary& Features() {
    static FeatureLibrary f;
    return f;
}

void ReadFeatureFiles(benchmark::State& state) {
    FeatureLibrary& f = Features();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const pinwall::LibraryEntry& e : f.library.entries)
            bytes += pinwall::ReadWholeFile(f.folder + e.key + ".feat").bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ReadFeatureFiles)->Unit(benchmark::kMillisecond);

void LibrarySimilarSearch(benchmark::State& state) {
    FeatureLibrary& f = Features();
    for (auto _ : state) {
        pinwall::ScoreEntries(f.library, f.query);
        benchmark::DoNotOptimize(f.library.entries.front().score);
    }
}
BENCHMARK(LibrarySimilarSearch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pinwall::bench::RunWithRatios(argc, argv, [](const pinwall::bench::TimesReporter& t) {
        const double raw = t.Time("RawIndexScan"), search = t.Time("LibraryTextSearch");
        const double read = t.Time("ReadFeatureFiles"), similar = t.Time("LibrarySimilarSearch");
        if (raw > 0 && search > 0)
            std::printf(
                "ratio: a text query over 10,000 boards takes %.2f ms, %.2f x one substring scan of the raw index\n",
                search, search / raw);
        if (read > 0 && similar > 0)
            std::printf("ratio: a similar-picture query across 1,000 boards takes %.2f x reading their feature files\n",
                        similar / read);
    });
}
