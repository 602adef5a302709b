// The instruction text panel.
#include "level/WriteText.hpp"

#include "frontend/MainMenu.hpp"
#include "level/GameManager.hpp"
#include "level/LevelSeletion.hpp"

namespace railsite {

namespace {

// Texts are UTF-8; the typing counts characters, never splitting one.
int characterCount(const std::string& s) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a character
    // counts once, at its lead byte: "né" has three bytes but gives 2.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Stops at the lead byte of the first character beyond count and cuts there. For "né!" and 2 it
// stops at byte 3 and returns "né"; a count past the end returns the whole text.
std::string firstCharacters(const std::string& s, int count) {
    std::size_t i = 0;
    for (int seen = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
    }
    return s.substr(0, i);
}

}  // namespace

void WriteText::awake() {
    // A panel that is still alive keeps the reference; only a dead or unset one is replaced.
    if (!_ins.get().alive()) _ins = self<WriteText>();
}

// The controller's index is tested first, and its levels 2 and 3 share text 2. Past those, menu
// level 7 gives text 6. Outside both ranges stringIndex keeps its earlier value.
void WriteText::selectStringMethod() {
    const int level = GameManager::instance->levelnum;
    if (level == 0)
        stringIndex = 0;
    else if (level == 1)
        stringIndex = 1;
    else if (level == 2)
        stringIndex = 2;
    else if (level == 3)
        stringIndex = 2;
    else if (level == 4)
        stringIndex = 3;
    // The panel types in the extended menu's levels, where the level controller's index is
    // past 4. There the main menu's last level number used to choose the text, which had
    // nothing to do with the level being played; the extended menu's level number does.
    else if (MainMenu::levelNo >= 1 && MainMenu::levelNo <= 12)
        stringIndex = MainMenu::levelNo - 1;
}

void WriteText::Starting() {
    selectStringMethod();
    // Needs the index chosen just before; update compares against this length to notice the end of
    // typing.
    myLength = characterCount(strings[stringIndex.get()]);
    textArea->text = "";
    startSequence(DisplayTimer());
    typeWriterSoud->setActive(true);
    isLevel = true;
}

rs::Sequence WriteText::DisplayTimer() {
    // The bound is inclusive because the first pass shows zero characters: a text of 3 takes four
    // passes, about 0.4 s at the default speed, and leaves characterIndex at 4.
    while (characterIndex <= characterCount(strings[stringIndex.get()])) {
        co_await wait(speed);
        textArea->text = firstCharacters(strings[stringIndex.get()], characterIndex);
        ++characterIndex;
    }
}

void WriteText::update() {
    // An index past the length means the last character is on the label. Clearing isLevel makes
    // this happen once per typing.
    if (characterIndex > myLength && isLevel) {
        isLevel = false;
        typeWriterSoud->setActive(false);
    }
}

void WriteText::ClosePanel() {
    isLevel = false;
    typeWriterSoud->setActive(false);
    mysound->setActive(true);
    TextPanel->setActive(false);
    myTimer->setEnabled(true);
    myCam->setActive(false);
}

// Unlike ClosePanel, this leaves isLevel and both sound objects as they are.
rs::Sequence WriteText::loadLevel_afterText() {
    co_await wait(2);
    TextPanel->setActive(false);
    LevelSeletion::Instance->selectLevel();
    myCam->setActive(false);
    myTimer->setEnabled(true);
}

void WriteText::describe(rs::TypeBuilder<WriteText>& t) {
    t.field("myTimer", &WriteText::myTimer);
    t.field("TextPanel", &WriteText::TextPanel);
    t.field("mysound", &WriteText::mysound);
    t.field("typeWriterSoud", &WriteText::typeWriterSoud);
    t.field("myCam", &WriteText::myCam);
    t.classField("isLevel", &isLevel);
    t.field("textArea", &WriteText::textArea);
    t.field("strings", &WriteText::strings);
    t.field("speed", &WriteText::speed);
    t.classField("stringIndex", &stringIndex);
    t.privateField("characterIndex", &WriteText::characterIndex);
    t.privateField("myLength", &WriteText::myLength);
    t.classField("_ins", &_ins);
    t.method("Starting", &WriteText::Starting);
    t.method("ClosePanel", &WriteText::ClosePanel);
    t.method("loadLevel_afterText", &WriteText::loadLevel_afterText);
}

RAILSITE_SCRIPT(WriteText)

}  // namespace railsite
