// Draws a FrameView's meshes with OpenGL ES 3.0: one instanced draw per mesh kind and pass.
// Two looks: Low is flat-shaded by the sun in each object's own colour (cheap anywhere); High
// adds a sky, sun shadows, sky-and-ground ambient light, distance fog, surfaces patterned in
// the shader by their material and smoothed edges. Needs a current GL context.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "desktop/frame_view.hpp"
#include "desktop/meshes.hpp"
#include "desktop/shadow_casters.hpp"

namespace railsite::desktop {

class QueuedFrames;

/// The GL context cannot do what the renderer needs (the message says what).
class GraphicsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How much the renderer draws for a frame.
enum class GraphicsQuality { Low, High };
/// "low" / "high".
const char* graphicsQualityName(GraphicsQuality q);
std::optional<GraphicsQuality> graphicsQualityFromName(std::string_view name);

/// Boxes of window pixels (x0, y0, x1, y1 from the bottom left, the max excluded) that cover
/// rows 0 to `rows` of a window `width` wide but for `holes`, none overlapping another: the
/// bands between the holes' lower and upper edges, each cut across by the holes in it.
void boxesAround(int width, int rows, const std::vector<glm::ivec4>& holes, std::vector<glm::ivec4>& out);

class Renderer {
public:
    /// Compiles the shaders of `quality` and uploads the meshes; throws GraphicsError.
    explicit Renderer(GraphicsQuality quality = GraphicsQuality::Low);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears to the view's background and draws every instance, into the window's drawing
    /// area of this many pixels (at High through a picture whose edges are smoothed into it).
    void draw(const FrameView& frame, int width, int height);
    /// Draw calls made by the last draw().
    int drawCalls() const { return drawCalls_; }
    /// The next draw() draws the whole picture, even when the frame shows just what the last
    /// one showed (timing the look must not time a kept picture).
    void forgetPicture() { picture_.clear(); }
    /// Hands the High look's picture back (the next draw() makes one again), the frame still
    /// drawing from it finished first.
    void handBackPicture();
    /// Whether the High look's picture is held (handBackPicture() would hand one back).
    bool holdsPicture() const { return targetFbo_ != 0; }
    /// Hands back the depth buffer the High look's picture was drawn with, the picture itself
    /// kept: a frame showing the same needs only its colours (the next picture drawn makes
    /// the depth again). For still frames, whose memory is better spent on their copies.
    void handBackPictureDepth();
    /// What lets the driver give back a picture deleted for one of another size before the new
    /// one is made (none: nothing more is done after deleting it).
    void letGoOfDeletedWith(QueuedFrames* queued) { queuedFrames_ = queued; }
    /// Whether draw() of `frame` at this size would keep the picture it holds (the high look,
    /// the same frame at the same picture scale): only its last pass would run again.
    bool keepsPicture(const FrameView& frame, int width, int height) const {
        return quality_ == GraphicsQuality::High && pictureScale_ == recordedScale_ && picture_.sameAs(frame, width, height);
    }

    /// The share of the window's width and height the High look's 3D picture is drawn at
    /// (clamped to kSmallestPictureScale..1); below 1 the last pass scales it up to the window
    /// with a filtered read instead of smoothing its edges. The widgets are drawn over it at
    /// the window's own size.
    void setPictureScale(float scale);
    float pictureScale() const { return pictureScale_; }
    static constexpr float kSmallestPictureScale = 0.25f;

    GraphicsQuality quality() const { return quality_; }
    /// Switches the look; its shaders (and the High look's targets) are made when first needed
    /// (throws GraphicsError, leaving the look as it was).
    void setQuality(GraphicsQuality q);

