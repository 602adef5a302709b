// A particle effect: small see-through puffs (dust, sand, sprays, a blast) that a script
// shows and hides with its object. The engine moves the particles; the window draws them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Emits particles from its object's world position while it plays. Showing the object (or
/// switching the component on) starts a fresh play when `playOnEnable` is set; hiding it
/// clears every particle. Particles live in world space: they stay where they were sent
/// when the object moves on. They move on frame ticks in scaled time, so time scale 0 holds
/// them. Storage for `maxParticles` is taken when the object first wakes; a steady frame
/// allocates nothing.
class ParticleSystem : public Component {
public:
    /// One live particle, in world space.
    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float age = 0;
        float life = 1;
    };

    /// Particles sent out per scaled second while playing.
    float rate = 20;
    /// Particles sent out at once when a play starts.
    int burst = 0;
    /// Seconds a play keeps sending; 0 sends until stopped or hidden.
    float duration = 0;
    /// Seconds each particle lives; `lifetimeSpread` varies it by up to that fraction (0..1).
    float lifetime = 1;
    float lifetimeSpread = 0.3f;
    /// Starting speed along `direction` (the object's own axes), within a cone of `spread` degrees.
    float speed = 1;
    Vec3 direction{0, 1, 0};
    float spread = 25;
    /// Particles start anywhere within this radius of the object's origin.
    float radius = 0;
    /// Downward pull, m/s² (negative lifts, as warm dust does).
    float gravity = 0;
    /// Share of the velocity lost per second (air drag), 0..1.
    float drag = 0;
    /// Size (world units) at birth and at the end of life.
    float startSize = 0.2f;
    float endSize = 0.5f;
    /// Colour at birth and at the end of life (fading the alpha out is usual).
    Color startColor{0.8f, 0.75f, 0.65f, 0.8f};
    Color endColor{0.8f, 0.75f, 0.65f, 0};
    /// At most this many particles live at once (taken when the object wakes; later changes
    /// are capped to what was taken).
    int maxParticles = 64;
    /// Start a play whenever the object is shown or the component switched on.
    bool playOnEnable = true;
    /// Seed of the particles' randomness: the same seed gives the same particles.
    int seed = 1;

    /// Starts a new play (its burst, then `rate` for `duration`); live particles stay.
    void Play();
    /// Stops sending; live particles play out their lives.
    void Stop();
    /// Removes every live particle.
    void Clear();
    /// Sending particles now.
    bool isEmitting() const { return emitting_; }
    /// Live particles, oldest first.
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// A particle's size and colour at its age.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void describe(TypeBuilder<ParticleSystem>& t);

private:
    void emit(int n);
    float random01();

    std::vector<Particle> particles_;
    std::size_t capacity_ = 0;
    bool emitting_ = false;
    float played_ = 0;   // seconds since the play began
    float owed_ = 0;     // fraction of a particle carried to the next frame
    std::uint32_t state_ = 1;
    int alive_ = 0;      // shown to scenarios
};

}  // namespace rs
