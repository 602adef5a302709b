// The window's life: opening SDL, GL ES 3 and ImGui, the engine over the content, events to
// widgets and keys, and one frame of play, sound and drawing at a time.
#include "desktop/desktop_app.hpp"

#include <imgui.h>

#include "desktop/gl.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>

#include "core/game.hpp"
#include "frontend/Menu.hpp"
#include "desktop/audio_device.hpp"
#include "desktop/frame_cost_timer.hpp"
#include "desktop/gamepad.hpp"
#include "desktop/gl_program.hpp"
#include "desktop/graphics_driver.hpp"
#include "desktop/player_input.hpp"
#include "desktop/renderer.hpp"
#include "desktop/startup_timeline.hpp"
#include "desktop/third_party/imgui_impl_opengl3.h"
#include "desktop/widget_painter.hpp"
#include "desktop/queued_frames.hpp"
#include "desktop/window_copy.hpp"

namespace railsite::desktop {

namespace {

std::string sceneList(const rs::Engine& engine) {
    std::string names;
    for (const auto& s : engine.scenes()) names += (names.empty() ? "" : ", ") + s.name;
    return names;
}

// Loading a scene and drawing its first frame (the driver compiling what it draws) free much
// of what they took, but the C library keeps those pages in its heap. Handed back once a
// scene is built and again once its first frame is shown, they no longer count towards what
// the game holds in play.
void handBackFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// How the C library keeps memory while the window plays. A large allocation (a texture, a
// picture, a vertex buffer) gets pages of its own, given back when freed; but by default, once
// one is freed, that size is raised to the freed one's and such pages come from the heap from
// then on, where they stay: a picture made again at another size, a texture of the compile
// context, each left megabytes of free heap behind. A fixed size keeps them apart. That also
// fixes the free space kept at the heap's top at its default (128 kB), and the driver's
// drawing takes and frees some 600 kB there every frame: given back and faulted in again each
// time, 8,000 page faults a second. A megabyte is kept instead (the peak holds it anyway; the
// heap is still handed back whole once a scene's first frame is shown). Set before any
// thread starts, so every arena keeps to it.
void keepLargeAllocationsApart() {
#if defined(__GLIBC__)
    constexpr int kLargeAllocation = 256 * 1024;
    constexpr int kKeptAtTheTop = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeAllocation);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTheTop);
#endif
}

// The game's debug console is for its developers: on stderr only when asked for.
bool verboseConsole(const PlayOptions& options) {
    if (options.verbose) return true;
    const char* env = std::getenv("RAILSITE_VERBOSE");
    return env && *env && std::string(env) != "0";
}

}  // namespace

