#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "content/FrontEndScenes.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine
namespace game {
class MainMenu;
}

namespace bot {

/// Plays the consent screen and the main menu: answers yes to the consent panel, closes an
/// exit dialog, opens the level panel and picks the highest unlocked level it has not played
/// yet in this run, or the mission once every unlocked level has been played, then selects.
/// It acts a few frames after a screen changes, as a person reading it would.
class FrontEndPlayer : public AreaPlayer {
public:
    /// Finds the consent panel and the menu of the scene now loaded.
    bool Bind(engine::Runtime& rt) override;
    /// One click at most every few frames.
    bool Play(engine::Runtime& rt, Hands& hands) override;

    /// Levels this bot has entered since it was made (from the menu or not), as bits by level
    /// index.
    std::uint32_t LevelsPlayed() const { return played_; }
    /// Times this bot selected the mission.
    int MissionsPlayed() const { return missions_; }

private:
    static constexpr int kLevels = content::frontend_paths::kLevelCount;

    bool Click(engine::Runtime& rt, Hands& hands, const ControlRef& button);

    engine::Ref<engine::SceneObject> terms_;
    ControlRef yes_;
    engine::Ref<game::MainMenu> menu_;
    engine::Ref<engine::SceneObject> levelPanel_;
    engine::Ref<engine::SceneObject> exitDialog_;
    engine::Ref<engine::SceneObject> loading_;
    std::array<engine::Ref<engine::Button>, kLevels> buttons_{};
    std::array<ControlRef, kLevels> buttonControls_{};
    ControlRef play_;
    ControlRef mission_;
    ControlRef select_;
    ControlRef exitNo_;
    std::uint64_t nextActFrame_ = 0;
    std::uint32_t played_ = 0;
    int missions_ = 0;
};

}  // namespace bot
