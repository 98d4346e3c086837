// The whole game, headless from build index 0 with the bot playing, killed with SIGKILL: what
// the player answered or unlocked up to a frame before the kill is on disk, and the save reads.
//
// Each run is the headless game in a child process (RunHeadless with the game's scenes, as the
// executable runs it). After each frame the child notes in memory shared with this process the
// frame's number and what the game holds at its end: the consent keys and the rate-us key of
// its stored settings, and the unlocked levels of the newest save it handed over. A run is
// killed either by this process at a random moment (past a random frame, and a random few
// hundred microseconds on; the last frame the child noted is then the last that ended before
// the kill) or by the child itself right after the end of a chosen frame: the frame after
// each change, the tightest moment the game promises to hold. After the kill: the stored
// settings on disk must hold every answer of the frame before the last one that ended,
// `carfactory-save dump` must read the save, and the save must hold at least the levels
// unlocked by then.
//
// The player here rates the game when first asked (the bot itself says "later"), so that the
// run holds a rate-us answer too. CARFACTORY_KILL_MOMENTS sets the number of random kills
// (default 12; bench/run-kills runs 200).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "engine/files/BackgroundWriter.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/HeadlessRunner.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/StoredSettingsKeys.h"
#include "tests/tools/RunProcess.h"

namespace {

namespace fs = std::filesystem;
namespace keys = game::StoredSettingsKeys;

constexpr std::uint64_t kWholeGame = 17000;
constexpr const char* kRateNow = "Dialogs/RateUsDialog/RateNow";

// What the game holds at the end of a frame; -1 for a key never written or no save yet.
struct Held {
    std::int32_t termsShown = -1;
    std::int32_t userConsent = -1;
    std::int32_t rateUs = -1;
    std::int32_t unlockedLevels = -1;
    bool operator==(const Held&) const = default;
};

std::string Describe(const Held& h) {
    return "TermsShown " + std::to_string(h.termsShown) + ", userConsent " +
           std::to_string(h.userConsent) + ", Rateus " + std::to_string(h.rateUs) +
           ", unlockedLevels " + std::to_string(h.unlockedLevels);
}

// Written by the child, read by this process after the child is gone.
struct Shared {
    std::atomic<std::uint64_t> framesDone;
    Held atFrame[kWholeGame + 1];
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

struct Kill {
    /// The last frame that ended before the kill; 0 when none did.
    std::uint64_t framesDone = 0;
    /// The run ended on its own before the kill came.
    bool finished = false;
    bool killed = false;
};

class WholeGameKills : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "carfactory-kills-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        shared_ = new (memory) Shared{};
    }
    void TearDown() override {
        if (shared_ != nullptr) ::munmap(shared_, sizeof(Shared));
        fs::remove_all(root_);
    }

    // The game's run in the child: notes each frame, rates when asked, and kills itself right
    // after frame `killAt` (0: never).
    [[noreturn]] void PlayInChild(const fs::path& data, std::uint64_t killAt) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        frontend::HeadlessOptions options;
        options.frames = kWholeGame;
        options.autoplay = true;
        options.dataDir = data.string();
        const std::string savePath = game::DataManager::SavePathIn(options.dataDir);
        std::uint64_t seenTicket = UINT64_MAX;
        std::int32_t unlocked = -1;
        options.afterFrame = [&](engine::Runtime& rt, std::uint64_t frame) {
            engine::StoredSettings& settings = rt.Settings();
            Held held;
            held.termsShown = settings.GetInt(keys::kTermsShown, -1);
            held.userConsent = settings.GetInt(keys::kUserConsent, -1);
            held.rateUs = settings.GetInt(keys::kRateus, -1);
            // The newest save handed over: still with the writer, or else the file's.
            engine::BackgroundWriter* writer = rt.Writer();
            if (writer->LastTicket() != seenTicket) {
                seenTicket = writer->LastTicket();
                std::optional<std::vector<std::uint8_t>> pending = writer->Newest(savePath);
                const game::SaveReadResult save = pending
                                                      ? game::DecodeSaveBytes(savePath, *pending)
                                                      : game::ReadSaveFile(savePath);
                if (save.status == game::SaveReadStatus::Loaded) {
                    unlocked = save.data.unlockedLevels;
                }
            }
            held.unlockedLevels = unlocked;
            shared_->atFrame[frame] = held;
            shared_->framesDone.store(frame, std::memory_order_release);
            if (frame == killAt) ::raise(SIGKILL);
            // A player who rates the game when asked; as a click at the button's centre.
            if (const engine::SceneObject* rate = rt.FindPath(kRateNow);
                rate != nullptr && engine::UiEvents::Reachable(*rate) == engine::UiResult::Done) {
                engine::UiEvents::PointerClick(rt, kRateNow);
            }
        };
        std::ostringstream out;
        const int code = frontend::RunHeadless(
            options,
            [&](engine::Runtime& rt) {
                content::InstallAds(rt, adsdk::Network::None, options.seed);
                content::RegisterBuildOrder(rt);
            },
            out);
        ::_exit(code);
    }

    // One run on a fresh data folder. Killed by this process once the run is past frame
    // `pastFrame` (0: not) and `delay` more has passed, so at a moment that falls anywhere in
    // a frame; or by the child itself right after frame `killAt` (0: not).
    Kill Run(const fs::path& data, std::uint64_t pastFrame, std::chrono::microseconds delay,
             std::uint64_t killAt) {
        shared_->framesDone.store(0);
        for (Held& h : shared_->atFrame) h = Held{};
        fs::create_directories(data);
        const pid_t child = ::fork();
        if (child == 0) PlayInChild(data, killAt);
        Kill kill;
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return kill;
        }
        int status = 0;
        bool ended = false;
        if (pastFrame > 0) {
            // Frames, not wall time, say where in the game the kill falls: the run's speed
            // varies with what else the machine does.
            while (shared_->framesDone.load(std::memory_order_acquire) < pastFrame) {
                if (::waitpid(child, &status, WNOHANG) == child) {
                    ended = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            if (!ended) {
                std::this_thread::sleep_for(delay);
                ::kill(child, SIGKILL);
            }
        }
        while (!ended && ::waitpid(child, &status, 0) < 0) {
        }
        kill.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        kill.finished = WIFEXITED(status);
        kill.framesDone = shared_->framesDone.load(std::memory_order_acquire);
        return kill;
    }

    // Checks the disk after a kill against what the game held a frame before its last frame.
    void CheckDisk(const fs::path& data, const Kill& kill) {
        SCOPED_TRACE("killed after frame " + std::to_string(kill.framesDone));
        Held expected;
        if (kill.framesDone >= 2) expected = shared_->atFrame[kill.framesDone - 1];
        Held onDisk;
        const fs::path settings = data / "settings.json";
        if (fs::exists(settings)) {
            std::ifstream in(settings);
            nlohmann::json doc;
            try {
                doc = nlohmann::json::parse(in);
            } catch (const nlohmann::json::exception& e) {
                ADD_FAILURE() << "the stored settings do not read: " << e.what();
                return;
            }
            auto value = [&](std::string_view key) {
                const auto it = doc.find(std::string(key));
                return it == doc.end() ? -1 : it->get<std::int32_t>();
            };
            onDisk.termsShown = value(keys::kTermsShown);
            onDisk.userConsent = value(keys::kUserConsent);
            onDisk.rateUs = value(keys::kRateus);
        }
        const fs::path save = game::DataManager::SavePathIn(data.string());
        if (kill.framesDone > 0 || fs::exists(save)) {
            const test::ProcessResult dump = test::RunProcess(
                {std::string(CARFACTORY_BIN_DIR) + "/carfactory-save", "dump", save.string()});
            ASSERT_EQ(dump.exitCode, 0) << dump.err;
            onDisk.unlockedLevels = nlohmann::json::parse(dump.out).at("unlockedLevels");
        }
        const std::string seen =
            "held a frame before: " + Describe(expected) + "; on disk: " + Describe(onDisk);
        if (expected.termsShown == 1) {
            EXPECT_EQ(onDisk.termsShown, 1) << seen;
            EXPECT_EQ(onDisk.userConsent, expected.userConsent) << seen;
        }
        if (expected.rateUs == 1) {
            EXPECT_EQ(onDisk.rateUs, 1) << seen;
        }
        EXPECT_GE(onDisk.unlockedLevels, expected.unlockedLevels) << seen;
    }

    fs::path root_;
    Shared* shared_ = nullptr;
};

