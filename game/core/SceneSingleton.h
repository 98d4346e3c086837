#pragma once

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace game {

/// Base of a component type with one class-wide instance that is found in the scene, or made
/// on a hidden object, at the first read of Instance.
template <class T>
class SceneSingleton : public engine::Component {
public:
    /// The stored instance; searches the loaded scenes when none is stored, and creates one
    /// when the search finds none.
    static T* Instance() {
        if (T* kept = instance.Get()) return kept;
        engine::Runtime& rt = engine::Runtime::Current();
        std::vector<T*> found = rt.FindComponents<T>();
        if (!found.empty()) {
            instance = found.front();
            if (found.size() > 1) {
                engine::Log::Error("There is more than one " + engine::PlainTypeName<T>() +
                                   " in the scene.");
            }
        } else {
            engine::SceneObject& holder = rt.CreateObject(kDefaultObjectName);
            holder.SetFlags(engine::HideInHierarchy | engine::NotEditable | engine::DontSave |
                            engine::DontUnloadUnused);
            T& made = holder.AddComponent<T>();
            static_cast<SceneSingleton&>(made).madeOnDemand_ = true;
            instance = &made;
        }
        return instance.Get();
    }

    /// Name of the object made for an instance the scene lacks.
    static constexpr const char* kDefaultObjectName = "New Object";

    /// Whether Instance made this component because the scene had none: it holds none of the
    /// scene's content and has not run its start step when it is first handed out.
    bool MadeOnDemand() const { return madeOnDemand_; }

private:
    static inline engine::Ref<T> instance;
    bool madeOnDemand_ = false;
};

/// Base of a component type whose first instance survives scene loads; later instances
/// destroy their own scene object when they are created.
template <class T>
class PersistentSceneSingleton : public engine::Component {
public:
    /// The first instance created, or none. Never searches and never creates.
    static T* Instance() { return instance_.Get(); }

protected:
    /// A derived class that overrides this must call it.
    void OnCreate() override {
        if (instance_) {
            engine::Component::Destroy(Owner());
            return;
        }
        instance_ = static_cast<T*>(this);
        Owner().DontDestroyOnLoad();
    }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace game
