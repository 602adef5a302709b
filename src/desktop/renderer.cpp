// The mesh renderer: GLSL ES 3.00 shaders, a vertex buffer per primitive and a stream of
// instances (model matrix, colour, surface) per primitive and pass. The High look adds a sky,
// a sun shadow map fitted to the camera, per-pixel light with sky and ground ambient, fog and
// patterned surfaces, drawn into a picture whose edges a last pass smooths into the window.
#include "desktop/renderer.hpp"

#include "desktop/gl_program.hpp"
#include "desktop/queued_frames.hpp"
#include "desktop/startup_timeline.hpp"

#include "desktop/gl.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <future>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <string>

namespace railsite::desktop {

const char* graphicsQualityName(GraphicsQuality q) { return q == GraphicsQuality::High ? "high" : "low"; }

std::optional<GraphicsQuality> graphicsQualityFromName(std::string_view name) {
    if (name == "low") return GraphicsQuality::Low;
    if (name == "high") return GraphicsQuality::High;
    return std::nullopt;
}

namespace {

/// Side of the square shadow map, in texels.
constexpr int kShadowSize = 1024;
/// How far ahead of the camera shadows are drawn, metres.
constexpr float kShadowDistance = 70;
/// How far behind the shadowed area a caster may stand (toward the sun), metres.
constexpr float kShadowCasterReach = 150;

// Every look places a vertex the same way: the model matrix, with the capsule's ends kept
// round under any scale; `n` is the face normal turned into the world.
const char* kPlaceVertex = R"(
layout(location = 0) in vec4 aVertex;  // position, and which end of a capsule (0 elsewhere)
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec3 aNormal;
layout(location = 7) in vec4 aShade;
void placeVertex(out vec3 world, out vec3 n) {
    mat3 m = mat3(aModel0.xyz, aModel1.xyz, aModel2.xyz);
    vec3 p = aVertex.xyz;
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
    world = (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(p, 1.0)).xyz;
}
)";

// Low: flat shading, lit once per vertex: every corner of a triangle carries its face's
// normal, so the fragment shader only passes the colour on (cheap on a software renderer).
const char* kLowVertexMain = R"(
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;  // the way the light travels
uniform float uAmbient;
uniform vec4 uTint;  // full-window panels over the view: scene * a + rgb
flat out vec4 vColor;
void main() {
    vec3 world, n;
    placeVertex(world, n);
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, -uSunDirection), 0.0);
    vColor = vec4(aColor.rgb * light * uTint.a + uTint.rgb, aColor.a);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kLowFragment = R"(#version 300 es
precision mediump float;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* kHighVertexMain = R"(
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uSunDirection;
uniform float uAmbient;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
out vec2 vPattern;   // where the face reads the surface pattern
out vec3 vShadow;     // where the sun's shadow map sees this point, and its depth there
out vec2 vHighlight;  // the sun's highlight (lit places only) and the sky's reflection
flat out float vAlpha;
flat out vec4 vWeights;  // how much each size of the pattern darkens or lightens
vec2 vShine;             // highlight strength and the share of sky seen in it
flat out vec3 vAmbientLight;  // the colour lit by the sky and ground, and by the sun
flat out vec3 vSunLight;
void main() {
    vec3 world, n;
    placeVertex(world, n);
    vAlpha = aColor.a;
    // Faces are flat, so their light is worked out once per corner, not per pixel.
    vAmbientLight = mix(uGround, uSky, n.y * 0.5 + 0.5) * uAmbient;
    vSunLight = vec3(1.0, 0.97, 0.9) * (max(dot(n, -uSunDirection), 0.0) * (1.0 - uAmbient));
    // The sun's projection is orthographic (w stays 1): no division per pixel.
    vShadow = (uLightViewProjection * vec4(world, 1.0)).xyz * 0.5 + vec3(0.5, 0.5, 0.5 - 0.0008);
    vec3 toEye = uEye - world;

    // Each surface is the same tiling noise (four sizes of blotch, one per channel) read at
    // its own scale on the face's own plane in world metres, and mixed by its own weights:
    // a surface runs on across the objects it is built from, and never swims with the eye.
    vec2 plane = abs(n.y) > 0.7 ? world.xz : (abs(n.x) > abs(n.z) ? world.zy : world.xy);
    int surface = int(aShade.x + 0.5);
    float scale = 0.0;
    vWeights = vec4(0.0);
    vShine = vec2(0.0);
    if (surface == 1) {         // grass: tufts over broad patches
        scale = 0.15; vWeights = vec4(0.12, 0.3, 0.0, 0.22);
    } else if (surface == 2) {  // gravel: stones of a few centimetres
        scale = 0.35; vWeights = vec4(0.0, 0.0, 0.3, 0.45);
    } else if (surface == 3) {  // earth: clods and darker patches
        scale = 0.12; vWeights = vec4(0.0, 0.22, 0.0, 0.2);
    } else if (surface == 4) {  // rock: layered
        scale = 0.07; vWeights = vec4(0.0, 0.3, 0.2, 0.15);
    } else if (surface == 5) {  // wood: grain stretched along the planks
        scale = 0.3; vWeights = vec4(0.0, 0.1, 0.3, 0.0);
        plane *= abs(n.y) > 0.7 ? vec2(0.15, 3.0) : vec2(3.0, 0.15);
    } else if (surface == 6) {  // steel: brushed, and shiny
        scale = 0.3; vWeights = vec4(0.0, 0.0, 0.0, 0.14); plane.y *= 20.0; vShine = vec2(0.5, 0.0);
    } else if (surface == 7) {  // concrete: fine grain, faint blotches
        scale = 0.1; vWeights = vec4(0.0, 0.14, 0.0, 0.08);
    } else if (surface == 8) {  // water: ripples of light, the sky in them
        scale = 0.1; vWeights = vec4(0.0, 0.0, 0.2, 0.2); vShine = vec2(0.8, 0.35);
    }
    // A surface's mean brightness is its colour: the weights swing about 1.
    vec3 colour = aColor.rgb * (1.0 - 0.5 * (vWeights.r + vWeights.g + vWeights.b + vWeights.a));
    vAmbientLight *= colour;
    vSunLight *= colour;
    vPattern = plane * scale;
    vHighlight = vec2(0.0);
    if (vShine.x > 0.0) {
        vec3 v = normalize(toEye);
        vec3 h = normalize(v - uSunDirection);
        vHighlight = vec2(vShine.x * pow(max(dot(n, h), 0.0), 48.0), vShine.y * pow(1.0 - max(dot(n, v), 0.0), 3.0));
    }
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// High: the pixel adds the surface pattern, the sun's shadow, a highlight and the fog.
// Everything at full precision: a software renderer works in 32-bit floats, and asked for
// medium precision it converts to and from 16 bits around every step, at several times the cost.
const char* kHighFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec2 vPattern;
in highp vec3 vShadow;
in vec2 vHighlight;
flat in float vAlpha;
flat in vec4 vWeights;
flat in vec3 vAmbientLight;
flat in vec3 vSunLight;
uniform highp vec3 uSunDirection;
uniform highp vec3 uSky;
uniform vec3 uFog;
uniform vec4 uTint;
uniform highp float uFogDensity;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uNoise;
out vec4 fragColor;

void main() {
    float pattern = 1.0 + dot(texture(uNoise, vPattern), vWeights);
    // The sun's light where nothing stands between: one filtered comparison, in which the
    // driver blends the answers of the four nearest texels.
    float lit = texture(uShadowMap, vShadow);
    vec3 colour = pattern * (vAmbientLight + vSunLight * lit);
    // Highlights and the sky in shiny things change slowly over a face: worked out per corner.
    colour = mix(colour + vec3(vHighlight.x * lit), uSky, vHighlight.y);
    // Fog thickens with the square of the distance ahead of the eye (1 / w of the pixel, which
    // the drawing has at hand, so no place is handed on for it): x / (1 + x) rises like
    // 1 - exp(-x) and costs one division (exp and sqrt per pixel are dear on a software renderer).
    highp float ahead = uFogDensity / gl_FragCoord.w;
    highp float x = ahead * ahead;
    colour = mix(colour, uFog, x / (1.0 + x));
    fragColor = vec4(colour * uTint.a + uTint.rgb, vAlpha);
}
)";

