#include "app/core/file_exports.h"

#include <cerrno>
#include <set>
#include <span>
#include <unordered_set>

#include "formats/glb_writer.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_kind.h"
#include "media/video/video_asset.h"
#include "platform/files.h"

namespace pinwall {
namespace {

void Collect(const Board& board, const Item& it, std::vector<const Item*>& out, std::unordered_set<uint64_t>& seen,
             int depth) {
    // Marking the id before anything else means an item picked both directly and through its group
    // is exported once, and a container that reaches itself again ends the recursion.
    if (!seen.insert(it.id).second) return;
    if (it.kind == ItemKind::Group || it.kind == ItemKind::Table) {
        // A picked item has depth 0, so containers at depths 0, 1 and 2 are opened and one at 3 is
        // skipped, while a plain item at depth 3 is still collected.
        if (depth > 2) return;  // groups hold tables at most: no deeper nesting exists
        for (uint64_t member : board.MembersOf(it.id))
            if (const Item* m = board.Find(member)) Collect(board, *m, out, seen, depth + 1);
        return;
    }
    const bool file = (it.kind == ItemKind::Picture && it.image) ||
                      (it.kind == ItemKind::Video && it.video && HoldsFileData(*it.video)) ||
                      (it.kind == ItemKind::Model && it.model);
    if (file) out.push_back(&it);
}

}  // namespace

std::string SafeFileName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' ||
            c == '|')
            c = '_';
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out;
}

std::string StripShortExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    // "photo.jpeg" has 5 bytes from the dot and loses them; "notes.backup" has 7 and stays whole,
    // as does ".png" with its dot in front.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 6) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::vector<const Item*> ExportableOf(const Board& board, const std::vector<uint64_t>& ids) {
    std::vector<const Item*> out;
    std::unordered_set<uint64_t> seen;
    for (uint64_t id : ids)
        if (const Item* it = board.Find(id)) Collect(board, *it, out, seen, 0);
    return out;
}

std::vector<ExportEntry> PlanExport(const std::vector<const Item*>& exportable, const std::string& folder,
                                    const std::function<bool(const std::string& path)>& exists) {
    std::vector<ExportEntry> entries;
    std::set<const void*> taken;
    std::set<std::string> names;  // folded file names of this export
    int counters[3] = {0, 0, 0};
    for (const Item* it : exportable) {
        ExportEntry e;
        std::string extension;
        int kind = 0;
        const void* asset = nullptr;
        if (it->kind == ItemKind::Picture) {
            e.picture = it->image;
            asset = it->image.get();
            extension = PictureKindOf(it->image->bytes);
            if (extension.empty()) extension = FileExtension(it->name);
            if (extension.empty()) extension = ".png";
            e.size = it->image->bytes.size();
        } else if (it->kind == ItemKind::Video) {
            e.video = it->video;
            asset = it->video.get();
            extension = it->video->extension.empty() ? ".mp4" : it->video->extension;
            e.size = it->video->data ? it->video->data->size() : 0;
            kind = 1;
        } else {
            e.model = it->model;
            asset = it->model.get();
            extension = ".glb";
            e.size = 32 * it->model->data.vertices.size() + 4 * it->model->data.indices.size() + 1;
            kind = 2;
        }
        if (!taken.insert(asset).second) continue;
        std::string base = SafeFileName(StripShortExtension(it->name));
        if (base.empty() || base == "Pasted image") {
            static constexpr const char* kFallback[3] = {"Picture", "Video", "Model"};
            base = std::string(kFallback[kind]) + " " + std::to_string(++counters[kind]);
        }
        // A long name is cut to what the file system takes, leaving room for the number and the
        // extension.
        std::string file = FitFileName(base, extension);
        for (int k = 2; exists(folder + file) || names.count(FoldCase(file)); ++k)
            file = FitFileName(base, " (" + std::to_string(k) + ")" + extension);
        names.insert(FoldCase(file));
        e.path = folder + file;
        e.name = base;
        entries.push_back(std::move(e));
    }
    return entries;
}

ExportOutcome WriteExport(const std::vector<ExportEntry>& entries, const std::function<void(float)>& progress) {
    ExportOutcome out;
    double total = 1, done = 0;
    for (const ExportEntry& e : entries) total += static_cast<double>(e.size);
    for (const ExportEntry& e : entries) {
        WriteResult ok{EINVAL};
        if (e.picture) {
            ok = WriteFilePlain(e.path, std::span<const uint8_t>(e.picture->bytes));
        } else if (e.video && e.video->data) {
            ok = WriteFilePlain(e.path, std::span<const uint8_t>(*e.video->data));
        } else if (e.model) {
            const std::vector<uint8_t> bytes = WriteGlb(e.model->data, e.name);
            ok = WriteFilePlain(e.path, std::span<const uint8_t>(bytes));
        }
        if (!ok && !out.error) out.error = ok.error;
        ok ? ++out.written : ++out.failed;
        done += static_cast<double>(e.size);
        if (progress) progress(static_cast<float>(done / total));
    }
    return out;
}

std::string ExportMessage(const ExportOutcome& outcome) {
    const std::string reason = outcome.error ? ": " + WriteErrorText(outcome.error) : "";
    if (!outcome.Ok()) return "Could not write to that folder" + reason;
    std::string m = std::to_string(outcome.written) + (outcome.written == 1 ? " file" : " files");
    if (outcome.failed > 0) m += " (" + std::to_string(outcome.failed) + " failed" + reason + ")";
    return m;
}

}  // namespace pinwall
