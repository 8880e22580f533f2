// App tests: finished loads handed to the App as the loader would hand them over.
#pragma once

#include <mutex>
#include <string>

#include "app/app.h"
#include "support/item_fixtures.h"

namespace pinwall::test {

// A board file's load: `notes` notes, opened as the tab's board.
inline LoadResult OpenedBoard(uint64_t batch, int notes, const std::string& path = "/boards/opened.wall") {
    LoadResult r;
    r.kind = LoadKind::Board;
    r.batch = batch;
    r.path = path;
    r.name = "opened.wall";
    r.openAsBoard = true;
    for (int i = 0; i < notes; ++i) {
        Item note = Box(ItemKind::Note, 100.0f * i, 0);
        note.id = 10 + i;
        note.text = "opened " + std::to_string(i);
        r.board.items.push_back(note);
    }
    return r;
}

// pendingAfter: files of any batch still loading after this one.
inline void Finish(App& app, LoadResult r, int pendingAfter = 0) {
    {
        std::lock_guard<std::mutex> g(app.load.loader.lock);
        app.load.loader.results.push_back(std::move(r));
        app.load.loader.pending = pendingAfter;
    }
    app.AdoptLoadResults();
}

inline uint64_t LastBatch(const App& app) { return app.load.loader.nextBatch - 1; }

}  // namespace pinwall::test