DesktopApp::DesktopApp(const PlayOptions& options, Mode mode) : options_(options), mode_(mode) {
    keepLargeAllocationsApart();
    // A start that fails half-way closes what it opened before it says why.
    try {
        settingsFile_ = options_.saveDir / "window.json";
        WindowSettings settings;
        if (mode_ == Mode::Play) {
            std::string problem;
            settings = loadWindowSettings(settingsFile_, problem, &rememberWindow_);
            if (!problem.empty()) std::cerr << problem << "\n";
        }
        if (options_.width) settings.width = *options_.width;
        if (options_.height) settings.height = *options_.height;
        if (options_.fullscreen) settings.fullscreen = true;
        if (!options_.graphics.empty()) settings.graphics = options_.graphics;
        if (!options_.pictureScale.empty()) settings.pictureScale = options_.pictureScale;
        windowed_ = settings;

        // The content first: a broken build list should not cost a window.
        loader_ = std::make_unique<rs::ContentLoader>(options_.contentDir);
        std::vector<rs::SceneEntry> scenes;
        try {
            scenes = loader_->buildList();
        } catch (const rs::ContentError& e) {
            throw StartupError("railsite: " + (options_.contentDir / "").string() + e.what());
        }
        markStartup("the build list read");

        if (options_.record) {
            recorder_ = std::make_unique<InputRecorder>(*options_.record);
            if (!recorder_->ok())
                throw StartupError("railsite: option '--record': cannot write to " + options_.record->string(), 2);
            pointers_.observer = [this](const char* verb, const rs::Widget& w, float value) {
                recorder_->widget(verb, w, value);
            };
        }

        // The fonts' glyphs, the sound's clips and the engine (its store opened, its files
        // made) are made on threads of their own while the window opens: none needs GL.
        fontsMade_ = std::async(kAlongsideTheStart, makeWidgetFonts);
        auto engineMade = std::async(kAlongsideTheStart, [&] {
            return std::make_unique<rs::Engine>(
                rs::Engine::Options{scenes, loader_->builder(), options_.saveDir, verboseConsole(options_)});
        });
        audio_ = std::make_unique<AudioDevice>();
        markStartup("sound opened");

        openWindow(settings);

        engine_ = engineMade.get();
        // Only the player's own window opens the browser; pictures and benchmarks record the link.
        engine_->links().launch = mode_ == Mode::Play;
        // Nothing reads the trace back in the window; over hours of play it would only grow.
        engine_->trace().keep = false;
        active_ = engine_.get();
        watchSceneLoads(*engine_);
        markStartup("the engine made");
    } catch (...) {
        close(false);
        throw;
    }
}

