/*
 * Records a request to open the context menu and works out the icon, title and subtitle of its
 * header. OpenContextMenu settles the selection first, and ContextMenuHeader then counts it to
 * choose between describing the board, several items or a single one. The menu state keeps the
 * target's id, while the header wants the item itself, so the caller has to look it up in between.
 */
#include "ui/context_menu.h"

#include <cstdio>

#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/icons.h"

namespace pinwall {
namespace {

// Titles of 35 bytes or more are cut to 32 bytes and "…".
std::string CutTitle(const std::string& title) {
    // The size check makes title[32] valid. That is the first byte to be dropped, so while it
    // continues a UTF-8 character the cut moves back: a two-byte character at 31 and 32 gives a
    // cut at 31. With the 3 bytes of the ellipsis the result has at most 35.
    if (title.size() < 35) return title;
    size_t end = 32;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;  // keep whole characters
    return title.substr(0, end) + "\xE2\x80\xA6";
}

// Text beyond 159 bytes is cut off. The values must match the format's specifiers, as for
// snprintf.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// An item that is already selected leaves the selection alone, so the menu can act on several
// items at once. A target of 0 means that the pointer was over no item.
void OpenContextMenu(MenuState& menu, Selection& selection, Vec2 point, const Item* underPointer) {
    menu.requested = true;
    menu.point = point;
    menu.target = underPointer ? underPointer->id : 0;
    if (underPointer && !IsSelected(selection, underPointer->id)) Select(selection, underPointer->id, false);
}

// The order of the tests matters: without a target the board is described even if items are
// selected, and with two or more selected the target's kind plays no part.
MenuHeader ContextMenuHeader(const Board& board, const Selection& selection, const Item* target,
                             const std::string& boardTitle) {
    MenuHeader h;
    const size_t count = SelectedItems(board, selection).size();
    if (!target) {
        h.icon = icon::kLayoutGrid;
        h.title = boardTitle;
        h.subtitle = std::to_string(board.items.size()) + " items on this board";
    } else if (count >= 2) {
        h.icon = icon::kLayers;
        h.title = std::to_string(count) + " items";
        h.subtitle = "Selection";
    } else {
        const Item& it = *target;
        switch (it.kind) {
            case ItemKind::Picture: {
                h.icon = icon::kImage;
                // The header borrows the item, so it must not outlive the item on the board.
                h.picture = it.image ? &it : nullptr;
                h.title = it.name;
                if (it.image) {
                    const ImageAsset& a = *it.image;
                    const double frames = a.IsAnimated() ? static_cast<double>(a.delays.size()) : 1.0;
                    // Counts 4 bytes per pixel for every frame, not the file's size: 1000 × 500
                    // with 10 frames is 20,000,000 bytes, shown as 19.1 MB. Starting with 4.0
                    // keeps the product out of integer overflow.
                    const double mib = 4.0 * a.width * a.height * frames / (1024.0 * 1024.0);
                    h.subtitle = Format("%s \xC2\xB7 %d \xC3\x97 %d \xC2\xB7 %.1f MB", a.IsAnimated() ? "GIF" : "Image",
                                        a.width, a.height, mib);
                } else {
                    h.subtitle = "Image";
                }
                break;
            }
            case ItemKind::Model: {
                h.icon = icon::kBox;
                h.title = it.name;
                const size_t triangles = it.model ? it.model->data.indices.size() / 3 : 0;
                h.subtitle = triangles ? "3D model \xC2\xB7 " + std::to_string(triangles) + " triangles" : "3D model";
                break;
            }
            case ItemKind::Note:
                h.icon = icon::kStickyNote;
                h.title = FirstLine(it.text);
                h.subtitle = "Note";
                break;
            case ItemKind::Drawing:
                h.icon = icon::kPen;
                h.title = h.subtitle = "Drawing";
                break;
            case ItemKind::Group: {
                h.icon = icon::kGroup;
                h.title = it.name;
                h.subtitle = "Group \xC2\xB7 " + std::to_string(board.MembersOf(it.id).size()) + " items";
                break;
            }
            case ItemKind::Table:
                h.icon = icon::kTable;
                h.title = it.name;
                h.subtitle = "Table";
                break;
            case ItemKind::Video: {
                h.icon = icon::kFilm;
                h.picture = it.video && it.video->texture.name ? &it : nullptr;
                h.title = it.name;
                const int w = it.video ? it.video->width : 0, hgt = it.video ? it.video->height : 0;
                // Fractions of a second are dropped: 125.7 becomes 125 and is shown as 2:05.
                const int seconds = it.video ? static_cast<int>(it.video->duration) : 0;
                h.subtitle =
                    Format("Video \xC2\xB7 %d \xC3\x97 %d \xC2\xB7 %d:%02d", w, hgt, seconds / 60, seconds % 60);
                break;
            }
            case ItemKind::Palette:
                h.icon = icon::kSwatchBook;
                h.title = "Palette";
                h.subtitle = "Palette \xC2\xB7 " + std::to_string(it.colours.size()) + " colours";
                break;
            default:
                break;
        }
    }
    h.title = CutTitle(h.title);
    // An unnamed item shows its subtitle as the title too, so that the header's first line is not
    // blank.
    if (h.title.empty()) h.title = h.subtitle;
    return h;
}

// Goes by how the label begins, case included, so rewording a menu entry can change the answer.
bool IsDangerLabel(const std::string& label) { return label.rfind("Delete", 0) == 0 || label.rfind("Remove", 0) == 0; }

}  // namespace pinwall
