/*
 * Checks the services around the scene: virtual input, UI events, stored settings, key names, the
 * log, tweens, the clock, sound and the opening of addresses. Most tests set a state through the
 * runtime, advance frames of 1/60 s and read the result back. The settings tests also change the
 * file on disk and call Restart, which ends one runtime and starts the next on the same file.
 * Failures show up as captured log lines that the tests count by a piece of their text. Those
 * counts carry on across Restart, so some tests compare with a count taken before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Platform.h"
#include "engine/storage/StoredSettings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

class Services : public testing_support::SceneFixture {};

TEST_F(Services, ButtonsAreHeldEveryFrameAndPressedAndReleasedOnce) {
    engine::VirtualInput& in = Rt().Input();
    struct Row {
        bool held, down, up;
    };
    std::vector<Row> rows;
    // The frame runs before the reading because a button change takes effect at a frame; the three
    // flags then describe that one frame.
    auto sample = [&] {
        Frames(1);
        rows.push_back({in.GetButton("Fire1"), in.GetButtonDown("Fire1"), in.GetButtonUp("Fire1")});
    };
    in.SetButton("Fire1", true);
    sample();
    sample();
    in.SetButton("Fire1", false);
    sample();
    sample();
    // A tap between two frames still shows for one frame.
    in.SetButton("Fire1", true);
    // The press and the release fall in the same frame. The press has to win that frame and the
    // release wait for the next, or code that polls once a frame would miss the tap.
    in.SetButton("Fire1", false);
    sample();
    sample();
    // Columns are held, down and up. The tap gives the last two rows: held and down in the first
    // frame, up in the second.
    const std::vector<std::array<bool, 3>> expected = {{true, true, false},  {true, false, false},
                                                       {false, false, true}, {false, false, false},
                                                       {true, true, false},  {false, false, true}};
    // The loop below indexes both lists by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].held, expected[i][0]) << "frame " << i;
        EXPECT_EQ(rows[i].down, expected[i][1]) << "frame " << i;
        EXPECT_EQ(rows[i].up, expected[i][2]) << "frame " << i;
    }
}

// Names of every length and more names than the input keeps in place: each keeps its own
// value and state, a name that is another's prefix included, and releasing reaches them all.
TEST_F(Services, EveryAxisAndButtonNameKeepsItsOwnValue) {
    engine::VirtualInput& in = Rt().Input();
    std::vector<std::string> names = {"", "H", "Horizontal", "Horizontal1", std::string(31, 'a'),
                                      std::string(32, 'a'), std::string(300, 'b')};
    for (int i = 0; i < 60; ++i) names.push_back("Axis" + std::to_string(i));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With 7 + 60 names the largest value is 66 / 100 = 0.66. That stays inside the -1 to 1
        // range axes are held to, so clamping cannot make two names read alike.
        in.SetAxis(names[i], static_cast<float>(i) / 100.0f);
        in.SetButton(names[i], i % 2 == 0);
    }
    Frames(1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The trace is cut to 40 characters to keep the 300-character name out of failure
        // messages.
        SCOPED_TRACE(names[i].substr(0, 40));
        EXPECT_EQ(in.GetAxis(names[i]), static_cast<float>(i) / 100.0f);
        EXPECT_EQ(in.GetButton(names[i]), i % 2 == 0);
        EXPECT_EQ(in.GetButtonDown(names[i]), i % 2 == 0);
    }
    // A name that was not set reads as zero even though it shares its first ten characters with
    // two names that were.
    EXPECT_EQ(in.GetAxis("Horizontal2"), 0.0f);
    EXPECT_FALSE(in.GetButton("never set"));
    EXPECT_EQ(in.GetAxis(std::string_view()), in.GetAxis(""));  // a view with no pointer
    in.ReleaseAll();
    Frames(1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(in.GetAxis(names[i]), 0.0f);
        EXPECT_FALSE(in.GetButton(names[i]));
        // Releasing reports an up for the names that were held, which are those at even positions;
        // the others had nothing to let go.
        EXPECT_EQ(in.GetButtonUp(names[i]), i % 2 == 0);
    }
}

// Records what the controls report: the values in the order they arrive, and a count of clicks.
struct SliderWatcher : engine::Component {
    std::vector<float> seen;
    void Changed(float v) { seen.push_back(v); }
    int clicks = 0;
    void Clicked() { ++clicks; }
};

TEST_F(Services, SliderListenersFireOnlyOnChangeAndClicksObeyPanels) {
    engine::SceneObject& panel = Rt().CreateObject("Panel");
    auto& group = panel.AddComponent<engine::PanelGroup>();
    auto& slider = Rt().CreateObject("Slider", &panel).AddComponent<engine::Slider>();
    auto& button = Rt().CreateObject("Button", &panel).AddComponent<engine::Button>();
    auto& w = Rt().CreateObject("W").AddComponent<SliderWatcher>();
    // The maximum is set before the listener is added, so the recorded values come from the
    // SetValue calls alone.
    slider.SetMax(10.0f);
    slider.onValueChanged.Add({&w, &SliderWatcher::Changed});
    button.onClick.Add({&w, &SliderWatcher::Clicked});

    slider.SetValue(3.0f);
    slider.SetValue(3.0f);
    slider.SetValue(50.0f);  // clamped to 10
    slider.SetValue(12.0f);  // still 10: no change
    EXPECT_EQ(w.seen, (std::vector<float>{3.0f, 10.0f}));

    using engine::UiResult;
    EXPECT_EQ(engine::UiEvents::Click(Rt(), "Panel/Button"), UiResult::Done);
    // A panel that is not interactable gives the same answer as a button that is not, further
    // down. One switch at a time is turned off and then restored, so each result has a single
    // cause.
    group.interactable = false;
    EXPECT_EQ(engine::UiEvents::Click(Rt(), "Panel/Button"), UiResult::NotInteractable);
    group.interactable = true;
    group.blocksInput = false;
    EXPECT_EQ(engine::UiEvents::Click(Rt(), "Panel/Button"), UiResult::Blocked);
    group.blocksInput = true;
    button.interactable = false;
    EXPECT_EQ(engine::UiEvents::Click(Rt(), "Panel/Button"), UiResult::NotInteractable);
    EXPECT_EQ(engine::UiEvents::Click(Rt(), "Panel/Nothing"), UiResult::NotFound);
    // Five clicks were sent and the first got through; the refused ones must not reach the
    // listener.
    EXPECT_EQ(w.clicks, 1);
}

TEST_F(Services, OnScreenButtonFeedsVirtualInputAndLettingGoIsNeverLost) {
    engine::SceneObject& panel = Rt().CreateObject("Panel");
    auto& group = panel.AddComponent<engine::PanelGroup>();
    auto& b = Rt().CreateObject("Weld", &panel).AddComponent<engine::InputButton>();
    b.buttonName = "Fire1";
    EXPECT_EQ(engine::UiEvents::Press(Rt(), "Panel/Weld", true), engine::UiResult::Done);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButton("Fire1"));
    group.blocksInput = false;  // the panel is hidden while the finger is down
    // A release is accepted although the panel no longer takes input. If it were refused like the
    // press below, Fire1 would stay held after the finger was lifted.
    EXPECT_EQ(engine::UiEvents::Press(Rt(), "Panel/Weld", false), engine::UiResult::Done);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButtonUp("Fire1"));
    EXPECT_EQ(engine::UiEvents::Press(Rt(), "Panel/Weld", true), engine::UiResult::Blocked);
}

TEST_F(Services, StoredSettingsPersistAndAnUnreadableFileIsKeptBeside) {
    engine::Settings().SetInt("Rateus", 1);
    EXPECT_EQ(engine::Settings().GetInt("Missing"), 0);
    EXPECT_EQ(engine::Settings().GetInt("Missing", 7), 7);
    Restart();  // the runtime's end writes the file
    EXPECT_EQ(engine::Settings().GetInt("Rateus"), 1);

    const std::string path = engine::Settings().Path();
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Restart. The running settings have no unsaved change, so ending that runtime does not write
    // over it.
    std::ofstream(path, std::ios::trunc) << "{ not json";
    Restart();
    EXPECT_EQ(engine::Settings().GetInt("Rateus", 5), 5);
    EXPECT_EQ(Errors("cannot be read"), 1);
    ASSERT_TRUE(fs::exists(path + ".unreadable"));
    std::ifstream kept(path + ".unreadable");
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "{ not json");
    // Three more starts on the same file: each says so, none keeps another copy.
    for (int start = 0; start < 3; ++start) {
        Restart();
        EXPECT_EQ(engine::Settings().GetInt("Rateus", 5), 5);
    }
    // One line from the first start on the broken file and three from the loop.
    EXPECT_EQ(Errors("cannot be read"), 4);
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        // The dot at the end of the prefix leaves out settings.json itself and counts the copies
        // kept beside it.
        copies += entry.path().filename().string().starts_with("settings.json.") ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    // An unreadable file at the start does not block later writes: a new value can still be saved,
    // and nothing is left pending.
    engine::Settings().SetInt("TermsShown", 1);
    engine::Settings().Save();
    EXPECT_FALSE(engine::Settings().Dirty());
}

// The stored settings as the file on disk holds them now, without ending the runtime.
nlohmann::json SettingsOnDisk(const std::string& path) {
    std::ifstream in(path);
    // A file that cannot be opened counts as empty settings, so a comparison fails with a readable
    // difference. Malformed text makes parse throw, which fails the test.
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in);
}

TEST_F(Services, StoredSettingsReachTheDiskByTheEndOfTheNextFrameAndAFlushAtOnce) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "on the writer thread" : "written on the frame");
        options.writeInBackground = background;
        // The option is changed before the restart because the new runtime is the one that has to
        // use it.
        Restart();
        const std::string path = engine::Settings().Path();
        fs::remove(path);
        engine::Settings().SetInt("TermsShown", 1);
        engine::Settings().SetInt("userConsent", 0);
        // Handed over at the end of the frame of the change, on disk at the end of the next
        // one at the latest: a kill after that loses neither.
        Frames(2);
        // Comparing the whole object also proves that no key besides these two was written.
        EXPECT_EQ(SettingsOnDisk(path), (nlohmann::json{{"TermsShown", 1}, {"userConsent", 0}}));
        EXPECT_FALSE(engine::Settings().Dirty());
        // A flush is on disk when it returns, within the frame.
        engine::Settings().SetInt("Rateus", 1);
        engine::Settings().Save();
        // No frame runs between Save and this read, so with the writer thread too, Save has to
        // wait until the file is written.
        EXPECT_EQ(SettingsOnDisk(path).value("Rateus", 0), 1);
        // Frames without changes write nothing.
        fs::remove(path);
        // The file was just deleted, so any write in these frames would bring it back and be
        // noticed.
        Frames(3);
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(Services, TemporaryFilesThatKilledWritesOfTheStoredSettingsLeftAreRemovedAtStart) {
    const fs::path folder = fs::path(engine::Settings().Path()).parent_path();
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // A leftover of a killed write; one of a write under way in another process; another file's.
    for (const char* name :
         {".settings.json.tmp-a1B2c3", ".settings.json.tmp-fresh1", ".other.json.tmp-a1B2c3"}) {
        // The stream is closed before the time is set back; a write at a later close would make
        // the file look new again.
        std::ofstream(folder / name) << "{";
        if (std::string_view(name) != ".settings.json.tmp-fresh1") {
            fs::last_write_time(folder / name, old);
        }
    }
    // The start removes a temporary file when both its name belongs to these settings and its age
    // shows that no write is still using it. Five minutes is old enough; the file made a moment
    // ago stays.
    Restart();
    EXPECT_EQ(engine::Settings().GetInt("Rateus"), 0);
    EXPECT_FALSE(fs::exists(folder / ".settings.json.tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(folder / ".settings.json.tmp-fresh1"));
    EXPECT_TRUE(fs::exists(folder / ".other.json.tmp-a1B2c3"));
}

TEST_F(Services, AFolderWhereTheStoredSettingsShouldBeIsSaidOnceAndNeverWrittenOver) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "on the writer thread" : "written on the frame");
        options.writeInBackground = background;
        Restart();
        const fs::path path = engine::Settings().Path();
        fs::create_directories(path);
        // Counts error lines of whatever text, so an unexpected message from a change, a flush or
        // the end of the run would also break the total below.
        const int before = Errors();
        Restart();
        // Changes in a frame, a flush, and the end of the run.
        engine::Settings().SetInt("TermsShown", 1);
        Frames(2);
        EXPECT_EQ(engine::Settings().GetInt("TermsShown"), 1);  // kept while the game runs
        engine::Settings().SetInt("Rateus", 1);
        engine::Settings().Save();
        Frames(2);
        Restart();
        // The value was held in memory alone, so it is gone after the restart.
        EXPECT_EQ(engine::Settings().GetInt("TermsShown"), 0);
        EXPECT_TRUE(fs::is_directory(path));
        // One line at each of the two starts, and nothing at the changes, the flush or the end.
        EXPECT_EQ(Errors() - before, 2);
        // This count is not taken relative to the start of the pass: two lines from the first pass
        // plus two from the second make 4.
        EXPECT_EQ(Errors("is a folder, not a file: the settings are kept only until the game ends"),
                  background ? 4 : 2);
        // Removing a directory this way works while it is empty; a file written into it would make
        // the call throw.
        fs::remove(path);
    }
}

TEST_F(Services, StoredSettingsOutsideThirtyTwoBitsOrUnreachableGiveTheDefaults) {
    const std::string path = engine::Settings().Path();
    // 2^40 fits in 64 bits but not in 32, 2^63 fits in 64 bits only without a sign, and the third
    // value is one below the smallest 32-bit number. None may be cut down to a wrong number that
    // looks valid.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"2^40", [&] { std::ofstream(path, std::ios::trunc) << R"({"Rateus": 1099511627776})"; }},
        {"2^63",
         [&] { std::ofstream(path, std::ios::trunc) << R"({"Rateus": 9223372036854775808})"; }},
        {"-2^31-1", [&] { std::ofstream(path, std::ios::trunc) << R"({"Rateus": -2147483649})"; }},
        // Asking whether a file exists throws for a link loop; reading must not.
        {"link loop",
         [&] {
             // A link cannot be created under a name that is in use, so the name is freed first.
             fs::remove(path);
             fs::create_symlink(path, path);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        make();
        const int before = Errors("cannot be read");
        Restart();
        EXPECT_EQ(engine::Settings().GetInt("Rateus", 5), 5);
        EXPECT_EQ(Errors("cannot be read") - before, 1);
        // This removes the link itself and does not follow it, so it also works for the loop. The
        // kept copies go as well, so that the next case starts from an empty place.
        fs::remove(path);
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            if (entry.path().string().starts_with(path + ".unreadable")) fs::remove(entry.path());
        }
    }
    std::ofstream(path, std::ios::trunc) << R"({"Rateus": -2147483648, "Other": 2147483647})";
    Restart();
    // The two ends of the 32-bit range are still valid and must load as they are.
    EXPECT_EQ(engine::Settings().GetInt("Rateus"), -2147483648);
    EXPECT_EQ(engine::Settings().GetInt("Other"), 2147483647);
}

TEST_F(Services, AStoredValueOutOfItsRangeReadsAsTheDefaultWithOneErrorLineUntilWrittenAgain) {
    const std::string path = engine::Settings().Path();
    std::ofstream(path, std::ios::trunc) << R"({"Volume": 250, "Quality": 1})";
    Restart();
    engine::StoredSettings& s = engine::Settings();
    auto percent = [](int v) { return v >= 0 && v <= 100; };
    // Three reads of the bad value return the default each time but log a single line, so code
    // that reads a setting every frame does not flood the log.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetValid("Volume", 80, percent, "a percentage"), 80);
    const std::uint64_t read = s.Version();
    EXPECT_EQ(Errors("\"Volume\" holds 250, not a percentage; using 80"), 1);
    // The bad value stays where it is: only a write replaces it.
    EXPECT_EQ(s.GetInt("Volume"), 250);
    // The default differs from the stored value, so the result shows that a valid value is
    // returned as stored. The missing key on the next line gives its default without an error
    // line.
    EXPECT_EQ(s.GetValid("Quality", 2, percent, "a percentage"), 1);
    EXPECT_EQ(s.GetValid("Never", 9, percent, "a percentage"), 9);
    EXPECT_EQ(s.Version(), read) << "reading changed nothing";

    // The version moves when a stored value really changes, so callers can compare versions to
    // learn whether to read again.
    s.SetInt("Volume", 40);
    EXPECT_GT(s.Version(), read);
    const std::uint64_t written = s.Version();
    s.SetInt("Volume", 40);
    EXPECT_EQ(s.Version(), written) << "the same value again is no change";
    EXPECT_EQ(s.GetValid("Volume", 80, percent, "a percentage"), 40);
    // A bad value written later is reported again, once.
    s.SetInt("Volume", -1);
    EXPECT_EQ(s.GetValid("Volume", 80, percent, "a percentage"), 80);
    EXPECT_EQ(s.GetValid("Volume", 80, percent, "a percentage"), 80);
    EXPECT_EQ(Errors("\"Volume\" holds -1"), 1);
    // Two lines in total, one for 250 and one for -1: the valid 40 in between logged nothing and
    // made the next bad value count as new.
    EXPECT_EQ(Errors("\"Volume\""), 2);
}

TEST(KeyCodes, EveryBindableKeyHasANameAndEscapeIsNeverBound) {
    namespace keys = engine::keys;
    struct Row {
        int code;
        const char* name;
        bool bindable;
    };
    // Three kinds of code are covered: named keys that can be bound, Escape, which has a name but
    // is refused, and codes without a name. The last kind, negative and very large numbers
    // included, gives an empty name and cannot be bound.
    for (const Row& r :
         {Row{keys::kA, "A", true}, Row{keys::kZ, "Z", true}, Row{keys::k1, "1", true},
          Row{keys::k0, "0", true}, Row{keys::kSpace, "SPACE", true}, Row{keys::kF12, "F12", true},
          Row{keys::kLeft, "LEFT", true}, Row{keys::kKeypadEnter, "KEYPAD ENTER", true},
          Row{keys::kEscape, "ESCAPE", false}, Row{0, "", false}, Row{3, "", false},
          Row{227, "", false}, Row{-5, "", false}, Row{100000, "", false}}) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(keys::Name(r.code), r.name);
        EXPECT_EQ(keys::Bindable(r.code), r.bindable);
    }
}

TEST_F(Services, TheLogFileIsARegularFileNeverALinkOrAPipe) {
    const fs::path folder = fs::path(Rt().GetPlatform().PersistentDataPath());
    const fs::path target = folder / "elsewhere.txt";
    std::ofstream(target) << "keep\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* error;
    };
    // Writing through the link would change a file somewhere else, and opening a pipe for writing
    // can block until something reads from it. SetFile has to refuse these and log the reason.
    const std::vector<Case> cases = {
        {"link", [&](const fs::path& p) { fs::create_symlink(target, p); },
         "it is a symbolic link"},
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "no log file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "no log file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = folder / (std::string(c.name) + ".log");
        c.make(log);
        // The pipe and the folder share one error text, so the count before is needed to see the
        // line of this case alone.
        const int before = Errors(c.error);
        engine::Log::SetFile(log.string());
        engine::Log::Info("a line that must not land elsewhere");
        engine::Log::SetFile("");
        EXPECT_EQ(Errors(c.error) - before, 1);
    }
    std::ifstream kept(target);
    // The link's target still holds its first text, so the log line was not written through it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep\n");

    const fs::path plain = folder / "plain.log";
    engine::Log::SetFile(plain.string());
    // The escape byte is written out as the four characters \x1b, so showing the log in a terminal
    // does not trigger the control sequence.
    engine::Log::Info("one \x1b[2J line");
    engine::Log::SetFile("");
    std::ifstream written(plain);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              "info: one \\x1b[2J line\n");
}

TEST_F(Services, TheLogCaptureStopsGrowingAtItsLimitAndSaysSo) {
    // A content error in a per-frame hook logs every frame; a long headless run keeps its log
    // for the dump, so the capture must not grow with the run.
    engine::Log::StartCapture();
    const std::size_t limit = engine::Log::kMaxCaptured;
    // Lines that differ (a frame number in each), then one repeated past the limit.
    for (std::size_t i = 0; i < limit + 500; ++i) {
        engine::Log::Error("error in frame " + std::to_string(i));
    }
    // These arrive after the capture is full: they must add neither lines nor a second notice.
    for (int i = 0; i < 500; ++i) engine::Log::Error("the same error again");
    const auto& kept = engine::Log::Captured();
    // The limit counts ordinary lines; the extra entry is the notice that the capture is full. It
    // has level Error, so a count of errors includes it.
    ASSERT_EQ(kept.size(), limit + 1);
    EXPECT_EQ(kept[limit - 1].text, "error in frame " + std::to_string(limit - 1));
    EXPECT_EQ(kept[limit].level, engine::LogLevel::Error);
    EXPECT_EQ(kept[limit].text, "log capture full: later lines are not kept in memory");
    engine::Log::StartCapture();
    engine::Log::Info("after a fresh start");
    // A new capture drops the old lines and the notice, and has room again.
    ASSERT_EQ(engine::Log::Captured().size(), 1u);
}

TEST_F(Services, AxesAreHeldToTheirRangeAndNeverNaN) {
    struct Case {
        const char* axis;
        float set;
        float read;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Ordinary axes are held to -1 to 1. The mouse axes get a wider limit, so 12.5 passes
    // unchanged while huge or infinite values stop at the bound. NaN has no nearest bound and
    // becomes 0.
    const std::vector<Case> cases = {
        {"ArmBase", 0.5f, 0.5f},
        {"ArmBase", 3e38f, 1.0f},
        {"ArmBase", -inf, -1.0f},
        {"ArmBase", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"Mouse X", 12.5f, 12.5f},
        {"Mouse X", 3e38f, engine::VirtualInput::kMaxPointerAxis},
        {"Mouse Y", -inf, -engine::VirtualInput::kMaxPointerAxis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.set));
        Rt().Input().SetAxis(c.axis, c.set);
        EXPECT_EQ(Rt().Input().GetAxis(c.axis), c.read);
    }
    Rt().Input().SetPointerPosition({std::numeric_limits<float>::quiet_NaN(), 3e38f});
    // The coordinates are handled separately: NaN in x gives 0 there and does not affect y, which
    // stops at its limit.
    EXPECT_EQ(Rt().Input().PointerPosition().x, 0.0f);
    EXPECT_EQ(Rt().Input().PointerPosition().y, engine::VirtualInput::kMaxPointerPosition);
}

TEST_F(Services, TweensEaseOutInScaledTime) {
    engine::SceneObject& o = Rt().CreateObject("o");
    engine::Tween::MoveTo(o, {10, 0, 0}, 1.0f);
    engine::Tween::RotateTo(o, {0, 90, 0}, 1.0f);
    Frames(9);  // 0.15 s: ease-out is already past half way
    // A linear move would be at 1.5 after 0.15 s, so a value above 5 can come only from a curve
    // that starts fast.
    EXPECT_GT(o.Position().x, 5.0f);
    EXPECT_LT(o.Position().x, 10.0f);
    Rt().SetTimeScale(0.0f);
    const float held = o.Position().x;
    Frames(30);
    EXPECT_EQ(o.Position().x, held);
    Rt().SetTimeScale(1.0f);
    // Another second of scaled time takes the total to 1.15 s, past the end of both tweens, which
    // then leave the list by themselves.
    Frames(60);
    EXPECT_FLOAT_EQ(o.Position().x, 10.0f);
    EXPECT_NEAR(o.EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(Rt().Tweens().Count(), 0u);
}

TEST_F(Services, TimeScaleStaysWithinZeroToAHundredAndRefusesNaN) {
    struct Case {
        float set;
        float read;
    };
    const std::vector<Case> cases = {
        {2.5f, 2.5f},
        {1e30f, 100.0f},
        {std::numeric_limits<float>::infinity(), 100.0f},
        {-3.0f, 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // Gives the scale a known value first. NaN is refused and leaves the scale as it was, so
        // the 0 it reads is the one set here; the infinite case starts from 1 and has to move to
        // 100.
        Rt().SetTimeScale(c.read == 0.0f ? 0.0f : 1.0f);
        Rt().SetTimeScale(c.set);
        EXPECT_EQ(Rt().TimeScale(), c.read);
    }
    // Of the six cases only NaN logs an error; values beyond the range are clamped without a
    // message.
    EXPECT_EQ(engine::Log::CountCaptured(engine::LogLevel::Error, "time scale not changed"), 1);
    Rt().SetTimeScale(1.0f);
}

class StepCounter : public engine::Component {
public:
    int steps = 0;
    void OnFixedUpdate() override { ++steps; }
};

TEST_F(Services, AFrameRunsABoundedNumberOfFixedStepsAtAnyTimeScale) {
    auto& counter = Rt().CreateObject("c").AddComponent<StepCounter>();
    // One frame runs first so that the new component is already taking part when its steps are
    // counted.
    Frames(1);
    struct Case {
        float scale;
        float frame;
        int steps;
    };
    // A fixed step is 0.02 s, so 0.1 s gives 5 steps and 100 / 60 = 1.67 s gives 83. A full second
    // at scale 100 would need 5000 and is cut to 100. A frame time that is not finite runs none.
    const std::vector<Case> cases = {
        {1.0f, 0.1f, 5},
        {100.0f, 1.0f / 60.0f, 83},
        {100.0f, 1.0f, 100},
        {1e30f, 1.0f, 100},
        {1.0f, std::numeric_limits<float>::infinity(), 0},
        {1.0f, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Rt().SetTimeScale(c.scale);
        counter.steps = 0;
        Rt().Frame(c.frame);
        // Time left over from one frame carries into the next, so the count may be off by one.
        EXPECT_NEAR(counter.steps, c.steps, 1);
        // The clock adds up frame times, so a single infinite or NaN one let through would spoil
        // it for the rest of the run.
        EXPECT_TRUE(std::isfinite(Rt().TimeSinceStart()));
    }
    Rt().SetTimeScale(1.0f);
    // The frames at the cap dropped what they could not run: the next frame runs as usual.
    counter.steps = 0;
    Rt().Frame(0.1f);
    // Had the thousands of steps left over been kept, this frame would have run up to the limit of
    // 100.
    EXPECT_NEAR(counter.steps, 5, 1);
}

TEST_F(Services, SoundPlaysForItsClipLengthOnTheRealClock) {
    auto& s = Rt().CreateObject("s").AddComponent<engine::SoundSource>();
    s.clip = engine::AudioClip::Silent("beep", 0.5f);
    s.Play();
    Rt().SetTimeScale(0.0f);  // the real clock still runs
    // Twenty frames are 0.33 s, inside the 0.5 s clip; the twelve after them bring it to 0.53 s,
    // past its end.
    Frames(20);
    EXPECT_TRUE(s.IsPlaying());
    Frames(12);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    // Stop takes effect at once, with no frame in between, also on a source that has played to its
    // end before.
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(Services, OnlyWebAndStoreAddressesAreOpened) {
    engine::Platform& p = Rt().GetPlatform();
    struct Case {
        const char* address;
        bool opened;
    };
    // An accepted scheme is not enough: an address with spaces and a semicolon is refused, and so
    // is one with nothing after the scheme. Text that starts with dashes could be taken for an
    // option by a program it is passed to.
    for (const Case& c :
         {Case{"https://example.org/privacy", true}, Case{"http://example.org", true},
          Case{"store://details?id=io.carfactory.game", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"https://a.org/x; rm -rf ~", false},
          Case{"--help", false}, Case{"https://", false}}) {
        EXPECT_EQ(p.OpenAddress(c.address), c.opened) << c.address;
    }
    // Refused addresses are not recorded, so the three accepted ones make up the whole list.
    EXPECT_EQ(p.OpenedAddresses().size(), 3u);
    EXPECT_EQ(p.StorePageAddress(), "store://details?id=io.carfactory.game");
}

}  // namespace