void DesktopApp::openWindow(const WindowSettings& settings) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw StartupError(std::string("railsite: cannot open a window: ") + SDL_GetError() +
                           " (without a display, run with SDL_VIDEODRIVER=offscreen or under xvfb-run)");
    sdl_ = true;
    markStartup("SDL started");

    // OpenGL ES 3.0, so the same drawing runs on phones.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The high look draws the 3D view into a picture of its own, with its own depth, and only
    // copies that into the window: a window that starts in it asks for no depth buffer (a
    // window-sized one is megabytes on a software renderer). Nothing uses stencil or alpha.
    const bool startsHigh = graphicsQualityFromName(settings.graphics) == GraphicsQuality::High;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, startsHigh ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("railsite", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                               settings.height, flags);
    if (!window_) throw StartupError(std::string("railsite: cannot open a window: ") + SDL_GetError());
    fullscreen_ = settings.fullscreen;
    markStartup("the window opened");

    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) throw StartupError(std::string("railsite: no OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, gl_);
    keepGraphicsDriverLoaded();
    markStartup("the GL context made (the driver loaded)");
#ifndef __EMSCRIPTEN__  // a WebGL 2 context is OpenGL ES 3.0
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30)
        throw StartupError("railsite: the graphics driver offers no OpenGL ES 3.0 context");
#endif
    // The driver's binaries of the programs, kept beside the player's progress: every start
    // after the first loads them instead of compiling GLSL, which on a software renderer
    // holds megabytes for as long as the window is open.
    keepProgramsIn(options_.saveDir / "programs");
    // Programs not in the folder yet are compiled in a context of their own, closed once the
    // start's programs are made (and after a frame that made more): what compiling held goes
    // with it.
    compileAside(CompileAside{[this] {
                                  if (!compileGl_) compileGl_ = SDL_GL_CreateContext(window_);
                                  if (compileGl_ && SDL_GL_MakeCurrent(window_, compileGl_) == 0) return true;
                                  SDL_GL_MakeCurrent(window_, gl_);  // compiled here after all
                                  return false;
                              },
                              [this] { SDL_GL_MakeCurrent(window_, gl_); }});
    // Pictures and benchmarks run as fast as they can; the player's window keeps to the screen.
    if (mode_ == Mode::Play) {
        waitsForRefresh_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    // The look: as asked or remembered. At the player's first start, a software renderer gets
    // the low look at once (it cannot draw the high one at 60 Hz, and would only start slower);
    // other drivers draw the high look until a measure of its first frames says otherwise.
    // Pictures without a choice keep to the low look: tests take many of them on software GL.
    std::string chosen = settings.graphics;
    if (mode_ == Mode::Play && chosen.empty() && isSoftwareRenderer(rendererName())) {
        chosen = graphicsQualityName(GraphicsQuality::Low);
        windowed_.graphics = chosen;
    }
    GraphicsQuality quality = graphicsQualityFromName(chosen)
                                  .value_or(mode_ == Mode::Play ? GraphicsQuality::High : GraphicsQuality::Low);
    measureQuality_ = mode_ == Mode::Play && chosen.empty();
    queuedFrames_ = std::make_unique<QueuedFrames>(isSoftwareRenderer(rendererName()));
    try {
        try {
            renderer_ = std::make_unique<Renderer>(quality);
        } catch (const GraphicsError& e) {
            if (quality == GraphicsQuality::Low) throw;
            std::cerr << "railsite: " << e.what() << "; drawing with the low graphics setting\n";
            renderer_ = std::make_unique<Renderer>(GraphicsQuality::Low);
            measureQuality_ = false;
        }
    } catch (const GraphicsError& e) {
        throw StartupError(std::string("railsite: ") + e.what());
    }
    if (measureQuality_) windowed_.graphics.clear();
    renderer_->letGoOfDeletedWith(queuedFrames_.get());
    markStartup("the renderer made");
    choosePictureScale(settings);

    IMGUI_CHECKVERSION();
    fonts_ = fontsMade_.get();
    markStartup("the fonts made");
    ImGui::CreateContext(fonts_.get());
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own is saved
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    try {
        painter_ = std::make_unique<WidgetPainter>();
    } catch (const GraphicsError& e) {
        throw StartupError(std::string("railsite: ") + e.what());
    }
    markStartup("the widget painter made");
    if (!ImGui_ImplOpenGL3_Init("#version 300 es"))
        throw StartupError("railsite: the widget renderer does not start on this GL context");
    backendStarted_ = true;
    // The glyphs (baked while the window opened) go into a GL texture once, here; the font
    // files and the atlas's own pixels are not read again, so they are handed back at once.
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects())
        throw StartupError("railsite: the widget renderer cannot make its shaders and font texture");
    try {
        widgetLayer_ = std::make_unique<WidgetLayer>(&ImGui_ImplOpenGL3_RenderDrawData, queuedFrames_.get());
        windowCopy_ = std::make_unique<WindowCopy>();
    } catch (const GraphicsError& e) {
        throw StartupError(std::string("railsite: ") + e.what());
    }
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
    markStartup("the widget renderer started (its program, the font atlas)");
    // Every program of the start is made: what compiling them held goes before the scene loads.
    closeCompileContext();

    // Only the player's window reads controllers; pictures and benchmarks take no input.
    if (mode_ == Mode::Play) {
        pads_ = std::make_unique<Gamepads>();
        padFocus_ = std::make_unique<PadFocus>();
    }
    markStartup("controllers opened");
}

DesktopApp::~DesktopApp() { close(mode_ == Mode::Play); }

void DesktopApp::watchSceneLoads(rs::Engine& engine) {
    auto loading = engine.onSceneLoading;
    engine.onSceneLoading = [this, loading] {
        // The pictures go back before the next scene is built, so the load's peak (the scene's
        // files read, its objects made) and its first frames do not come on top of them.
        const bool held = (windowCopy_ && windowCopy_->held()) || (widgetLayer_ && widgetLayer_->holdsTexture()) ||
                          (renderer_ && renderer_->holdsPicture());
        if (windowCopy_) windowCopy_->forget();
        if (widgetLayer_) widgetLayer_->forget();
        if (renderer_) renderer_->handBackPicture();
        if (held && queuedFrames_) queuedFrames_->letGoOfDeleted();
        stillFrames_ = 0;
        if (loading) loading();
    };
    auto previous = engine.onSceneLoaded;
    engine.onSceneLoaded = [this, previous](rs::Scene& scene) {
        sceneChanged_ = true;
        freshScene_ = true;
        // What building the scene and taking down the last one freed goes back before the new
        // scene's first frame comes on top (its drawing states built), and what that frees
        // once it is shown.
        handBackFreeHeap();
        handBackHeap_ = true;
        pointers_.releaseAll();
        if (previous) previous(scene);
    };
}

