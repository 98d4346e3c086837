// The scene contracts: each piece of content a scene gives the game (a reference, an asset
// slot, a component, an object) is taken away in turn, before the scene's first frame, and the
// bot plays on. Without it, either the station still finishes, or a content error line names
// what is missing; never an abort, a hang, or a game that stops without a word.
//
// Each removal runs in a process of its own, so that an abort or a hang is seen, named and
// counted rather than taking the test with it. The removals of a station are spread over
// shards, one test each, which ctest runs side by side.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/FrontEndScenes.h"
#include "content/GamePlayScene.h"
#include "content/MissionScene.h"
#include "content/SceneContracts.h"
#include "content/WeldingStationScene.h"
#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/LocalGameManager.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/StoredSettingsKeys.h"

namespace {

namespace fe = content::frontend_paths;
using content::ContentPiece;

// --- stations: a scene, how it starts and what finishing it means ---------------------------

enum class Goal {
    NextBuildIndex,  // the consent screen moves on
    Menu,            // the splash ends in the main menu
    Game,            // the menu starts a level or the mission
    LevelDone,       // the level is unlocked in the save and the dialogs load the next scene
    Praise,          // the mission ends on its praise
};

struct Station {
    const char* name;
    const char* scene;
    /// The selected level index at the load.
    int level;
    /// The save's unlocked levels before the load; 0: a first start, no save and no answer.
    int unlocked;
    Goal goal;
};

const Station kStations[] = {
    {"Consent", fe::kConsentScene, -1, 0, Goal::NextBuildIndex},
    {"Splash", fe::kSplashScene, -1, 1, Goal::Menu},
    {"MainMenu", fe::kMenuScene, -1, 1, Goal::Game},
    {"Level0", "GamePlay", 0, 1, Goal::LevelDone},
    {"Level1", "GamePlay", 1, 2, Goal::LevelDone},
    {"Level2", "GamePlay", 2, 3, Goal::LevelDone},
    {"Level3", "GamePlay", 3, 4, Goal::LevelDone},
    {"Level4", "GamePlay", 4, 5, Goal::LevelDone},
    {"Level5", "GamePlay", 5, 6, Goal::LevelDone},
    {"Level6", "GamePlay", 6, 7, Goal::LevelDone},
    {"Mission", content::mission::kScene, -1, 1, Goal::Praise},
    {"Training", fe::kTrainingScene, 0, 1, Goal::LevelDone},
    {"WeldingStation", content::welding::kScene, 0, 1, Goal::LevelDone},
};

void PrintTo(const Station& s, std::ostream* os) {
    *os << s.name;
}

// Shards per station; ctest runs them side by side.
constexpr int kShards = 4;
// Frames of play after the first error line that names the piece: an abort or a hang that
// follows it is still seen.
constexpr int kFramesAfterTheError = 60;
// Wall time a single run may take before it counts as hanging (a run takes milliseconds).
constexpr auto kHang = std::chrono::seconds(60);

// The level objects of the gameplay scene: only the selected one ever runs.
const char* const kLevelObjects[] = {"Welding", "Fitting",   "Paint",    "Windscreen",
                                     "Tyres",   "TestBench", "TestDrive"};

// What of a scene a station plays: not the ad SDK's own objects, and in the gameplay scene not
// the levels other than the selected one, which stay inactive all along.
bool Within(const Station& s, const engine::SceneObject& o) {
    if (o.Parent() == nullptr && o.Name() == "AdOverlay") return false;
    const engine::SceneObject* p = o.Parent();
    if (s.scene != std::string("GamePlay") || p == nullptr || p->Parent() != nullptr ||
        p->Name() != content::gameplay::kLevels) {
        return true;
    }
    return o.Name() == kLevelObjects[s.level];
}

class Game {
public:
    Game(const Station& s, const std::filesystem::path& dir) : station_(s), dir_(dir) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (s.unlocked > 0) {
            game::PlayerData data;
            data.unlockedLevels = s.unlocked;
            game::WriteSaveFile(game::DataManager::SavePathIn(dir_.string()), data);
            engine::StoredSettings settings((dir_ / "settings.json").string());
            settings.SetInt(game::StoredSettingsKeys::kTermsShown, 1);
            settings.SetInt(game::StoredSettingsKeys::kUserConsent, 1);
            settings.Save();
        }
        engine::RuntimeOptions o;
        o.dataDir = dir_.string();
        rt_ = std::make_unique<engine::Runtime>(o);
        content::InstallAds(*rt_, adsdk::Network::Test, 1);
        content::RegisterBuildOrder(*rt_);
    }

