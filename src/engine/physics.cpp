// Physics on Bullet. A dynamics world of bodies (one compound shape of its solid colliders
// each) and static colliders gives the physical response. The reports come from a contact
// finder of our own: every switched-on collider, one by one, with its box in a uniform grid;
// each tick only the colliders that moved or changed look for the pairs they touch (Bullet's
// collision algorithms decide a pair of shapes), and the touching pairs are compared with
// the last tick's.
//
// Contents: shapes · records · the contact grid · syncing the scene into Bullet · the step ·
// reports · component hooks · registration.
#include "engine/physics.hpp"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/line_pool.hpp"
#include "engine/rendering.hpp"
#include "engine/scene.hpp"

namespace rs {

namespace {

// Closest distance at which two sensor shapes count as touching; covers the sub-millimetre
// jitter of a body resting on another.
constexpr float kTouchSlop = 0.005f;
// Two solid colliders already touching stay in contact until they are this far apart: the
// solver pushes a body pressed against another back and forth by about a centimetre, which
// must not read as a string of new collisions.
constexpr float kSolidKeepSlop = 0.03f;
// A "plane" is a thin slab whose top face is the plane.
constexpr float kPlaneHalfThickness = 0.05f;
constexpr float kMinExtent = 1e-3f;
constexpr float kMinMass = 1e-3f;
constexpr float kFriction = 0.5f;
constexpr float kAngularDamping = 0.05f;
const Vec3 kGravity{0, -9.81f, 0};

btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform pose(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

bool near(const btTransform& a, const btTransform& b) {
    constexpr float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - 1) < eps;
}

// --- shapes ---------------------------------------------------------------------------

/// What a collider's shape is, in world units; a change means a new Bullet shape.
struct ShapeDesc {
    enum Kind { Box, Sphere, Cylinder, Capsule, Plane } kind = Box;
    Vec3 dims{1, 1, 1};  // full extents; a sphere's diameter is dims.x

    /// The same shape. A world scale read from a turning object's matrix wobbles in the last
    /// bits; that is no change.
    bool same(const ShapeDesc& o) const {
        if (kind != o.kind) return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(dims[i] - o.dims[i]) > 1e-4f * std::max(1.0f, std::abs(dims[i]))) return false;
        return true;
    }
};

ShapeDesc::Kind primitiveKind(const std::string& mesh, bool* known) {
    *known = true;
    if (mesh == "box") return ShapeDesc::Box;
    if (mesh == "sphere") return ShapeDesc::Sphere;
    if (mesh == "cylinder") return ShapeDesc::Cylinder;
    if (mesh == "capsule") return ShapeDesc::Capsule;
    if (mesh == "plane") return ShapeDesc::Plane;
    *known = false;
    return ShapeDesc::Box;
}

/// Which collider class a collider is; found once, when it enters the world.
enum class ColliderClass { Box, Sphere, Mesh, Other };

ColliderClass classOf(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return ColliderClass::Box;
    if (dynamic_cast<const SphereCollider*>(&c)) return ColliderClass::Sphere;
    if (dynamic_cast<const MeshCollider*>(&c)) return ColliderClass::Mesh;
    return ColliderClass::Other;
}

/// The shape of a collider under a world scale. `badMesh` names an unknown primitive.
ShapeDesc describeShape(const Collider& c, ColliderClass cls, const Vec3& scale, std::string* badMesh) {
    ShapeDesc s;
    const float maxScale = std::max({scale.x, scale.y, scale.z});
    if (cls == ColliderClass::Box) {
        s.dims = glm::abs(static_cast<const BoxCollider&>(c).size.get()) * scale;
    } else if (cls == ColliderClass::Sphere) {
        s.kind = ShapeDesc::Sphere;
        s.dims = Vec3(2 * std::abs(static_cast<const SphereCollider&>(c).radius.get()) * maxScale);
    } else if (cls == ColliderClass::Mesh) {
        auto* mesh = static_cast<const MeshCollider*>(&c);
        static const std::string plainBox = "box";
        const std::string* name = &mesh->mesh;
        if (name->empty()) {
            auto* r = c.gameObject().getComponent<MeshRenderer>();
            name = r ? &r->mesh : &plainBox;
        }
        bool known = true;
        s.kind = primitiveKind(*name, &known);
        if (!known) *badMesh = *name;
        s.dims = glm::abs(mesh->size) * scale;
        if (s.kind == ShapeDesc::Sphere) s.dims = Vec3(std::max({s.dims.x, s.dims.y, s.dims.z}));
    }
    return s;
}

/// Builds the Bullet shape; `offset` is where its centre sits in the collider's frame.
std::unique_ptr<btCollisionShape> buildShape(const ShapeDesc& s, Vec3* offset) {
    const Vec3 d = glm::max(s.dims, Vec3(kMinExtent));
    *offset = Vec3(0);
    switch (s.kind) {
        case ShapeDesc::Sphere:
            return std::make_unique<btSphereShape>(d.x / 2);
        case ShapeDesc::Cylinder: {
            const float r = std::max(d.x, d.z) / 2;
            return std::make_unique<btCylinderShape>(btVector3(r, d.y / 2, r));
        }
        case ShapeDesc::Capsule: {
            const float r = std::min(std::max(d.x, d.z), d.y) / 2;
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, d.y - 2 * r));
        }
        case ShapeDesc::Plane:
            *offset = Vec3(0, -kPlaneHalfThickness, 0);
            return std::make_unique<btBoxShape>(btVector3(d.x / 2, kPlaneHalfThickness, d.z / 2));
        case ShapeDesc::Box:
            break;
    }
    return std::make_unique<btBoxShape>(toBt(d / 2.0f));
}

// --- records --------------------------------------------------------------------------

// What the user index of a dynamics-world object says its user pointer is.
enum DynKind { kStaticCollider = 1, kBodyObject = 2 };

struct BodyRec;
struct GridCell;

/// A switched-on collider in the worlds. A scene may hold thousands: what every tick reads
/// of every collider, and what a search for pairs reads of each one it meets, each fill one
/// cache line.
struct alignas(64) ColliderRec : InLinePool {
    // The first line: what a search for pairs reads of each collider it meets. The last
    // search that met it, and the report that looks (or last looked) for its pairs with its
    // place in that report's list: counts that start again (every record's with them) when
    // they come round. A collider whose report is the next one moved or changed since the
    // last: its pairs are looked for again.
    std::uint32_t seen = 0;
    std::uint32_t dirtyPass = 0;
    std::uint32_t dirtyIndex = 0;
    // The body it reports for as the search compares them: its place in the world's list of
    // bodies plus one, 0 for none (`owner` below is the body itself).
    std::uint32_t ownerId = 0;
    // In the grid; in its list of large boxes (it covers too many cells).
    bool sensorIn = false;
    bool large = false;
    // Whether it is a trigger, as the search reads it (a copy of `trigger` below, so that a
    // search reads one line less of each collider it tries).
    bool searchTrigger = false;
    // Queued for the next sync to look at. A sync that looks for pairs as it goes skips the
    // colliders it has still to look at, and notes on them that they owe a search (one that
    // turns out not to have moved looks for its pairs all the same).
    bool syncQueued = false;
    bool searchOwed = false;
    // Taken out of the world: its pairs go at the next sync.
    bool removed = false;
    // A box collider that is not turned: its shape is its box below, so a test of two such
    // boxes reads nothing but this line.
    bool unturnedBox = false;
    // The next record of a collider on the same object (the object links to the first): the
    // sync queues the colliders of a moved object from this line alone.
    ColliderRec* nextOnObject = nullptr;
    unsigned long order = 0;  // its place in the order of reports and of the sync
    Vec3 boxMin{0}, boxMax{0};

    // The second line: what the sync of every collider reads on every tick.
    Collider* collider = nullptr;
    GameObject* object = nullptr;  // the collider's, kept here so the sync goes straight to it
    unsigned long poseVersion = ~0ul;
    ColliderClass cls = ColliderClass::Other;
    // The state last built into Bullet.
    bool trigger = false;
    // Queued for placing it in the dynamics world.
    bool dynDirty = false;
    bool readFields = true;  // its fields are read at the next sync, written or not
    Vec3 center{0};
    Vec3 fieldSize{0};  // a box's size, a sphere's radius (x) as last read
    // The rigid body it reports for (triggers too).
    BodyRec* owner = nullptr;

    // The third line: what a move reads and writes besides, with the shape and what a test
    // of two boxes needs of it (whether it is a box, its half extents with the margin).
    alignas(64) std::unique_ptr<btCollisionShape> shape;
    btVector3 boxHalf{0, 0, 0};
    Vec3 scale{1};
    Vec3 shapeOffset{0};
    bool localStale = true;
    bool localMoved = false;  // worked out again since it was last given to the body
    // Whether its shape is part of its body; the nearest switched-on body above it as last
    // found (in the world or not).
    bool part = false;
    bool isBox = false;
    bool ownerHere = false;  // its body is on its own object
    int childIndex = -1;
    // The fourth line: where the shape is.
    alignas(64) btTransform world = btTransform::getIdentity();  // pose of the shape's centre
    // The fifth: the grid cells its box (padded by the touching distance) covers, the first
    // few of them (in the order of x, then y, then z) here, the rest in `moreCells`.
    static constexpr std::size_t kCellsHere = 4;
    int cellLo[3] = {0, 0, 0}, cellHi[3] = {-1, -1, -1};
    GridCell* cellsHere[kCellsHere] = {};
    // A solid collider with no body: a fixed body of mass 0 in the dynamics world.
    std::unique_ptr<btRigidBody> fixed;
    btTransform local = btTransform::getIdentity();  // the pose relative to the owner body
    ShapeDesc desc;  // the shape as last built
    // The collider as the contact finder sees it: an object (in no Bullet world) for Bullet's
    // collision algorithms.
    std::unique_ptr<btCollisionObject> sensor;
    // Where it is in the world's list of colliders.
    std::size_t slot = 0;
    RigidBody* attached = nullptr;
    std::vector<GridCell*> moreCells;
};
// What the comments above say of its lines, where pointers and longs are 8 bytes (a 32-bit
// target, such as WebAssembly, packs the same fields into fewer lines).
static_assert(sizeof(void*) != 8 || sizeof(unsigned long) != 8 ||
              (offsetof(ColliderRec, collider) == 64 && offsetof(ColliderRec, shape) == 128 &&
               offsetof(ColliderRec, world) == 192 && offsetof(ColliderRec, cellLo) == 256 &&
               offsetof(ColliderRec, local) == 320));

