// Loading 3D model files (GLB, glTF, FBX, OBJ) into ModelData on the loader thread.
#pragma once

#include <string>

#include "media/model/model_data.h"
#include "platform/files.h"

namespace pinwall {

inline constexpr const char* kUnsupportedModelMessage = "Unsupported model format";
inline constexpr const char* kCannotReadModelMessage = "Cannot read file";
inline constexpr const char* kInvalidGltfMessage = "Invalid glTF";
inline constexpr const char* kMissingGltfBuffersMessage = "Missing glTF buffers (.bin)";
inline constexpr const char* kNoTriangleMeshesMessage = "No triangle meshes found";
inline constexpr const char* kNoMeshesMessage = "No meshes found";
inline constexpr const char* kModelOutOfMemoryMessage = "Out of memory";
// An FBX or OBJ file the importer refused without saying why.
inline constexpr const char* kUnreadableModelMessage = "Cannot load model";
// FBX files written before FBX 2011 (version 7) are not read: no library at hand reads them.
inline constexpr const char* kOldFbxMessage =
    "FBX files older than FBX 2011 cannot be read; save it again as FBX 2011 or newer";
// An FBX whose geometry is all NURBS surfaces and curves: the importer at hand reads meshes only.
inline constexpr const char* kNurbsFbxMessage =
    "NURBS surfaces and curves in FBX files cannot be read; convert them to meshes before saving";

// Reads the model at path (UTF-8; the extension picks the format, in any case) into data: every
// mesh instance baked into model space, identical vertices merged, the bounds computed. Buffers,
// material libraries and textures are read from beside the model (regular files only, see
// model_linked_files.h); a texture that cannot be read only loses the texture. progress, when
// set, receives rising fractions 0..1. On failure data is empty and error holds the message:
// the constants above, or the importer's own description for FBX and OBJ files.
bool LoadModel(const std::string& path, ModelData& data, std::string& error, const ProgressFn& progress = {});

}  // namespace pinwall