    engine::Runtime& Rt() { return *rt_; }

    // Loads the station's scene; `take` may take a piece away before anything of it runs.
    std::vector<ContentPiece> Load(const std::function<void(std::vector<ContentPiece>&)>& take) {
        game::MainMenu::selectedLevelIndex = station_.level;
        std::vector<ContentPiece> pieces;
        {
            engine::Runtime::Batch batch(*rt_);
            rt_->LoadSceneNow(station_.scene);
            pieces = content::ContentPieces(
                *rt_, [this](const engine::SceneObject& o) { return Within(station_, o); });
            take(pieces);
        }
        loadsAtStart_ = rt_->SceneLoadCount();
        return pieces;
    }

    bool Finished() {
        switch (station_.goal) {
            case Goal::NextBuildIndex:
                return rt_->ActiveSceneBuildIndex() >= 1;
            case Goal::Menu:
                return rt_->ActiveSceneName() == fe::kMenuScene;
            case Goal::Game:
                return rt_->ActiveSceneName() == "GamePlay" ||
                       rt_->ActiveSceneName() == content::mission::kScene;
            case Goal::LevelDone: {
                if (rt_->SceneLoadCount() == loadsAtStart_) return false;
                const auto save = game::ReadSaveFile(game::DataManager::SavePathIn(dir_.string()));
                return save.status == game::SaveReadStatus::Loaded &&
                       save.data.unlockedLevels >= station_.unlocked + 1;
            }
            case Goal::Praise: {
                const engine::SceneObject* o = rt_->FindPath(content::mission::kAppreciatePanel);
                return o != nullptr && o->ActiveInHierarchy();
            }
        }
        return false;
    }

private:
    const Station& station_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    std::uint64_t loadsAtStart_ = 0;
};

// --- one run in a process of its own -------------------------------------------------------

enum class Outcome { Finishes, Error, Silent, Abort, Hang };

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Finishes:
            return "finishes";
        case Outcome::Error:
            return "error";
        case Outcome::Silent:
            return "SILENT";
        case Outcome::Abort:
            return "ABORT";
        case Outcome::Hang:
            return "HANG";
    }
    return "?";
}

struct RunResult {
    Outcome outcome = Outcome::Silent;
    int frames = 0;
    std::string where;
    /// The error line that named the piece, or what ended the run.
    std::string evidence;
    std::vector<std::string> errors;
};

// One run: what to take away or change before the first frame, and how long to play.
struct Play {
    /// The piece taken away, by its index in the station's pieces; -1 for none.
    int index = -1;
    /// Changes the loaded scene instead (a value the content gives wrong).
    std::function<void(engine::Runtime&)> change;
    int limit = 0;
    /// Play on to the end after the error line that names the piece: a way out is asked for.
    bool untilFinished = false;
};

