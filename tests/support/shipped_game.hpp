// An engine over the content folder the game ships, with a fresh save folder: for tests of the
// shipped scenes, machines and levels. A fixture derives from it beside its gtest base.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/class_value.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "support/test_app.hpp"

namespace rstest {

class ShippedGame {
protected:
    ShippedGame() {
        rs::ClassValues::resetAll();
        rs::ContentLoader loader(RAILSITE_SOURCE_CONTENT);
        engine = std::make_unique<rs::Engine>(
            rs::Engine::Options{loader.buildList(), loader.builder(), dir.path() / "save", false});
    }
    /// The object at `path` in the open scene; a test that names a missing one fails saying so.
    rs::GameObject& object(const std::string& path) {
        rs::GameObject* o = engine->scene()->findPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    TempDir dir;
    std::unique_ptr<rs::Engine> engine;
};

}  // namespace rstest
