#include "import/web_import.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

#include "formats/board_file.h"
#include "import/file_types.h"
#include "import/html_pictures.h"
#include "import/picture_import.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/model/model_load.h"
#include "media/picture/picture_decode.h"
#include "media/video/make_video_asset.h"
#include "platform/files.h"
#include "platform/web_address.h"

namespace pinwall {

namespace {

bool Starts(const std::vector<uint8_t>& b, size_t at, const char* text) {
    const size_t n = std::strlen(text);
    return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

bool StartsBytes(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> sig) {
    if (b.size() < sig.size()) return false;
    size_t i = 0;
    for (uint8_t s : sig)
        if (b[i++] != s) return false;
    return true;
}

std::function<void(float)> Slice(const std::function<void(float)>& progress, float lo, float hi) {
    return [progress, lo, hi](float p) {
        if (progress) progress(lo + (hi - lo) * std::clamp(p, 0.0f, 1.0f));
    };
}

DownloadProgress Fraction(const std::function<void(float)>& progress) {
    return [progress](uint64_t got, uint64_t total) {
        if (progress && total > 0) progress(static_cast<float>(static_cast<double>(got) / static_cast<double>(total)));
        return true;
    };
}

// A file in the temporary folder for a model, which is read from a path; removed when done.
struct TempModelFile {
    std::string path;
    ~TempModelFile() {
        if (!path.empty()) DeleteFilePath(path);
    }
    bool Write(const std::vector<uint8_t>& bytes, const std::string& extension) {
        static std::atomic<uint32_t> counter{0};
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string candidate = TempFolder() + "/pinwall-download-" + std::to_string(getpid()) + "-" +
                                          std::to_string(counter++) + "-" + std::to_string(random()) + extension;
            if (WriteFilePlain(candidate, bytes)) {
                path = candidate;
                return true;
            }
        }
        return false;
    }
};

// Imports downloaded bytes like a file of the same bytes; the item is named `name` and remembers
// the address as its source. False with r.error set when the bytes are not taken.
bool ImportDownloaded(std::vector<uint8_t> bytes, const std::string& contentType, const std::string& address,
                      const std::string& name, const LoadJob& job, int optimiseSide, LoadResult& r,
                      const std::function<void(float)>& progress) {
    const std::string shown = ShownWebAddress(address);
    const std::string ext = WebContentExtension(bytes, contentType);
    if (ext.empty()) {
        r.error = shown + ": not a picture";
        return false;
    }
    const FileType type = FileTypeOf(ext);
    if (type == FileType::Picture) {
        std::string message;
        Item item;
        uint64_t saved = 0;
        if (!ImportPicture(std::move(bytes), address, optimiseSide, item, saved, message)) {
            r.error = shown + ": " + message;
            return false;
        }
        item.name = name;
        r.item = std::move(item);
        r.bytesSaved = saved;
        r.kind = LoadKind::Item;
        if (!message.empty()) r.warning = name + ": " + message;
        return true;
    }
    if (type == FileType::Video) {
        std::string message;
        std::shared_ptr<VideoAsset> asset = MakeVideoAsset(std::move(bytes), ext, message);
        if (!asset) {
            r.error = shown + ": " + message;
            return false;
        }
        r.item = MakeVideoItem(asset, name);
        r.kind = LoadKind::Item;
        return true;
    }
    if (type == FileType::Model) {
        TempModelFile file;
        if (!file.Write(bytes, ext)) {
            r.error = shown + ": cannot write to the temporary folder";
            return false;
        }
        bytes = {};
        ModelData data;
        std::string message;
        if (!LoadModel(file.path, data, message, Slice(progress, 0.0f, 0.8f))) {
            r.error = shown + ": " + message;
            return false;
        }
        if (optimiseSide >= 1) r.bytesSaved = OptimiseModelImages(data, optimiseSide, Slice(progress, 0.8f, 0.95f));
        r.item = MakeModelItem(MakeModelAsset(std::move(data)), name, job.displaySize);
        r.kind = LoadKind::Item;
        return true;
    }
    if (type == FileType::Board) {
        std::string message;
        if (!ParseBoard(bytes, r.board, message, progress)) {
            r.error = message.empty() ? shown + ": cannot open the board" : shown + ": " + message;
            return false;
        }
        r.kind = LoadKind::Board;
        r.openAsBoard = false;  // a board from the web joins the board; it has no file to save to
        r.warning = message;
        return true;
    }
    r.error = shown + ": not a picture";
    return false;
}

std::string DownloadFailure(const std::string& address, const std::string& reason) {
    return "Could not download " + ShownWebAddress(address) + ": " + reason;
}

// Every picture of a page, in a row, as one result whose items join the board.
LoadResult PagePicturesResult(LoadResult r, const Download& page, const LoadJob& job, int optimiseSide,
                              const std::function<void(float)>& progress, const DownloadLimits& limits,
                              uint64_t generation) {
    const std::string html(page.bytes.begin(), page.bytes.end());
    const std::vector<std::string> addresses = PagePictureAddresses(html, page.address, kMaxPagePicturesTaken);
    if (addresses.empty()) {
        r.error = ShownWebAddress(job.path) + ": no pictures on the page";
        return r;
    }
    std::vector<std::string> failures;
    float x = 0;
    const size_t n = addresses.size();
    for (size_t i = 0; i < n; ++i) {
        if (DownloadGeneration() != generation) break;  // cancelled: the result is dropped anyway
        const auto part = Slice(progress, 0.1f + 0.9f * static_cast<float>(i) / static_cast<float>(n),
                                0.1f + 0.9f * static_cast<float>(i + 1) / static_cast<float>(n));
        Download d = DownloadAddress(addresses[i], limits, Fraction(Slice(part, 0.0f, 0.8f)), generation);
        if (!d.ok) {
            failures.push_back(DownloadFailure(addresses[i], d.error));
            continue;
        }
        LoadResult one;
        if (LooksLikeHtml(d.bytes, d.contentType) ||
            FileTypeOf(WebContentExtension(d.bytes, d.contentType)) != FileType::Picture) {
            failures.push_back(ShownWebAddress(d.address) + ": not a picture");
            continue;
        }
        if (!ImportDownloaded(std::move(d.bytes), d.contentType, d.address, WebAddressName(d.address), job,
                              optimiseSide, one, part)) {
            failures.push_back(one.error);
            continue;
        }
        one.item.x = x;
        one.item.y = 0;
        x += one.item.w + 16;
        r.bytesSaved += one.bytesSaved;
        r.board.items.push_back(std::move(one.item));
    }
    if (r.board.items.empty()) {
        r.error = failures.empty() ? ShownWebAddress(job.path) + ": no pictures on the page" : failures.front();
        if (failures.size() > 1) r.error += "  (and " + std::to_string(failures.size() - 1) + " more)";
        return r;
    }
    for (size_t i = 0; i < r.board.items.size(); ++i) r.board.items[i].id = i + 1;
    if (!failures.empty()) {
        r.warning = failures.front();
        if (failures.size() > 1) r.warning += "  (and " + std::to_string(failures.size() - 1) + " more)";
    }
    r.kind = LoadKind::Board;
    r.openAsBoard = false;
    r.pagePictures = true;
    if (progress) progress(1);
    return r;
}

}  // namespace

std::string WebContentExtension(const std::vector<uint8_t>& b, const std::string& contentType) {
    if (Starts(b, 0, "VELA")) return ".wall";
    if (Starts(b, 0, "glTF")) return ".glb";
    if (Starts(b, 0, "Kaydara FBX Binary")) return ".fbx";
    if (Starts(b, 4, "ftyp")) return Starts(b, 8, "qt  ") ? ".mov" : ".mp4";
    if (StartsBytes(b, {0x1A, 0x45, 0xDF, 0xA3})) return contentType == "video/webm" ? ".webm" : ".mkv";
    if (Starts(b, 0, "RIFF") && Starts(b, 8, "AVI ")) return ".avi";
    if (StartsBytes(b, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11})) return ".wmv";
    if (StartsBytes(b, {0x89, 'P', 'N', 'G'})) return ".png";
    if (StartsBytes(b, {0xFF, 0xD8, 0xFF})) return ".jpg";
    if (Starts(b, 0, "GIF8")) return ".gif";
    if (Starts(b, 0, "BM")) return ".bmp";
    if (Starts(b, 0, "8BPS")) return ".psd";
    if (Starts(b, 0, "#?RADIANCE") || Starts(b, 0, "#?RGBE")) return ".hdr";
    // The media type tells what has no signature of its own (Targa, glTF text, OBJ) and lets the
    // decoder give its own message for a broken picture.
    if (contentType == "model/gltf+json") return ".gltf";
    if (contentType == "model/gltf-binary") return ".glb";
    if (contentType == "model/obj") return ".obj";
    if (contentType == "video/mp4") return ".mp4";
    if (contentType == "video/webm") return ".webm";
    if (contentType == "video/quicktime") return ".mov";
    if (contentType.rfind("image/", 0) == 0) {
        if (contentType == "image/x-tga" || contentType == "image/x-targa" || contentType == "image/tga") return ".tga";
        return ".png";  // the decoder looks at the bytes, not at the name
    }
    // Anything else that the picture decoders recognise (the PNM family, Targa).
    if (!LooksLikeHtml(b, contentType) && PictureSize(b)) return ".png";
    return {};
}