    /// Where a mesh program's uniforms are (-1: the program has none of that name).
    struct Uniforms {
        int viewProjection = -1, sunDirection = -1, ambient = -1, tint = -1;
        int lightViewProjection = -1, shadowMap = -1, eye = -1, sky = -1, ground = -1, fog = -1, fogDensity = -1;
    };

private:
    struct Batch {
        unsigned vao = 0;
        unsigned instances = 0;
        std::size_t capacity = 0;  // instances the buffer holds
    };
    void upload(Batch& b, const std::vector<MeshInstance>& list);
    void makeLowProgram();
    void makeHighResources();
    void makeScaling();
    void releaseHighResources();
    /// Makes the picture this size; true when it was made afresh (what it held is gone).
    bool resizeTarget(int width, int height);
    void makeTargetDepth();
    void detachTarget();
    void releaseTarget();
    void drawLow(const FrameView& frame, int width, int height);
    void drawLowView(const FrameView& frame, int width, int height);
    void leaveSolidWidgetsUnshaded(const FrameView& frame, int width, int height);
    /// The pixels under solid widgets (holes_), for a picture of this size.
    void findHoles(const FrameView& frame, int width, int height);
    /// The edge pass into a window of the picture's size, over its rows up to `rows`.
    void smoothAroundHoles(int width, int height, int rows);
    /// The picture as it is into the window, scaled (filtered) when it is smaller.
    void copyPictureIntoWindow(int width, int height);
    void drawHigh(const FrameView& frame, int width, int height);
    /// How the picture's rows were laid out: the rows from the bottom that hold the scene (the
    /// rest is sky, drawn straight into the window), and the sky's strips.
    struct PictureRows {
        int scene = 0;
        int skyStrips = 0;
    };
    /// Draws into a picture of pictureWidth x pictureHeight standing for a window of
    /// windowHeight rows (or into the window itself).
    PictureRows drawPicture(const FrameView& frame, int pictureWidth, int pictureHeight, int windowHeight, bool smoothed,
                            bool intoWindow);
    void drawIntoWindow(int width, int height, bool smoothed, bool intoWindow, const PictureRows& rows);
    /// The frame's solid things nearest first, into solidNearFirst_.
    void orderSolid(const FrameView& frame);
    void drawSolid();
    void drawSeeThrough(const FrameView& frame);
    /// Pass 1 of the High look: brings the sun's shadow map up to date with the solid things.
    void drawShadowMap(const FrameView& frame, const glm::mat4& lightViewProjection);
    void makeStillMap();
    void drawBatches(std::array<Batch, kMeshKinds>& batches, const std::array<std::vector<MeshInstance>, kMeshKinds>& lists,
                     bool uploadFirst);

    GraphicsQuality quality_;
    unsigned lowProgram_ = 0, highProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
    Uniforms low_, high_;
    int shadowLightViewProjection_ = -1;
    int skyInverse_ = -1, skyHorizon_ = -1, skyZenith_ = -1, skyTint_ = -1, skyLowest_ = -1, skyStrips_ = -1;
    std::array<unsigned, kMeshKinds> vertices_{};
    std::array<int, kMeshKinds> vertexCount_{};
    // The solid things nearest first, the see-through ones, and the shadow map's casters.
    std::array<Batch, kMeshKinds> opaque_{}, translucent_{}, casters_{};
    ShadowCasters::Lists solidNearFirst_;
    std::vector<std::pair<float, std::uint32_t>> sortKeys_;
    unsigned skyVao_ = 0;
    // The High look's sun shadow map, and the picture it draws before smoothing its edges.
    unsigned shadowTexture_ = 0, shadowFbo_ = 0;
    // The depth of the things that stand still, copied into the shadow map before the movers
    // are drawn over it (made when something first moves among still things).
    unsigned stillTexture_ = 0, stillFbo_ = 0;
    ShadowCasters shadowCasters_;
    // What the picture was last drawn from: a frame that shows the same keeps it.
    ViewRecord picture_;
    float recordedScale_ = 1;  // the picture scale picture_ was drawn at
    PictureRows pictureRows_;
    unsigned noiseTexture_ = 0;
    int noiseUniform_ = -1;
    unsigned targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0;
    QueuedFrames* queuedFrames_ = nullptr;
    int targetWidth_ = 0, targetHeight_ = 0;
    unsigned smoothProgram_ = 0;
    int smoothPicture_ = -1;
    // The edge pass over boxes around the solid widgets (made when first needed).
    unsigned smoothBoxesProgram_ = 0;
    int smoothBoxesPicture_ = -1, smoothBoxes_ = -1;
    std::vector<glm::ivec4> holes_, around_;
    std::vector<glm::vec4> aroundClip_;
    // A smaller picture is scaled up instead, read through filteredSampler_.
    unsigned scaleProgram_ = 0;
    int scalePicture_ = -1;
    unsigned filteredSampler_ = 0;
    float pictureScale_ = 1;
    bool scalingRefused_ = false;  // the driver would not build the scaling shader
    bool highReady_ = false;
    bool windowHasDepth_ = true;
    int drawCalls_ = 0;
};

}  // namespace railsite::desktop
