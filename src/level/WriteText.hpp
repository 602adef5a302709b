// The instruction text panel: types a level's instruction one character at a time with a
// typing sound, and when closed hands over to play (the countdown starts).
#pragma once

#include <string>

#include "engine/class_value.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"
#include "level/TimerTest.hpp"

namespace railsite {

class WriteText : public rs::Script {
public:
    /// The countdown switched on when the panel closes.
    rs::Ref<TimerTest> myTimer;
    /// The instruction text panel.
    rs::Ref<rs::GameObject> TextPanel;
    /// A sound object shown when the panel closes.
    rs::Ref<rs::GameObject> mysound;
    /// The typing sound, shown while the text is being typed.
    rs::Ref<rs::GameObject> typeWriterSoud;
    /// The camera used while the panel is up.
    rs::Ref<rs::GameObject> myCam;
    /// True from the start of typing until it has finished or the panel is closed.
    static inline rs::ClassValue<bool> isLevel{false};
    /// The label that receives the typed text.
    rs::Ref<rs::Text> textArea;
    /// The instruction texts.
    rs::List<std::string> strings;
    /// Seconds per typed character.
    float speed = 0.1f;
    /// Position in strings of the text to type; kept across scenes.
    static inline rs::ClassValue<int> stringIndex{0};
    /// The live panel.
    static inline rs::ClassValue<rs::Ref<WriteText>> _ins{};

    /// Chooses the text and starts typing it.
    void Starting();
    /// Closes the panel and starts play.
    void ClosePanel();
    /// Closes the panel after 2 s and has the level shown; started by name.
    rs::Sequence loadLevel_afterText();

    void awake() override;
    void update() override;

    static void describe(rs::TypeBuilder<WriteText>& t);

private:
    void selectStringMethod();
    rs::Sequence DisplayTimer();

    int characterIndex = 0;
    int myLength = 0;
};

}  // namespace railsite
