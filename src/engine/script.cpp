// Script helpers: thin forwards to the engine and its services.
#include "engine/script.hpp"

#include "engine/engine.hpp"
#include "engine/scene.hpp"

namespace rs {

// Forwards a script's requests to its engine and its name and tag searches to its scene, keeping
// no state of its own. Sequences and delayed calls are handed over together with the calling
// component, which is how Scene::teardown can end them per component.
void Script::startSequence(Sequence s) { engine().startSequence(*this, std::move(s)); }
// TypeBuilder::finish comes here when a method called by name returns a Sequence; it holds a plain
// Component, not a Script.
void startNamedSequence(Component& c, Sequence s) { c.engine().startSequence(c, std::move(s)); }
// The method travels as text, so the compiler cannot catch a misspelt name.
void Script::invoke(const std::string& method, float delay) { engine().invoke(*this, method, delay); }

float Script::deltaTime() const { return engine().deltaTime(); }
float Script::timeScale() const { return engine().timeScale(); }
void Script::setTimeScale(float s) { engine().setTimeScale(s); }

void Script::loadScene(const std::string& name) { engine().requestLoad(name); }
void Script::loadScene(int buildIndex) { engine().requestLoad(buildIndex); }

ProgressStore& Script::store() const { return engine().store(); }
Ads& Script::ads() const { return engine().ads(); }
Analytics& Script::analytics() const { return engine().analytics(); }
AudioSystem& Script::audio() const { return engine().audio(); }
Input& Script::input() const { return engine().input(); }
Settings& Script::settings() const { return engine().settings(); }
void Script::debugLog(const std::string& line) const { engine().debugLog(line); }
void Script::quitApplication() const { engine().quit(); }
void Script::openURL(const std::string& url) const { engine().links().open(url); }

// Hidden objects are passed over, and null comes back when no shown object matches.
GameObject* Script::find(const std::string& name) const { return scene().find(name); }
std::vector<GameObject*> Script::findWithTag(const std::string& tag) const { return scene().findWithTag(tag); }

}  // namespace rs
