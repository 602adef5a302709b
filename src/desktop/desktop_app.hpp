// The game in a window: the SDL window with its OpenGL ES 3 context, the engine over the
// content, and each frame's input, play, sound and drawing. play.cpp and the render bench
// drive it.
#pragma once

#include <SDL.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/input_recorder.hpp"
#include "app/play.hpp"
#include "desktop/body_smoother.hpp"
#include "desktop/frame_view.hpp"
#include "desktop/picture_scale.hpp"
#include "desktop/renderer.hpp"
#include "desktop/screenshot.hpp"
#include "app/widget_input.hpp"
#include "desktop/window_settings.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"

struct ImFontAtlas;

namespace railsite::desktop {

class AudioDevice;
class FrameCostTimer;
class Gamepads;
class PadFocus;
class WidgetPainter;
class WidgetLayer;
class QueuedFrames;
class WindowCopy;

/// The game cannot start: no window, no usable GL, unreadable content. The message is the one
/// line to show; `status` the exit status to end with.
class StartupError : public std::runtime_error {
public:
    StartupError(const std::string& message, int status = 1) : std::runtime_error(message), status(status) {}
    int status;
};

class DesktopApp {
public:
    enum class Mode {
        Play,        // the player's window: remembered size, keys and pointers, links open
        Screenshot,  // a fixed run for a picture: no input, nothing remembered, links recorded only
        Bench,       // like Screenshot, and no wait for the screen's refresh
    };

    /// Opens the window, GL, ImGui, sound and the engine; throws StartupError.
    DesktopApp(const PlayOptions& options, Mode mode);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    /// Stores the level to open, if any, and loads the first scene (the start scene, else
    /// build index 0); throws StartupError for a scene that is not in the build.
    void start();
    /// Handles the window's events. In Play mode they also press widgets and set the keys.
    void handleEvents();
    /// Plays one engine frame of `seconds` of real time and draws it (not yet shown).
    void frame(float seconds);
    /// Draws what the engine holds now, without playing a frame.
    void redraw();
    /// Shows what frame() drew.
    void present();
    /// The player closed the window, or the game quit.
    bool closing() const;
    /// The player closed the window (whatever the game asked).
    bool windowClosed() const;

    /// What the last frame() drew.
    Picture picture() const;
    rs::Engine& engine() { return *active_; }
    /// Shows and plays another engine from now on (a scenario's), or the window's own again
    /// when null. The other engine must outlive its showing.
    void showEngine(rs::Engine* other);
    /// Whether keys, the mouse and fingers reach the game (in Play mode).
    void setPlayerInput(bool on) { playerInput_ = on; }
    const FrameView& view() const { return view_; }
    int drawCalls() const;
    /// Whether the last frame showed the window as the one before it had (its 3D picture and
    /// widgets the same), copied back instead of drawn.
    bool shownAsBefore() const { return shownAsBefore_; }
    /// The look the renderer draws now.
    GraphicsQuality graphicsQuality() const;
    /// The share of the window's size the high look's 3D picture is drawn at now.
    float pictureScale() const;
    /// Whether that share follows the frame time (else it is pinned).
    bool pictureScaleFollows() const { return static_cast<bool>(costTimer_); }
    /// Whether frame costs come from the GPU's timer (else from the clock).
    bool frameCostsOnGpu() const;
    /// The bench's upper bound: draw every mesh of the scene, shown or not.
    void setDrawEverything(bool on) { drawEverything_ = on; }
    /// Refreshes a second of the screen the window is on (60 when it cannot be told).
    int refreshRate() const;
    /// What GL says it is ("llvmpipe ..." on Mesa's software renderer).
    std::string rendererName() const;

private:
    void openWindow(const WindowSettings& settings);
    /// Closes everything that was opened, in the reverse order.
    void close(bool rememberWindow);
    void handleEvent(const SDL_Event& e);
    void measureDraw(int width, int height);
    /// The pinned picture scale, or the controller that follows the frame time.
    void choosePictureScale(const WindowSettings& settings);
    /// Hands the frames measured so far to the controller.
    void followFrameCosts();
    /// Keeps the drawing in step with the scenes the engine loads.
    void watchSceneLoads(rs::Engine& engine);
    void toggleFullscreen();
    void updateKeys();
    void draw(float seconds);
    glm::vec2 windowSize() const;
    ScreenLayout screen() const;

    PlayOptions options_;
    Mode mode_;
    std::filesystem::path settingsFile_;
    bool rememberWindow_ = true;  // false when window.json could not be read: it is left alone
    WindowSettings windowed_;  // what window.json keeps
    bool fullscreen_ = false;
    bool closeRequested_ = false;

    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    SDL_GLContext compileGl_ = nullptr;  // where programs not kept yet are compiled, while they are
    void closeCompileContext();
    void* inFlight_ = nullptr;  // a GLsync  // the frame last presented, until the driver has drawn it
    std::future<std::unique_ptr<ImFontAtlas>> fontsMade_;  // made while the window opens
    std::unique_ptr<ImFontAtlas> fonts_;                   // ImGui's, for as long as its context
    bool imgui_ = false;
    bool backendStarted_ = false;
    std::unique_ptr<QueuedFrames> queuedFrames_;  // made before, and gone after, what it lets go of
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FrameCostTimer> costTimer_;  // only while the picture's scale follows the frame time
    PictureScaleController scaleController_;
    bool scaleStartsSmall_ = false;  // a software renderer: each scene starts at the smallest step
    /// A scene is shown from its start: the pictures kept for the last one are handed back, and
    /// on a software renderer the picture's scale starts again at its smallest step.
    void startSceneAfresh();
    bool waitsForRefresh_ = false;  // the swap waits for the screen (vsync)
    std::unique_ptr<WidgetPainter> painter_;
    std::unique_ptr<WidgetLayer> widgetLayer_;  // the widgets' kept picture
    std::unique_ptr<WindowCopy> windowCopy_;    // the window as a still frame showed it
    bool shownAsBefore_ = false;
    int stillFrames_ = 0;  // frames in a row that showed what the one before showed
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<rs::ContentLoader> loader_;
    std::unique_ptr<rs::Engine> engine_;
    rs::Engine* active_ = nullptr;  // the engine shown: the own one, or a scenario's
    bool playerInput_ = true;
    bool started_ = false;

    FrameView view_;
    BodySmoother smoother_;
    WidgetInput pointers_;
    LoadingBars loadingBars_;
    bool sceneChanged_ = true;
    bool freshScene_ = false;  // a scene was loaded or another engine shown since the last draw
    bool firstFrameDrawn_ = false;  // until the first present(): the start-up timeline marks its steps
    bool handBackHeap_ = true;  // a scene was loaded: hand the C library's free heap back once it is shown
    bool drawEverything_ = false;
    bool measureQuality_ = false;
    std::size_t measuredFrames_ = 0;
    std::vector<double> drawTimes_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<Gamepads> pads_;
    std::unique_ptr<PadFocus> padFocus_;
    WidgetInput::PointerId primaryFinger_ = 0;
    bool fingerDown_ = false;
    glm::vec2 fingerAt_{0};
};

}  // namespace railsite::desktop
