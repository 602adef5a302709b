// Recording what the player does as a scenario file: the frame lengths, the keys and sticks
// as the driving and walking commands, and what fingers did to widgets as presses, holds and
// slides. `railsite sim FILE` plays it back on the same engine frames, and the file ends with
// expectations of the state the recording ended in, so the replay checks itself.
#pragma once

#include <fstream>
#include <glm/glm.hpp>
#include <string>

#include "engine/engine.hpp"

namespace rs {
class Widget;
}

namespace railsite {

/// What the devices (keys, a gamepad) hold, before the on-screen drive buttons are added, and
/// the sticks as the game reads them.
struct RecordedHands {
    float throttle = 0;
    float steering = 0;
    bool brake = false;
    float tilt = 0;
    bool crouch = false;
    bool back = false;
    glm::vec2 walk{0};
    glm::vec2 look{0};
    bool operator==(const RecordedHands&) const = default;
};

class InputRecorder {
public:
    /// Opens FILE for writing; `ok()` tells whether that worked.
    explicit InputRecorder(const std::filesystem::path& file);
    bool ok() const { return static_cast<bool>(out_); }
    const std::filesystem::path& file() const { return file_; }

    /// The start: every value of the store, then the scene loaded first.
    void begin(const rs::ProgressStore& store, const std::string& firstScene);
    /// A finger or the mouse pressed a button, held or let go of a hold button, moved a slider.
    void widget(const char* verb, const rs::Widget& w, float value = 0);
    /// The hands as they are for the frame about to be played.
    void hands(const RecordedHands& h);
    /// One frame of `seconds` is played.
    void frame(float seconds);
    /// The end: the frames still counted, then what the replay must find.
    void end(rs::Engine& engine);

private:
    void flushFrames();
    void line(const std::string& text);

    std::filesystem::path file_;
    std::ofstream out_;
    RecordedHands written_;
    float step_ = 0.02f;  // the frame length the replay starts with
    long pending_ = 0;    // frames of step_ not yet written
    bool ended_ = false;
};

/// A word as the scenario language reads it back: in quotes when it must be.
std::string scenarioWord(const std::string& word);

}  // namespace railsite
