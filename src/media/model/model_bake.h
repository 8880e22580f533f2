// Turning an imported scene into the flat ModelData: every mesh instance baked into model space
// with its node transform, materials reduced to a base colour and one texture, textures read from
// the scene or from disk.
#pragma once

#include <string>

#include "media/model/model_data.h"

struct aiScene;

namespace pinwall {

enum class ModelFormat { Gltf, Fbx, Obj };

// Appends the scene's triangles to data (which should start empty). folder is the model file's
// folder (with its trailing "/", or ""), against which texture names are resolved.
// - glTF meshes with normals keep their vertex list; other meshes get one vertex per triangle
//   corner, and meshes without normals get one face normal per triangle.
// - FBX scenes are turned to right-handed Y-up axes and metres from their axis and unit settings.
// - Indices past a mesh's vertex list count as its last vertex; meshes without vertices, faces
//   that are not triangles and triangles with a corner whose position is not finite are skipped;
//   normals, texture coordinates and colours that are not finite are replaced.
// - Texture coordinates follow the glTF convention (v = 0 at the picture's top row) whatever the
//   format.
// False, with data left partly filled, when the scene would bake to more than kMaxModelCorners
// triangle corners.
bool BakeModelScene(const aiScene& scene, ModelFormat format, const std::string& folder, ModelData& data);

}  // namespace pinwall