const char* kShadowVertexMain = R"(
uniform mat4 uLightViewProjection;
void main() {
    vec3 world, n;
    placeVertex(world, n);
    gl_Position = uLightViewProjection * vec4(world, 1.0);
}
)";

const char* kShadowFragment = R"(#version 300 es
precision highp float;
void main() {}
)";

// The sky: a band of strips across the window, coloured at their corners by the way the
// eye looks there, so each pixel only blends (a pixel shader per sky pixel is dear on a CPU).
// Below the horizon it darkens down to a quarter darker a third of the way down (y = -1/3 of
// a unit direction) and stays so; that part is the picture's clear colour, so the strips run
// only from the lowest row where the eye looks higher up to the window's top.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverse;  // clip space to world directions (rotation and projection only)
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec4 uTint;
uniform float uLowest;  // where the strips start, in clip space
uniform float uStrips;
out vec3 vColour;
void main() {
    // Strip k: two triangles; gl_VertexID walks them corner by corner.
    int corner = gl_VertexID % 6;
    int strip = gl_VertexID / 6;
    float x = (corner == 1 || corner == 4 || corner == 5) ? 1.0 : -1.0;
    float row = float(strip) + ((corner == 2 || corner == 3 || corner == 5) ? 1.0 : 0.0);
    float y = mix(uLowest, 1.0, row / uStrips);
    vec4 p = uInverse * vec4(x, y, 1.0, 1.0);
    vec3 d = normalize(p.xyz / p.w);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(d.y, 0.0, 1.0), 0.55)) : uHorizon * (1.0 - 0.25 * clamp(-d.y * 3.0, 0.0, 1.0));
    vColour = c * uTint.a + uTint.rgb;
    gl_Position = vec4(x, y, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vColour;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColour, 1.0);
}
)";

/// The share of the view's light under a dimming panel (FrameView::tint) at or below which
/// its edges are not smoothed.
constexpr float kSmoothedTint = 0.5f;
/// Strips of the sky over the window's height (fewer over a part of it).
constexpr int kSkyStrips = 24;
/// The sky's colour below the horizon, as a share of the horizon's, from where the eye looks
/// down by y = -kSkyDarkest (unit directions) on.
constexpr float kSkyBelow = 0.75f;
constexpr float kSkyDarkest = 1.0f / 3.0f;

// Edge smoothing: the picture is drawn once per pixel, then this pass softens the stairs along
// edges. From the pixel and its four neighbours it finds how far the pixel stands out from
// the mean around it, relative to the contrast there (a step of a stair stands out most),
// and blends it toward the neighbour across the edge by up to a half: both sides of an edge
// meet in a soft step, and the corners of stairs are rounded off. Flat areas and faint
// patterns keep their pixels.
// On a software renderer every step of this shader is paid for each of the window's pixels,
// so it is kept to the fewest: unfiltered reads (a filtered one costs several times as much)
// at the pixel's own place handed on by the vertices, with the neighbours as fixed offsets and
// the window's edge left to the sampler's clamp (no clamping arithmetic), and one triangle
// over the window.
const char* kSmoothVertex = R"(#version 300 es
out vec2 vPlace;  // where the pixel is in the picture, 0 to 1
void main() {
    // One triangle twice the window's size each way: its corners at (-1, -1), (3, -1), (-1, 3).
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vPlace = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSmoothFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uPicture;  // sampled nearest, clamped to its edge
in vec2 vPlace;
out vec4 fragColor;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
    vec3 m = texture(uPicture, vPlace).rgb;
    vec3 n = textureOffset(uPicture, vPlace, ivec2(0, 1)).rgb;
    vec3 s = textureOffset(uPicture, vPlace, ivec2(0, -1)).rgb;
    vec3 e = textureOffset(uPicture, vPlace, ivec2(1, 0)).rgb;
    vec3 w = textureOffset(uPicture, vPlace, ivec2(-1, 0)).rgb;
    float lm = dot(m, kLuma), ln = dot(n, kLuma), ls = dot(s, kLuma), le = dot(e, kLuma), lw = dot(w, kLuma);
    float lo = min(lm, min(min(ln, ls), min(le, lw)));
    float hi = max(lm, max(max(ln, ls), max(le, lw)));
    float range = hi - lo;
    // How much the pixel stands out from the mean around it: a quarter of the contrast on a
    // straight edge, a half at the corner of a stair. Nothing where contrast is faint.
    float amount = min(2.0 * abs(0.25 * (ln + ls + le + lw) - lm) / max(range, 1e-4), 1.0) * 0.5;
    amount *= step(max(0.04, 0.1 * hi), range);
    // The edge runs where brightness changes least: blend across it, toward the side that
    // differs more.
    bool across = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm);
    vec3 side = across ? (abs(ln - lm) >= abs(ls - lm) ? n : s) : (abs(le - lm) >= abs(lw - lm) ? e : w);
    fragColor = vec4(mix(m, side, amount), 1.0);
}
)";