LoadResult ProcessWebJob(const LoadJob& job, int optimiseSide, const std::function<void(float)>& progress,
                         const DownloadLimits& limits) {
    const uint64_t generation = DownloadGeneration();
    LoadResult r;
    r.kind = LoadKind::Error;
    r.batch = job.batch;
    r.index = job.index;
    const std::string address = CleanWebAddress(job.path);
    r.path = address.empty() ? job.path : address;
    r.name = WebAddressName(r.path);
    if (progress) progress(0);
    if (address.empty()) {
        r.error = DownloadFailure(job.path, "only http and https addresses are followed");
        return r;
    }
    Download d =
        DownloadAddress(address, limits, Fraction(Slice(progress, 0.0f, job.pagePictures ? 0.1f : 0.7f)), generation);
    if (!d.ok) {
        r.error = DownloadFailure(address, d.error);
        return r;
    }
    if (LooksLikeHtml(d.bytes, d.contentType)) {
        if (job.pagePictures)
            return PagePicturesResult(std::move(r), d, job, optimiseSide, progress, limits, generation);
        // A page stands for its main picture.
        const std::string html(d.bytes.begin(), d.bytes.end());
        const std::vector<std::string> pictures = PagePictureAddresses(html, d.address, 1);
        if (pictures.empty()) {
            r.error = ShownWebAddress(address) + ": not a picture";
            return r;
        }
        d = DownloadAddress(pictures.front(), limits, Fraction(Slice(progress, 0.2f, 0.7f)), generation);
        if (!d.ok) {
            r.error = DownloadFailure(pictures.front(), d.error);
            return r;
        }
        if (LooksLikeHtml(d.bytes, d.contentType)) {
            r.error = ShownWebAddress(d.address) + ": not a picture";
            return r;
        }
        r.name = WebAddressName(d.address);
    }
    if (!ImportDownloaded(std::move(d.bytes), d.contentType, d.address, r.name, job, optimiseSide, r,
                          Slice(progress, 0.7f, 1.0f)))
        return r;
    if (progress) progress(1);
    return r;
}

}  // namespace pinwall
