/*
 * Turns a loaded model into GPU objects and takes them down again. Vertices and indices go into
 * two immutable buffers tied together by one vertex array, the textures line up index for index
 * with the model's image list, and the bounding sphere is kept for placing the camera. An upload
 * first releases what the target held, so the same GpuModel can be filled again.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "media/model/model_images.h"
#include "media/model/model_sphere.h"
#include "render/renderer.h"

namespace pinwall {

bool UploadModel(GpuModel& m, const ModelData& data, const std::vector<RgbaImage>* images) {
    ReleaseModel(m);
    glGenVertexArrays(1, &m.vertexArray);
    glGenBuffers(1, &m.vertexBuffer);
    glGenBuffers(1, &m.indexBuffer);
    // glBufferStorage refuses a size of zero, so an empty vertex or index list gets a one-byte
    // buffer filled from here.
    const uint8_t one = 0;
    const GLsizeiptr vbytes = static_cast<GLsizeiptr>(data.vertices.size() * sizeof(ModelVertex));
    const GLsizeiptr ibytes = static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t));
    glBindVertexArray(m.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferStorage(GL_ARRAY_BUFFER, vbytes > 0 ? vbytes : 1,
                    vbytes > 0 ? static_cast<const void*>(data.vertices.data()) : &one, 0);
    // The index buffer's binding is stored in the vertex array, so it is made while that array is
    // bound and is not undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferStorage(GL_ELEMENT_ARRAY_BUFFER, ibytes > 0 ? ibytes : 1,
                    ibytes > 0 ? static_cast<const void*>(data.indices.data()) : &one, 0);
    glBindVertexBuffer(0, m.vertexBuffer, 0, sizeof(ModelVertex));
    // Byte offsets into ModelVertex: three floats at 0, three at 12, two at 24. A change to that
    // struct's layout has to be repeated here.
    glVertexAttribFormat(0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexAttribFormat(1, 3, GL_FLOAT, GL_FALSE, 12);
    glVertexAttribFormat(2, 2, GL_FLOAT, GL_FALSE, 24);
    for (GLuint a = 0; a < 3; ++a) {
        glVertexAttribBinding(a, 0);
        glEnableVertexAttribArray(a);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    m.subMeshes = data.subMeshes;
    // Each image keeps its slot even when it cannot be read, so the sub-meshes' texture indices
    // stay right.
    m.textures.resize(data.images.size());
    for (size_t i = 0; i < data.images.size(); ++i) {
        if (images && i < images->size() && (*images)[i].width >= 1) {
            const RgbaImage& img = (*images)[i];
            UploadPicture(m.textures[i], img.width, img.height, img.pixels.data());
            continue;
        }
        const std::string& file = data.images[i];
        if (file.empty() || file.size() > 0x7fffffff) continue;
        // Uploaded again (the pictures decoded on loading are let go once uploaded): read with the
        // same checks, limits and scaling as on loading.
        const std::optional<RgbaImage> decoded = DecodeModelTexture(file);
        if (decoded) UploadPicture(m.textures[i], decoded->width, decoded->height, decoded->pixels.data());
    }
    const ModelSphere sphere = ModelBoundingSphere(data);
    m.centre[0] = sphere.centre.x, m.centre[1] = sphere.centre.y, m.centre[2] = sphere.centre.z;
    m.radius = sphere.radius;
    return true;
}

void ReleaseModel(GpuModel& m) {
    if (m.vertexArray) glDeleteVertexArrays(1, &m.vertexArray);
    if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
    if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
    for (GpuTexture& t : m.textures) ReleaseTexture(t);
    // Forgets the deleted names, so that a second release does not delete them again.
    m = GpuModel{};
}

}  // namespace pinwall