/// A switched-on rigid body. The first two lines hold what the sync of every body reads on
/// every tick.
struct alignas(64) BodyRec : InLinePool {
    // The first line: what the sync of a kinematic body that only moves reads and writes while
    // the world has nothing to simulate.
    GameObject* object = nullptr;  // the body's
    unsigned long poseVersion = ~0ul;
    bool kinematic = false;  // as last given to Bullet
    bool partsDirty = true;
    // Moved or reshaped since Bullet last placed its box (kept for kinematic bodies only).
    bool boxStale = true;
    // A kinematic body moved while the world held still: Bullet has not been told yet.
    bool posePending = false;
    // Its turn at the step before (`prevRot`) is its turn now, bit for bit: a body that
    // moves without turning leaves `prevRot` alone.
    bool turnSettled = true;
    // A kinematic body's pose as last read, and its position at the step before: while the
    // world has nothing to simulate, these stand in for Bullet's (its velocity is worked out
    // from them; see heldVelocity).
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 prevPos{0};

    RigidBody* rb = nullptr;
    // The other settings last given to Bullet.
    float mass = 1;
    bool gravity = true;
    bool countedDynamic = false;  // counted in the world's dynamic bodies
    Quat prevRot{1, 0, 0, 0};  // its turn at the step before
    std::unique_ptr<btRigidBody> body;
    // The colliders that report for it (its parts among them), in order of entry.
    std::vector<ColliderRec*> members;
    std::unique_ptr<btCompoundShape> compound;
    int parts = 0;
    std::size_t slot = 0;  // where it is in the world's list of bodies
};
static_assert(sizeof(void*) != 8 || sizeof(unsigned long) != 8 || offsetof(BodyRec, rb) == 64);

/// Whether two turns are the same bit for bit.
bool sameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

/// Bullet's dynamics world with two savings for kinematic bodies: one that did not move
/// since the last step keeps its box, and one that moved without turning gets its velocity
/// without working out a turn.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// A step of a world with nothing to simulate (no dynamic body, nothing acting in the
    /// step): only the kinematic bodies' velocities follow their moves. Their boxes wait,
    /// marked stale, for the first real step or for a controller's query.
    void holdStill(btScalar dt) { saveKinematicState(dt); }

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!o->isActive()) continue;
            if (o->isKinematicObject() && o->getUserIndex() == kBodyObject) {
                auto* rec = static_cast<BodyRec*>(o->getUserPointer());
                if (!rec->boxStale) continue;
                rec->boxStale = false;
            }
            updateSingleAabb(o);
        }
    }

protected:
    void saveKinematicState(btScalar dt) override {
        const int n = m_collisionObjects.size();
        for (int i = 0; i < n; ++i) {
            // A body a few places ahead is asked for early (the lines this loop reads of it).
            if (i + 4 < n) {
                const char* ahead = reinterpret_cast<const char*>(m_collisionObjects[i + 4]);
                for (int line = 0; line < 8; ++line) __builtin_prefetch(ahead + 64 * line);
            }
            btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
            const btTransform& now = body->getWorldTransform();
            const btTransform& was = body->getInterpolationWorldTransform();
            if (dt == 0 || !(now.getBasis() == was.getBasis())) {
                body->saveKinematicState(dt);
                continue;
            }
            const btVector3 v = (now.getOrigin() - was.getOrigin()) / dt;
            const btVector3 still(0, 0, 0);
            body->setLinearVelocity(v);
            body->setAngularVelocity(still);
            body->setInterpolationLinearVelocity(v);
            body->setInterpolationAngularVelocity(still);
            body->setInterpolationWorldTransform(now);
        }
    }
};

/// A touching pair of colliders, a before b. Their orders are copied in, so that sorting
/// and comparing pairs reads the pairs alone.
struct Pair {
    ColliderRec* a;
    ColliderRec* b;
    unsigned long aOrder, bOrder;
    bool trigger;
};

Pair makePair(ColliderRec* a, ColliderRec* b, bool trigger) { return {a, b, a->order, b->order, trigger}; }

bool pairLess(const Pair& x, const Pair& y) {
    return x.aOrder != y.aOrder ? x.aOrder < y.aOrder : x.bOrder < y.bOrder;
}

/// Pairs that may report: at least one side with a body, never two parts of one body.
bool eligible(const ColliderRec* a, const ColliderRec* b) { return (a->ownerId || b->ownerId) && a->ownerId != b->ownerId; }

ColliderRec* recOf(const btCollisionObject* o) { return static_cast<ColliderRec*>(o->getUserPointer()); }

/// The nearest switched-on rigid body on the object or a parent.
RigidBody* nearestBody(const GameObject& from) {
    for (const GameObject* o = &from; o; o = o->parent())
        if (auto* b = o->getComponent<RigidBody>(); b && b->enabled()) return b;
    return nullptr;
}

/// Whether two boxes overlap (share a point): no separating axis among their faces' normals
/// and the cross products of their edges. Boxes only touch by overlapping, as Bullet's box
/// test finds; edge axes of nearly parallel edges get the same small allowance it gives them.
bool boxesOverlap(const btVector3& A, const btTransform& ta, const btVector3& B, const btTransform& tb) {
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    if (ra == btMatrix3x3::getIdentity() && rb == btMatrix3x3::getIdentity()) {
        // Both unturned: the face axes decide, and they are the world's.
        const btVector3 d = tb.getOrigin() - ta.getOrigin();
        for (int i = 0; i < 3; ++i)
            if (std::abs(d[i]) > A[i] + B[i]) return false;
        return true;
    }
    float R[3][3], Q[3][3], p[3];
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    for (int i = 0; i < 3; ++i) {
        const btVector3 ai = ra.getColumn(i);
        p[i] = ai.dot(d);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = ai.dot(rb.getColumn(j));
            Q[i][j] = std::abs(R[i][j]);
        }
    }
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i]) > A[i] + B[0] * Q[i][0] + B[1] * Q[i][1] + B[2] * Q[i][2]) return false;
    for (int j = 0; j < 3; ++j)
        if (std::abs(p[0] * R[0][j] + p[1] * R[1][j] + p[2] * R[2][j]) >
            A[0] * Q[0][j] + A[1] * Q[1][j] + A[2] * Q[2][j] + B[j])
            return false;
    for (auto& row : Q)
        for (float& q : row) q += 1e-5f;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            if (std::abs(p[i2] * R[i1][j] - p[i1] * R[i2][j]) >
                A[i1] * Q[i2][j] + A[i2] * Q[i1][j] + B[j1] * Q[i][j2] + B[j2] * Q[i][j1])
                return false;
        }
    }
    return true;
}

/// The colliders in one cell of the grid: the first few on the cell's own line, the rest in
/// a list (kept once grown, so a steady scene allocates nothing). In no particular order.
struct alignas(64) GridCell {
    static constexpr std::uint32_t kHere = 4;
    std::uint32_t count = 0;
    ColliderRec* here[kHere] = {};
    std::vector<ColliderRec*> more;

    void add(ColliderRec* r) {
        if (count < kHere) here[count] = r;
        else more.push_back(r);
        ++count;
    }
    void remove(const ColliderRec* r) {
        for (std::uint32_t i = 0; i < count; ++i) {
            ColliderRec*& at = i < kHere ? here[i] : more[i - kHere];
            if (at != r) continue;
            // The last one takes its place.
            const std::uint32_t last = count - 1;
            if (i != last) at = last < kHere ? here[last] : more[last - kHere];
            if (last >= kHere) more.pop_back();
            --count;
            return;
        }
    }
    template <class F>
    void forEach(F&& f) const {
        const std::uint32_t n = std::min(count, kHere);
        for (std::uint32_t i = 0; i < n; ++i) f(here[i]);
        if (count > kHere)
            for (ColliderRec* r : more) f(r);
    }
};
static_assert(sizeof(GridCell) == 64 || sizeof(void*) != 8);

/// How many grid cells a collider is in, and the k-th of them.
std::size_t cellCount(const ColliderRec& r) {
    std::size_t n = 1;
    for (int i = 0; i < 3; ++i) n *= static_cast<std::size_t>(std::max(0, r.cellHi[i] - r.cellLo[i] + 1));
    return n;
}
GridCell* cellOf(const ColliderRec& r, std::size_t k) {
    return k < ColliderRec::kCellsHere ? r.cellsHere[k] : r.moreCells[k - ColliderRec::kCellsHere];
}
/// Sets the k-th cell; the cells are set in turn from the first.
void setCell(ColliderRec& r, std::size_t k, GridCell* c) {
    if (k < ColliderRec::kCellsHere) {
        r.cellsHere[k] = c;
        return;
    }
    if (k == ColliderRec::kCellsHere) r.moreCells.clear();
    r.moreCells.push_back(c);
}
/// Asks for the lines of the cells a collider is in.
void prefetchCells(const ColliderRec& r) {
    const std::size_t n = cellCount(r);
    for (std::size_t k = 0; k < n; ++k) __builtin_prefetch(cellOf(r, k));
}

