// Writing the recording: commands only when something changed, frames counted between them.
#include "app/input_recorder.hpp"

#include <cstdio>

#include "engine/character.hpp"
#include "engine/game_object.hpp"
#include "engine/physics.hpp"
#include "engine/store.hpp"
#include "engine/ui.hpp"
#include "engine/vehicle.hpp"

namespace railsite {

namespace {

// Exactly the float: nine significant digits read back to the same value.
std::string exact(double v) {
    // Nine significant digits take at most 16 characters (sign, point and a three-digit exponent
    // included), so 32 bytes hold any finite value. The float 0.02f comes out as 0.0199999996.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Positions are compared within this after a replay (physics replays exactly; the slack is
// for what is printed).
constexpr double kPlaceTolerance = 0.05;

}  // namespace

// An empty word needs the quotes to be there at all. A # forces them only as the first character:
// level#2 stays plain, while #2 and Main Menu are quoted.
std::string scenarioWord(const std::string& word) {
    bool plain = !word.empty() && word[0] != '#' && word[0] != '"';
    for (char c : word) plain = plain && c != ' ' && c != '\t' && c != '"' && c != '\\';
    if (plain) return word;
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

InputRecorder::InputRecorder(const std::filesystem::path& file) : file_(file), out_(file, std::ios::trunc) {}

void InputRecorder::line(const std::string& text) {
    out_ << text << "\n";
    out_.flush();  // a recording cut short by a crash keeps what was played
}

// The store lines come before the load, so the first scene starts with the recorded values already
// in place.
void InputRecorder::begin(const rs::ProgressStore& store, const std::string& firstScene) {
    line("# Recorded with railsite --record: the player's inputs, frame by frame. Replay it with");
    line("# railsite sim FILE; the expectations at the end are the state the recording ended in.");
    for (const auto& [key, value] : store.all()) line("store set " + scenarioWord(key) + " " + std::to_string(value));
    line("load " + scenarioWord(firstScene));
}

// Called before any command is written, so that the counted frames replay under the state they
// were played in. A count of zero writes nothing.
void InputRecorder::flushFrames() {
    if (pending_ > 0) line("frames " + std::to_string(pending_));
    pending_ = 0;
}

// Unlike the hands, widget actions aren't compared with earlier ones: each call writes a line. The
// value is used for "slide" alone.
void InputRecorder::widget(const char* verb, const rs::Widget& w, float value) {
    flushFrames();
    std::string text = std::string(verb) + " " + scenarioWord(w.gameObject().path());
    if (std::string(verb) == "slide") text += " " + exact(value);
    line(text);
}

void InputRecorder::hands(const RecordedHands& h) {
    const RecordedHands& was = written_;
    // Returning before the flush lets unchanged frames add up to one line. If the throttle goes
    // from 0 to 1 after 30 frames, the file gets "frames 30", then "drive 1 0".
    if (h == was) return;
    flushFrames();
    if (h.throttle != was.throttle || h.steering != was.steering)
        line("drive " + exact(h.throttle) + " " + exact(h.steering));
    if (h.brake != was.brake) line(std::string("brake ") + (h.brake ? "on" : "off"));
    if (h.tilt != was.tilt) line("tilt " + exact(h.tilt));
    if (h.crouch != was.crouch) line(std::string("crouch ") + (h.crouch ? "on" : "off"));
    if (h.back != was.back) line(std::string("key back ") + (h.back ? "down" : "up"));
    if (h.walk != was.walk) line("walk " + exact(h.walk.x) + " " + exact(h.walk.y));
    if (h.look != was.look) line("look " + exact(h.look.x) + " " + exact(h.look.y));
    // Must stay last: `was` refers to written_, so an earlier assignment would make the
    // comparisons above find no change.
    written_ = h;
}

void InputRecorder::frame(float seconds) {
    // Frames already counted had the old length, so they are written before the new step. Three
    // frames at 0.02f and one at 0.1f give "frames 3", "step 0.100000001" and, at the next flush,
    // "frames 1".
    if (seconds != step_) {
        flushFrames();
        line("step " + exact(seconds));
        step_ = seconds;
    }
    ++pending_;
}

void InputRecorder::end(rs::Engine& engine) {
    // A second call adds nothing, so the expectations appear once.
    if (ended_) return;
    ended_ = true;
    flushFrames();
    line("# The end of the recording.");
    rs::Scene* scene = engine.scene();
    if (scene) line("expect scene " + scenarioWord(scene->name()));
    line("expect timescale " + exact(engine.timeScale()));
    for (const auto& [key, value] : engine.store().all())
        line("expect store " + scenarioWord(key) + " " + std::to_string(value));
    if (engine.quitRequested()) line("expect quit");
    if (!scene) return;
    // Where the machines and the worker stand, and which panels of the screen show.
    std::vector<const rs::GameObject*> stack;
    for (auto& r : scene->roots()) stack.push_back(r.get());
    while (!stack.empty()) {
        const rs::GameObject* o = stack.back();
        stack.pop_back();
        // The children aren't pushed either, so an inactive object hides its whole subtree from
        // the expectations.
        if (!o->activeInHierarchy()) continue;
        const bool player = o->getComponent<rs::VehicleController>() || o->getComponent<rs::CharacterController>();
        if (player) {
            const rs::Vec3 p = o->position();
            line("expect position " + scenarioWord(o->path()) + " " + exact(p.x) + " " + exact(p.y) + " " + exact(p.z) +
                 " within " + exact(kPlaceTolerance));
        }
        const rs::GameObject* parent = o->parent();
        // Only active direct children of a root named Canvas count as panels; deeper widgets get
        // no line.
        if (parent && !parent->parent() && parent->name() == "Canvas") line("expect shown " + scenarioWord(o->path()));
        // Pushed in reverse because the stack pops from the back: children are visited in their
        // own order.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
}

}  // namespace railsite
