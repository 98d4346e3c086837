#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Component;
class Runtime;

/// Flags for objects the engine makes for itself (singletons created on demand).
enum HideFlags : unsigned {
    HideNone = 0,
    HideInHierarchy = 1u << 0,
    NotEditable = 1u << 1,
    DontSave = 1u << 2,  // also exempt from unloading: survives scene loads
    DontUnloadUnused = 1u << 3,
};

/// Layer numbers with a fixed meaning.
constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;

/// A node of the scene: name, tag, layer, active flag, transform, children and components.
/// Owned by its Runtime; destroyed at the end of the frame in which Destroy was called.
class SceneObject : public Object {
public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    unsigned Flags() const { return hideFlags_; }
    void SetFlags(unsigned flags) { hideFlags_ = flags; }

    /// The object's own active flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and all its ancestors.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs create and enable steps of its components (and of its active children);
    /// deactivating runs their disable steps at once and stops their routines.
    void SetActive(bool active);

    // Hierarchy.
    SceneObject* Parent() const { return parent_; }
    /// Moves this object under `parent` (null: a root), keeping its world pose when asked.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    /// Moves this object to the end of its siblings (of the roots, for a root): it is then
    /// drawn last and takes the pointer first.
    void SetAsLastSibling();
    std::size_t ChildCount() const { return children_.size(); }
    /// Child by index; throws ContentError when out of range.
    SceneObject& Child(std::size_t index) const;
    const std::vector<SceneObject*>& Children() const { return children_; }
    /// A direct child by name, or null.
    SceneObject* FindChild(std::string_view name) const;
    /// A descendant by a slash-separated path of names relative to this object, or null.
    SceneObject* FindPath(std::string_view path) const;
    /// "Root/Child/Grandchild".
    std::string Path() const;
    SceneObject& Root();

    // Transform. Positions in parent space (local) or world space; rotations as quaternions or
    // Euler angles in degrees (see QuatFromEuler).
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEuler(e)); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
    /// Local-to-world matrix (translation, rotation, scale).
    Mat4 LocalToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 Right() const { return Rotation() * kRight; }
    /// Turns the object by `degrees` about `axis` in its own space.
    void Rotate(const Vec3& axis, float degrees);
    /// Turns the object so its +z points at `target`.
    void LookAt(const Vec3& target, const Vec3& up = kUp);
    /// Bumped whenever this object's or an ancestor's transform changes.
    std::uint64_t TransformVersion() const;

    // Components.
    template <class T, class... A>
    T& AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// Calls `f(T&)` for each of its components of type T, in order, with no list made: for
    /// per-frame paths.
    template <class T, class F>
    void ForEachComponent(F&& f) const;
    /// Itself first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Itself first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Keeps this object (made a root) when another scene loads.
    void DontDestroyOnLoad();
    bool SurvivesLoad() const { return survivesLoad_ || (hideFlags_ & DontSave) != 0; }
    /// Destroyed at the end of this frame, with its children.
    bool DestroyPending() const { return destroyPending_; }

    Runtime& GetRuntime() const { return runtime_; }

private:
    friend class Runtime;
    friend class Component;

    void AttachComponent(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);
    void MarkTransformChanged();
    Mat4 LocalMatrix() const;

    Runtime& runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = kDefaultLayer;
    unsigned hideFlags_ = HideNone;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool survivesLoad_ = false;
    bool destroyPending_ = false;
    bool deleting_ = false;  // in the tree Runtime::DeleteTree is taking down
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t transformVersion_ = 0;
    // World pose, kept from the last read until the transform version moves on: scripts, the
    // bot and the physics world read the same poses many times a frame, each read otherwise a
    // walk to the root. Versions are never 0, so a fresh object computes its own.
    mutable Mat4 world_{1.0f};
    mutable Mat4 worldInverse_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable std::uint64_t worldVersion_ = 0;
    mutable std::uint64_t worldInverseVersion_ = 0;
    mutable std::uint64_t worldRotationVersion_ = 0;
};

}  // namespace engine