// Plays the station as `play` says. Runs in the child; writes what it saw to `out`.
void PlayInChild(const Station& s, const Play& play, const std::filesystem::path& dir,
                 std::FILE* out) {
    engine::Log::SetEchoToStderr(false);
    engine::Log::StartCapture();
    Game game(s, dir);
    const ContentPiece* piece = nullptr;
    const auto index = static_cast<std::size_t>(play.index);
    std::vector<ContentPiece> pieces = game.Load([&](std::vector<ContentPiece>& all) {
        if (play.index >= 0 && index < all.size()) all[index].remove();
        if (play.change) play.change(game.Rt());
    });
    if (play.index >= 0 && index < pieces.size()) piece = &pieces[index];
    std::fprintf(out, "where %s\n", piece != nullptr ? piece->where.c_str() : "");
    bot::Autoplay player;
    const int limit = play.limit;
    int frame = 0;
    int stopAt = limit;
    bool finished = false;
    try {
        for (; frame < stopAt && !finished; ++frame) {
            player.BeforeFrame(game.Rt());
            game.Rt().Frame(1.0f / 60.0f);
            finished = game.Finished();
            if (piece != nullptr && stopAt == limit && !play.untilFinished) {
                for (const engine::LogLine& l : engine::Log::Captured()) {
                    if (l.level == engine::LogLevel::Error && piece->NamedBy(l.text)) {
                        stopAt = std::min(limit, frame + kFramesAfterTheError);
                        break;
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(out, "exception %s\n", e.what());
    }
    std::fprintf(out, "frames %d\nfinished %d\n", frame, finished ? 1 : 0);
    for (const engine::LogLine& l : engine::Log::Captured()) {
        if (l.level != engine::LogLevel::Error) continue;
        std::string text = l.text;
        for (char& c : text) c = c == '\n' ? ' ' : c;
        std::fprintf(out, "error %s\n", text.c_str());
    }
    std::fflush(out);
}

RunResult RunInChild(const Station& s, const Play& play, const std::filesystem::path& dir,
                     const ContentPiece* piece) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::FILE* out = ::fdopen(fds[1], "w");
        PlayInChild(s, play, dir, out);
        std::fclose(out);
        ::_exit(0);
    }
    ::close(fds[1]);
    RunResult run;
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    bool hung = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (hung) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);

    bool finished = false;
    std::string exception;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "where") run.where = value;
        if (key == "frames") run.frames = std::stoi(value);
        if (key == "finished") finished = value == "1";
        if (key == "exception") exception = value;
        if (key == "error") run.errors.push_back(value);
    }
    if (hung) {
        run.outcome = Outcome::Hang;
        run.evidence = "no end after " + std::to_string(kHang.count()) + " s";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !exception.empty()) {
        run.outcome = Outcome::Abort;
        run.evidence = !exception.empty() ? "exception: " + exception
                       : WIFSIGNALED(status)
                           ? std::string("signal ") + ::strsignal(WTERMSIG(status))
                           : "exit code " + std::to_string(WEXITSTATUS(status));
    } else if (finished) {
        run.outcome = Outcome::Finishes;
        run.evidence = "in " + std::to_string(run.frames) + " frames";
    } else {
        run.outcome = Outcome::Silent;
        run.evidence = "stuck after " + std::to_string(run.frames) + " frames without a line";
        if (piece != nullptr) {
            for (const std::string& e : run.errors) {
                if (!piece->NamedBy(e)) continue;
                run.outcome = Outcome::Error;
                run.evidence = e;
                break;
            }
        }
        if (run.outcome == Outcome::Silent && !run.errors.empty()) {
            run.evidence += " naming it (first: " + run.errors.front() + ")";
        }
    }
    return run;
}

std::filesystem::path RunDir(const Station& s, int shard) {
    return std::filesystem::temp_directory_path() /
           ("carfactory-contracts-" + std::to_string(::getpid()) + "-" + s.name + "-" +
            std::to_string(shard));
}

// --- the campaign --------------------------------------------------------------------------

// Pieces whose outcome is held to more than the table: those that once left the game stuck
// without a word must be named and stay stuck no more quietly (Named); those that once left
// the player stuck in a scene that has a way on must be named and lead on (WayOut).
enum class Must { Named, WayOut };
struct Pinned {
    const char* station;
    const char* where;
    Must must;
};
const Pinned kPinned[] = {
    {"Mission", "Chassis/Drop0: AttacherPoint", Must::Named},
    {"Mission", "Chassis/Drop0: BoxCollider", Must::Named},
    {"Mission", "Pick0/Part: BoxCollider", Must::Named},
    {"Mission", "Pick0/Part: CustomPickableObjects", Must::Named},
    {"Mission", "LocalGameManager: LocalGameManager.uiData[0].panel", Must::Named},
    {"Mission", "RightArm: CraneControls.armBase.armTransform", Must::Named},
    {"Level0", "RobotArm: CraneControls.armBase.armTransform", Must::Named},
    {"Level1", "RobotArm/Base/First/Second/Third/ToolHead: RobotTriggerScript.joint", Must::Named},
    {"Consent", "UserConsentManager: UserConsentManager.LoadingScreen", Must::WayOut},
    {"Consent", "Canvas/LoadingScreen", Must::WayOut},
    {"MainMenu", "MainMenu: MainMenu.loading", Must::WayOut},
    {"MainMenu", "Canvas/Loading", Must::WayOut},
    {"MainMenu", "MainMenu: MainMenu.levelSlectionPanel", Must::WayOut},
    {"MainMenu", "Canvas/LevelPanel", Must::WayOut},
};

