// The board's web commands: every picture of a page whose address was copied, and the address a
// picture came from.
#include "app/app.h"
#include "import/batch_placement.h"
#include "import/web_paste.h"
#include "media/picture/image_asset.h"
#include "platform/web_address.h"
#include "ui/clipboard.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace pinwall {

void App::PastePagePictures() {
    std::vector<std::string> addresses = WebAddressesIn(ClipboardReadText());
    if (addresses.empty())
        for (const std::string& f : ClipboardReadFiles())
            if (IsWebAddress(f)) addresses.push_back(f);
    if (addresses.empty()) {
        ShowStatus("The clipboard holds no web address");
        return;
    }
    Camera& cam = Active().board.camera;
    Vec2 s{cam.viewW * 0.5f, cam.viewH * 0.5f};
    if (win.window) {
        double mx = -1, my = -1;
        glfwGetCursorPos(win.window, &mx, &my);
        if (mx >= 0 && my >= 0 && mx <= cam.viewW && my <= cam.viewH)
            s = {static_cast<float>(mx), static_cast<float>(my)};
    }
    const float zoom = std::max(0.0001f, cam.zoom);
    const uint64_t batch = load.loader.AddWebPage(addresses.front(), 420 * win.uiScale / zoom);
    BatchState state = MakeBatchState(cam, CameraToBoard(cam, s), 1, Active().id);
    state.gap = 16 / zoom;
    load.batches[batch] = state;
}

std::string App::WebSourceOf(uint64_t id) const {
    uint64_t target = id;
    if (target == 0 && Active().selection.size() == 1) target = Active().selection.front();
    const Item* it = target ? Active().board.Find(target) : nullptr;
    if (!it || it->kind != ItemKind::Picture || !it->image) return {};
    return IsWebAddress(it->image->sourcePath) ? it->image->sourcePath : std::string{};
}

}  // namespace pinwall