void DesktopApp::showEngine(rs::Engine* other) {
    rs::Engine* next = other ? other : engine_.get();
    if (next == active_) return;
    pointers_.releaseAll();
    fingerDown_ = false;
    smoother_.clear();
    sceneChanged_ = true;
    freshScene_ = true;
    if (next != engine_.get()) {
        watchSceneLoads(*next);
        next->trace().keep = true;
    }
    active_ = next;
}

void DesktopApp::close(bool rememberWindow) {
    // The recording ends with the state the player left the game in.
    if (recorder_ && active_ && started_) recorder_->end(*active_);
    // The engine's scene goes first: its hooks may still play sounds or touch widgets.
    active_ = nullptr;
    engine_.reset();
    padFocus_.reset();
    pads_.reset();
    audio_.reset();
    if (rememberWindow && rememberWindow_ && window_) {
        const std::string problem =
            saveWindowSettings(settingsFile_,
                               WindowSettings{windowed_.width, windowed_.height, fullscreen_, windowed_.graphics, windowed_.pictureScale});
        if (!problem.empty()) std::cerr << problem << "\n";
    }
    if (imgui_) {
        if (backendStarted_) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
    }
    fonts_.reset();
    windowCopy_.reset();
    widgetLayer_.reset();
    painter_.reset();
    costTimer_.reset();
    renderer_.reset();
    queuedFrames_.reset();
    if (inFlight_) glDeleteSync(static_cast<GLsync>(inFlight_));
    inFlight_ = nullptr;
    closeCompileContext();
    compileAside({});
    if (gl_) SDL_GL_DeleteContext(gl_);
    keepProgramsIn({});
    gl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_) SDL_Quit();
    sdl_ = false;
}

void DesktopApp::start() {
    if (options_.level) {
        // As the level's button in the main menu's list would: the level to play, and the
        // menu's own level number that a win unlocks the next level from.
        engine_->store().setInt(keys::kLevelNo, *options_.level);
        Menu::levelnum = *options_.level;
    }
    // --level alone opens the level itself, past the splash and the menu.
    const bool straightToLevel =
        !options_.startScene && options_.level && engine_->sceneIndex(scenes::kGamePlay) >= 0;
    // Straight into the gameplay scene with no level ever chosen: play the first one, as
    // the menu would have picked, rather than a level that does not exist.
    const bool toGamePlay = options_.startScene && engine_->sceneIndex(*options_.startScene) >= 0 &&
                            engine_->sceneIndex(*options_.startScene) == engine_->sceneIndex(scenes::kGamePlay);
    if (toGamePlay && !engine_->store().hasKey(keys::kLevelNo)) engine_->store().setInt(keys::kLevelNo, 1);
    if (recorder_) {
        const int first = options_.startScene ? engine_->sceneIndex(*options_.startScene)
                          : straightToLevel   ? engine_->sceneIndex(scenes::kGamePlay)
                                              : 0;
        if (first >= 0) recorder_->begin(engine_->store(), engine_->scenes()[static_cast<std::size_t>(first)].name);
    }
    started_ = true;
    try {
        if (options_.startScene)
            engine_->loadSceneNow(*options_.startScene);
        else if (straightToLevel)
            engine_->loadSceneNow(scenes::kGamePlay);
        else
            engine_->loadSceneNow(0);
    } catch (const rs::ContentError& e) {
        const bool unknown = options_.startScene && engine_->sceneIndex(*options_.startScene) < 0;
        if (unknown)
            throw StartupError("railsite: option '--scene': no scene named '" + *options_.startScene +
                                   "' in the build (the scenes are " + sceneList(*engine_) + ")",
                               2);
        throw StartupError("railsite: " + std::string(e.what()));
    }
    markStartup("the first scene loaded");
}