const Pinned* PinnedFor(const Station& s, const ContentPiece& piece) {
    for (const Pinned& p : kPinned) {
        if (p.station == std::string(s.name) && p.where == piece.where) return &p;
    }
    return nullptr;
}

bool AnyNames(const RunResult& run, const ContentPiece& piece) {
    for (const std::string& e : run.errors) {
        if (piece.NamedBy(e)) return true;
    }
    return false;
}

class Contract : public testing::TestWithParam<std::tuple<Station, int>> {};

TEST_P(Contract, EachPieceTakenAwayIsNamedOrTheStationStillFinishes) {
    const Station& s = std::get<0>(GetParam());
    const int shard = std::get<1>(GetParam());
    const std::filesystem::path dir = RunDir(s, shard);

    // The pieces, from a load in this process (its runtime is gone before any child starts).
    std::vector<ContentPiece> pieces;
    {
        engine::Log::SetEchoToStderr(false);
        Game game(s, dir);
        pieces = game.Load([](std::vector<ContentPiece>&) {});
        for (ContentPiece& p : pieces) p.remove = nullptr;
        engine::Log::SetEchoToStderr(true);
    }
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(pieces.empty());

    // With all of it, the station finishes without an error line; removals get twice its
    // frames and ten seconds more.
    const RunResult whole = RunInChild(s, Play{.limit = 60 * 60 * 10}, dir, nullptr);
    ASSERT_EQ(whole.outcome, Outcome::Finishes) << s.name << " " << whole.evidence;
    ASSERT_TRUE(whole.errors.empty()) << s.name << ": " << whole.errors.front();
    const int limit = 2 * whole.frames + 600;

    // CARFACTORY_CONTRACTS_ONLY=text plays only the pieces whose place holds the text.
    const char* only = std::getenv("CARFACTORY_CONTRACTS_ONLY");
    // CARFACTORY_CONTRACTS_HERE=1 plays them in this process, for a debugger.
    const bool here = std::getenv("CARFACTORY_CONTRACTS_HERE") != nullptr;
    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (static_cast<int>(i % kShards) != shard) continue;
        const ContentPiece& piece = pieces[i];
        if (only != nullptr && piece.where.find(only) == std::string::npos) continue;
        const Pinned* pinned = PinnedFor(s, piece);
        const bool wayOut = pinned != nullptr && pinned->must == Must::WayOut;
        const Play play{.index = static_cast<int>(i), .limit = limit, .untilFinished = wayOut};
        if (here) {
            PlayInChild(s, play, dir, stdout);
            continue;
        }
        const std::string kind = content::KindName(piece.kind);
        if (!piece.set) {
            // Filled by the game as it runs, or not used: nothing of the content to take away.
            std::cout << s.name << " | unset | " << kind << " | " << piece.where << "\n";
            ++counts["unset"];
            continue;
        }
        const RunResult run = RunInChild(s, play, dir, &piece);
        ++counts[OutcomeName(run.outcome)];
        std::cout << s.name << " | " << OutcomeName(run.outcome) << " | " << kind << " | "
                  << piece.where << " | " << run.evidence << "\n";
        EXPECT_EQ(run.where, piece.where) << "the child took away another piece";
        EXPECT_TRUE(run.outcome == Outcome::Finishes || run.outcome == Outcome::Error)
            << s.name << " without " << piece.where << ": " << OutcomeName(run.outcome) << ", "
            << run.evidence;
        if (pinned != nullptr) {
            EXPECT_TRUE(AnyNames(run, piece))
                << s.name << " without " << piece.where << ": no error line names it";
            EXPECT_EQ(run.outcome, wayOut ? Outcome::Finishes : Outcome::Error)
                << s.name << " without " << piece.where << ": " << run.evidence;
        }
    }
    std::cout << s.name << " shard " << shard << ":";
    for (const auto& [outcome, n] : counts) std::cout << " " << outcome << " " << n;
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Campaign, Contract,
                         testing::Combine(testing::ValuesIn(kStations), testing::Range(0, kShards)),
                         [](const testing::TestParamInfo<std::tuple<Station, int>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// Every pinned piece is one of the campaign's: a renamed one must be pinned again.
TEST(SceneContractTable, EveryPinnedPieceIsInItsStation) {
    engine::Log::SetEchoToStderr(false);
    for (const Pinned& p : kPinned) {
        const Station* s = nullptr;
        for (const Station& st : kStations) {
            if (st.name == std::string(p.station)) s = &st;
        }
        ASSERT_NE(s, nullptr) << p.station;
        const std::filesystem::path dir = RunDir(*s, 98);
        {
            Game game(*s, dir);
            const auto pieces = game.Load([](std::vector<ContentPiece>&) {});
            bool found = false;
            for (const ContentPiece& piece : pieces) found |= piece.where == p.where;
            EXPECT_TRUE(found) << p.station << " has no piece " << p.where;
        }
        std::filesystem::remove_all(dir);
    }
    engine::Log::SetEchoToStderr(true);
}

// Values the content may give wrong rather than leave out: each is named, never quiet.
struct Fault {
    const char* name;
    const char* station;
    void (*change)(engine::Runtime& rt);
    const char* logged;
};
const Fault kFaults[] = {
    {"DropPointOfAnotherNumber", "Mission",
     [](engine::Runtime& rt) {
         rt.FindPath("Chassis/Drop2")->GetComponent<game::AttacherPoint>()->id = 5;
     },
     "step 2's drop point \"Chassis/Drop2\" takes part number 5, not the number 2 of "
     "\"Pick2/Part\""},
    {"NoMissionPanels", "Mission",
     [](engine::Runtime& rt) { rt.FindComponent<game::LocalGameManager>(true)->uiData.clear(); },
     "LocalGameManager.uiData is empty"},
};

class Faulty : public testing::TestWithParam<Fault> {};

TEST_P(Faulty, IsNamedByAnErrorLine) {
    const Fault& f = GetParam();
    const Station* s = nullptr;
    for (const Station& st : kStations) {
        if (st.name == std::string(f.station)) s = &st;
    }
    ASSERT_NE(s, nullptr);
    const RunResult run =
        RunInChild(*s, Play{.change = f.change, .limit = 600}, RunDir(*s, 97), nullptr);
    EXPECT_NE(run.outcome, Outcome::Abort) << run.evidence;
    EXPECT_NE(run.outcome, Outcome::Hang) << run.evidence;
    bool named = false;
    for (const std::string& e : run.errors) named |= e.find(f.logged) != std::string::npos;
    EXPECT_TRUE(named) << "no error line holds: " << f.logged;
}

INSTANTIATE_TEST_SUITE_P(Values, Faulty, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& i) { return i.param.name; });

