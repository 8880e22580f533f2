#include "media/model/model_load.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/ProgressHandler.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "media/model/fbx_check.h"
#include "media/model/gltf_check.h"
#include "media/model/gltf_instancing.h"
#include "media/model/model_bake.h"
#include "media/model/model_images.h"
#include "media/model/model_linked_files.h"
#include "media/model/model_vertices.h"
#include "media/model/mtl_lines.h"
#include "media/model/obj_check.h"
#include "platform/file_limits.h"

namespace pinwall {

namespace {

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A material library's name: ".mtl" at its end, in any case.
bool EndsWithMtl(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".mtl";
}

// The files one import may read: the model itself, already in memory, and the files the model
// names (glTF buffers, OBJ material libraries), read once from the model's folder and kept.
// The importer asks for them by the name written in the model, relative to the model.
struct ImportFiles {
    // folder and mainName split the path in two: "models/car.obj" gives "models/" and "car.obj".
    std::string folder;    // the model's folder with its trailing "/", or ""
    std::string mainName;  // the name the importer was given for the model
    SharedBytes main;
    bool decodeUris = false;  // glTF names are URIs
    std::map<std::string, SharedBytes> read;
    std::set<std::string> missing;  // names asked for that could not be read

    const SharedBytes* Find(const char* requested) {
        if (!requested) return nullptr;
        std::string_view name(requested);
        while (name.substr(0, 2) == "./") name.remove_prefix(2);
        if (name == mainName) return &main;
        const std::string key(name);
        if (auto it = read.find(key); it != read.end()) return &it->second;
        if (key.empty() || missing.count(key)) return nullptr;
        LinkedFile file =
            ReadLinkedFile(JoinModelPath(folder, decodeUris ? DecodeUriPath(key) : key), kMaxLinkedModelFileBytes);
        if (!file.ok) {
            missing.insert(key);
            return nullptr;
        }
        if (!decodeUris && EndsWithMtl(key)) CommentOutUnreadableMtlLines(file.bytes);
        auto [it, added] = read.emplace(key, std::make_shared<const std::vector<uint8_t>>(std::move(file.bytes)));
        return &it->second;
    }
};

// The importer's file interfaces are abstract classes: these adapters serve its reads from the
// bytes held in ImportFiles.
class MemoryStream final : public Assimp::IOStream {
public:
    // Sharing ownership keeps the bytes alive for as long as the stream is open, without copying
    // them.
    explicit MemoryStream(SharedBytes bytes) : bytes_(std::move(bytes)) {}

    size_t Read(void* buffer, size_t size, size_t count) override {
        if (size == 0 || count == 0 || !buffer) return 0;
        // Counts whole items only, as fread does: with 30 bytes left, a request for 10 items of 4
        // bytes copies 7 and leaves 2 bytes unread. The subtraction cannot wrap because Seek and
        // Read keep pos_ at or below the length.
        const size_t whole = std::min(count, (bytes_->size() - pos_) / size);
        if (whole > 0) std::memcpy(buffer, bytes_->data() + pos_, whole * size);
        pos_ += whole * size;
        return whole;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const size_t length = bytes_->size();
        size_t target = 0;
        switch (origin) {
            case aiOrigin_SET:
                target = offset;
                break;
            case aiOrigin_CUR:
                // Comparing with the bytes that remain avoids an overflow in pos_ + offset.
                if (offset > length - pos_) return AI_FAILURE;
                target = pos_ + offset;
                break;
            case aiOrigin_END:
                if (offset > length) return AI_FAILURE;
                // The offset counts backwards from the end: 10 in a stream of 100 bytes leads to
                // position 90.
                target = length - offset;
                break;
            default:
                return AI_FAILURE;
        }
        // Standing exactly at the end is allowed, and the next Read then returns 0. A failed seek
        // leaves pos_ where it was.
        if (target > length) return AI_FAILURE;
        pos_ = target;
        return AI_SUCCESS;
    }
    size_t Tell() const override { return pos_; }
    size_t FileSize() const override { return bytes_->size(); }
    void Flush() override {}

private:
    SharedBytes bytes_;
    size_t pos_ = 0;
};

// Holds only a reference to the ImportFiles, which must therefore outlive the importer that owns
// this object.
class ImportFileSystem final : public Assimp::IOSystem {
public:
    explicit ImportFileSystem(ImportFiles& files) : files_(files) {}