/// Colliders' boxes in a uniform grid of cubes, for finding the colliders near one. A box
/// that would cover too many cells (a ground) is kept in a list of its own instead, which
/// every search looks through. Cells once used are kept, so a steady scene allocates nothing.
class ContactGrid {
public:
    static constexpr float kCell = 2;
    static constexpr long kMaxCells = 125;

    void insert(ColliderRec& r) {
        int lo[3], hi[3];
        r.large = !cellRange(r, lo, hi);
        if (r.large) {
            large_.push_back(&r);
        } else {
            for (int i = 0; i < 3; ++i) r.cellLo[i] = lo[i], r.cellHi[i] = hi[i];
            std::size_t k = 0;
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int z = lo[2]; z <= hi[2]; ++z) {
                        GridCell& cell = cellAt(x, y, z);
                        cell.add(&r);
                        setCell(r, k++, &cell);
                    }
        }
        r.sensorIn = true;
    }

    void remove(ColliderRec& r) {
        if (!r.sensorIn) return;
        if (r.large) {
            std::erase(large_, &r);
        } else {
            const std::size_t n = cellCount(r);
            for (std::size_t k = 0; k < n; ++k) cellOf(r, k)->remove(&r);
            r.cellHi[0] = r.cellLo[0] - 1;  // in no cell
        }
        r.sensorIn = false;
    }

    /// The box moved. While it covers the cells the collider is in, it stays in them. Once it
    /// reaches beyond them, or no longer into all of them, it moves to the cells it now
    /// covers: only the cells it leaves and the cells it enters change; it keeps its place in
    /// the others (a search reads fewer cells than if it stayed in every cell it reached).
    void moved(ColliderRec& r) {
        if (r.sensorIn && !r.large && within(r)) return;
        int lo[3], hi[3];
        const bool fits = cellRange(r, lo, hi);
        if (fits && !r.large && std::equal(lo, lo + 3, r.cellLo) && std::equal(hi, hi + 3, r.cellHi)) return;
        if (!fits || r.large || !r.sensorIn) {
            remove(r);
            insert(r);
            return;
        }
        const int* oldLo = r.cellLo;
        const int* oldHi = r.cellHi;
        auto inOld = [&](int x, int y, int z) {
            return x >= oldLo[0] && x <= oldHi[0] && y >= oldLo[1] && y <= oldHi[1] && z >= oldLo[2] && z <= oldHi[2];
        };
        // r's cells are the old cells in the order of these loops.
        auto oldCell = [&](int x, int y, int z) {
            const int ny = oldHi[1] - oldLo[1] + 1, nz = oldHi[2] - oldLo[2] + 1;
            return cellOf(r, static_cast<std::size_t>(((x - oldLo[0]) * ny + (y - oldLo[1])) * nz + (z - oldLo[2])));
        };
        auto inNew = [&](int x, int y, int z) {
            return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1] && z >= lo[2] && z <= hi[2];
        };
        for (int x = oldLo[0]; x <= oldHi[0]; ++x)
            for (int y = oldLo[1]; y <= oldHi[1]; ++y)
                for (int z = oldLo[2]; z <= oldHi[2]; ++z)
                    if (!inNew(x, y, z)) oldCell(x, y, z)->remove(&r);
        kept_.clear();
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z) {
                    if (inOld(x, y, z)) {
                        kept_.push_back(oldCell(x, y, z));
                        continue;
                    }
                    GridCell& cell = cellAt(x, y, z);
                    cell.add(&r);
                    kept_.push_back(&cell);
                }
        for (std::size_t k = 0; k < kept_.size(); ++k) setCell(r, k, kept_[k]);
        for (int i = 0; i < 3; ++i) r.cellLo[i] = lo[i], r.cellHi[i] = hi[i];
    }

    /// Calls f once for every other collider that shares a cell with r or is large; every
    /// collider when r is large. `all` lists the colliders in the grid for that case.
    template <class F>
    void near(ColliderRec& r, const std::vector<std::unique_ptr<ColliderRec>>& all, F&& f) {
        if (++searches_ == 0) {
            for (auto& o : all)
                if (o) o->seen = 0;
            searches_ = 1;
        }
        const std::uint32_t search = searches_;
        r.seen = search;
        auto visit = [&](ColliderRec* o) {
            if (o->seen == search) return;
            o->seen = search;
            f(*o);
        };
        if (r.large) {
            for (auto& o : all)
                if (o->sensorIn) visit(o.get());
            return;
        }
        // The colliders met are asked for first, then looked at.
        const std::size_t n = cellCount(r);
        for (std::size_t k = 0; k < n; ++k) cellOf(r, k)->forEach([](const ColliderRec* o) { __builtin_prefetch(o); });
        for (std::size_t k = 0; k < n; ++k) cellOf(r, k)->forEach(visit);
        for (ColliderRec* o : large_) visit(o);
    }

private:
    /// The cell's list, made the first time the cell is used. The lists are found through
    /// an open-addressed table of keys, so that a lookup mostly reads one line.
    GridCell& cellAt(int x, int y, int z) {
        const std::uint64_t k = key(x, y, z);
        if ((cellCount_ + 1) * 2 > slots_.size()) growSlots();
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = home(k);
        for (; slots_[i].key != kNoKey; i = (i + 1) & mask)
            if (slots_[i].key == k) return *slots_[i].cell;
        GridCell& cell = cells_.emplace_back();
        slots_[i] = {k, &cell};
        ++cellCount_;
        return cell;
    }

    static constexpr std::uint64_t kNoKey = ~std::uint64_t(0);  // never a cell's key
    struct Slot {
        std::uint64_t key = kNoKey;
        // The cell itself, not its place in the deque, so a lookup reads no line of the deque's
        // own table of blocks.
        GridCell* cell = nullptr;
    };

    std::size_t home(std::uint64_t k) const {
        return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - slotBits_));
    }

    void growSlots() {
        std::vector<Slot> old = std::move(slots_);
        slotBits_ = old.empty() ? 10 : slotBits_ + 1;
        slots_.assign(std::size_t(1) << slotBits_, Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.key == kNoKey) continue;
            std::size_t i = home(s.key);
            while (slots_[i].key != kNoKey) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    /// The cells of r's box padded by the touching distance; false when there are too many
    /// (or the box is not finite).
    static bool cellRange(const ColliderRec& r, int lo[3], int hi[3]) {
        long cells = 1;
        for (int i = 0; i < 3; ++i) {
            const float a = (r.boxMin[i] - kTouchSlop) * (1 / kCell);
            const float b = (r.boxMax[i] + kTouchSlop) * (1 / kCell);
            if (!(a >= -kLimit && b <= kLimit && a <= b)) return false;
            lo[i] = floorToInt(a);
            hi[i] = floorToInt(b);
            cells *= hi[i] - lo[i] + 1;
            if (cells > kMaxCells) return false;
        }
        return true;
    }

    /// Whether r's box padded by the touching distance lies within the cells it is in and
    /// reaches into the first and the last of them along every axis (it is in no cell more
    /// than it covers).
    static bool within(const ColliderRec& r) {
        for (int i = 0; i < 3; ++i) {
            const float a = (r.boxMin[i] - kTouchSlop) * (1 / kCell);
            const float b = (r.boxMax[i] + kTouchSlop) * (1 / kCell);
            const float lo = static_cast<float>(r.cellLo[i]), hi = static_cast<float>(r.cellHi[i]);
            if (!(a >= lo && b < hi + 1 && a < lo + 1 && b >= hi)) return false;
        }
        return true;
    }

    static int floorToInt(float v) {
        const int i = static_cast<int>(v);
        return v < static_cast<float>(i) ? i - 1 : i;
    }

    static std::uint64_t key(int x, int y, int z) {
        auto u = [](int v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1fffff; };
        return u(x) << 42 | u(y) << 21 | u(z);
    }

    static constexpr float kLimit = (1 << 20) - 1;
    // The cells' lists side by side (a deque keeps them in place as it grows), found by key.
    std::deque<GridCell> cells_;
    std::vector<Slot> slots_;  // a power of two of them, at most half used
    int slotBits_ = 0;
    std::size_t cellCount_ = 0;
    std::vector<ColliderRec*> large_;
    std::vector<GridCell*> kept_;  // a moved collider's cells, as they are worked out
    std::uint32_t searches_ = 0;
};

