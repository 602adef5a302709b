// The intro cutscene of the first level: timed camera cuts over the railway, the train
// set moving, sounds and two lines on the instruction panel, then the hand-over to the
// level controller.
#pragma once

#include "engine/assets.hpp"
#include "engine/audio.hpp"
#include "engine/class_value.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace railsite {

class Camera_cutScene : public rs::Script {
public:
    /// The four cutscene cameras; C1 and C2 carry an animation state machine.
    rs::Ref<rs::GameObject> C1;
    rs::Ref<rs::GameObject> C2;
    rs::Ref<rs::GameObject> C3;
    rs::Ref<rs::GameObject> C4;
    /// The opening camera at the station.
    rs::Ref<rs::GameObject> Station_cam;
    /// The cutscene's instruction panel; hidden again by the level controllers.
    rs::Ref<rs::GameObject> Instruction_Panel;
    /// The train; carries the path follower the cutscene switches on.
    rs::Ref<rs::GameObject> Train;
    /// Shown near the end of the cutscene.
    rs::Ref<rs::GameObject> Stones;
    /// The clips, used by position 0 to 5.
    rs::List<rs::AudioClip> Collect;
    /// The text on Instruction_Panel.
    rs::Ref<rs::Text> textchange;
    /// The live cutscene.
    static inline rs::ClassValue<rs::Ref<Camera_cutScene>> _ins{};
    /// Plays the clips.
    rs::Ref<rs::AudioSource> aud;

    void start() override;

    static void describe(rs::TypeBuilder<Camera_cutScene>& t);

private:
    rs::Sequence Cam_Processing();
    void playClip(int n);
};

}  // namespace railsite