// --- events ---------------------------------------------------------------------------

glm::vec2 DesktopApp::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return glm::vec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
}

ScreenLayout DesktopApp::screen() const {
    const glm::vec2 size = windowSize();
    return ScreenLayout{size.x, size.y};
}

void DesktopApp::handleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (mode_ == Mode::Play && playerInput_) updateKeys();
}

void DesktopApp::handleEvent(const SDL_Event& e) {
    const bool player = mode_ == Mode::Play && playerInput_;
    const ScreenLayout scr = screen();
    if (pads_) pads_->handle(e);
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) {
                windowed_.width = std::clamp(e.window.data1, WindowSettings::kMinSize, WindowSettings::kMaxSize);
                windowed_.height = std::clamp(e.window.data2, WindowSettings::kMinSize, WindowSettings::kMaxSize);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                pointers_.releaseAll();  // a finger or button let go elsewhere never comes back as an event
                fingerDown_ = false;
            }
            break;
        case SDL_KEYDOWN:
            if (player && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) toggleFullscreen();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as fingers too; their copies as mouse events are left out.
            if (player && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointers_.pointerDown(WidgetInput::kMouse, glm::vec2(e.button.x, e.button.y), view_.widgets, scr);
            break;
        case SDL_MOUSEMOTION:
            if (player && e.motion.which != SDL_TOUCH_MOUSEID)
                pointers_.pointerMove(WidgetInput::kMouse, glm::vec2(e.motion.x, e.motion.y), scr);
            break;
        case SDL_MOUSEBUTTONUP:
            if (player && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointers_.pointerUp(WidgetInput::kMouse, glm::vec2(e.button.x, e.button.y), scr);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!player) break;
            const glm::vec2 at(e.tfinger.x * scr.width, e.tfinger.y * scr.height);
            const auto id = static_cast<WidgetInput::PointerId>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                pointers_.pointerDown(id, at, view_.widgets, scr);
                if (!fingerDown_) primaryFinger_ = id, fingerDown_ = true;
            } else if (e.type == SDL_FINGERMOTION) {
                pointers_.pointerMove(id, at, scr);
            } else {
                pointers_.pointerUp(id, at, scr);
                if (fingerDown_ && id == primaryFinger_) fingerDown_ = false;
            }
            if (id == primaryFinger_) fingerAt_ = at;
            break;
        }
        default:
            break;
    }
}

void DesktopApp::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::cerr << "railsite: cannot switch fullscreen: " << SDL_GetError() << "\n";
        fullscreen_ = !fullscreen_;
    }
}

void DesktopApp::updateKeys() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    Keys keys;
    keys.forward = k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP];
    keys.backward = k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN];
    keys.left = k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT];
    keys.right = k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT];
    keys.brake = k[SDL_SCANCODE_SPACE];
    keys.crouch = k[SDL_SCANCODE_C];
    keys.back = k[SDL_SCANCODE_ESCAPE];
    rs::Input& in = active_->input();
    const Pad pad = pads_ ? pads_->read() : Pad{};
    if (padFocus_) padFocus_->update(pad, view_.widgets, pointers_.observer);
    writeInput(keys, pointers_.stick(true), pointers_.stick(false), in, pad);
    if (recorder_) {
        const DeviceDriving d = deviceDriving(keys, pad);
        RecordedHands h;
        h.throttle = d.throttle;
        h.steering = d.steering;
        h.brake = d.brake;
        h.tilt = in.tilt;
        h.crouch = in.crouchHeld;
        h.back = in.backKeyHeld;
        h.walk = in.leftJoystick;
        h.look = in.rightJoystick;
        recorder_->hands(h);
    }
}