/// Whether two colliders' boxes come within touching distance.
bool boxesNear(const ColliderRec& a, const ColliderRec& b) {
    for (int i = 0; i < 3; ++i)
        if (a.boxMin[i] - b.boxMax[i] >= kTouchSlop || b.boxMin[i] - a.boxMax[i] >= kTouchSlop) return false;
    return true;
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(Scene& s) : scene(&s) {
        broadphase.m_cupdates = 100;  // else stale pairs linger and leaves come late
        broadphase.m_deferedcollide = true;
        // A moving body's box is padded ahead of it, so it is not placed again every step.
        broadphase.m_prediction = 1;
        world.setGravity(toBt(kGravity));
        // Static colliders' boxes are updated when they move (sync), not on every step.
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        contactDirty.clear();
        dynQueue.clear();
        for (auto& r : colliders) {
            if (!r) continue;
            r->dirtyPass = 0;
            r->dynDirty = false;
            detachBullet(*r, true);
        }
        for (auto& b : bodies)
            if (b) world.removeRigidBody(b->body.get());
    }

    // Bullet's default pools hold 4096 contacts and pair algorithms up front (some 4 MB per
    // world); a scene of this size needs far fewer, and past the pool Bullet allocates as needed.
    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    Scene* scene;
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // The contact finder: Bullet's collision algorithms for a pair of shapes, the grid.
    btDefaultCollisionConfiguration sensorConfig{smallPools()};
    btCollisionDispatcher sensorDispatcher{&sensorConfig};
    btDispatcherInfo sensorInfo;
    btManifoldArray manifolds;
    ContactGrid grid;
    std::vector<ColliderRec*> contactDirty;
    bool contactDirtyErased = false;  // one left the list: the others' places are set again
    // Fixed colliders and body parts moved since they were last placed in the dynamics
    // world, in the order they moved.
    std::vector<ColliderRec*> dynQueue;
    // The colliders the next sync looks at, with their orders (it looks at them in order of
    // entry): those whose objects moved, those that changed in the world, new ones. Every
    // collider is looked at after a write to any collider's shape fields, and those whose
    // shape the record does not keep track of (mesh colliders: their primitive may come from
    // the object's renderer) on every sync.
    std::vector<std::pair<unsigned long, ColliderRec*>> syncQueue;
    // The links of objects that moved since the last sync (an object's link is the first
    // record of its colliders): a move only notes it here, the next sync queues the records,
    // so a move does not wait on a record's memory. Records taken out since stay alive until
    // that sync (in `removed`), so a link noted for one is still sound to follow.
    std::vector<ColliderRec*> movedLinks;
    std::vector<ColliderRec*> alwaysRead;
    unsigned long fieldWritesSeen = ~0ul, bodyFieldWritesSeen = ~0ul;
    bool syncQueueHasRemoved = false;
    std::uint32_t reportPass = 0;
    // The sync of a step that simulates nothing looks for the pairs of each collider that
    // moved or changed right after working it out, while its record is at hand: the pairs
    // found, and whether they stand for the next report (no sync since has changed anything).
    std::vector<Pair> found;
    bool foundInSync = false;
    static constexpr std::uint32_t kLastReportPass = ~std::uint32_t(0) - 1;
    btEmptyShape emptyShape;

    // In order of entry. Taking one out leaves a hole (so that unloading a scene does not
    // move the rest of the list once per collider); the holes are closed at the next sync.
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::size_t colliderHoles = 0, bodyHoles = 0;
    // Colliders taken out whose pairs may still be listed as touching, kept until the pairs go.
    std::vector<std::unique_ptr<ColliderRec>> removed;
    // Pairs of a collider or body taken out may be listed: they go, without a leave, at the
    // next sync.
    bool pairsStale = false;
    std::vector<Pair> touching;  // sorted by pairLess
    std::vector<Pair> current;
    std::vector<PhysicsAction*> actions;
    // Shapes replaced while a body's compound may still hold them; freed after the rebuild.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    bool ownersDirty = false;
    int dynamicBodies = 0;
    // The step under way has nothing to simulate: the kinematic bodies' poses and velocities
    // stay in their records (pendingPoses of them moved since Bullet was told), and the last
    // step held still so, their velocities are read from there.
    bool holding = false;
    bool lastStepHeld = false;
    float stepDt = 0;
    float heldDt = 0;  // the time of the last step that held still (not 0)
    std::size_t pendingPoses = 0;
    unsigned long nextOrder = 1;

    /// How fast a kinematic body moved in the last step that held still, as Bullet works it
    /// out.
    Vec3 heldVelocity(const BodyRec& b) const {
        return heldDt != 0 ? (b.pos - b.prevPos) * (1 / heldDt) : Vec3(0);
    }

    static ColliderRec* rec(const Collider& c) { return static_cast<ColliderRec*>(c.physicsHandle); }
    static BodyRec* rec(const RigidBody& b) { return static_cast<BodyRec*>(b.physicsHandle); }

    /// The record that moves a rigid body: its own, or the object's first body's for an
    /// inert second one.
    static BodyRec* live(const RigidBody& b) {
        if (BodyRec* r = rec(b)) return r;
        RigidBody* first = b.gameObject().getComponent<RigidBody>();
        return first && first != &b ? rec(*first) : nullptr;
    }

    // --- syncing the scene into Bullet ----------------------------------------------------

    void closeColliderHoles() {
        if (!colliderHoles) return;
        std::erase(colliders, nullptr);
        for (std::size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
        colliderHoles = 0;
    }

    /// Drops the pairs and closes the holes left by colliders and bodies taken out.
    void settleRemovals() {
        if (pairsStale) {
            pairsStale = false;
            std::erase_if(touching, [](const Pair& p) { return p.a->removed || p.b->removed || !eligible(p.a, p.b); });
            removed.clear();
        }
        closeColliderHoles();
        if (bodyHoles) {
            std::erase(bodies, nullptr);
            for (std::size_t i = 0; i < bodies.size(); ++i) {
                if (bodies[i]->slot == i) continue;
                bodies[i]->slot = i;
                for (ColliderRec* c : bodies[i]->members) c->ownerId = static_cast<std::uint32_t>(i + 1);
            }
            bodyHoles = 0;
        }
    }

    /// Takes the collider out of the grid and the dynamics world. One that is `leaving` the
    /// world leaves the queues too; one being rebuilt keeps its places there.
    void detachBullet(ColliderRec& r, bool leaving) {
        grid.remove(r);
        if (leaving && contactsPending(r)) {
            std::erase(contactDirty, &r);
            r.dirtyPass = 0;
            contactDirtyErased = true;  // the places of those after it have changed
        }
        if (leaving && r.dynDirty) {
            std::erase(dynQueue, &r);
            r.dynDirty = false;
        }
        if (r.fixed) world.removeRigidBody(r.fixed.get());
        r.fixed.reset();
    }

    /// Makes the collider report for `owner` (or for no body).
    static void setOwner(ColliderRec& r, BodyRec* owner) {
        if (r.owner) std::erase(r.owner->members, &r);
        r.owner = owner;
        r.ownerId = owner ? static_cast<std::uint32_t>(owner->slot + 1) : 0;
        r.ownerHere = owner && owner->object == r.object;
        if (!owner) return;
        auto& list = owner->members;
        list.insert(std::upper_bound(list.begin(), list.end(), r.order,
                                     [](unsigned long o, const ColliderRec* x) { return o < x->order; }),
                    &r);
    }

    /// The collider moved: its place in the dynamics world is set again in the next sync.
    void queueDynamics(ColliderRec& r) {
        if (r.dynDirty) return;
        r.dynDirty = true;
        dynQueue.push_back(&r);
    }

    /// The collider is looked at again by the next sync.
    void queueSync(ColliderRec& r) {
        if (r.syncQueued) return;
        r.syncQueued = true;
        syncQueue.emplace_back(r.order, &r);
    }

    bool contactsPending(const ColliderRec& r) const { return r.dirtyPass == reportPass + 1; }

    /// The pairs of the collider are looked for again at the next report.
    void markContacts(ColliderRec& r) {
        if (contactsPending(r)) return;
        // Marked for the next report while the record is at hand, not in a pass of its own.
        r.dirtyPass = reportPass + 1;
        r.dirtyIndex = static_cast<std::uint32_t>(contactDirty.size());
        contactDirty.push_back(&r);
    }

    /// The box around the collider's shape. A box's is worked out as Bullet does, from what
    /// the record keeps (its half extents with the margin), without reading Bullet's shape.
    void placeSensor(ColliderRec& r) {
        if (!r.isBox) {
            btVector3 lo, hi;
            r.shape->getAabb(r.world, lo, hi);
            r.unturnedBox = false;
            r.boxMin = fromBt(lo);
            r.boxMax = fromBt(hi);
            return;
        }
        r.unturnedBox = r.world.getBasis() == btMatrix3x3::getIdentity();
        const btMatrix3x3 turn = r.world.getBasis().absolute();
        const btVector3 extent = r.boxHalf.dot3(turn[0], turn[1], turn[2]);
        r.boxMin = fromBt(r.world.getOrigin() - extent);
        r.boxMax = fromBt(r.world.getOrigin() + extent);
    }

    void addSensor(ColliderRec& r) {
        grid.remove(r);
        r.sensor->setCollisionShape(r.shape.get());
        placeSensor(r);
        grid.insert(r);
        markContacts(r);
    }

    void makeFixed(ColliderRec& r) {
        if (r.fixed) world.removeRigidBody(r.fixed.get());
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.shape.get());
        info.m_startWorldTransform = r.world;
        info.m_friction = kFriction;
        r.fixed = std::make_unique<btRigidBody>(info);
        r.fixed->setUserIndex(kStaticCollider);
        r.fixed->setUserPointer(&r);
        world.addRigidBody(r.fixed.get());
    }

    /// Whether the record keeps copies of the fields that make the collider's shape (a box's
    /// size, a sphere's radius); other colliders' fields are read at every sync.
    static bool keepsFields(const ColliderRec& r) {
        return r.cls == ColliderClass::Box || r.cls == ColliderClass::Sphere;
    }

    /// Whether the fields that make a box's or a sphere's shape are as last read (other
    /// colliders are always read again).
    static bool sameFields(const ColliderRec& r, const Collider& c) {
        if (r.cls == ColliderClass::Box) return static_cast<const BoxCollider&>(c).size == r.fieldSize;
        if (r.cls == ColliderClass::Sphere) return static_cast<const SphereCollider&>(c).radius == r.fieldSize.x;
        return false;
    }
    static void keepFields(ColliderRec& r, const Collider& c) {
        if (r.cls == ColliderClass::Box) r.fieldSize = static_cast<const BoxCollider&>(c).size;
        if (r.cls == ColliderClass::Sphere) r.fieldSize.x = static_cast<const SphereCollider&>(c).radius;
    }

    /// Reads the collider's transform, and its fields when they may have changed (`all`:
    /// some collider's field was written); rebuilds what changed. While no field was written
    /// since the record last read them, the record's copies are the fields.
    void refreshCollider(ColliderRec& r, bool all) {
        Collider& c = *r.collider;
        GameObject& o = *r.object;
        const bool readFields = all || r.readFields || !keepsFields(r);
        r.readFields = false;
        const bool trigger = readFields ? c.isTrigger.get() : r.trigger;
        const Vec3 center = readFields ? c.center.get() : r.center;
        const bool sizeSame = !readFields || sameFields(r, c);
        const unsigned long version = o.transformVersion();
        // A record is out of the grid only before its first refresh (its version is then
        // unread) and between taking it out and putting it back below.
        if (version == r.poseVersion && trigger == r.trigger && center == r.center && sizeSame)
            return;  // nothing moved or changed
        bool moved = false, placed = false;
        const Vec3 oldScale = r.scale;
        if (version != r.poseVersion) {
            const glm::mat4& m = o.worldMatrix();
            r.scale = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
            r.poseVersion = version;
            moved = true;
        }
        // A box or a sphere whose fields and scale are exactly as at the last refresh has the
        // shape it had then (which matched the one built): the usual move of a collider.
        const bool sameShape = r.shape && r.scale == oldScale && sizeSame;
        if (readFields) keepFields(r, c);
        std::string badMesh;
        ShapeDesc desc;
        if (!sameShape) desc = describeShape(c, r.cls, r.scale, &badMesh);
        const bool reshaped = !sameShape && (!r.shape || !desc.same(r.desc));
        if (reshaped) {
            if (!badMesh.empty())
                scene->engine().reportFault(c, "physics",
                                            ContentFault("unknown mesh '" + badMesh + "', the collider is a box"));
            r.desc = desc;
            detachBullet(r, false);
            if (r.part && r.owner) r.owner->partsDirty = true;
            if (r.shape) retired.push_back(std::move(r.shape));
            r.shape = buildShape(desc, &r.shapeOffset);
            r.isBox = r.shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
            if (r.isBox) r.boxHalf = static_cast<const btBoxShape&>(*r.shape).getHalfExtentsWithMargin();
        }
        if (moved || reshaped || center != r.center) {
            // A collider on its body's own object keeps its place in the body while its
            // shape, centre and scale stay.
            if (reshaped || center != r.center || r.scale != oldScale || !r.ownerHere)
                r.localStale = true;
            r.center = center;
            const Quat rot = o.rotation();
            const Vec3 pos = Vec3(o.worldMatrix() * glm::vec4(center, 1)) + rot * r.shapeOffset;
            // Set in place: a copy of a pose just built stalls on reading what was just written.
            r.world.setRotation(toBt(rot));
            r.world.setOrigin(toBt(pos));
            // Its box goes to its new cells at once, while the record is at hand.
            if (r.sensorIn) {
                placeSensor(r);
                grid.moved(r);
            }
            placed = true;
            markContacts(r);
        }
        // Triggers give no physical response; solids belong to their body or stand fixed.
        const bool part = r.owner && !trigger;
        if (part && r.localStale) {
            const GameObject& bo = *r.owner->object;
            r.local = pose(bo.position(), bo.rotation()).inverse() * r.world;
            r.localStale = false;
            r.localMoved = true;
        }
        const bool fixed = !r.owner && !trigger;
        if (part != r.part || trigger != r.trigger) {
            if (r.owner) r.owner->partsDirty = true;
            r.part = part;
            r.trigger = r.searchTrigger = trigger;
            markContacts(r);
        }
        if (fixed && !r.fixed) makeFixed(r);
        if (!fixed && r.fixed) {
            world.removeRigidBody(r.fixed.get());
            r.fixed.reset();
        }
        if (!r.sensorIn) addSensor(r);
        // Only a fixed collider and a part placed anew in its body have more to do there.
        if (placed && (r.fixed || r.localMoved)) queueDynamics(r);
    }

    /// Which body each collider reports for; changes when bodies come and go.
    void refreshOwners() {
        ownersDirty = false;
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            RigidBody* rb = nearestBody(r.collider->gameObject());
            r.attached = rb;
            BodyRec* owner = rb ? rec(*rb) : nullptr;
            if (owner == r.owner) continue;
            if (r.owner && r.part) r.owner->partsDirty = true;
            setOwner(r, owner);
            r.part = false;
            r.trigger = !r.collider->isTrigger;  // forces refreshCollider to settle membership
            r.poseVersion = ~0ul;                // the local pose is relative to the new owner
            markContacts(r);                     // which pairs count has changed
            r.readFields = true;
            queueSync(r);
        }
        // A pair that no longer counts ends without a leave, as for a switched-off collider.
        std::erase_if(touching, [](const Pair& p) { return !eligible(p.a, p.b); });
    }

    void countDynamic(BodyRec& b, bool dynamic) {
        if (b.countedDynamic == dynamic) return;
        b.countedDynamic = dynamic;
        dynamicBodies += dynamic ? 1 : -1;
    }

    void configureBody(BodyRec& b) {
        btRigidBody& body = *b.body;
        const RigidBody& rb = *b.rb;
        const bool wasKinematic = b.kinematic;
        b.kinematic = rb.isKinematic;
        countDynamic(b, !b.kinematic);
        b.gravity = rb.useGravity;
        b.mass = rb.mass;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
        } else {
            const float mass = std::max(b.mass, kMinMass);
            btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a ball of half a unit
            if (b.parts > 0) b.compound->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
        }
        body.updateInertiaTensor();
        body.setFlags(b.gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(b.gravity && !b.kinematic ? toBt(kGravity) : btVector3(0, 0, 0));
        if (wasKinematic != b.kinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
            body.setInterpolationWorldTransform(body.getWorldTransform());
            b.pos = b.prevPos = fromBt(body.getWorldTransform().getOrigin());
            b.rot = b.prevRot = fromBt(body.getWorldTransform().getRotation());
            b.turnSettled = true;
        }
        body.setActivationState(DISABLE_DEACTIVATION);
    }

    /// Re-enters the body with a compound of its solid colliders and its current settings.
    void rebuildBody(BodyRec& b) {
        flushPose(b, false);
        b.partsDirty = false;
        b.boxStale = true;
        world.removeRigidBody(b.body.get());
        auto compound = std::make_unique<btCompoundShape>(true);
        int n = 0;
        for (ColliderRec* r : b.members) {
            if (!r->part) continue;
            r->childIndex = n++;
            compound->addChildShape(r->local, r->shape.get());
        }
        b.body->setCollisionShape(n ? static_cast<btCollisionShape*>(compound.get()) : &emptyShape);
        b.compound = std::move(compound);
        b.parts = n;
        configureBody(b);
        // A body with nothing solid falls through everything.
        if (n)
            world.addRigidBody(b.body.get());
        else
            world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, 0);
    }

    /// Tells Bullet the pose of a kinematic body that moved while the world held still: as
    /// it stands after the last step (`withinStep` false, velocities as that step found them),
    /// or, in a step that turns out to simulate after all, as it moved in this step (from its
    /// pose at the step before, for Bullet to work out how fast).
    void flushPose(BodyRec& b, bool withinStep) {
        if (!b.posePending) return;
        b.posePending = false;
        --pendingPoses;
        btRigidBody& body = *b.body;
        const btTransform now = pose(b.pos, b.rot), was = pose(b.prevPos, b.prevRot);
        body.setWorldTransform(now);
        body.setInterpolationWorldTransform(withinStep ? was : now);
        b.boxStale = true;
        if (withinStep) return;
        btVector3 linear = toBt(heldVelocity(b)), angular(0, 0, 0);
        if (stepDt != 0 && !(now.getBasis() == was.getBasis()))
            btTransformUtil::calculateVelocity(was, now, stepDt, linear, angular);
        body.setLinearVelocity(linear);
        body.setAngularVelocity(angular);
        body.setInterpolationLinearVelocity(linear);
        body.setInterpolationAngularVelocity(angular);
    }

    void flushPoses(bool withinStep) {
        if (!pendingPoses) return;
        for (auto& b : bodies)
            if (b) flushPose(*b, withinStep);
    }

    /// Settles what the next walk over the colliders looks at, in order of entry.
    /// True when every collider's fields are to be read again.
    bool gatherSyncQueue() {
        const unsigned long writes = gPhysicsFieldWrites.load(std::memory_order_relaxed);
        if (writes != fieldWritesSeen) {
            // A shape field was written somewhere: every collider is read again.
            fieldWritesSeen = writes;
            for (auto& q : syncQueue) q.second->syncQueued = false;
            syncQueue.clear();
            for (auto& r : colliders) queueSync(*r);
            return true;
        }
        for (ColliderRec* r : alwaysRead) queueSync(*r);
        // Objects move in about the order of their colliders' entry, mostly the same from one
        // tick to the next.
        auto byOrder = [](const auto& x, const auto& y) { return x.first < y.first; };
        if (!std::is_sorted(syncQueue.begin(), syncQueue.end(), byOrder))
            std::sort(syncQueue.begin(), syncQueue.end(), byOrder);
        return false;
    }

    /// Queues the colliders of the objects that moved (each once, those taken out not at all).
    void queueMoved() {
        const std::size_t n = movedLinks.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Little is done for each, so the records are asked for well ahead.
            if (i + 32 < n) __builtin_prefetch(movedLinks[i + 32]);
            for (ColliderRec* r = movedLinks[i]; r; r = r->nextOnObject)
                if (!r->removed) queueSync(*r);
        }
        movedLinks.clear();
    }

    /// Brings Bullet up to date with the scene: settings, shapes and moved transforms.
    /// `dynamics` false brings only the contact finder up to date (after the write-back).
    /// `stepStart`: the first sync of a step, which moves the kinematic bodies' poses on by a
    /// step; while `holding` (nothing to simulate) their poses stay in their records.
    void sync(bool dynamics, bool stepStart = false) {
        // Pairs are looked for as the colliders are worked out only in the first sync of a
        // step that simulates nothing (no later sync, no write-back, moves them again before
        // the report) and only when nothing waits for a search from before it.
        const bool search = stepStart && holding && contactDirty.empty();
        foundInSync = search;
        found.clear();
        queueMoved();
        // Colliders taken out leave the queue before their records can go.
        if (syncQueueHasRemoved) {
            syncQueueHasRemoved = false;
            std::erase_if(syncQueue, [](const auto& q) { return q.second->removed; });
        }
        settleRemovals();
        if (ownersDirty) refreshOwners();
        const bool all = gatherSyncQueue();
        // The colliders queued are looked at in order of entry: their records, components
        // and objects are asked for a few places ahead, so that their memory arrives while
        // earlier ones are read.
        const std::size_t n = syncQueue.size();
        for (std::size_t i = 0; i < n; ++i) {
            // A search reads, from the record on, a chain of lines (the line listing its cells,
            // the cells, the colliders in them): each is asked for a few places after the
            // one that leads to it.
            if (search && i + 12 < n) __builtin_prefetch(&syncQueue[i + 12].second->cellLo);
            if (search && i + 8 < n) prefetchCells(*syncQueue[i + 8].second);
            if (i + 8 < n) __builtin_prefetch(&syncQueue[i + 8].second->collider);
            if (i + 4 < n) {
                // The object, and the fields (on the component's second line) when they are read.
                const ColliderRec& ahead = *syncQueue[i + 4].second;
                if (all || ahead.readFields) __builtin_prefetch(&ahead.collider->isTrigger);
                __builtin_prefetch(ahead.object);
            }
            if (i + 2 < n && syncQueue[i + 2].second->object->prefetchWorld(false)) {
                // It moved: the lines of its record that a move works on.
                const ColliderRec& ahead = *syncQueue[i + 2].second;
                const char* line = reinterpret_cast<const char*>(&ahead);
                __builtin_prefetch(line);
                __builtin_prefetch(line + 128);
                __builtin_prefetch(line + 192);
                if (!search) __builtin_prefetch(line + 256);
            }
            if (search && i + 4 < n) {
                // The colliders in its cells.
                const ColliderRec& ahead = *syncQueue[i + 4].second;
                const std::size_t cells = cellCount(ahead);
                for (std::size_t k = 0; k < cells; ++k)
                    cellOf(ahead, k)->forEach([](const ColliderRec* o) { __builtin_prefetch(o); });
            }
            ColliderRec& r = *syncQueue[i].second;
            r.syncQueued = false;
            refreshCollider(r, all);
            if (search) searchWhileSyncing(r);
        }
        syncQueue.clear();
        if (!dynamics) return;
        // The bodies' fields are read only after a write to one (the settings last given
        // to Bullet stand for them until then).
        const unsigned long writes = gPhysicsFieldWrites.load(std::memory_order_relaxed);
        const bool bodyFields = writes != bodyFieldWritesSeen;
        bodyFieldWritesSeen = writes;
        const std::size_t nb = bodies.size();
        for (std::size_t i = 0; i < nb; ++i) {
            // As for the colliders: record, component and object asked for ahead (well ahead:
            // a body that only moves while the world holds still is soon done with).
            if (i + 16 < nb) {
                const char* ahead = reinterpret_cast<const char*>(bodies[i + 16].get());
                __builtin_prefetch(ahead);
                if (!holding || bodyFields) __builtin_prefetch(ahead + 64);
            }
            if (i + 8 < nb) {
                if (bodyFields) __builtin_prefetch(&bodies[i + 8]->rb->isKinematic);
                __builtin_prefetch(bodies[i + 8]->object);
            }
            if (i + 2 < nb) {
                const BodyRec& ahead = *bodies[i + 2];
                if (ahead.object->transformVersion() != ahead.poseVersion) {
                    ahead.object->prefetchWorld(true);
                    if (!holding || !ahead.kinematic) __builtin_prefetch(&ahead.body->getWorldTransform());
                }
            }
            BodyRec* b = bodies[i].get();
            if (b->partsDirty || (bodyFields && (b->rb->isKinematic != b->kinematic || b->rb->useGravity != b->gravity ||
                                                  b->rb->mass != b->mass)))
                rebuildBody(*b);
            GameObject& o = *b->object;
            const bool moved = o.transformVersion() != b->poseVersion;
            if (b->kinematic) {
                // Bullet is told first where it stood after the last step.
                if (!holding) flushPose(*b, false);
                if (stepStart) {
                    b->prevPos = b->pos;
                    if (!b->turnSettled) {
                        b->prevRot = b->rot;
                        b->turnSettled = true;
                    }
                }
                if (moved) {
                    b->pos = o.position();
                    const Quat rot = o.rotation();
                    if (!sameBits(rot, b->rot)) {
                        b->rot = rot;
                        b->turnSettled = false;
                    }
                }
                if (holding) {
                    // Bullet's copy waits; the velocity is worked out as Bullet would, from
                    // this step's time.
                    if (moved) {
                        b->poseVersion = o.transformVersion();
                        if (!b->posePending) ++pendingPoses;
                        b->posePending = true;
                    }
                    if (stepDt != 0) heldDt = stepDt;
                    continue;
                }
            }
            if (moved) {
                b->poseVersion = o.transformVersion();
                // Set in place, as for a collider's pose.
                btTransform& t = b->body->getWorldTransform();
                t.setRotation(toBt(o.rotation()));
                t.setOrigin(toBt(o.position()));
                b->boxStale = true;
                // A kinematic body keeps its last pose here, so Bullet sees how fast it moved.
                if (!b->kinematic) b->body->setInterpolationWorldTransform(t);
            }
            // The step brings every body's box up to date; the controllers query the world
            // before it, so for them it is done here: for bodies that moved, and for kinematic
            // ones whose boxes waited while there was nothing to simulate.
            if (!actions.empty() && (moved || (b->kinematic && b->boxStale))) {
                world.updateSingleAabb(b->body.get());
                if (b->kinematic) b->boxStale = false;
            }
        }

        for (ColliderRec* r : dynQueue) {
            r->dynDirty = false;
            if (r->fixed) {
                r->fixed->setWorldTransform(r->world);
                world.updateSingleAabb(r->fixed.get());
            } else if (r->part && r->localMoved && r->owner && r->childIndex >= 0 && r->childIndex < r->owner->parts) {
                r->localMoved = false;
                btCompoundShape& cs = *r->owner->compound;
                if (!near(cs.getChildTransform(r->childIndex), r->local)) {
                    cs.updateChildTransform(r->childIndex, r->local);
                    r->owner->boxStale = true;
                }
            }
        }
        dynQueue.clear();
        retired.clear();
    }

    /// Dynamic bodies move their objects; true when one moved.
    bool writeBack() {
        bool moved = false;
        for (auto& b : bodies) {
            if (b->kinematic) continue;
            GameObject& o = b->rb->gameObject();
            const btTransform& t = b->body->getWorldTransform();
            const Vec3 p = fromBt(t.getOrigin());
            const Quat q = fromBt(t.getRotation());
            if (p != o.position()) o.setPosition(p), moved = true;
            if (q != o.rotation()) o.setRotation(q), moved = true;
            b->poseVersion = o.transformVersion();
        }
        return moved;
    }

    // --- reports --------------------------------------------------------------------------

    /// The closest distance between two colliders' shapes (negative when they overlap).
    static float gap(const ColliderRec& a, const ColliderRec& b) {
        auto* sa = dynamic_cast<const btConvexShape*>(a.shape.get());
        auto* sb = dynamic_cast<const btConvexShape*>(b.shape.get());
        if (!sa || !sb) return INFINITY;
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector gjk(sa, sb, &simplex, &depth);
        btGjkPairDetector::ClosestPointInput in;
        in.m_transformA = a.world;
        in.m_transformB = b.world;
        btPointCollector out;
        gjk.getClosestPoints(in, out, nullptr);
        return out.m_hasResult ? out.m_distance : INFINITY;
    }

    /// Whether two colliders touch: their shapes overlap or come within the touching
    /// distance. A trigger meeting a box, as boxes, only needs to know whether they overlap,
    /// not where: that is answered by separating axes, without contact points.
    bool touches(const ColliderRec& a, const ColliderRec& b) {
        if (a.searchTrigger || b.searchTrigger) {
            // Two unturned boxes overlap where their boxes do.
            if (a.unturnedBox && b.unturnedBox) {
                for (int i = 0; i < 3; ++i)
                    if (a.boxMin[i] > b.boxMax[i] || b.boxMin[i] > a.boxMax[i]) return false;
                return true;
            }
            if (a.isBox && b.isBox) return boxesOverlap(a.boxHalf, a.world, b.boxHalf, b.world);
        }
        const btCollisionShape* sa = a.shape.get();
        const btCollisionShape* sb = b.shape.get();
        a.sensor->setWorldTransform(a.world);
        b.sensor->setWorldTransform(b.world);
        const btCollisionObjectWrapper wa(nullptr, sa, a.sensor.get(), a.world, -1, -1);
        const btCollisionObjectWrapper wb(nullptr, sb, b.sensor.get(), b.world, -1, -1);
        btCollisionAlgorithm* algorithm = sensorDispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!algorithm) return false;
        btManifoldResult result(&wa, &wb);
        algorithm->processCollision(&wa, &wb, sensorInfo, &result);
        manifolds.resize(0);
        algorithm->getAllContactManifolds(manifolds);
        bool touching = false;
        for (int i = 0; i < manifolds.size(); ++i)
            for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
                if (manifolds[i]->getContactPoint(j).getDistance() < kTouchSlop) touching = true;
        algorithm->~btCollisionAlgorithm();
        sensorDispatcher.freeCollisionAlgorithm(algorithm);
        return touching;
    }

    /// Tries the pair of a collider whose pairs are looked for (`first`: the one of them that
    /// was marked first when both were) with another it meets; lists it when they touch.
    void tryPair(ColliderRec& first, ColliderRec& second, std::vector<Pair>& into) {
        if (!eligible(&first, &second) || !boxesNear(first, second) || !touches(first, second)) return;
        ColliderRec* a = &first;
        ColliderRec* b = &second;
        if (b->order < a->order) std::swap(a, b);
        into.push_back(makePair(a, b, a->searchTrigger || b->searchTrigger));
    }

    /// Looks for the pairs of a collider just worked out by a sync, when it moved or changed
    /// (or a search before it skipped it). The colliders still queued are skipped: each
    /// looks for its pairs when its turn comes, and meets this one then.
    void searchWhileSyncing(ColliderRec& r) {
        if (!contactsPending(r)) {
            if (!r.searchOwed) return;
            markContacts(r);  // its pairs are found again below, not kept from the last report
        }
        r.searchOwed = false;
        if (!r.sensorIn) return;
        grid.near(r, colliders, [&](ColliderRec& o) {
            if (o.syncQueued) {
                o.searchOwed = true;
                return;
            }
            if (contactsPending(o) && o.dirtyIndex < r.dirtyIndex) tryPair(o, r, found);
            else tryPair(r, o, found);
        });
    }

    void report(std::vector<ContactEvent>& events) {
        // Only colliders that moved or changed since the last report can begin or stop
        // touching anything: the pairs of two others stand as they were.
        const std::uint32_t pass = ++reportPass;
        if (contactDirtyErased) {
            contactDirtyErased = false;
            for (std::size_t i = 0; i < contactDirty.size(); ++i)
                contactDirty[i]->dirtyIndex = static_cast<std::uint32_t>(i);
        }
        current.clear();
        const std::size_t nt = touching.size();
        for (std::size_t i = 0; i < nt; ++i) {
            if (i + 8 < nt) {
                __builtin_prefetch(touching[i + 8].a);
                __builtin_prefetch(touching[i + 8].b);
            }
            const Pair& p = touching[i];
            if (p.a->dirtyPass != pass && p.b->dirtyPass != pass) current.push_back(p);
        }
        // The sync found the pairs of those that moved already, unless a later one moved them
        // again.
        const bool searched = foundInSync;
        foundInSync = false;
        if (searched) current.insert(current.end(), found.begin(), found.end());
        found.clear();
        const std::size_t n = searched ? 0 : contactDirty.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The cells of the colliders next in turn are asked for ahead, step by step
            // along the way to them, so that a large scene's search waits on memory less.
            if (i + 3 < n) __builtin_prefetch(&contactDirty[i + 3]->cellLo);
            if (i + 1 < n) prefetchCells(*contactDirty[i + 1]);
            ColliderRec& r = *contactDirty[i];
            if (!r.sensorIn) continue;
            grid.near(r, colliders, [&](ColliderRec& o) {
                // A pair of two moved colliders is tried once, from the one listed first.
                if (o.dirtyPass == pass && o.dirtyIndex < i) return;
                tryPair(r, o, current);
            });
        }
        contactDirty.clear();
        if (reportPass >= kLastReportPass) {
            // The count starts again; nothing waits for the next report yet.
            for (auto* list : {&colliders, &removed})
                for (auto& r : *list)
                    if (r) r->dirtyPass = 0;
            reportPass = 0;
        }
        // Colliders that move every tick find their pairs in the order of the last tick.
        if (!std::is_sorted(current.begin(), current.end(), pairLess)) std::sort(current.begin(), current.end(), pairLess);
        // A solid pair pressed together can lose its contact points for a tick while the
        // solver holds the faces exactly flush: it stays in contact while it is that close.
        const std::size_t found = current.size();
        for (const Pair& p : touching)
            if (!p.trigger && !std::binary_search(current.begin(), current.begin() + found, p, pairLess) &&
                gap(*p.a, *p.b) < kSolidKeepSlop)
                current.push_back(p);
        if (current.size() != found) std::sort(current.begin(), current.end(), pairLess);

        // Leaves first, then enters, stays and collision enters, each in pair order. Stays
        // are left out while no script in the scene has a hook for them.
        const bool stays = scene->hasStayListeners();
        auto i = touching.begin();
        for (auto j = current.begin(); i != touching.end();) {
            if (j == current.end() || pairLess(*i, *j)) {
                if (i->trigger) events.push_back({ContactEvent::TriggerExit, i->a->collider, i->b->collider});
                ++i;
            } else {
                if (!pairLess(*j, *i)) ++i;
                ++j;
            }
        }
        i = touching.begin();
        for (auto& p : current) {
            while (i != touching.end() && pairLess(*i, p)) ++i;
            const bool known = i != touching.end() && !pairLess(p, *i);
            if (known) p.trigger = i->trigger;  // a pair keeps the kind it began with
            if (!p.trigger) {
                if (!known) events.push_back({ContactEvent::CollisionEnter, p.a->collider, p.b->collider});
                continue;
            }
            if (!known) events.push_back({ContactEvent::TriggerEnter, p.a->collider, p.b->collider});
            if (stays) events.push_back({ContactEvent::TriggerStay, p.a->collider, p.b->collider});
        }
        touching.swap(current);
    }
};

