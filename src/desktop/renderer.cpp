// The mesh renderer: GLSL ES 3.00 shaders, a vertex buffer per primitive and a stream of
// instances (model matrix and colour) per primitive and pass.
#include "desktop/renderer.hpp"

#include "desktop/gl_program.hpp"

#include <epoxy/gl.h>

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace railsite::desktop {

namespace {

// Flat shading, lit once per vertex: every corner of a triangle carries its face's normal, so
// the fragment shader only passes the colour on (cheap on a software renderer).
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 aVertex;  // position, and which end of a capsule (0 elsewhere)
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;  // the way the light travels
uniform float uAmbient;
uniform vec4 uTint;  // full-window panels over the view: scene * a + rgb
flat out vec4 vColor;
void main() {
    mat3 m = mat3(aModel0.xyz, aModel1.xyz, aModel2.xyz);
    vec3 p = aVertex.xyz;
    vec3 n;
    if (aVertex.w != 0.0) {
        // A capsule end: a ball of the physics capsule's radius however the object is scaled,
        // so its normals are only turned.
        vec3 s = max(vec3(length(m[0]), length(m[1]), length(m[2])), vec3(1e-6));
        float r = 0.5 * min(max(s.x, s.z), s.y);
        p = vec3(p.x * 2.0 * r / s.x, aVertex.w * (0.5 - r / s.y) + p.y * 2.0 * r / s.y, p.z * 2.0 * r / s.z);
        n = m * (aNormal / s);
    } else {
        // The cofactor matrix carries normals through any scale; a mirroring scale flips them.
        mat3 c = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
        n = c * aNormal * sign(dot(m[0], c[0]));
    }
    n = normalize(n);
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, -uSunDirection), 0.0);
    vColor = vec4(aColor.rgb * light * uTint.a + uTint.rgb, aColor.a);
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(p, 1.0));
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

}  // namespace

Renderer::Renderer() {
    program_ = buildProgram("the mesh shader", kVertexShader, kFragmentShader);
    viewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    sunDirection_ = glGetUniformLocation(program_, "uSunDirection");
    ambient_ = glGetUniformLocation(program_, "uAmbient");
    tint_ = glGetUniformLocation(program_, "uTint");

    glGenBuffers(kMeshKinds, vertices_.data());
    for (int k = 0; k < kMeshKinds; ++k) {
        const auto mesh = buildMesh(static_cast<MeshKind>(k));
        vertexCount_[k] = static_cast<int>(mesh.size());
        glBindBuffer(GL_ARRAY_BUFFER, vertices_[k]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(MeshVertex)), mesh.data(),
                     GL_STATIC_DRAW);

        for (Batch* b : {&opaque_[k], &translucent_[k]}) {
            glGenVertexArrays(1, &b->vao);
            glGenBuffers(1, &b->instances);
            glBindVertexArray(b->vao);
            glBindBuffer(GL_ARRAY_BUFFER, vertices_[k]);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(6);
            glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
            glBindBuffer(GL_ARRAY_BUFFER, b->instances);
            for (int col = 0; col < 4; ++col) {
                glEnableVertexAttribArray(1 + col);
                glVertexAttribPointer(
                    1 + col, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                    reinterpret_cast<const void*>(offsetof(MeshInstance, model) + col * sizeof(glm::vec4)));
                glVertexAttribDivisor(1 + col, 1);
            }
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<const void*>(offsetof(MeshInstance, color)));
            glVertexAttribDivisor(5, 1);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Renderer::~Renderer() {
    for (int k = 0; k < kMeshKinds; ++k)
        for (Batch* b : {&opaque_[k], &translucent_[k]}) {
            glDeleteVertexArrays(1, &b->vao);
            glDeleteBuffers(1, &b->instances);
        }
    glDeleteBuffers(kMeshKinds, vertices_.data());
    glDeleteProgram(program_);
}

void Renderer::upload(Batch& b, const std::vector<MeshInstance>& list) {
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    const auto bytes = static_cast<GLsizeiptr>(list.size() * sizeof(MeshInstance));
    if (list.size() > b.capacity) b.capacity = list.size() + list.size() / 2;
    // Orphan last frame's data so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity * sizeof(MeshInstance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.data());
}

void Renderer::draw(const FrameView& frame, int width, int height) {
    drawCalls_ = 0;
    const rs::Color& bg = frame.view.background;
    const glm::vec3 clear = glm::vec3(bg.r, bg.g, bg.b) * frame.tint.a + glm::vec3(frame.tint);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nothing to draw, or an opaque panel over all of it.
    if (frame.instanceCount() == 0 || frame.tint.a <= 0) return;

    glUseProgram(program_);
    const glm::mat4 vp = frame.view.projection * frame.view.view;
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(vp));
    glm::vec3 sun = frame.sun.direction;
    sun = glm::dot(sun, sun) > 1e-12f ? glm::normalize(sun) : glm::vec3(0, -1, 0);
    glUniform3fv(sunDirection_, 1, glm::value_ptr(sun));
    glUniform1f(ambient_, glm::clamp(frame.sun.ambient, 0.0f, 1.0f));
    glUniform4fv(tint_, 1, glm::value_ptr(frame.tint));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view is mirrored (+X on the right of +Z); see frame_view.cpp
    glDisable(GL_BLEND);

    auto pass = [&](std::array<Batch, kMeshKinds>& batches, const auto& lists) {
        for (int k = 0; k < kMeshKinds; ++k) {
            if (lists[k].empty()) continue;
            upload(batches[k], lists[k]);
            glBindVertexArray(batches[k].vao);
            glDrawArraysInstanced(GL_TRIANGLES, 0, vertexCount_[k], static_cast<GLsizei>(lists[k].size()));
            ++drawCalls_;
        }
    };
    pass(opaque_, frame.opaque);

    // See-through things last, over what is solid, without hiding each other.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    pass(translucent_, frame.translucent);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace railsite::desktop