// --- the frame ------------------------------------------------------------------------

void DesktopApp::frame(float seconds) {
    if (costTimer_) costTimer_->beginFrame();
    const float before = active_->physicsBlend() * rs::Engine::kPhysicsStep;
    sceneChanged_ = false;
    if (recorder_) recorder_->frame(seconds);
    active_->frame(seconds);
    int ticks = 0;
    if (!sceneChanged_) {
        const float after = active_->physicsBlend() * rs::Engine::kPhysicsStep;
        ticks = std::max(
            0, static_cast<int>(std::lround((before + active_->deltaTime() - after) / rs::Engine::kPhysicsStep)));
    } else {
        smoother_.clear();
    }
    smoother_.beginFrame(ticks, active_->physicsBlend());
    if (!firstFrameDrawn_) markStartup("the first frame played");
    draw(seconds);
}

void DesktopApp::redraw() {
    smoother_.beginFrame(0, active_->physicsBlend());
    draw(0);
}

void DesktopApp::draw(float seconds) {
    if (freshScene_) startSceneAfresh();
    int pixelsW = 0, pixelsH = 0;
    SDL_GL_GetDrawableSize(window_, &pixelsW, &pixelsH);
    pixelsW = std::max(pixelsW, 1);
    pixelsH = std::max(pixelsH, 1);
    const float aspect = static_cast<float>(pixelsW) / static_cast<float>(pixelsH);
    const ScreenLayout scr = screen();
    if (rs::Scene* scene = active_->scene()) view_.gather(*scene, &smoother_, aspect, drawEverything_);
    view_.foldBackdrops(scr);
    painter_->solidAreas(view_, scr, view_.solidWidgets);
    audio_->update(view_.sounds, active_->audio());

    // The widgets are laid out first: a frame whose 3D picture and widgets are both what the
    // frame before showed shows the window as it was, copied back.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(scr.width, scr.height);
    io.DisplayFramebufferScale =
        ImVec2(static_cast<float>(pixelsW) / scr.width, static_cast<float>(pixelsH) / scr.height);
    io.DeltaTime = std::max(seconds, 1e-4f);
    if (mode_ == Mode::Play) {
        // ImGui sees the mouse, or the first finger down.
        int mx = 0, my = 0;
        const Uint32 buttons = SDL_GetMouseState(&mx, &my);
        io.MousePos =
            fingerDown_ ? ImVec2(fingerAt_.x, fingerAt_.y) : ImVec2(static_cast<float>(mx), static_cast<float>(my));
        io.MouseDown[0] = fingerDown_ || (buttons & SDL_BUTTON_LMASK);
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    painter_->setFocus(padFocus_ ? padFocus_->focus() : nullptr);
    painter_->draw(view_, scr, pointers_, loadingBars_, active_->time(), active_->loadPending());
    ImGui::Render();
    ImDrawData& widgets = *ImGui::GetDrawData();
    const bool still = !measureQuality_ && renderer_->keepsPicture(view_, pixelsW, pixelsH) &&
                       widgetLayer_->sameAsLast(widgets, painter_->panels(), pixelsW, pixelsH);
    // A frame unlike the last hands the copy back before anything is drawn: a software
    // renderer keeps pictures in the process's own memory, and the copy is needed again only
    // once the window stands still (then made afresh), not next to a picture drawn anew.
    if (!still && windowCopy_->held()) {
        windowCopy_->forget();
        queuedFrames_->letGoOfDeleted();
    }

    if (costTimer_) costTimer_->beginDrawing();
    shownAsBefore_ = still && windowCopy_->holds(pixelsW, pixelsH);
    if (shownAsBefore_) {
        windowCopy_->copyIntoWindow();
        if (costTimer_) costTimer_->endDrawing();
        return;
    }
    if (measureQuality_) {
        measureDraw(pixelsW, pixelsH);
    } else {
        renderer_->draw(view_, pixelsW, pixelsH);
    }
    if (!firstFrameDrawn_) markStartup("the first frame's 3D view drawn");
    widgetLayer_->draw(widgets, painter_->panels(), pixelsW, pixelsH);
    // The third frame alike is kept for the frames after it: a single frame alike between
    // moving ones (no physics tick in it, a camera that paused) is not worth the copy.
    // Until the picture is drawn again only its colours are read: its depth goes back first,
    // so the copy is not made on top of it.
    stillFrames_ = still ? stillFrames_ + 1 : 0;
    if (stillFrames_ == 2) {
        renderer_->handBackPictureDepth();
        windowCopy_->keep(pixelsW, pixelsH);
    }
    if (!firstFrameDrawn_) markStartup("the first frame's widgets drawn");
    if (costTimer_) costTimer_->endDrawing();
}

// A scale asked for (on the command line or in window.json) is kept to; otherwise the play
// window and the benchmark follow the frame time, and pictures draw at the full size, the
// same on every run.
void DesktopApp::choosePictureScale(const WindowSettings& settings) {
    if (const auto pinned = pinnedPictureScale(settings.pictureScale)) {
        renderer_->setPictureScale(*pinned);
        return;
    }
    const bool follow = settings.pictureScale == "auto" || (settings.pictureScale.empty() && mode_ != Mode::Screenshot);
    if (!follow) return;
    costTimer_ = std::make_unique<FrameCostTimer>();
    // A refresh of the screen, but never less than a 60th of a second: a faster screen (120,
    // 144 Hz) is not worth a softer picture. The benchmark runs unpaced, timed against 60 Hz.
    double budget = 1000.0 / (mode_ == Mode::Bench ? 60 : std::min(refreshRate(), 60));
    // Timed on the clock through a swap that waits for the screen, a frame that fits reads as
    // a whole refresh, give or take: only one that missed it (two refreshes) is over budget.
    if (!costTimer_->onGpu() && waitsForRefresh_) budget *= 1.25;
    scaleController_.setBudget(budget);
    // A software renderer draws the high look's levels at the smallest step anyway. Each
    // scene starting there spares its first second of slow frames (its first frames are its
    // dearest, the driver building each new drawing state), and a window-sized picture (colour
    // and depth, 7 MB at 1280x720) held while a level's first frames load everything else. A
    // light scene (a menu) grows back to the full size within seconds.
    scaleStartsSmall_ = isSoftwareRenderer(rendererName());
}

void DesktopApp::startSceneAfresh() {
    freshScene_ = false;
    // The last scene's still frames are not this one's: the window's copy is handed back (made
    // again once this scene stands still), and the widgets' picture dropped, this scene's
    // drawn into the same storage. Mesa's software renderer keeps a deleted texture's memory
    // while a frame it queued still names it, which a widgets' picture drawn in a scene's
    // last frames may be: a new one would come on top of it.
    windowCopy_->forget();
    widgetLayer_->drop();
    stillFrames_ = 0;
    if (costTimer_ && scaleStartsSmall_) {
        scaleController_.startAt(PictureScaleController::kSteps.size() - 1);
        renderer_->setPictureScale(scaleController_.scale());
    }
}

void DesktopApp::followFrameCosts() {
    double ms = 0;
    while (costTimer_->nextCost(ms)) {
        // Only the high look draws a picture of its own; the low look's frames say nothing of it.
        if (measureQuality_ || renderer_->quality() != GraphicsQuality::High) continue;
        if (scaleController_.addFrame(ms)) renderer_->setPictureScale(scaleController_.scale());
    }
}

// The first start's choice of look: the full look's drawing is timed (to the end of the GPU's
// work) over frames of a loaded scene; if its median leaves too little of a 60 Hz frame, the
// low look is kept from then on. The choice is remembered in window.json.
void DesktopApp::measureDraw(int width, int height) {
    constexpr std::size_t kSettle = 20, kMeasured = 40;
    constexpr double kMostMilliseconds = 12.0;
    renderer_->forgetPicture();
    const Uint64 start = SDL_GetPerformanceCounter();
    renderer_->draw(view_, width, height);
    if (engine_->scene() == nullptr || view_.instanceCount() == 0) return;
    if (++measuredFrames_ <= kSettle) return;
#ifdef __EMSCRIPTEN__
    // WebGL's finish returns before the GPU is done; reading a pixel back waits for it.
    GLubyte pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
    glFinish();
#endif
    drawTimes_.push_back(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                         static_cast<double>(SDL_GetPerformanceFrequency()));
    if (drawTimes_.size() < kMeasured) return;
    std::nth_element(drawTimes_.begin(), drawTimes_.begin() + kMeasured / 2, drawTimes_.end());
    const double median = drawTimes_[kMeasured / 2];
    GraphicsQuality chosen = median <= kMostMilliseconds ? GraphicsQuality::High : GraphicsQuality::Low;
    try {
        renderer_->setQuality(chosen);  // the low look's shader is compiled only now
    } catch (const GraphicsError& e) {
        std::cerr << "railsite: " << e.what() << "; keeping the high graphics setting\n";
        chosen = renderer_->quality();
    }
    windowed_.graphics = graphicsQualityName(chosen);
    measureQuality_ = false;
    drawTimes_.clear();
    drawTimes_.shrink_to_fit();
#ifdef __EMSCRIPTEN__
    // A page is left, never closed the way a window is: the choice is kept at once.
    if (rememberWindow_) {
        const std::string problem = saveWindowSettings(
            settingsFile_, WindowSettings{windowed_.width, windowed_.height, fullscreen_, windowed_.graphics, windowed_.pictureScale});
        if (!problem.empty()) std::cerr << problem << "\n";
    }
#endif
}

void DesktopApp::present() {
    SDL_GL_SwapWindow(window_);
    if (!firstFrameDrawn_) {
        firstFrameDrawn_ = true;
        markStartup("the first frame shown");
    }
#ifndef __EMSCRIPTEN__  // the browser paces the frames itself (and WebGL cannot wait on a fence)
    // At most one frame in flight: a driver that queues frames without waiting (software
    // rendering, no vsync) would otherwise hold memory for every frame it has not drawn yet.
    if (inFlight_) {
        glClientWaitSync(static_cast<GLsync>(inFlight_), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(static_cast<GLsync>(inFlight_));
    }
    inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    if (costTimer_) {
        costTimer_->endFrame();
        followFrameCosts();
    }
    closeCompileContext();  // a frame that compiled a program put aside
    if (handBackHeap_) {
        handBackHeap_ = false;
        handBackFreeHeap();
    }
}

void DesktopApp::closeCompileContext() {
    if (!compileGl_) return;
    SDL_GL_DeleteContext(compileGl_);
    compileGl_ = nullptr;
    SDL_GL_MakeCurrent(window_, gl_);
}

bool DesktopApp::closing() const { return closeRequested_ || active_->quitRequested(); }

bool DesktopApp::windowClosed() const { return closeRequested_; }

Picture DesktopApp::picture() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return readFramebuffer(w, h);
}

int DesktopApp::drawCalls() const { return renderer_->drawCalls(); }

GraphicsQuality DesktopApp::graphicsQuality() const { return renderer_->quality(); }

float DesktopApp::pictureScale() const { return renderer_->pictureScale(); }

bool DesktopApp::frameCostsOnGpu() const { return costTimer_ && costTimer_->onGpu(); }

int DesktopApp::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return std::clamp(mode.refresh_rate, 30, 500);
    return 60;
}

std::string DesktopApp::rendererName() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
}

}  // namespace railsite::desktop
