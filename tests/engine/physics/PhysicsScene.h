/*
 * Shared base for the physics tests. Its builders put a named collider, an optional rigid body and
 * a contact log into the running scene, and the logs all append to one journal owned by the
 * fixture. A test builds objects, steps frames, then reads the journal whole, by object or by
 * exact line. Both objects of a contact carry a log, so a reported contact normally leaves a line
 * from each side.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/SceneFixture.h"

namespace physics_test {

using engine::Vec3;

/// Writes "<object>:<enter|stay|exit>:<other collider's object>" to a shared journal.
class ContactLog : public engine::Component {
public:
    // Borrowed, not owned: the builders point it at the fixture's journal. A log left at null
    // records nothing.
    std::vector<std::string>* journal = nullptr;

    void OnTriggerEnter(engine::Collider& other) override { Note("enter", other); }
    void OnTriggerStay(engine::Collider& other) override { Note("stay", other); }
    void OnTriggerExit(engine::Collider& other) override { Note("exit", other); }

private:
    void Note(const char* what, engine::Collider& other) {
        if (journal != nullptr)
            journal->push_back(Owner().Name() + ":" + what + ":" + other.Owner().Name());
    }
};

enum class Body { None, Kinematic, Dynamic };

/// A fixture that builds boxes and spheres with a contact log on each and steps frames of one
/// fixed step each (0.02 s).
class PhysicsScene : public testing_support::SceneFixture {
protected:
    engine::SceneObject& Box(const std::string& name, const Vec3& position, const Vec3& size,
                             bool trigger = false, Body body = Body::None,
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = nullptr;
        // The lambda fills o by reference and must have run when Build returns, because o is
        // dereferenced straight afterwards.
        Build([&](engine::Runtime& rt) {
            o = &rt.CreateObject(name, parent);
            // A world position, even under a parent, which is already attached here.
            o->SetPosition(position);
            auto& c = o->AddComponent<engine::BoxCollider>();
            c.SetSize(size);
            c.SetTrigger(trigger);
            AddBody(*o, body);
            o->AddComponent<ContactLog>().journal = &journal;
        });
        return *o;
    }

    engine::SceneObject& Sphere(const std::string& name, const Vec3& position, float radius,
                                bool trigger = false, Body body = Body::None) {
        engine::SceneObject* o = nullptr;
        Build([&](engine::Runtime& rt) {
            o = &rt.CreateObject(name);
            o->SetPosition(position);
            auto& c = o->AddComponent<engine::SphereCollider>();
            c.SetRadius(radius);
            c.SetTrigger(trigger);
            AddBody(*o, body);
            o->AddComponent<ContactLog>().journal = &journal;
        });
        return *o;
    }

    // With Body::None the object keeps a bare collider and counts as scenery, and the result is
    // null.
    static engine::RigidBody* AddBody(engine::SceneObject& o, Body body) {
        if (body == Body::None) return nullptr;
        auto& rb = o.AddComponent<engine::RigidBody>();
        rb.SetKinematic(body == Body::Kinematic);
        return &rb;
    }

    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Of(Rt()); }

    /// Frames of exactly one fixed step.
    void Steps(int n) { Frames(n, 0.02f); }

    /// Journal lines of one object, in order.
    std::vector<std::string> Of(const std::string& object) const {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            // Matches only at the start of the line. The colon belongs to the prefix so that
            // "Gate" does not also pick up "Gate1:enter:...".
            if (line.rfind(object + ":", 0) == 0) out.push_back(line);
        }
        return out;
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    std::vector<std::string> journal;
};

}  // namespace physics_test