// --- the world --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::addCollider(Collider& c) {
    if (c.physicsHandle) return;
    Impl& I = *impl_;
    if (!c.physicsOrder) c.physicsOrder = I.nextOrder++;
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->object = &c.gameObject();
    r->cls = classOf(c);
    r->order = c.physicsOrder;
    r->trigger = !c.isTrigger;  // settled by the first refresh
    r->sensor = std::make_unique<btCollisionObject>();
    r->sensor->setUserPointer(r.get());
    c.physicsHandle = r.get();
    // The object tells the world when it moves; until its first sync the record is new.
    GameObject& o = c.gameObject();
    r->nextOnObject = static_cast<ColliderRec*>(o.physicsLink_);
    o.physicsLink_ = r.get();
    o.physicsWatched_ = true;
    I.queueSync(*r);
    if (!Impl::keepsFields(*r)) I.alwaysRead.push_back(r.get());
    // Keep the list in order of first entry so the reports' order does not depend on
    // switching colliders off and on.
    if (I.colliders.empty() || (I.colliders.back() && I.colliders.back()->order < r->order)) {
        r->slot = I.colliders.size();
        I.colliders.push_back(std::move(r));
    } else {
        I.closeColliderHoles();
        auto at = std::upper_bound(I.colliders.begin(), I.colliders.end(), r->order,
                                   [](unsigned long o, const auto& x) { return o < x->order; });
        at = I.colliders.insert(at, std::move(r));
        for (auto it = at; it != I.colliders.end(); ++it) (*it)->slot = static_cast<std::size_t>(it - I.colliders.begin());
    }
    I.ownersDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    Impl& I = *impl_;
    ColliderRec* r = Impl::rec(c);
    if (!r) return;
    c.physicsHandle = nullptr;
    I.detachBullet(*r, true);
    // The object no longer tells the world about it.
    GameObject& o = *r->object;
    if (o.physicsLink_ == r) {
        o.physicsLink_ = r->nextOnObject;
    } else {
        for (auto* on = static_cast<ColliderRec*>(o.physicsLink_); on; on = on->nextOnObject)
            if (on->nextOnObject == r) {
                on->nextOnObject = r->nextOnObject;
                break;
            }
    }
    o.physicsWatched_ = o.physicsLink_ != nullptr;
    if (r->syncQueued) I.syncQueueHasRemoved = true;
    if (!Impl::keepsFields(*r)) std::erase(I.alwaysRead, r);
    BodyRec* owner = r->part ? r->owner : nullptr;
    Impl::setOwner(*r, nullptr);
    // Its pairs end without a leave; the record stays until they are dropped.
    r->removed = true;
    I.pairsStale = true;
    I.removed.push_back(std::move(I.colliders[r->slot]));
    ++I.colliderHoles;
    // The body's compound holds the shape of a collider leaving it: rebuilt now, so that
    // Bullet sees the bodies change in the order they did.
    if (owner) I.rebuildBody(*owner);
}