// The edge pass over boxes of the window (the parts not under solid widgets), a few at a time:
// box k is two triangles, gl_VertexID walking them corner by corner.
constexpr int kSmoothedBoxes = 48;
const char* kSmoothBoxesVertex = R"(#version 300 es
uniform vec4 uBoxes[48];  // clip space: x0, y0, x1, y1
out vec2 vPlace;
void main() {
    vec4 b = uBoxes[gl_VertexID / 6];
    int corner = gl_VertexID % 6;
    vec2 p = vec2((corner == 1 || corner == 4 || corner == 5) ? b.z : b.x, (corner == 2 || corner == 3 || corner == 5) ? b.w : b.y);
    vPlace = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A picture smaller than the window, scaled up into it: one read blending the four texels
// around each pixel. Over the smaller picture's texels the edge pass's blend toward a whole
// neighbouring texel brings the picture's stairs back (a pixel of the window is part of a
// texel), and reading the neighbours filtered too costs five filtered reads a pixel; the
// filtered read alone softens the stairs it magnifies, for the least work.
const char* kScaleFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uPicture;  // sampled linearly, clamped to its edge
in vec2 vPlace;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uPicture, vPlace).rgb, 1.0);
}
)";

std::string vertexSource(const char* main) { return std::string("#version 300 es\n") + kPlaceVertex + main; }

Renderer::Uniforms uniformsOf(unsigned program) {
    Renderer::Uniforms u;
    u.viewProjection = glGetUniformLocation(program, "uViewProjection");
    u.sunDirection = glGetUniformLocation(program, "uSunDirection");
    u.ambient = glGetUniformLocation(program, "uAmbient");
    u.tint = glGetUniformLocation(program, "uTint");
    u.lightViewProjection = glGetUniformLocation(program, "uLightViewProjection");
    u.shadowMap = glGetUniformLocation(program, "uShadowMap");
    u.eye = glGetUniformLocation(program, "uEye");
    u.sky = glGetUniformLocation(program, "uSky");
    u.ground = glGetUniformLocation(program, "uGround");
    u.fog = glGetUniformLocation(program, "uFog");
    u.fogDensity = glGetUniformLocation(program, "uFogDensity");
    return u;
}

glm::vec3 sunOf(const FrameView& frame) {
    const glm::vec3 sun = frame.sun.direction;
    return glm::dot(sun, sun) > 1e-12f ? glm::normalize(sun) : glm::vec3(0, -1, 0);
}

// A light-space box around the part of the view that gets shadows, moved only in whole
// texels so that shadow edges stay still while the camera moves.
glm::mat4 fitShadowToView(const ViewPoint& view, const glm::vec3& sun) {
    const glm::mat4 camWorld = glm::inverse(view.view);
    // The view's third row is backward (see FrameView), so forward is its negation.
    const glm::vec3 forward = -glm::vec3(view.view[0][2], view.view[1][2], view.view[2][2]);
    const float tanHalf = 1.0f / std::max(view.projection[1][1], 1e-4f);
    const float aspect = view.projection[1][1] / std::max(view.projection[0][0], 1e-4f);
    const float d = kShadowDistance;
    const float h = d * tanHalf;
    const glm::vec3 centre = glm::vec3(camWorld[3]) + forward * (d * 0.5f);
    const float radius = std::sqrt(0.25f * d * d + h * h * (1 + aspect * aspect));

    const glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(glm::vec3(0), sun, up);
    glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1));
    const float texel = 2 * radius / kShadowSize;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The depth range moves in whole texels too, so a camera shaking by millimetres (following
    // a machine on its springs) keeps the map where it is.
    const float depth = std::floor(-c.z / texel) * texel;
    const glm::mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                            depth - radius - kShadowCasterReach, depth + radius + texel);
    return projection * lightView;
}

// The lowest place of the window, in clip space (-1 its bottom, 1 its top), from which the
// sky is more than its darkest colour somewhere across the window: looking through clip space
// point (x, y) along `inverse` (clip space to world directions), above y = -kSkyDarkest.
// Rows are tried from the bottom at a sixty-fourth of the height, at nine places across each,
// and the row below the first that looks higher is given, so the strips start under every
// such pixel. Above 1: nowhere (the sky is one colour over the whole window).
float lowestSkyRow(const glm::mat4& inverse) {
    constexpr int kRows = 64, kAcross = 9;
    for (int r = 0; r <= kRows; ++r) {
        const float y = -1.0f + 2.0f * static_cast<float>(r) / kRows;
        for (int i = 0; i < kAcross; ++i) {
            const float x = -1.0f + 2.0f * static_cast<float>(i) / (kAcross - 1);
            const glm::vec4 p = inverse * glm::vec4(x, y, 1, 1);
            const glm::vec3 d = glm::vec3(p) / p.w;
            if (glm::dot(d, d) > 0 && d.y > -kSkyDarkest * glm::length(d)) return std::max(-1.0f, y - 2.0f / kRows);
        }
    }
    return 2.0f;
}

