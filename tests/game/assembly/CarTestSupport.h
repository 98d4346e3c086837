#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Runtime.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"

namespace car_test {

/// Records, in order, every raise of the event names it is given before it is created, while
/// enabled.
class EventLog : public engine::Component {
public:
    std::vector<std::string> names;
    std::vector<std::string> seen;

    void Note(std::string name) { seen.push_back(std::move(name)); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& s : seen) n += s == name ? 1 : 0;
        return n;
    }

protected:
    // The names are taken once, on create, as every subscriber of the game builds its listeners.
    void OnCreate() override {
        for (const std::string& n : names) {
            listeners_.emplace_back(n, engine::Listener<>::WithArgument(this, &EventLog::Note, n));
        }
    }
    void OnEnable() override {
        for (const auto& [name, listener] : listeners_) {
            game::EventManager::StartListening(name, listener);
        }
    }
    void OnDisable() override {
        for (const auto& [name, listener] : listeners_) {
            game::EventManager::StopListening(name, listener);
        }
    }

private:
    std::vector<std::pair<std::string, engine::Listener<>>> listeners_;
};

/// The bus, a gameplay manager playing `levelIndex` (seven plain levels, inactive) and an
/// event log of `names`. Call inside a build batch.
inline game::GamePlayManager& Station(engine::Runtime& rt, int levelIndex,
                                      std::vector<std::string> names, EventLog** log) {
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();
    engine::SceneObject& levels = rt.CreateObject("Levels");
    auto& manager = rt.CreateObject("GamePlayManager").AddComponent<game::GamePlayManager>();
    manager.canTest = true;
    manager.levelIndex = levelIndex;
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject& o = rt.CreateObject("Level" + std::to_string(i), &levels);
        manager.levelManager.emplace_back(&o.AddComponent<game::LevelManager>());
        o.SetActive(false);
    }
    auto& l = rt.CreateObject("EventLog").AddComponent<EventLog>();
    l.names = std::move(names);
    *log = &l;
    return manager;
}

}  // namespace car_test