void PhysicsWorld::addBody(RigidBody& b) {
    Impl& I = *impl_;
    if (b.physicsHandle) return;
    // An object keeps its first rigid body; a second stays out of the world.
    if (b.gameObject().getComponent<RigidBody>() != &b) return;
    auto r = std::make_unique<BodyRec>();
    r->rb = &b;
    r->object = &b.gameObject();
    GameObject& o = b.gameObject();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass.get(), kMinMass), nullptr, &I.emptyShape);
    info.m_startWorldTransform = pose(o.position(), o.rotation());
    info.m_friction = kFriction;
    info.m_angularDamping = kAngularDamping;
    r->body = std::make_unique<btRigidBody>(info);
    r->body->setUserIndex(kBodyObject);
    r->body->setUserPointer(r.get());
    r->kinematic = !b.isKinematic;  // so the first configuration settles everything
    r->poseVersion = o.transformVersion();
    r->pos = r->prevPos = o.position();
    r->rot = r->prevRot = o.rotation();
    b.physicsHandle = r.get();
    BodyRec& rec = *r;
    r->slot = I.bodies.size();
    I.bodies.push_back(std::move(r));
    I.world.addRigidBody(rec.body.get(), btBroadphaseProxy::DefaultFilter, 0);
    I.rebuildBody(rec);
    I.ownersDirty = true;
}