// The highest place of the window, in clip space, that anything of the frame may cover: the
// top of the box around each instance as `viewProjection` sees it, cut at the near plane as
// the drawing is (a ground around the eye reaches up to the horizon, not over the window). A
// plane is flat; a capsule's round ends may stand out of its box sideways, so its box is
// widened to them. -1: nothing in view; above 1: something may cover any of it.
float highestSceneRow(const FrameView& frame, const glm::mat4& viewProjection) {
    float top = -1;
    for (int k = 0; k < kMeshKinds; ++k)
        for (const auto* list : {&frame.opaque[k], &frame.translucent[k]})
            for (const MeshInstance& instance : *list) {
                const glm::mat4& m = instance.model;
                glm::vec3 half(0.5f);
                if (k == static_cast<int>(MeshKind::Plane)) half.y = 0;
                if (k == static_cast<int>(MeshKind::Capsule)) {
                    const glm::vec3 s(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
                    const float r = 0.5f * std::min(std::max(s.x, s.z), s.y);
                    half.x = std::max(0.5f, r / std::max(s.x, 1e-6f));
                    half.z = std::max(0.5f, r / std::max(s.z, 1e-6f));
                }
                const glm::vec4 centre = viewProjection * m[3];
                const glm::vec4 x = viewProjection * m[0] * half.x, y = viewProjection * m[1] * half.y,
                                z = viewProjection * m[2] * half.z;
                std::array<glm::vec4, 8> corners;
                for (int c = 0; c < 8; ++c)
                    corners[c] = centre + ((c & 1) ? x : -x) + ((c & 2) ? y : -y) + ((c & 4) ? z : -z);
                // In front of the near plane: z + w >= 0 in clip space.
                const auto seen = [&top](const glm::vec4& p) {
                    if (p.w <= 1e-6f) return false;
                    top = std::max(top, p.y / p.w);
                    return true;
                };
                for (int c = 0; c < 8; ++c) {
                    const float dc = corners[c].z + corners[c].w;
                    if (dc >= 0 && !seen(corners[c])) return 2;
                    for (const int bit : {1, 2, 4}) {
                        if (c & bit) continue;
                        const float de = corners[c | bit].z + corners[c | bit].w;
                        if ((dc >= 0) == (de >= 0)) continue;
                        const glm::vec4 cut = glm::mix(corners[c], corners[c | bit], dc / (dc - de));
                        if (!seen(cut)) return 2;
                    }
                }
                if (top > 1) return top;
            }
    return top;
}

}  // namespace

void boxesAround(int width, int rows, const std::vector<glm::ivec4>& holes, std::vector<glm::ivec4>& out) {
    out.clear();
    if (width <= 0 || rows <= 0) return;
    // The rows where a hole begins or ends split the window into bands; across a band the holes
    // in it are the same all the way up.
    std::vector<int> edges{0, rows};
    for (const glm::ivec4& h : holes)
        for (const int y : {h.y, h.w})
            if (y > 0 && y < rows) edges.push_back(y);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<glm::ivec2> across;
    std::size_t bandStart = 0;  // the boxes of the band below, which one alike grows upward
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int y0 = edges[e], y1 = edges[e + 1];
        across.clear();
        for (const glm::ivec4& h : holes)
            if (h.y < y1 && h.w > y0 && h.x < width && h.z > 0) across.emplace_back(std::max(h.x, 0), std::min(h.z, width));
        std::sort(across.begin(), across.end(), [](const glm::ivec2& a, const glm::ivec2& b) { return a.x < b.x; });
        const std::size_t start = out.size();
        int x = 0;
        for (const glm::ivec2& hole : across) {
            if (hole.x > x) out.emplace_back(x, y0, hole.x, y1);
            x = std::max(x, hole.y);
        }
        if (x < width) out.emplace_back(x, y0, width, y1);
        // A band cut as the one below it only makes those boxes taller.
        const std::size_t below = start - bandStart, here = out.size() - start;
        bool alike = e > 0 && below == here;
        for (std::size_t i = 0; alike && i < here; ++i)
            alike = out[bandStart + i].x == out[start + i].x && out[bandStart + i].z == out[start + i].z &&
                    out[bandStart + i].w == y0;
        if (alike) {
            for (std::size_t i = 0; i < here; ++i) out[bandStart + i].w = y1;
            out.resize(start);
        } else {
            bandStart = start;
        }
    }
}

namespace {

// Value noise that tiles over the texture: channel c has 4 << c cells a side, smoothly blended,
// so each channel is one size of blotch (red the broadest, alpha the finest).
std::vector<unsigned char> makeNoise(int size) {
    std::vector<unsigned char> texels(static_cast<std::size_t>(size * size * 4));
    unsigned state = 0x9e3779b9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xffffu) / 65535.0f;
    };
    for (int c = 0; c < 4; ++c) {
        const int cells = 4 << c;
        std::vector<float> lattice(static_cast<std::size_t>(cells * cells));
        for (float& v : lattice) v = next();
        auto at = [&](int x, int y) { return lattice[static_cast<std::size_t>((y % cells) * cells + (x % cells))]; };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float fx = static_cast<float>(x) * cells / size, fy = static_cast<float>(y) * cells / size;
                const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                float tx = fx - ix, ty = fy - iy;
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
                const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
                const float v = top + (bottom - top) * ty;
                texels[static_cast<std::size_t>((y * size + x) * 4 + c)] = static_cast<unsigned char>(v * 255.0f + 0.5f);
            }
    }
    return texels;
}

// Whether the window's framebuffer has a depth buffer (one made for the high look has none).
bool defaultFramebufferHasDepth() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE) return false;
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    return bits > 0;
}

// The next smaller level of a square RGBA texture: each texel the mean of the two rows of the
// two texels it covers, rounded at each step, as a bilinear read halfway between them gives.
// Made here rather than by glGenerateMipmap, which on a software renderer compiles a drawing
// program of its own for it (megabytes held for the rest of the run); on Mesa's llvmpipe the
// levels come out the same.
std::vector<unsigned char> halveTexture(const std::vector<unsigned char>& texels, int size) {
    const int half = size / 2;
    std::vector<unsigned char> out(static_cast<std::size_t>(half * half * 4));
    auto at = [&](int x, int y, int c) { return static_cast<int>(texels[static_cast<std::size_t>((y * size + x) * 4 + c)]); };
    auto mean = [](int a, int b) { return (a + b + 1) / 2; };
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            for (int c = 0; c < 4; ++c) {
                const int top = mean(at(2 * x, 2 * y, c), at(2 * x + 1, 2 * y, c));
                const int bottom = mean(at(2 * x, 2 * y + 1, c), at(2 * x + 1, 2 * y + 1, c));
                out[static_cast<std::size_t>((y * half + x) * 4 + c)] = static_cast<unsigned char>(mean(top, bottom));
            }
    return out;
}

