// A gameplay scene whose content cannot be built, met in the middle of a game: the player is
// taken back to the menu, what they did is on disk, and the game goes on.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bot/Autoplay.h"
#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/FrontEndScenes.h"
#include "content/MissionScene.h"
#include "engine/core/Log.h"
#include "engine/files/BackgroundWriter.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/StoredSettingsKeys.h"

namespace {

namespace fe = content::frontend_paths;
namespace mission = content::mission;

// What the car lacks when a gameplay scene is built after the first: taken away while the
// scene is being built, once the car is there and before the welding station reads it.
struct Fault {
    const char* name;
    const char* logged;  // the reference, as the error line names it
    void (*apply)(game::CarPartsController& car);
};

const Fault kFaults[] = {
    {"EmptyLookPoint", "missing reference WeldingParts.lookPoint of \"Car/WeldPoints/WeldPoint1\"",
     [](game::CarPartsController& car) { car.carChasisWeldingparts[0]->lookPoint = nullptr; }},
    {"EmptyWeldPointEntry", "missing reference CarPartsController.carChasisWeldingparts[1]",
     [](game::CarPartsController& car) { car.carChasisWeldingparts[1] = nullptr; }},
};

class BrokenGameplay : public testing::TestWithParam<Fault> {
protected:
    BrokenGameplay() {
        dir_ = std::filesystem::temp_directory_path() /
               ("carfactory-brokenload-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        engine::Log::SetEchoToStderr(false);
        engine::Log::StartCapture();
        engine::RuntimeOptions o;
        o.dataDir = dir_.string();
        o.writeInBackground = true;  // as the game runs
        rt_ = std::make_unique<engine::Runtime>(o);
        content::InstallAds(*rt_, adsdk::Network::Test, 1);
        content::RegisterBuildOrder(*rt_);
        rt_->SetAttachObserver([this](engine::Component& c) {
            if (dynamic_cast<game::GamePlayManager*>(&c) == nullptr) return;
            if (++gameplayBuilds_ == 1) return;  // the first level plays as it should
            auto* car = rt_->FindComponent<game::CarPartsController>(true);
            ASSERT_NE(car, nullptr);
            GetParam().apply(*car);
        });
    }
    ~BrokenGameplay() override {
        rt_.reset();
        engine::Log::SetEchoToStderr(true);
        std::filesystem::remove_all(dir_);
    }

    // Frames of the bot until `done`, at most `limit`; false when they were not enough.
    bool PlayUntil(const std::function<bool()>& done, int limit) {
        for (int f = 0; f < limit; ++f) {
            player_.BeforeFrame(*rt_);
            rt_->Frame(1.0f / 60.0f);
            if (done()) return true;
        }
        return false;
    }
    bool Shown(const char* path) const {
        const engine::SceneObject* o = rt_->FindPath(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    int LoadErrors() const {
        return engine::Log::CountCaptured(
            engine::LogLevel::Error,
            "content error while building scene \"GamePlay\": " + std::string(GetParam().logged) +
                "; going to \"MainMenu\" instead");
    }
    bool InMenu() const { return rt_->ActiveSceneName() == fe::kMenuScene; }
    void Click(const char* path) {
        ASSERT_EQ(engine::UiEvents::PointerClick(*rt_, path), engine::UiResult::Done) << path;
    }

    // What the next start would read, read while this run goes on.
    void ExpectOnDisk(int unlockedLevels) {
        rt_->Writer()->Finish();
        engine::StoredSettings settings(rt_->Settings().Path());
        EXPECT_EQ(settings.GetInt(game::StoredSettingsKeys::kTermsShown), 1);
        EXPECT_EQ(settings.GetInt(game::StoredSettingsKeys::kUserConsent), 1);
        const auto save = game::ReadSaveFile(game::DataManager::SavePathIn(dir_.string()));
        ASSERT_EQ(save.status, game::SaveReadStatus::Loaded) << save.error;
        EXPECT_EQ(save.data.unlockedLevels, unlockedLevels);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    bot::Autoplay player_;
    int gameplayBuilds_ = 0;
};

TEST_P(BrokenGameplay, EachKindOfLoadTakesThePlayerBackToTheMenuWithTheirProgressKept) {
    constexpr int kMinutes = 60 * 60;
    game::MainMenu::selectedLevelIndex = -1;
    rt_->LoadSceneNow(rt_->SceneName(0));

    // First start: the consent answer, the splash, the menu, level 0 to its end; the level
    // dialogs' next loads the gameplay scene over frames, which cannot be built.
    ASSERT_TRUE(PlayUntil([&] { return gameplayBuilds_ == 2; }, 10 * kMinutes));
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(LoadErrors(), 1);
    ExpectOnDisk(2);

    // The menu plays on: the bot picks the level it opened (the same error, and the menu
    // again), then the mission, and plays it to its praise.
    ASSERT_TRUE(PlayUntil([&] { return rt_->ActiveSceneName() == mission::kScene; }, 5 * kMinutes));
    EXPECT_EQ(LoadErrors(), 2);
    ASSERT_TRUE(PlayUntil([&] { return Shown(mission::kAppreciatePanel); }, 5 * kMinutes));

    // The mission's next loads the gameplay scene at the end of the frame: the menu again.
    Click(mission::kContinueButton);
    if (Shown(mission::kRateUsPanel)) Click(mission::kRateLaterButton);
    Click(mission::kNextButton);
    rt_->Frame(1.0f / 60.0f);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(LoadErrors(), 3);
    ExpectOnDisk(2);
    ASSERT_TRUE(PlayUntil([&] { return Shown(fe::kLevelPanel); }, kMinutes));

    // Every error line is one of these loads: nothing else went wrong on the way.
    EXPECT_EQ(engine::Log::CountCaptured(engine::LogLevel::Error, ""), 3);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenGameplay, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& i) { return i.param.name; });

}  // namespace