// Every component type in every scene is in the table of pieces, as holding references or as
// holding none: a new one must say which.
TEST(SceneContractTable, KnowsEveryComponentTypeOfEveryScene) {
    engine::Log::SetEchoToStderr(false);
    for (const Station& s : kStations) {
        const std::filesystem::path dir = RunDir(s, 99);
        {
            Game game(s, dir);
            game.Load([](std::vector<ContentPiece>&) {});
            for (const std::string& type : content::UnlistedComponentTypes(game.Rt())) {
                ADD_FAILURE() << s.scene << " has a " << type
                              << " the table of content pieces does not know";
            }
        }
        std::filesystem::remove_all(dir);
    }
    engine::Log::SetEchoToStderr(true);
}

TEST(LogFolding, ARepeatedLineIsKeptOnceWithItsCount) {
    engine::Log::SetEchoToStderr(false);
    engine::Log::StartCapture();
    for (int i = 0; i < 5; ++i) engine::Log::Error("same");
    engine::Log::Info("other");
    engine::Log::Error("same");
    engine::Log::SetEchoToStderr(true);
    const auto& lines = engine::Log::Captured();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].repeats, 5);
    EXPECT_EQ(lines[1].repeats, 1);
    EXPECT_EQ(lines[2].repeats, 1);
    EXPECT_EQ(engine::Log::CountCaptured(engine::LogLevel::Error, "same"), 6);
}

}  // namespace
