// A scripted scene on timers: characters appear and walk their paths, then on Checking an
// officer reacts, an obstacle flashes red, a message shows and the level completes.
#pragma once

#include "engine/animation.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class LiveMenu : public rs::Script {
public:
    /// The walking characters; children 0 to 2 each carry an animation state machine and a path follower.
    rs::Ref<rs::GameObject> Chars;
    /// A blank full-screen panel shown while the characters are put in place.
    rs::Ref<rs::GameObject> blankPanel;
    /// The obstacle that flashes red; has a renderer.
    rs::Ref<rs::GameObject> obstacle;
    /// The message shown for 4 s before the level completes.
    rs::Ref<rs::GameObject> msg;
    /// The officer; "isFoot" is set on Checking.
    rs::Ref<rs::Animator> Officer;

    /// The officer's check; acts on its first call only. Called by the scene content.
    void Checking();

    void awake() override;

    static void describe(rs::TypeBuilder<LiveMenu>& t);

private:
    rs::Sequence loadAnim();
    rs::Sequence loadObs();

    bool isComp = false;
};

}  // namespace railsite