    // Asking whether a file exists already reads and keeps it, so a following Open costs no
    // further disk access.
    bool Exists(const char* name) const override { return files_.Find(name) != nullptr; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* name, const char* mode) override {
        // The importer may only read, so a mode that would write, append or update is refused.
        if (mode && std::strpbrk(mode, "wa+")) return nullptr;
        const SharedBytes* bytes = files_.Find(name);
        return bytes ? new MemoryStream(*bytes) : nullptr;
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

private:
    ImportFiles& files_;
};

class ImportProgress final : public Assimp::ProgressHandler {
public:
    explicit ImportProgress(std::function<void(float)> report) : report_(std::move(report)) {}
    bool Update(float fraction) override {
        // Values outside 0 to 1 carry no usable fraction and are dropped. Returning true tells the
        // importer to carry on.
        if (fraction >= 0 && fraction <= 1) report_(fraction);
        return true;
    }

private:
    std::function<void(float)> report_;
};

// Progress that only ever rises, whatever order the stages report in.
struct RisingProgress {
    const ProgressFn& sink;
    float last = 0;
    void operator()(float value) {
        // Written as a negated comparison so that NaN is dropped too. An equal value passes, which
        // lets the initial 0 through.
        if (!sink || !(value >= last)) return;
        last = std::min(value, 1.0f);
        sink(last);
    }
};

// Leaves format unset when it returns false, so the caller must not use it then.
bool FormatOf(const std::string& path, ModelFormat& format) {
    const std::string extension = FileExtension(path);
    if (extension == ".glb" || extension == ".gltf") {
        format = ModelFormat::Gltf;
    } else if (extension == ".fbx") {
        format = ModelFormat::Fbx;
    } else if (extension == ".obj") {
        format = ModelFormat::Obj;
    } else {
        return false;
    }
    return true;
}

bool LoadModelUnguarded(const std::string& path, ModelData& data, std::string& error, RisingProgress& progress) {
    ModelFormat format;
    if (!FormatOf(path, format)) {
        error = kUnsupportedModelMessage;
        return false;
    }
    progress(0);

    // Stages: reading the file 0..0.2, importing 0.2..0.8, baking up to 0.85, tidying up to 1.
    FileBytes file = ReadWholeFile(path, kMaxModelFileBytes,
                                   progress.sink ? ProgressFn([&](float f) { progress(0.2f * f); }) : ProgressFn());
    if (!file.ok) {
        error = std::string(kCannotReadModelMessage) + (file.tooLarge ? LargerThanText(kMaxModelFileBytes) : "");
        return false;
    }
    ImportFiles files;
    files.folder = ModelFolder(path);
    files.mainName = path.substr(files.folder.size());
    files.main = std::make_shared<const std::vector<uint8_t>>(std::move(file.bytes));
    files.decodeUris = format == ModelFormat::Gltf;

    // The importer trusts the sizes, counts and nesting written in the file: files it could not
    // read in bounded time and memory are refused before it sees them.
    if (format == ModelFormat::Gltf) {
        const auto externalSize = [&files](const std::string& uri) -> std::optional<uint64_t> {
            const SharedBytes* bytes = files.Find(uri.c_str());
            if (!bytes) return std::nullopt;
            return (*bytes)->size();
        };
        if (!CheckGltf(files.main->data(), files.main->size(), externalSize)) {
            error = kInvalidGltfMessage;
            return false;
        }
        // The importer shows one copy of an instanced mesh: each instance becomes a node first.
        std::vector<uint8_t> expanded;
        const GltfInstancing instancing = ExpandGltfInstancing(
            files.main->data(), files.main->size(),
            [&files](const std::string& uri) -> const std::vector<uint8_t>* {
                const SharedBytes* bytes = files.Find(uri.c_str());
                return bytes ? bytes->get() : nullptr;
            },
            expanded);
        if (instancing == GltfInstancing::Expanded) {
            files.main = std::make_shared<const std::vector<uint8_t>>(std::move(expanded));
        }
        if (instancing == GltfInstancing::Refused ||
            (instancing == GltfInstancing::Expanded &&
             !CheckGltf(files.main->data(), files.main->size(), externalSize))) {
            error = kInvalidGltfMessage;
            return false;
        }
    }
    if ((format == ModelFormat::Obj && !CheckObj(files.main->data(), files.main->size())) ||
        (format == ModelFormat::Fbx && !CheckFbx(files.main->data(), files.main->size()))) {
        error = kUnreadableModelMessage;
        return false;
    }

    Assimp::Importer importer;
    importer.SetIOHandler(new ImportFileSystem(files));  // the importer owns and deletes both
    if (progress.sink) importer.SetProgressHandler(new ImportProgress([&](float f) { progress(0.2f + 0.6f * f); }));
    const aiScene* scene = nullptr;
    std::string thrown;
    try {
        scene = importer.ReadFile(files.mainName, aiProcess_Triangulate | aiProcess_SortByPType);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        thrown = e.what();
    }
    if (!scene) {
        if (format == ModelFormat::Gltf) {
            error = files.missing.empty() ? kInvalidGltfMessage : kMissingGltfBuffersMessage;
        } else {
            const char* why = thrown.empty() ? importer.GetErrorString() : thrown.c_str();
            error = why && *why ? why : kUnreadableModelMessage;
            // The importer's own words for an FBX before version 7 name versions, not what to do.
            if (format == ModelFormat::Fbx) {
                const uint32_t version = FbxFileVersion(files.main->data(), files.main->size());
                if (version > 0 && version < 7000) error = kOldFbxMessage;
            }
        }
        return false;
    }
    progress(0.8f);
    if (!BakeModelScene(*scene, format, files.folder, data)) {
        error = format == ModelFormat::Gltf ? kInvalidGltfMessage : kUnreadableModelMessage;
        return false;
    }
    if (!ModelImagesFit(data)) {
        error = format == ModelFormat::Gltf ? kInvalidGltfMessage : kUnreadableModelMessage;
        return false;
    }
    if (format == ModelFormat::Gltf ? data.indices.empty() : data.vertices.empty()) {
        error = format == ModelFormat::Gltf ? kNoTriangleMeshesMessage : kNoMeshesMessage;
        if (format == ModelFormat::Fbx && FbxNamesNurbs(files.main->data(), files.main->size()))
            error = kNurbsFbxMessage;
        return false;
    }
    progress(0.85f);
    MergeIdenticalVertices(data);
    ComputeModelBounds(data);
    progress(1.0f);
    return true;
}

}  // namespace

bool LoadModel(const std::string& path, ModelData& data, std::string& error, const ProgressFn& progress) {
    data = ModelData{};
    error.clear();
    RisingProgress rising{progress};
    bool ok = false;
    try {
        ok = LoadModelUnguarded(path, data, error, rising);
    } catch (const std::bad_alloc&) {
        error = kModelOutOfMemoryMessage;
    } catch (const std::length_error&) {
        // Standard containers throw length_error when asked to grow past their maximum size, which
        // is treated like running out of memory.
        error = kModelOutOfMemoryMessage;
    }
    // Baking may have filled part of data before a failure, so it is emptied again.
    if (!ok) data = ModelData{};
    return ok;
}

}  // namespace pinwall
