// Particle emission and motion, on frame ticks in scaled time.
#include "engine/particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"

namespace rs {

namespace {

Color mix(const Color& a, const Color& b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// The state must never be 0, since shifts and exclusive ors would keep it there for good. Each
// call advances it, so adding, dropping or reordering calls changes every later particle of a
// given seed.
float ParticleSystem::random01() {
    // xorshift32: cheap, and the same seed gives the same particles on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits over 2^24 fit a float exactly, so the result stays in [0, 1) and never
    // rounds up to 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

void ParticleSystem::awake() {
    // Fixed here for the component's life: emit() takes the smaller of this and the current
    // maxParticles, so raising the field later has no effect. A negative maximum counts as 0.
    capacity_ = static_cast<std::size_t>(std::max(maxParticles, 0));
    particles_.reserve(capacity_);
    // The multiplication spreads neighbouring seeds far apart. Seed 0 still gives 0, which the
    // generator could not leave, so it becomes 1.
    state_ = static_cast<std::uint32_t>(seed) * 2654435761u;
    if (state_ == 0) state_ = 1;
}

void ParticleSystem::onEnable() {
    if (playOnEnable) Play();
}

void ParticleSystem::onDisable() {
    Clear();
    emitting_ = false;
}

void ParticleSystem::Play() {
    emitting_ = true;
    played_ = 0;
    // Dropping the carried fraction makes each play's emission timing start alike; the random
    // state is not rewound, so a second play looks different.
    owed_ = 0;
    emit(burst);
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() {
    particles_.clear();
    alive_ = 0;
}

float ParticleSystem::sizeOf(const Particle& p) const {
    // A life of 0 counts as fully aged, which avoids dividing by it. With sizes 0.2 to 0.5, a
    // particle halfway through its life measures 0.35.
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return startSize + (endSize - startSize) * t;
}

Color ParticleSystem::colorOf(const Particle& p) const {
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return mix(startColor, endColor, t);
}

void ParticleSystem::emit(int n) {
    const std::size_t cap = std::min(capacity_, static_cast<std::size_t>(std::max(maxParticles, 0)));
    if (n <= 0 || cap == 0) return;
    const GameObject& o = gameObject();
    const Vec3 origin = o.position();
    const Quat turn = o.rotation();
    Vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec3(0, 1, 0);
    // Two axes across the cone's own.
    Vec3 across = std::abs(axis.y) < 0.9f ? glm::cross(axis, Vec3(0, 1, 0)) : glm::cross(axis, Vec3(1, 0, 0));
    across = glm::normalize(across);
    const Vec3 across2 = glm::cross(axis, across);
    const float maxTilt = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    for (int i = 0; i < n; ++i) {
        // Full: the oldest particle makes way.
        if (particles_.size() >= cap) particles_.erase(particles_.begin());
        Particle p;
        // The square root keeps directions from crowding around the axis: with a spread of 25, a
        // draw of 0.25 tilts by 12.5 degrees rather than 6.25. The spread is measured from the
        // axis, so the whole cone is twice as wide.
        const float tilt = maxTilt * std::sqrt(random01());
        const float around = 6.2831853f * random01();
        const Vec3 local =
            axis * std::cos(tilt) + (across * std::cos(around) + across2 * std::sin(around)) * std::sin(tilt);
        p.velocity = turn * local * speed;
        Vec3 offset{0};
        if (radius > 0) {
            offset = Vec3(random01() - 0.5f, random01() - 0.5f, random01() - 0.5f) * (2 * radius);
            // The draw covers a cube, so points in its corners are pulled back to the sphere's
            // surface.
            if (glm::length(offset) > radius) offset *= radius / glm::length(offset);
        }
        p.position = origin + offset;
        // The variation only shortens: lifetime 1 with a spread of 0.3 gives 0.7 to 1 second. The
        // floor keeps life above 0.
        p.life = std::max(lifetime * (1 - std::clamp(lifetimeSpread, 0.0f, 1.0f) * random01()), 0.001f);
        particles_.push_back(p);
    }
    alive_ = static_cast<int>(particles_.size());
}

void ParticleSystem::update() {
    const float dt = engine().deltaTime();
    if (dt <= 0) return;

    // Age and move; the dead leave, the order of the living is kept.
    const float keep = std::clamp(1 - drag * dt, 0.0f, 1.0f);
    std::size_t out = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        // Survivors are packed forward in place; out never passes i, so nothing unread is
        // overwritten.
        particles_[out++] = p;
    }
    particles_.resize(out);

    if (emitting_) {
        float sending = dt;
        if (duration > 0) {
            // Only the part of the frame inside the duration sends: with 0.01 s left, a 0.02 s
            // frame counts as 0.01.
            sending = std::min(dt, std::max(duration - played_, 0.0f));
            played_ += dt;
            if (played_ >= duration) emitting_ = false;
        }
        owed_ += std::max(rate, 0.0f) * sending;
        // A hair of slack, so that 25 frames of 0.02 s at 10 a second make 5, not 4.
        const int n = static_cast<int>(owed_ + 1e-4f);
        // The slack can leave this slightly below 0, which the next frames pay back, so the
        // long-run rate holds.
        owed_ -= static_cast<float>(n);
        emit(n);
    }
    // Needed even after emit(), which returns before counting when nothing is due, while particles
    // may have died above.
    alive_ = static_cast<int>(particles_.size());
}

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.field("rate", &ParticleSystem::rate);
    t.field("burst", &ParticleSystem::burst);
    t.field("duration", &ParticleSystem::duration);
    t.field("lifetime", &ParticleSystem::lifetime);
    t.field("lifetimeSpread", &ParticleSystem::lifetimeSpread);
    t.field("speed", &ParticleSystem::speed);
    t.field("direction", &ParticleSystem::direction);
    t.field("spread", &ParticleSystem::spread);
    t.field("radius", &ParticleSystem::radius);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("drag", &ParticleSystem::drag);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("endSize", &ParticleSystem::endSize);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("endColor", &ParticleSystem::endColor);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("playOnEnable", &ParticleSystem::playOnEnable);
    t.field("seed", &ParticleSystem::seed);
    t.privateField("emitting", &ParticleSystem::emitting_);
    t.privateField("particleCount", &ParticleSystem::alive_);
    t.method("Play", &ParticleSystem::Play);
    t.method("Stop", &ParticleSystem::Stop);
    t.method("Clear", &ParticleSystem::Clear);
}

RAILSITE_COMPONENT(ParticleSystem)

}  // namespace rs