// A square depth texture of the shadow map's size and a framebuffer drawing into it.
void makeDepthMap(unsigned& texture, unsigned& fbo) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // 16 bits resolve about 5 mm over the map's depth range, well under its polygon offset
    // and its texels (about 17 cm); 24 bits are stored in 32 on most drivers, twice the memory.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize);
    setSampling(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) throw GraphicsError("the driver cannot draw into a shadow map");
}

}  // namespace

Renderer::Renderer(GraphicsQuality quality) : quality_(quality) {
    glGenBuffers(kMeshKinds, vertices_.data());
    for (int k = 0; k < kMeshKinds; ++k) {
        const auto mesh = buildMesh(static_cast<MeshKind>(k));
        vertexCount_[k] = static_cast<int>(mesh.size());
        glBindBuffer(GL_ARRAY_BUFFER, vertices_[k]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(MeshVertex)), mesh.data(),
                     GL_STATIC_DRAW);

        for (Batch* b : {&opaque_[k], &translucent_[k], &casters_[k]}) {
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
            glEnableVertexAttribArray(7);
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<const void*>(offsetof(MeshInstance, shade)));
            glVertexAttribDivisor(7, 1);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    windowHasDepth_ = defaultFramebufferHasDepth();
    // Only the look that draws first is made now; the other when it is first chosen.
    if (quality_ == GraphicsQuality::High)
        makeHighResources();
    else
        makeLowProgram();
}

void Renderer::makeLowProgram() {
    if (lowProgram_) return;
    lowProgram_ = buildProgram("the mesh shader", vertexSource(kLowVertexMain).c_str(), kLowFragment);
    low_ = uniformsOf(lowProgram_);
}

Renderer::~Renderer() {
    for (int k = 0; k < kMeshKinds; ++k)
        for (Batch* b : {&opaque_[k], &translucent_[k], &casters_[k]}) {
            glDeleteVertexArrays(1, &b->vao);
            glDeleteBuffers(1, &b->instances);
        }
    glDeleteBuffers(kMeshKinds, vertices_.data());
    glDeleteProgram(lowProgram_);
    releaseHighResources();
}

// Switching back to the low look hands the high look's targets back (the picture, its depth
// and the shadow map are megabytes); they are made again if it is chosen once more.
void Renderer::releaseHighResources() {
    if (!highReady_) return;
    glDeleteProgram(highProgram_);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &stillFbo_);
    glDeleteTextures(1, &stillTexture_);
    stillFbo_ = stillTexture_ = 0;
    glDeleteTextures(1, &noiseTexture_);
    glDeleteProgram(smoothProgram_);
    glDeleteProgram(smoothBoxesProgram_);
    smoothBoxesProgram_ = 0;
    glDeleteProgram(scaleProgram_);
    glDeleteSamplers(1, &filteredSampler_);
    scaleProgram_ = filteredSampler_ = 0;
    releaseTarget();
    shadowCasters_.forget();
    picture_.clear();
    highReady_ = false;
}

void Renderer::handBackPicture() {
    if (!targetFbo_) return;
    // Taken off the framebuffer first (which would keep it), and the frame drawing from it
    // finished (a software renderer frees it only then).
    detachTarget();
    releaseTarget();
    picture_.clear();
    glFinish();
}

// The picture's colour and depth taken off its framebuffer, which would otherwise keep them.
void Renderer::detachTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::releaseTarget() {
    glDeleteFramebuffers(1, &targetFbo_);
    glDeleteTextures(1, &targetColor_);
    glDeleteRenderbuffers(1, &targetDepth_);
    targetFbo_ = targetColor_ = targetDepth_ = 0;
    targetWidth_ = targetHeight_ = 0;
}

void Renderer::setPictureScale(float scale) {
    pictureScale_ = std::isfinite(scale) ? std::clamp(scale, kSmallestPictureScale, 1.0f) : 1.0f;
}

void Renderer::setQuality(GraphicsQuality q) {
    if (q == GraphicsQuality::High) {
        makeHighResources();
    } else {
        makeLowProgram();
        releaseHighResources();
    }
    quality_ = q;
}

