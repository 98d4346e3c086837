/*
 * Keeps the scene tree: parent and child links, which objects are active, and each object's pose.
 * A flag or parent change runs down the subtree through RefreshActive, which has the Runtime
 * activate or deactivate components, unless a batch is open. Only local poses are stored as truth.
 * Each pose change stamps the subtree with a new version, and world matrices and rotations are
 * recomputed on the next read whose cached version differs.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {
// One counter for all objects, raised before use, so no later change reuses a version that a cache
// may still hold.
std::uint64_t g_transformClock = 0;
}

// A new object counts as moved, so that whoever caches its pose takes it the first time.
SceneObject::SceneObject(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)), transformVersion_(++g_transformClock) {}

// Defined here because destroying the component list needs the full Component type, which the
// header only forward-declares.
SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (runtime_.batchDepth_ > 0) return;  // the batch end activates
    RefreshActive(parent_ == nullptr || parent_->activeInHierarchy_);
}

// Recomputes the effective state from the parent's state, the own flag and pending destruction,
// then recurses. Components are told only when the result flips.
void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyPending_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // Index loops: hooks may add components to this object.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.destroyPending_) continue;
            if (now) {
                // Activation can run a hook that calls SetActive(false). That nested call has
                // already deactivated the components, so going on would enable the rest on an
                // inactive object.
                if (!activeInHierarchy_) break;  // a hook deactivated us again
                runtime_.ActivateNow(c);
            } else {
                runtime_.DeactivateNow(c);
            }
        }
    }
    // Children are visited even if this object's state did not flip, since a child's own flag may
    // have changed during a batch. The member is passed rather than `now`, as a hook may have
    // changed it.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->RefreshActive(activeInHierarchy_);
    }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // Runs before anything is modified, so a throw leaves the tree intact. It also catches an
    // object being parented to itself.
    for (SceneObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) throw ContentError("cannot parent " + name_ + " under its own descendant");
    }
    // Both are read while the old parent is still linked; afterwards the same local values would
    // give a different world pose.
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
    } else {
        std::erase(runtime_.roots_, this);
    }
    parent_ = parent;
    ++runtime_.parentChanges_;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        // Only a root can carry this flag, so it is lost on gaining a parent and does not return
        // on leaving it.
        survivesLoad_ = false;
    } else {
        runtime_.roots_.push_back(this);
    }
    // Rewrites the local pose against the new parent: world x 12 under an unrotated, unscaled
    // parent at x 10 becomes local x 2. Local scale is left alone, so world size can change.
    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    // Needed when the pose is not kept: the local values stay the same, yet the world pose and its
    // caches are out of date.
    MarkTransformChanged();
    if (runtime_.batchDepth_ == 0) RefreshActive(parent_ == nullptr || parent_->activeInHierarchy_);
}

void SceneObject::SetAsLastSibling() {
    std::vector<SceneObject*>& siblings = parent_ != nullptr ? parent_->children_ : runtime_.roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Shifts the later siblings forward and keeps their order: moving B in A, B, C, D gives A, C,
    // D, B.
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

SceneObject& SceneObject::Child(std::size_t index) const {
    // The message is built only when it is needed: physics-step hooks call this every step.
    if (index >= children_.size()) {
        throw ContentError("children of " + name_ + " has no element " + std::to_string(index) +
                           " (size " + std::to_string(children_.size()) + ")");
    }
    return *children_[index];
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* c : children_) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

// Takes one name per round: "Arm/Hand" looks up "Arm" here, then "Hand" below it. An empty path
// returns this object, and a failed step ends the walk with null.
SceneObject* SceneObject::FindPath(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at != nullptr) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        at = at->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::Path() const {
    return parent_ == nullptr ? name_ : parent_->Path() + "/" + name_;
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return *o;
}

void SceneObject::MarkTransformChanged() {
    // Everything below moves with this object. Stamping the subtree now keeps each object's
    // version the newest of its own and its ancestors', so that reading it is one load rather
    // than a walk to the root: the physics world reads it for every collider each step, and
    // most colliders never move.
    const std::uint64_t v = ++g_transformClock;
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    const auto stamp = [v](const auto& self, SceneObject& o) -> void {
        o.transformVersion_ = v;
        for (SceneObject* child : o.children_) self(self, *child);
    };
    stamp(stamp, *this);
}

std::uint64_t SceneObject::TransformVersion() const {
    return transformVersion_;
}

void SceneObject::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkTransformChanged();
}

void SceneObject::SetLocalRotation(const Quat& q) {
    // Keeps the stored rotation at unit length, so rounding errors do not build up through
    // repeated Rotate calls.
    localRotation_ = glm::normalize(q);
    MarkTransformChanged();
}

void SceneObject::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkTransformChanged();
}

Mat4 SceneObject::LocalMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation_);
    // Scaling the columns applies scale before rotation, and the position comes last. With scale x
    // 2, local (1,0,0) lands two units along the rotated x axis from the position.
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1.0f);
    return m;
}

Mat4 SceneObject::LocalToWorld() const {
    // Comparing the own version is enough, because an ancestor's change stamps this object too.
    if (worldVersion_ != transformVersion_) {
        world_ = parent_ == nullptr ? LocalMatrix() : parent_->LocalToWorld() * LocalMatrix();
        worldVersion_ = transformVersion_;
    }
    return world_;
}

Vec3 SceneObject::Position() const {
    return parent_ == nullptr ? localPosition_ : parent_->TransformPoint(localPosition_);
}

void SceneObject::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ == nullptr ? p : parent_->InverseTransformPoint(p));
}

Quat SceneObject::Rotation() const {
    if (parent_ == nullptr) return localRotation_;
    if (worldRotationVersion_ != transformVersion_) {
        // Composed from rotations alone rather than taken from the matrix, so scale does not enter
        // into it.
        worldRotation_ = parent_->Rotation() * localRotation_;
        worldRotationVersion_ = transformVersion_;
    }
    return worldRotation_;
}

void SceneObject::SetRotation(const Quat& q) {
    // Removes the parent's turn from the left: with the parent at 90 degrees about y and a target
    // of 120 about y, the local rotation is 30.
    SetLocalRotation(parent_ == nullptr ? q : glm::inverse(parent_->Rotation()) * q);
}

Vec3 SceneObject::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
    if (worldInverseVersion_ != transformVersion_) {
        worldInverse_ = glm::inverse(LocalToWorld());
        worldInverseVersion_ = transformVersion_;
    }
    return Vec3(worldInverse_ * Vec4(world, 1.0f));
}

void SceneObject::Rotate(const Vec3& axis, float degrees) {
    // Multiplying on the right makes the axis count in the object's own space; on the left it
    // would be the parent's.
    SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
}

void SceneObject::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - Position();
    // The squared length is compared, so targets nearer than about 1e-6 units give no usable
    // direction and leave the rotation unchanged.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, up));
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    // The reference outlives the move below, since the component stays at its heap address even
    // when the list grows.
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    runtime_.ComponentAttached(c);
    // Comes last, so activation finds the component owned, listed and known to the runtime.
    // Otherwise a later RefreshActive activates it.
    if (activeInHierarchy_ && runtime_.batchDepth_ == 0) runtime_.ActivateNow(c);
}

void SceneObject::DontDestroyOnLoad() {
    // Detached first, because the flag is meant for roots; the world position and rotation are
    // kept.
    if (parent_ != nullptr) SetParent(nullptr, true);
    survivesLoad_ = true;
}

}  // namespace engine
