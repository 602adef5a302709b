// Trigger-enter bindings: which entering bodies count, and a hand-over wired from them (a
// body switched from kinematic to dynamic through a binding, a gate that closes itself).
#include "engine/trigger_events.hpp"

#include <gtest/gtest.h>

#include "engine/physics.hpp"
#include "support/test_app.hpp"

namespace {

rs::Binding bind(rs::GameObject& target, const char* component, const char* method, rs::MethodArg arg) {
    return rs::Binding{rs::Ref<rs::GameObject>(&target), component, method, std::move(arg)};
}

// A gate trigger at the origin that hides Lamp and switches Cart's body to dynamic; Cart is a
// kinematic body with a solid collider on a child, parked away from the gate.
struct Gate {
    explicit Gate(std::string tag, std::string cartTag)
        : app({[tag, cartTag](rs::Scene& s) {
              auto& lamp = s.addRoot("Lamp");
              auto& cart = s.addRoot("Cart");
              cart.setTag(cartTag);
              cart.setLocalPosition({10, 0, 0});
              auto& b = cart.addComponent<rs::RigidBody>();
              b.isKinematic = true;
              b.useGravity = false;
              cart.addChild("Shell").addComponent<rs::BoxCollider>();
              auto& gate = s.addRoot("Gate");
              auto& zone = gate.addComponent<rs::BoxCollider>();
              zone.isTrigger = true;
              zone.size = {2, 2, 2};
              auto& events = gate.addComponent<rs::TriggerEvents>();
              events.tag = tag;
              events.onEnter.push_back(bind(lamp, "GameObject", "SetActive", false));
              events.onEnter.push_back(bind(cart, "RigidBody", "setKinematic", false));
              events.onEnter.push_back(bind(gate, "GameObject", "SetActive", false));
          }}) {
        app.load();
    }
    rs::GameObject& at(const char* path) { return *app.scene().findPath(path); }
    void driveIn() {
        at("Cart").setPosition({0, 0, 0});
        app.frames(1);
    }
    rstest::TestApp app;
};

}  // namespace

TEST(TriggerEvents, RunsItsBindingsForTheTaggedBodyOnly) {
    struct Case {
        const char* name;
        const char* gateTag;
        const char* cartTag;
        bool runs;
    };
    // The entering collider sits on a child: the tag of the body's object counts too.
    const Case cases[] = {
        {"any tag", "", "Untagged", true},
        {"the body's object carries the tag", "Truck", "Truck", true},
        {"another tag", "Truck", "Roller", false},
        {"letter case differs", "Truck", "truck", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate g(c.gateTag, c.cartTag);
        g.app.frames(1);
        EXPECT_TRUE(g.at("Lamp").activeSelf());
        g.driveIn();
        EXPECT_EQ(g.at("Lamp").activeSelf(), !c.runs);
        EXPECT_EQ(g.at("Cart").getComponent<rs::RigidBody>()->isKinematic, !c.runs);
        EXPECT_EQ(g.at("Gate").activeSelf(), !c.runs);
    }
}
