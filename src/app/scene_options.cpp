// The screenshot-scene options, applied in their fixed order once every named file has loaded.
// Options whose features are not part of the program yet are parsed and left alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "app/core/board_exports.h"
#include "app/item_exports.h"
#include "board/views.h"
#include "editing/commands.h"
#include "editing/grouping.h"
#include "editing/rough_strokes.h"
#include "formats/palette_files.h"
#include "ui/context_menu.h"

namespace pinwall {
namespace {

// Wraps every item in a new table at the back: Pictures and Videos go into its cells in board order.
void WrapBoardInTable(Board& board, const Settings& s) {
    if (board.items.empty()) return;
    const Rect b = board.Bounds();
    const float extent = std::max(b.Width(), b.Height());
    const float m = 0.08f * extent;
    Item table =
        MakeTable({b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m}, s.tableRows, s.tableCols, s.tableColor, 0.004f * extent);
    const uint64_t tableId = board.Add(std::move(table))->id;
    board.SendToBack(tableId);
    int cell = 0;
    for (const auto& p : board.items) {
        Item& it = *p;
        if (it.kind != ItemKind::Picture && it.kind != ItemKind::Video) continue;
        it.parent = tableId;
        it.cellColumn = cell % std::max(1, s.tableCols);
        it.cellRow = cell / std::max(1, s.tableCols);
        ++cell;
    }
    board.Normalize();
}

// The folder an export option writes into, made when it is missing.
const std::string& ExportFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

// Reports a folder export on the standard streams: the count on one line, each failure on its own.
void Report(const char* what, const std::string& folder, const FolderExport& out) {
    std::printf("%s: %zu file(s) written to %s\n", what, out.written.size(), folder.c_str());
    std::fflush(stdout);
    for (const std::string& f : out.failed) std::fprintf(stderr, "%s: %s\n", what, f.c_str());
}

}  // namespace

void App::ApplySceneOptions() {
    const float s = win.uiScale;
    Active().selection.clear();
    if (options.arrange) {
        SelectAll(Active().board, Active().selection);
        ArrangeSelected();
    }
    if (options.group) {
        SelectAll(Active().board, Active().selection);
        if (const uint64_t id = GroupSelection(Active().board, Active().history, Active().selection, groupColours)) {
            RenameGroup(Active().board, Active().history, id, "Reference set");
            Active().selection.clear();
        }
    }
    if (options.table) WrapBoardInTable(Active().board, settings);
    if (options.palette) {
        for (const auto& p : Active().board.items) {
            if (p->kind != ItemKind::Picture) continue;
            const uint64_t id = p->id;
            ExtractPaletteOf(id);
            if (const Item* palette =
                    Active().board.PalettesOf(id).empty() ? nullptr : Active().board.PalettesOf(id).front()) {
                std::printf("palette:");
                for (const Rgba& c : palette->colours) std::printf(" %s", ColourHex(c).c_str());
                std::printf("\n");
                std::fflush(stdout);
            }
            break;
        }
    }
    if (!options.shape.empty()) {
        // A rough stroke of the named shape through the smart pen, at the view centre.
        const Camera& cam = Active().board.camera;
        const Vec2 centre = CameraToBoard(cam, {cam.viewW * 0.5f, cam.viewH * 0.5f});
        PenSettings pen = Pen();
        pen.smartShapes = true;
        std::string result = "none";
        for (const std::vector<Vec2>& stroke : RoughStrokes(options.shape, centre, 260 * s / cam.zoom)) {
            Active().ui.drawing.drag = StrokeDrag::Pen;
            Active().ui.drawing.points = stroke;
            const StrokeOutcome out =
                FinishStroke(Active().board, Active().history, Active().ui.drawing, Tool::Pen, pen, cam.zoom, false, 0);
            result = out.cross ? "Cross" : out.shape != kShapeNone ? ShapeKindName(out.shape) : "none";
        }
        std::printf("shape: %s\n", result.c_str());
        std::fflush(stdout);
    }
    if (options.fonts) {
        // One note per board font, each written in its font, in a column under the board.
        float y = Active().board.items.empty() ? 0 : Active().board.Bounds().y1 + 40;
        for (const BoardFont& b : fonts.boardFonts) {
            Item note = MakeNote(b.name, {0, y}, 40);
            note.font = b.name;
            const uint64_t id = Active().board.Add(std::move(note))->id;
            SizeNotes({id});
            y += Active().board.Find(id)->h + 20;
        }
    }

    // Fit the whole board.
    if (!Active().board.items.empty()) FitRect(Active().board.camera, Active().board.Bounds(), 70 * s);

    if (options.noteStyle) {
        // The first note: the fourth font of the list, no card, centred text; selected.
        for (const auto& p : Active().board.items) {
            if (p->kind != ItemKind::Note) continue;
            p->font = fonts.boardFonts.size() >= 4 ? fonts.boardFonts[3].name : std::string();
            p->fill = {0, 0, 0, 0};
            p->align = 1;
            SizeNotes({p->id});
            Active().selection = {p->id};
            break;
        }
    }
    if (options.selectAll) {
        Active().selection.clear();
        for (const auto& item : Active().board.items) Active().selection.push_back(item->id);
    }
    if (options.selectLast) {
        Active().selection.clear();
        if (!Active().board.items.empty()) Active().selection.push_back(Active().board.items.back()->id);
    }
    if (options.hasRotate)
        RotateSelection(Active().board, Active().history, Active().selection,
                        options.rotateDegrees * 3.14159265f / 180.0f);
    if (options.frameKind != 0) {
        int seen = 0;
        for (const auto& p : Active().board.items) {
            if (p->kind != options.frameKind || seen++ != options.frameIndex) continue;
            Rect r = ItemBounds(*p);
            const float m = 0.6f * std::fabs(p->w);
            FitRect(Active().board.camera, {r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m}, 0);
            break;
        }
    }
    if (options.similarIndex >= 0) {
        // The similar search for the n-th picture, its results printed one per line.
        int seen = 0;
        for (const auto& p : Active().board.items) {
            if (p->kind != ItemKind::Picture || seen++ != options.similarIndex) continue;
            FindSimilarOnBoard(p->id);
            for (const SimilarResult& r : Active().similar.results) {
                const Item* other = Active().board.Find(r.id);
                std::printf("similar %s -> %s: %.2f\n", p->name.c_str(), other ? other->name.c_str() : "", r.score);
            }
            std::fflush(stdout);
            break;
        }
    }
    if (options.views) {
        SaveView(Active().board, -1);
        BoardView wide{"Overview", Active().board.camera.x, Active().board.camera.y,
                       std::max(0.01f, Active().board.camera.zoom * 0.5f)};
        BoardView close{"Details", Active().board.camera.x + 40, Active().board.camera.y - 20,
                        std::min(64.0f, Active().board.camera.zoom * 2.5f)};
        Active().board.views.push_back(wide);
        Active().board.views.push_back(close);
        panels.viewsOpen = true;
    }
    if (options.library || options.libraryView >= 0) {
        panels.libraryOpen = true;
        libraryUi.mode = false;
    }
    if (options.draw) tool = Tool::Pen;
    if (options.tabs) {
        // Two more boards beside this one: a saved one and one with unsaved changes.
        const char* titles[2] = {"Character sheets.wall", "Environment refs.wall"};
        for (int i = 0; i < 2; ++i) {
            BoardTab extra;
            extra.id = nextTabKey++;
            extra.doc.title = titles[i];
            extra.doc.path = "/boards/" + std::string(titles[i]);
            extra.doc.dirty = i == 1;
            tabs.push_back(std::move(extra));
        }
    }
    if (options.ask) {
        ShowDialog("Save changes to \"Moodboard\"?",
                   "Your edits since the last save will be lost if you close without saving.",
                   {"Save", "Don't save", "Cancel"}, nullptr, 0);
    }
    if (options.lock)
        for (const auto& p : Active().board.items)
            if (p->kind == ItemKind::Model) p->viewLocked = true;
    if (options.hasZoom) {
        // Closer in on a point right of the first model's centre.
        for (const auto& p : Active().board.items) {
            if (p->kind != ItemKind::Model) continue;
            const Vec2 at = LocalToBoard(*p, {0.62f, 0.5f});
            Active().board.camera.x = at.x;
            Active().board.camera.y = at.y;
            Active().board.camera.zoom = ClampZoom(Active().board.camera.zoom * options.zoomFactor);
            break;
        }
    }
    if (options.greyscale) Active().greyscale = true;
    if (options.opacity >= 0)
        for (const auto& p : Active().board.items)
            if (p->kind == ItemKind::Picture || p->kind == ItemKind::Video || p->kind == ItemKind::Model ||
                p->kind == ItemKind::Note)
                p->opacity = options.opacity;
    if (options.mark > 0) DrawDemoComments(options.mark);
    if (!options.exportPurPath.empty()) ExportPureRef(options.exportPurPath);
    if (!options.exportPicturePath.empty()) ExportPicture(false, options.exportPicturePath, options.exportScale);
    if (!options.exportPalettesDir.empty())
        Report("export-palettes", options.exportPalettesDir,
               ExportPalettesToFolder(Active().board, ExportFolder(options.exportPalettesDir)));
    if (!options.exportGlbDir.empty())
        Report("export-glb", options.exportGlbDir,
               ExportModelsToFolder(Active().board, ExportFolder(options.exportGlbDir)));
    if (options.fly >= 0) {
        // The first comment numbered n, in board order; its flight runs to the end at once.
        for (const auto& p : Active().board.items) {
            if (!IsCommentNote(*p) || p->mark->number != static_cast<uint32_t>(options.fly)) continue;
            GoToCommentNote(p->id);
            StepComments(1.0f);
            break;
        }
    }
    if (options.crop) {
        for (const auto& p : Active().board.items) {
            if (p->kind != ItemKind::Picture && p->kind != ItemKind::Video) continue;
            StartCropping(p->id);
            Active().ui.crop.rect = {0.15f, 0.1f, 0.8f, 0.85f};
            break;
        }
    }
    if (!options.exportFilesDir.empty())
        ExportItems(*this, UngroupedItems(Active().board), "the whole board", ExportFolder(options.exportFilesDir));
    if (options.context) {
        const std::vector<Item*> chosen = SelectedItems(Active().board, Active().selection);
        OpenContextMenu(Active().ui.menu, Active().selection, {win.width * 0.5f, win.height * 0.5f},
                        chosen.empty() ? nullptr : chosen.front());
    }
    if (options.settings) panels.settingsOpen = true;
    if (!options.savePath.empty()) {
        Active().doc.path = options.savePath;
        SaveThen(nullptr);
    }
    if (options.printTabs) {
        // What the window holds once the scene is set: its tabs in strip order, then the messages.
        for (int i = 0; i < TabCount(); ++i) {
            const BoardTab& t = TabAt(i);
            std::printf("tab%s: %s | %s\n", i == currentTab ? " (active)" : "", t.doc.title.c_str(),
                        t.doc.path.c_str());
        }
        for (const StatusMessage& m : status) std::printf("status%s: %s\n", m.error ? " (error)" : "", m.text.c_str());
        std::fflush(stdout);
    }
}

}  // namespace pinwall