void PhysicsWorld::removeBody(RigidBody& b) {
    Impl& I = *impl_;
    BodyRec* r = Impl::rec(b);
    if (!r) return;
    b.physicsHandle = nullptr;
    I.countDynamic(*r, false);
    if (r->posePending) {
        r->posePending = false;
        --I.pendingPoses;
    }
    for (ColliderRec* c : r->members) {
        // Its colliders stand where they are until the next step finds their new owner;
        // pairs that no longer count end without a leave.
        c->owner = nullptr;
        c->ownerId = 0;
        c->ownerHere = false;
        c->part = false;
        c->childIndex = -1;
        c->trigger = !c->collider->isTrigger;
        c->readFields = true;
        I.queueSync(*c);
    }
    r->members.clear();
    I.pairsStale = true;
    I.world.removeRigidBody(r->body.get());
    I.bodies[r->slot].reset();
    ++I.bodyHoles;
    I.ownersDirty = true;
}

void PhysicsWorld::bodyChanged(RigidBody& b) {
    if (BodyRec* r = Impl::live(b)) r->partsDirty = true;
}

void PhysicsWorld::objectMoved(void* link) { impl_->movedLinks.push_back(static_cast<ColliderRec*>(link)); }

void PhysicsWorld::step(float dt, std::vector<ContactEvent>& events) {
    Impl& I = *impl_;
    // With no dynamic body and nothing acting in the step there is nothing to simulate: the
    // kinematic bodies' moves and velocities are kept in their records until there is.
    I.holding = I.dynamicBodies == 0 && I.actions.empty();
    I.stepDt = dt;
    I.sync(true, true);
    if (I.holding && I.dynamicBodies > 0) {
        // A body turned dynamic in the sync: this step simulates after all.
        I.holding = false;
        I.flushPoses(true);
    }
    if (!I.actions.empty()) {
        for (std::size_t i = 0; i < I.actions.size(); ++i)
            if (I.actions[i]) I.actions[i]->physicsStep(*this, dt);
        std::erase(I.actions, nullptr);
        I.sync(true);  // the controllers moved their objects
    }
    if (I.holding)
        ;  // the kinematic bodies' velocities were worked out in the sync
    else if (I.dynamicBodies > 0 || !I.actions.empty())
        I.world.stepSimulation(dt, 0);
    else
        I.world.holdStill(dt);
    I.lastStepHeld = I.holding;
    I.holding = false;
    // Only the write-back can have moved anything since the sync above; with no dynamic body
    // there is nothing to write back.
    if (I.dynamicBodies > 0 && I.writeBack()) I.sync(false);
    I.report(events);
}

