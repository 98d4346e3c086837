#pragma once

#include <array>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"

namespace content {

/// Object paths and the stored setting of the controls overlay.
namespace controls_help {
inline constexpr const char* kPanel = "Dialogs/ControlsHelp";
inline constexpr const char* kTitle = "Dialogs/ControlsHelp/Title";
inline constexpr const char* kDone = "Dialogs/ControlsHelp/Done";
/// The pause dialog's entry that shows it again.
inline constexpr const char* kPauseEntry = "Dialogs/PauseDialog/Controls";
/// Row `n` (0 first) of the table: "Dialogs/ControlsHelp/Row<n>/Control", "/Keys", "/Pad",
/// "/Does".
inline constexpr const char* kRowPrefix = "Dialogs/ControlsHelp/Row";
/// Rows the overlay has room for.
inline constexpr int kRows = 14;
/// Stored setting of our own: bit n set once station n (a level index) showed its overlay.
inline constexpr std::string_view kSeenKey = "ControlsSeen";
}  // namespace controls_help

/// The controls overlay of a station: a table of what each on-screen stick and button does
/// there, the keys bound to it (as the window's key map has them) and the pad's control, with
/// the lifter's travel named as it looks from the camera now. A tap anywhere, GOT IT, Escape or
/// a key that plays (WELD, PAINT, a stick's key, a pedal) hides it; it pauses nothing.
class ControlsHelp : public engine::Component {
public:
    struct Row {
        engine::Ref<engine::TextLabel> control;
        engine::Ref<engine::TextLabel> keys;
        engine::Ref<engine::TextLabel> pad;
        engine::Ref<engine::TextLabel> does;
    };
    engine::Ref<engine::TextLabel> title;
    std::array<Row, controls_help::kRows> rows;

    /// Shows the controls of station `station` (a level index, 0 to 6).
    void Show(int station);
    /// Shows the controls of the level being played (the pause dialog's CONTROLS).
    void ShowForLevel();
    /// Hides the overlay (GOT IT).
    void Hide();
    /// The station it shows, -1 while hidden.
    int Station() const { return Owner().ActiveSelf() ? station_ : -1; }

protected:
    void OnUpdate() override;

private:
    void NameTravel();
    void FillKeys();

    int station_ = -1;
    std::uint64_t shownAt_ = 0;
    std::uint64_t legendVersion_ = 0;
    std::array<float, 8> axesBefore_{};
    std::array<int, 4> travelRow_{-1, -1, -1, -1};  // up, down, left, right
    std::array<const char*, 4> travelNamed_{};
};

/// Shows the controls overlay when a station plays for the first time, in runs that ask for it
/// (RuntimeOptions::controlsOnFirstPlay: a player at the window), and keeps which stations
/// have shown it in the stored settings.
class ControlsOnFirstPlay : public engine::Component {
public:
    engine::Ref<ControlsHelp> help;

protected:
    void OnStart() override;
};

/// Builds the overlay, hidden, on the level dialogs' canvas, and the one component that shows
/// it on a station's first play; returns the overlay for the pause dialog's CONTROLS.
ControlsHelp& BuildControlsHelp(engine::Runtime& rt, engine::SceneObject& canvas,
                                engine::SceneObject& managerObject);

}  // namespace content