TEST_F(WholeGameKills, NoAnswerOrUnlockedLevelOfAFrameBeforeTheKillIsLost) {
    // The whole game once, to the end: where it changes what it keeps, and how long it takes.
    const Kill whole = Run(root_ / "whole", 0, {}, 0);
    ASSERT_TRUE(whole.finished);
    ASSERT_EQ(whole.framesDone, kWholeGame);
    const Held end = shared_->atFrame[kWholeGame];
    ASSERT_EQ(end, (Held{1, 1, 1, 8})) << Describe(end);
    std::vector<std::uint64_t> changes;
    for (std::uint64_t f = 2; f <= kWholeGame; ++f) {
        if (!(shared_->atFrame[f] == shared_->atFrame[f - 1])) changes.push_back(f);
    }
    std::string timeline;
    for (std::uint64_t f : changes) {
        timeline += "frame " + std::to_string(f) + ": " + Describe(shared_->atFrame[f]) + "\n";
    }
    // The consent answer, the rate-us answer (in the frame of the unlock it leads to) and the
    // unlocks from the scene's initial 1 up to 8.
    ASSERT_GE(changes.size(), 8u) << timeline;

    // Killed right after the frame that follows each change.
    for (std::uint64_t change : changes) {
        const fs::path data = root_ / ("after-" + std::to_string(change));
        const Kill kill = Run(data, 0, {}, change + 1);
        ASSERT_TRUE(kill.killed);
        ASSERT_EQ(kill.framesDone, change + 1);
        CheckDisk(data, kill);
        fs::remove_all(data);
    }

    // Killed at random moments of the whole run.
    int moments = 12;
    if (const char* wanted = std::getenv("CARFACTORY_KILL_MOMENTS")) {
        moments = std::atoi(wanted);
    }
    std::mt19937_64 random(std::random_device{}());
    // The last 3000 frames are left out (the kills after each change above cover their
    // changes): they give this process, descheduled for a while on a busy machine, time to
    // come round to the kill before the run ends.
    std::uniform_int_distribution<std::uint64_t> frame(1, kWholeGame - 3000);
    // A frame takes a few microseconds headless: this puts the kill tens of frames on.
    std::uniform_int_distribution<std::int64_t> delay(0, 300);
    int duringTheGame = 0;
    for (int i = 0; i < moments; ++i) {
        const fs::path data = root_ / ("random-" + std::to_string(i));
        const Kill kill = Run(data, frame(random), std::chrono::microseconds(delay(random)), 0);
        if (kill.killed) ++duringTheGame;
        CheckDisk(data, kill);
        fs::remove_all(data);
    }
    // A run may end before a late kill reaches it (on a machine so busy that the child runs
    // its last 3000 frames between two looks); nearly all must not.
    EXPECT_GE(duringTheGame, moments - moments / 10);
    std::cout << changes.size() << " kills right after the frame after a change, " << moments
              << " at random moments (" << duringTheGame << " during the game)\n";
}

}  // namespace
