// Copy, cut and paste: the item copies kept in this window, the system clipboard for other
// windows and programs, and what a paste takes from either.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <thread>

#include "app/app.h"
#include "app/core/clipboard_copy.h"
#include "app/window_callbacks.h"
#include "editing/commands.h"
#include "editing/note_sizing.h"
#include "formats/board_file.h"
#include "import/batch_placement.h"
#include "import/big_batch.h"
#include "import/html_pictures.h"
#include "import/web_paste.h"
#include "media/media_items.h"
#include "media/picture/image_asset.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"
#include "media/share_asset.h"
#include "ui/clipboard.h"

namespace pinwall {

bool App::CopySelection() {
    CopyPlan plan = PlanCopy(Active().board, Active().selection);
    if (plan.items.empty()) return false;
    clipboard.items = std::move(plan.items);
    ++clipboard.generation;
    // A copied picture goes out as PNG too. Other programs see it offered at once; the PNG is made
    // on a thread of its own (a huge picture takes a while to encode, and the window keeps
    // drawing), and a program that asks for it meanwhile is answered as soon as it is there.
    std::shared_ptr<LateBytes> png;
    if (plan.picture) {
        png = std::make_shared<LateBytes>();
        plan.content.latePng = png;
    }
    if (!ClipboardWrite(plan.content)) {
        clipboard.sequence = 0;
        ShowStatus("Could not access the clipboard", true);
        return false;
    }
    clipboard.sequence = ClipboardSequence();
    ShowStatus(CopyMessage(plan));
    if (png)
        std::thread([png, picture = std::move(plan.picture)] {
            png->bytes = ClipboardPng(*picture);
            png->done.store(true);
            WakeClipboardOwner();
        }).detach();
    return true;
}

void App::CutSelection() {
    if (Active().selection.empty()) return;
    // The items go only once they are safely on the clipboard.
    if (!CopySelection()) return;
    if (DeleteSelection(Active().board, Active().history, Active().selection)) MarkChanged();
}

void App::Paste() {
    Camera& cam = Active().board.camera;
    Vec2 s{cam.viewW * 0.5f, cam.viewH * 0.5f};
    if (win.window) {
        double mx = -1, my = -1;
        glfwGetCursorPos(win.window, &mx, &my);
        if (mx >= 0 && my >= 0 && mx <= cam.viewW && my <= cam.viewH)
            s = {static_cast<float>(mx), static_cast<float>(my)};
    }
    const Vec2 p = CameraToBoard(cam, s);
    const float zoom = std::max(0.0001f, cam.zoom);

    // This window's own copy, while nothing else has been copied since.
    if (!clipboard.items.empty() && clipboard.sequence != 0 && clipboard.sequence == ClipboardSequence()) {
        std::vector<Item> placed = PlacePastedItems(clipboard.items, p);
        if (placed.empty()) return;
        PushUndo(Active().history, Active().board);
        // The copies may show what the board holds again in assets of their own (a file imported
        // anew since the copy): they take the board's.
        ShareAssets(Active().board.items, placed);
        const std::vector<uint64_t> ids = Active().board.InsertBatch(std::move(placed), false);
        Active().board.Normalize();
        const std::unordered_set<uint64_t> fresh(ids.begin(), ids.end());
        Active().selection.clear();
        for (uint64_t id : ids)
            if (const Item* it = Active().board.Find(id); it && !fresh.count(it->parent))
                Active().selection.push_back(id);
        MarkChanged();
        return;
    }
    // Items from another window.
    if (std::optional<std::vector<uint8_t>> items = ClipboardReadItems()) {
        const uint64_t batch = load.loader.AddData(std::move(*items), "Pasted items");
        BatchState state = MakeBatchState(cam, p, 1, Active().id);
        state.gap = 16 / zoom;
        load.batches[batch] = state;
        return;
    }
    // Files.
    if (std::vector<std::string> files = ClipboardReadFiles(); !files.empty()) {
        // Loaded in the background like dropped files, placed as they arrive; thousands are asked
        // about first.
        auto add = [this, p, zoom, tabId = Active().id](const std::vector<std::string>& paths) {
            if (TabIndexOf(tabId) < 0) return;
            const uint64_t batch = load.loader.AddFiles(paths, false, 420 * win.uiScale / zoom);
            BatchState state = MakeBatchState(Active().board.camera, p, static_cast<int32_t>(paths.size()), tabId);
            state.gap = 16 / zoom;
            load.batches[batch] = state;
        };
        if (AskBeforeAddingFiles(files.size()))
            ShowDialog(AddFilesQuestion(files.size()), kAddFilesExplanation, {"Add", "Cancel"},
                       [add, files](int chosen) {
                           if (chosen == 0) add(files);
                       });
        else
            add(files);
        return;
    }
    // A picture.
    if (std::optional<ClipboardPicture> picture = ClipboardReadPicture()) {
        std::vector<uint8_t> bytes = !picture->png.empty() ? std::move(picture->png)
                                     : picture->pixels.size() == static_cast<size_t>(picture->width) *
                                                                     static_cast<size_t>(picture->height) * 4 &&
                                             picture->width > 0 && picture->height > 0
                                         ? EncodePng(picture->pixels.data(), picture->width, picture->height)
                                         : std::vector<uint8_t>{};
        std::string error;
        std::shared_ptr<ImageAsset> asset = bytes.empty() ? nullptr : MakeImageAsset(std::move(bytes), error);
        if (!asset) {
            ShowStatus("Paste failed: " + (error.empty() ? std::string("Unsupported or broken image") : error), true);
            return;
        }
        PushUndo(Active().history, Active().board);
        Item it = MakePictureItem(asset, "Pasted image");
        ShareAssetFor(Active().board.items, it);
        it.x = p.x - it.w * 0.5f;
        it.y = p.y - it.h * 0.5f;
        Active().selection = {Active().board.Add(std::move(it))->id};
        MarkChanged();
        return;
    }
    // A picture of a web page copied with the page around it, or web addresses as text: they are
    // downloaded.
    std::string text = ClipboardReadText();
    std::vector<std::string> addresses = WebAddressesIn(text);
    if (addresses.empty())
        if (std::string html = ClipboardReadHtml(); !html.empty())
            if (std::string img = FirstImageAddress(html, ""); !img.empty()) addresses.push_back(std::move(img));
    if (!addresses.empty()) {
        const uint64_t batch = load.loader.AddFiles(addresses, false, 420 * win.uiScale / zoom);
        BatchState state = MakeBatchState(cam, p, static_cast<int32_t>(addresses.size()), Active().id);
        state.gap = 16 / zoom;
        load.batches[batch] = state;
        return;
    }
    // A text becomes a note.
    if (!text.empty()) {
        if (text.size() > kMaxNoteTextBytes) {
            ShowStatus("Paste failed: the text is longer than a note holds (1 MB)", true);
            return;
        }
        PushUndo(Active().history, Active().board);
        const uint64_t id = Active().board.Add(MakeNote(std::move(text), p, 18 / zoom))->id;
        SizeNotes({id});
        if (Item* note = Active().board.Find(id)) {
            note->x = p.x - note->w * 0.5f;
            note->y = p.y - note->h * 0.5f;
        }
        Active().selection = {id};
        MarkChanged();
        return;
    }
    ShowStatus("Clipboard is empty");
}

}  // namespace pinwall