void Renderer::makeHighResources() {
    if (highReady_) return;
    // The pattern's texels, every level of them, are worked out while the shaders compile.
    constexpr int kNoiseSize = 256;
    auto noiseMade = std::async(kAlongsideTheStart, [] {
        std::vector<std::vector<unsigned char>> levels{makeNoise(kNoiseSize)};
        for (int size = kNoiseSize; size > 1; size /= 2) levels.push_back(halveTexture(levels.back(), size));
        return levels;
    });
    highProgram_ = buildProgram("the lit mesh shader", vertexSource(kHighVertexMain).c_str(), kHighFragment);
    high_ = uniformsOf(highProgram_);
    shadowProgram_ = buildProgram("the shadow shader", vertexSource(kShadowVertexMain).c_str(), kShadowFragment);
    shadowLightViewProjection_ = glGetUniformLocation(shadowProgram_, "uLightViewProjection");
    skyProgram_ = buildProgram("the sky shader", kSkyVertex, kSkyFragment);
    skyInverse_ = glGetUniformLocation(skyProgram_, "uInverse");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
    skyTint_ = glGetUniformLocation(skyProgram_, "uTint");
    skyLowest_ = glGetUniformLocation(skyProgram_, "uLowest");
    skyStrips_ = glGetUniformLocation(skyProgram_, "uStrips");
    glGenVertexArrays(1, &skyVao_);

    makeDepthMap(shadowTexture_, shadowFbo_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    setSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenTextures(1, &noiseTexture_);
    glBindTexture(GL_TEXTURE_2D, noiseTexture_);
    const auto levels = noiseMade.get();
    for (int l = 0, size = kNoiseSize; size >= 1; ++l, size /= 2)
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels[static_cast<std::size_t>(l)].data());
    // Shrunk, the nearest texel of the level whose texels match the pixels is read: the noise is
    // smooth over several texels, so it looks the same as a blend of four, for less work on a
    // software renderer; near the eye, where texels grow larger than pixels, four are blended.
    setSampling(GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    noiseUniform_ = glGetUniformLocation(highProgram_, "uNoise");

    smoothProgram_ = buildProgram("the edge smoothing shader", kSmoothVertex, kSmoothFragment);
    smoothPicture_ = glGetUniformLocation(smoothProgram_, "uPicture");
    // The programs made only when first needed are compiled now where compiling is put aside,
    // so that making them later loads them from their binaries.
    prepareProgram("the picture scaling shader", kSmoothVertex, kScaleFragment);
    prepareProgram("the edge smoothing shader around widgets", kSmoothBoxesVertex, kSmoothFragment);
    highReady_ = true;
}

// Made when a picture is first drawn smaller than the window: a start at full size compiles
// nothing for it.
void Renderer::makeScaling() {
    if (scaleProgram_) return;
    scaleProgram_ = buildProgram("the picture scaling shader", kSmoothVertex, kScaleFragment);
    scalePicture_ = glGetUniformLocation(scaleProgram_, "uPicture");
    glGenSamplers(1, &filteredSampler_);
    glSamplerParameteri(filteredSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(filteredSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(filteredSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(filteredSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool Renderer::resizeTarget(int width, int height) {
    if (targetFbo_ && width == targetWidth_ && height == targetHeight_) return false;
    if (!targetFbo_) {
        glGenFramebuffers(1, &targetFbo_);
    } else {
        // The old picture is handed back before the new one is made, so the two are never held
        // at once: taken off the framebuffer (which would keep it), and the frame still drawing
        // from it finished (a software renderer frees it only then).
        detachTarget();
        glDeleteTextures(1, &targetColor_);
        glDeleteRenderbuffers(1, &targetDepth_);
        targetColor_ = targetDepth_ = 0;
        glFinish();
        if (queuedFrames_) queuedFrames_->letGoOfDeleted();
    }
    // A texture's storage is fixed once made: a new size needs a new texture.
    glGenTextures(1, &targetColor_);
    glBindTexture(GL_TEXTURE_2D, targetColor_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    // The edge pass reads whole texels, its neighbours at the window's edge clamped to it.
    setSampling(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetColor_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetWidth_ = width;
    targetHeight_ = height;
    makeTargetDepth();
    return true;
}

// The picture's depth is needed only while the picture is drawn; a kept picture may have
// handed it back, and it is made again (at the picture's size) before the next drawing.
void Renderer::makeTargetDepth() {
    if (targetDepth_) return;
    glGenRenderbuffers(1, &targetDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetWidth_, targetHeight_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) throw GraphicsError("the driver cannot draw into a picture for edge smoothing");
}

void Renderer::handBackPictureDepth() {
    if (!targetDepth_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &targetDepth_);
    targetDepth_ = 0;
    glFinish();
}

void Renderer::upload(Batch& b, const std::vector<MeshInstance>& list) {
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    const auto bytes = static_cast<GLsizeiptr>(list.size() * sizeof(MeshInstance));
    if (list.size() > b.capacity) b.capacity = list.size() + list.size() / 2;
    // Orphan last frame's data so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity * sizeof(MeshInstance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.data());
}

void Renderer::drawBatches(std::array<Batch, kMeshKinds>& batches,
                           const std::array<std::vector<MeshInstance>, kMeshKinds>& lists, bool uploadFirst) {
    for (int k = 0; k < kMeshKinds; ++k) {
        if (lists[k].empty()) continue;
        if (uploadFirst) upload(batches[k], lists[k]);
        glBindVertexArray(batches[k].vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, vertexCount_[k], static_cast<GLsizei>(lists[k].size()));
        ++drawCalls_;
    }
}

void Renderer::draw(const FrameView& frame, int width, int height) {
    drawCalls_ = 0;
    if (quality_ == GraphicsQuality::High)
        drawHigh(frame, width, height);
    else
        drawLow(frame, width, height);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

void Renderer::drawLow(const FrameView& frame, int width, int height) {
    // A window made for the high look has no depth buffer: the view is drawn into the
    // picture, which has one, and copied into the window as it is.
    if (!windowHasDepth_) {
        resizeTarget(width, height);
        makeTargetDepth();
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
        drawLowView(frame, width, height);
        copyPictureIntoWindow(width, height);
        return;
    }
    drawLowView(frame, width, height);
}

// The picture as it is into the window (a copy, cheaper than a pass that reads it).
void Renderer::copyPictureIntoWindow(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool same = targetWidth_ == width && targetHeight_ == height;
    glBlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::drawLowView(const FrameView& frame, int width, int height) {
    const rs::Color& bg = frame.view.background;
    const glm::vec3 clear = glm::vec3(bg.r, bg.g, bg.b) * frame.tint.a + glm::vec3(frame.tint);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nothing to draw, or an opaque panel over all of it.
    if (frame.instanceCount() == 0 || frame.tint.a <= 0) return;
    leaveSolidWidgetsUnshaded(frame, width, height);

    glUseProgram(lowProgram_);
    const glm::mat4 vp = frame.view.projection * frame.view.view;
    glUniformMatrix4fv(low_.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    const glm::vec3 sun = sunOf(frame);
    glUniform3fv(low_.sunDirection, 1, glm::value_ptr(sun));
    glUniform1f(low_.ambient, glm::clamp(frame.sun.ambient, 0.0f, 1.0f));
    glUniform4fv(low_.tint, 1, glm::value_ptr(frame.tint));

    orderSolid(frame);
    drawSolid();
    drawSeeThrough(frame);
}

// Where solid widgets will stand, the depth is set to the nearest there is, so the depth test
// turns away everything of the view there (the sky too) before it is shaded. A cleared box of
// the depth buffer is the cheapest fill there is.
void Renderer::leaveSolidWidgetsUnshaded(const FrameView& frame, int width, int height) {
    findHoles(frame, width, height);
    if (holes_.empty()) return;
    glEnable(GL_SCISSOR_TEST);
    glClearDepthf(0);
    for (const glm::ivec4& h : holes_) {
        glScissor(h.x, h.y, h.z - h.x, h.w - h.y);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glClearDepthf(1);
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
}

void Renderer::findHoles(const FrameView& frame, int width, int height) {
    holes_.clear();
    const glm::vec2 size(width, height);
    for (const Rect& r : frame.solidWidgets) {
        const glm::ivec2 lo(glm::ceil(glm::vec2(r.min.x, 1 - r.max.y) * size));
        const glm::ivec2 hi(glm::floor(glm::vec2(r.max.x, 1 - r.min.y) * size));
        if (hi.x > lo.x && hi.y > lo.y) holes_.push_back(glm::ivec4(lo, hi));
    }
}

void Renderer::orderSolid(const FrameView& frame) {
    for (int k = 0; k < kMeshKinds; ++k) nearestFirst(frame.opaque[k], frame.view.eye, solidNearFirst_[k], sortKeys_);
}

void Renderer::drawSolid() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view is mirrored (+X on the right of +Z); see frame_view.cpp
    glDisable(GL_BLEND);
    drawBatches(opaque_, solidNearFirst_, true);
}

// See-through things last, over what is solid, without hiding each other.
void Renderer::drawSeeThrough(const FrameView& frame) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawBatches(translucent_, frame.translucent, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::makeStillMap() {
    if (stillFbo_ == 0) makeDepthMap(stillTexture_, stillFbo_);
}

void Renderer::drawShadowMap(const FrameView& frame, const glm::mat4& lightViewProjection) {
    const ShadowCasters::Work work = shadowCasters_.update(frame.opaque, lightViewProjection);
    if (work == ShadowCasters::Work::Keep) return;
    const bool movers = shadowCasters_.anyMovers();
    if (movers) makeStillMap();
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // planes are seen from both sides, and cast from both
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);  // a blit is cut by it
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowLightViewProjection_, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    if (work == ShadowCasters::Work::All) {
        // With nothing moving among them, the still things go straight into the shadow map.
        glBindFramebuffer(GL_FRAMEBUFFER, movers ? stillFbo_ : shadowFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawBatches(casters_, shadowCasters_.still(), true);
    }
    if (movers) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        glBlitFramebuffer(0, 0, kShadowSize, kShadowSize, 0, 0, kShadowSize, kShadowSize, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        drawBatches(casters_, shadowCasters_.movers(), true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::drawHigh(const FrameView& frame, int width, int height) {
    // Under a panel that dims the view to kSmoothedTint of its light or less, its stairs are
    // too faint to be worth a pass over every pixel: it is drawn straight into the window, or,
    // when the window has no depth buffer, copied into it from the picture as it is. A picture
    // smaller than the window is always drawn as one, and scaled up on the way.
    const bool smoothed = frame.tint.a > kSmoothedTint;
    if (pictureScale_ < 1 && !scaleProgram_) {
        try {
            makeScaling();
        } catch (const GraphicsError& e) {
            std::cerr << "railsite: " << e.what() << "; the 3D view stays at the window's size\n";
            scalingRefused_ = true;
        }
    }
    if (scalingRefused_) pictureScale_ = 1;
    const bool scaled = pictureScale_ < 1;
    const bool intoWindow = !smoothed && windowHasDepth_ && !scaled;
    const auto part = [this](int size) { return std::max(1, static_cast<int>(std::lround(size * pictureScale_))); };
    const int pictureWidth = scaled ? part(width) : width, pictureHeight = scaled ? part(height) : height;
    const bool newPicture = !intoWindow && resizeTarget(pictureWidth, pictureHeight);
    // A frame that shows just what the picture holds (a menu, a site where nothing moves, under
    // a panel or not) keeps it: only the last pass runs again.
    if (intoWindow || newPicture || !picture_.sameAs(frame, width, height)) {
        if (!intoWindow) makeTargetDepth();
        pictureRows_ = intoWindow ? drawPicture(frame, width, height, height, smoothed, true)
                                  : drawPicture(frame, pictureWidth, pictureHeight, height, smoothed, false);
        if (intoWindow)
            picture_.clear();
        else
            picture_.record(frame, width, height);
        recordedScale_ = pictureScale_;
    }
    drawIntoWindow(width, height, smoothed, intoWindow, pictureRows_);
}

// Passes 1 and 2: the sun's shadow map, and the lit scene into the picture (or the window).
Renderer::PictureRows Renderer::drawPicture(const FrameView& frame, int pictureWidth, int pictureHeight,
                                            int windowHeight, bool smoothed, bool intoWindow) {
    const rs::Color& bg = frame.view.background;
    const glm::vec3 background(bg.r, bg.g, bg.b);
    // The camera's background is the sky at the horizon; overhead it deepens.
    const glm::vec3 horizon = glm::mix(background, glm::vec3(1), 0.18f);
    const glm::vec3 zenith = background * glm::vec3(0.55f, 0.68f, 0.95f);
    const glm::vec3 ground(0.62f, 0.55f, 0.45f);
    const bool scene = frame.instanceCount() > 0 && frame.tint.a > 0;
    const glm::vec3 sun = sunOf(frame);
    const glm::mat4 lightVP = fitShadowToView(frame.view, sun);

    // 1. The sun's view of what is solid, brought up to date only when something moved or
    // the map's place changed: while nothing moves (a menu, a panel over a still site, a
    // machine standing) the map is kept.
    if (scene) drawShadowMap(frame, lightVP);

    // 2. The lit scene into the picture: what is solid, then the sky behind it (only where
    // nothing was drawn, so a pixel is coloured once), then what is see-through.
    glBindFramebuffer(GL_FRAMEBUFFER, intoWindow ? 0 : targetFbo_);
    glViewport(0, 0, pictureWidth, pictureHeight);
    glDepthMask(GL_TRUE);
    // The colour is the sky's below the horizon, where the sky's strips end.
    const glm::vec3 below = horizon * kSkyBelow * frame.tint.a + glm::vec3(frame.tint);
    glClearColor(below.r, below.g, below.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // (The edge pass leaves the same pixels out, with or without a scene.)
    leaveSolidWidgetsUnshaded(frame, pictureWidth, pictureHeight);
    if (scene) {
        glUseProgram(highProgram_);
        const glm::mat4 vp = frame.view.projection * frame.view.view;
        glUniformMatrix4fv(high_.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
        glUniformMatrix4fv(high_.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightVP));
        glUniform3fv(high_.sunDirection, 1, glm::value_ptr(sun));
        glUniform1f(high_.ambient, glm::clamp(frame.sun.ambient, 0.0f, 1.0f));
        glUniform4fv(high_.tint, 1, glm::value_ptr(frame.tint));
        glUniform3fv(high_.eye, 1, glm::value_ptr(frame.view.eye));
        // Light from the sky is nearly white, a little blue; from the ground, warm and dim.
        const glm::vec3 skyLight = glm::mix(zenith, glm::vec3(1), 0.6f);
        glUniform3fv(high_.sky, 1, glm::value_ptr(skyLight));
        glUniform3fv(high_.ground, 1, glm::value_ptr(ground));
        glUniform3fv(high_.fog, 1, glm::value_ptr(horizon));
        glUniform1f(high_.fogDensity, 1.0f / 520.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glUniform1i(high_.shadowMap, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, noiseTexture_);
        glUniform1i(noiseUniform_, 1);
        glActiveTexture(GL_TEXTURE0);
        orderSolid(frame);
        drawSolid();
    }

    // The sky lies at the far end of the depth range: it fills what the depth test finds empty.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glm::mat4 rotation = frame.view.view;
    rotation[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 skyInverse = glm::inverse(frame.view.projection * rotation);
    const float lowest = lowestSkyRow(skyInverse);
    const bool skyShown = lowest < 1 && frame.tint.a > 0;  // an opaque panel leaves the clear's colour
    // As many strips over the part as the whole window has, by their height.
    const int strips = std::max(1, static_cast<int>(std::ceil(kSkyStrips * (1 - lowest) / 2)));
    // The rows above everything of the scene hold only sky. With the edges smoothed, the sky
    // is drawn there straight into the window, and the picture and its edge pass cover only
    // the rows below (window rows from the bottom, two more than the scene reaches).
    const int height = windowHeight;
    int sceneRows = height;
    if (smoothed && skyShown) {
        const float top = std::max(highestSceneRow(frame, frame.view.projection * frame.view.view), lowest);
        if (top < 1) sceneRows = std::clamp(static_cast<int>(std::ceil((top * 0.5f + 0.5f) * height)) + 2, 0, height);
    }
    // The picture's rows that the last pass reads for those: the edge pass one above its own;
    // scaling up a smaller picture, the two texels each window row lies between (and a row
    // more, for the rounding).
    const int pictureRows =
        pictureHeight == height
            ? sceneRows + 1
            : std::min(pictureHeight, static_cast<int>(std::ceil(static_cast<double>(sceneRows) * pictureHeight / height)) + 2);
    if (skyShown) {
        glUseProgram(skyProgram_);
        glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(skyInverse));
        glUniform3fv(skyHorizon_, 1, glm::value_ptr(horizon));
        glUniform3fv(skyZenith_, 1, glm::value_ptr(zenith));
        glUniform4fv(skyTint_, 1, glm::value_ptr(frame.tint));
        glUniform1f(skyLowest_, lowest);
        glUniform1f(skyStrips_, static_cast<float>(strips));
        glBindVertexArray(skyVao_);
        if (sceneRows < height) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, pictureWidth, pictureRows);
        }
        glDrawArrays(GL_TRIANGLES, 0, 6 * strips);
        glDisable(GL_SCISSOR_TEST);
        glScissor(0, 0, pictureWidth, pictureHeight);
        ++drawCalls_;
    }
    glDepthMask(GL_TRUE);

    if (scene) {
        glUseProgram(highProgram_);
        drawSeeThrough(frame);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return {sceneRows, strips};
}

// The edge pass leaves out what solid widgets will cover: it runs over the boxes around them,
// up to `rows`, a draw for each kSmoothedBoxes of them.
void Renderer::smoothAroundHoles(int width, int height, int rows) {
    if (!smoothBoxesProgram_) {
        smoothBoxesProgram_ = buildProgram("the edge smoothing shader around widgets", kSmoothBoxesVertex, kSmoothFragment);
        smoothBoxesPicture_ = glGetUniformLocation(smoothBoxesProgram_, "uPicture");
        smoothBoxes_ = glGetUniformLocation(smoothBoxesProgram_, "uBoxes");
    }
    boxesAround(width, rows, holes_, around_);
    aroundClip_.clear();
    const glm::vec2 size(width, height);
    for (const glm::ivec4& b : around_)
        aroundClip_.push_back(glm::vec4(glm::vec2(b.x, b.y) / size * 2.0f - 1.0f, glm::vec2(b.z, b.w) / size * 2.0f - 1.0f));
    glScissor(0, 0, width, rows);
    glUseProgram(smoothBoxesProgram_);
    glUniform1i(smoothBoxesPicture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targetColor_);
    for (std::size_t i = 0; i < aroundClip_.size(); i += kSmoothedBoxes) {
        const auto n = static_cast<GLsizei>(std::min<std::size_t>(kSmoothedBoxes, aroundClip_.size() - i));
        glUniform4fv(smoothBoxes_, n, glm::value_ptr(aroundClip_[i]));
        glDrawArrays(GL_TRIANGLES, 0, 6 * n);
        ++drawCalls_;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// 3. Into the window with its edges smoothed, where the widgets are drawn over it.
void Renderer::drawIntoWindow(int width, int height, bool smoothed, bool intoWindow, const PictureRows& rows) {
    if (intoWindow) return;
    const int sceneRows = rows.scene, strips = rows.skyStrips;
    if (!smoothed) {
        copyPictureIntoWindow(width, height);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao_);
    if (sceneRows < height) glEnable(GL_SCISSOR_TEST);
    const bool scaled = targetWidth_ != width || targetHeight_ != height;
    if (sceneRows > 0 && !holes_.empty() && !scaled) {
        smoothAroundHoles(width, height, sceneRows);
    } else if (sceneRows > 0) {
        glScissor(0, 0, width, sceneRows);
        glUseProgram(scaled ? scaleProgram_ : smoothProgram_);
        glUniform1i(scaled ? scalePicture_ : smoothPicture_, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targetColor_);
        if (scaled) glBindSampler(0, filteredSampler_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
        if (scaled) glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (sceneRows < height) {
        // The sky above the scene, the same strips as in the picture below.
        glScissor(0, sceneRows, width, height - sceneRows);
        glUseProgram(skyProgram_);
        glDrawArrays(GL_TRIANGLES, 0, 6 * strips);
        ++drawCalls_;
        glDisable(GL_SCISSOR_TEST);
        // What draws next (the widgets) finds the box the window's own, as it was.
        glScissor(0, 0, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace railsite::desktop
