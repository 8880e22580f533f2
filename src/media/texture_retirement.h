// GPU objects of shared assets may lose their last owner on any thread (a finished background job
// drops its copies, for instance). Their names are retired here and deleted by the main thread,
// which owns the OpenGL context, at the start of its next frame.
#pragma once

#include <vector>

namespace pinwall {

void RetireTexture(unsigned name);
void RetireBuffer(unsigned name);
void RetireVertexArray(unsigned name);

struct RetiredGpuObjects {
    std::vector<unsigned> textures, buffers, vertexArrays;
};
RetiredGpuObjects TakeRetiredGpuObjects();

}  // namespace pinwall