Vec3 PhysicsWorld::velocity(const RigidBody& b) const {
    const BodyRec* r = Impl::live(b);
    if (!r) return Vec3(0);
    return impl_->lastStepHeld && r->kinematic ? impl_->heldVelocity(*r) : fromBt(r->body->getLinearVelocity());
}

void PhysicsWorld::setVelocity(RigidBody& b, const Vec3& v) {
    BodyRec* r = Impl::live(b);
    if (!r || r->rb->isKinematic) return;
    r->body->setLinearVelocity(toBt(v));
}

void PhysicsWorld::addImpulse(RigidBody& b, const Vec3& impulse) {
    BodyRec* r = Impl::live(b);
    if (!r || r->rb->isKinematic) return;
    r->body->applyCentralImpulse(toBt(impulse));
}

Collider* PhysicsWorld::raycast(const Vec3& from, const Vec3& dir, float maxDistance, float* distance) const {
    Impl& I = *impl_;
    const float len = glm::length(dir);
    if (len < 1e-6f || !(maxDistance > 0)) return nullptr;
    I.sync(false);
    const btVector3 a = toBt(from), b = toBt(from + dir / len * maxDistance);
    btTransform ta = btTransform::getIdentity(), tb = btTransform::getIdentity();
    ta.setOrigin(a);
    tb.setOrigin(b);
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    for (auto& r : I.colliders) {
        if (!r->sensorIn || r->trigger) continue;
        btScalar hit = 1;  // the whole ray
        btVector3 normal;
        if (!btRayAabb(a, b, toBt(r->boxMin), toBt(r->boxMax), hit, normal)) continue;
        btCollisionWorld::rayTestSingle(ta, tb, r->sensor.get(), r->shape.get(), r->world, cb);
    }
    if (!cb.hasHit()) return nullptr;
    if (distance) *distance = cb.m_closestHitFraction * maxDistance;
    return recOf(cb.m_collisionObject)->collider;
}

void PhysicsWorld::addAction(PhysicsAction& a) {
    auto& list = impl_->actions;
    if (std::find(list.begin(), list.end(), &a) == list.end()) list.push_back(&a);
}

void PhysicsWorld::removeAction(PhysicsAction& a) {
    // Emptied, not erased: a step may be walking the list.
    for (auto& p : impl_->actions)
        if (p == &a) p = nullptr;
}

Vec3 PhysicsWorld::gravity() const { return kGravity; }

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    impl_->flushPoses(false);
    return impl_->world;
}

btRigidBody* PhysicsWorld::bulletBody(const RigidBody& b) const {
    impl_->flushPoses(false);
    const BodyRec* r = Impl::rec(b);
    return r ? r->body.get() : nullptr;
}

GameObject* PhysicsWorld::objectOf(const btCollisionObject* o) const {
    if (!o) return nullptr;
    switch (o->getUserIndex()) {
        case kStaticCollider:
            return &static_cast<ColliderRec*>(o->getUserPointer())->collider->gameObject();
        case kBodyObject:
            return &static_cast<BodyRec*>(o->getUserPointer())->rb->gameObject();
        default:
            return nullptr;
    }
}

// --- component hooks --------------------------------------------------------------------

RigidBody* Collider::attachedRigidBody() const {
    // The world knows while no body has come or gone since it last looked.
    if (auto* r = static_cast<const ColliderRec*>(physicsHandle); r && !scene().physics().impl().ownersDirty)
        return r->attached;
    return nearestBody(gameObject());
}
void Collider::prefetchAttached(int step) const {
    if (step == 0) __builtin_prefetch(&physicsHandle);
    else if (auto* r = static_cast<const ColliderRec*>(physicsHandle)) __builtin_prefetch(&r->attached);
}
void Collider::enabledChanged() {}
void Collider::onEnable() { scene().physics().addCollider(*this); }
void Collider::onDisable() { scene().physics().removeCollider(*this); }
void Collider::onDestroy() { scene().physics().removeCollider(*this); }

Vec3 RigidBody::velocity() const { return scene().physics().velocity(*this); }
void RigidBody::setVelocity(const Vec3& v) { scene().physics().setVelocity(*this, v); }
void RigidBody::setKinematic(bool k) {
    RigidBody* target = this;
    if (!physicsHandle)
        if (auto* first = gameObject().getComponent<RigidBody>()) target = first;
    target->isKinematic = k;
    scene().physics().bodyChanged(*target);
}
void RigidBody::addImpulse(const Vec3& i) { scene().physics().addImpulse(*this, i); }
void RigidBody::onEnable() { scene().physics().addBody(*this); }
void RigidBody::onDisable() { scene().physics().removeBody(*this); }
void RigidBody::onDestroy() { scene().physics().removeBody(*this); }

// --- registration -----------------------------------------------------------------------

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("isTrigger", &BoxCollider::isTrigger);
    t.field("center", &BoxCollider::center);
    t.field("size", &BoxCollider::size);
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("isTrigger", &SphereCollider::isTrigger);
    t.field("center", &SphereCollider::center);
    t.field("radius", &SphereCollider::radius);
}
void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.field("isTrigger", &MeshCollider::isTrigger);
    t.field("center", &MeshCollider::center);
    t.field("mesh", &MeshCollider::mesh);
    t.field("size", &MeshCollider::size);
}
void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("useGravity", &RigidBody::useGravity);
    t.method("setKinematic", &RigidBody::setKinematic);
}

RAILSITE_COMPONENT(BoxCollider)
RAILSITE_COMPONENT(SphereCollider)
RAILSITE_COMPONENT(MeshCollider)
RAILSITE_COMPONENT(RigidBody)

}  // namespace rs
