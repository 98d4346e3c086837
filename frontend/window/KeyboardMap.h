#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/input/KeyLegend.h"
#include "engine/scene/Runtime.h"

namespace engine {
class StoredSettings;
}

namespace frontend {

/// The desktop player's keys, fed into virtual input before each frame. Keys share buttons
/// and axes with the on-screen controls: letting go of a key hands its axis back to the
/// joystick that drives it (or to 0) and its button back to the on-screen button.
class KeyboardMap {
public:
    /// A key that holds a virtual-input button.
    struct ButtonKey {
        int scancode;
        std::string button;
    };
    /// Two keys that push a virtual-input axis to -1 and +1.
    struct AxisKeys {
        int negative;
        int positive;
        std::string axis;
    };

    /// The default mapping: Space welds, P or Return paints, Escape, WASD for the first arm
    /// joystick, the arrows for the second, IJKL for the lifter. While a car controller has
    /// control, WASD and the arrows drive instead: A and Left steer left, D and Right steer
    /// right, W and Up accelerate, S and Down brake.
    KeyboardMap();
    /// The keys of the player's bindings (content::KeyActions) as the stored settings hold
    /// them; PAINT keeps Return and the keypad's Enter besides while no binding takes them, and
    /// the drive keys are the arm keys: left and right steer, up accelerates, down brakes.
    /// Nothing changes (and nothing is made) while the bindings stay as they were; keys held
    /// through a change act as their new bindings say from the next Apply.
    void Bind(engine::StoredSettings& settings);

    /// A key went down or up (scancodes as the window reports them).
    void KeyChanged(int scancode, bool down);
    /// Lets go of every key (the window lost focus).
    void ReleaseAll() {
        down_.clear();
        taps_.clear();
    }
    /// Writes the buttons and axes whose keys changed or are held; the first time, and after
    /// the bindings change, it names the keys in the virtual input's legend too.
    void Apply(engine::Runtime& rt);
    /// Names every key in `legend`, by what it holds or pushes.
    void Publish(engine::KeyLegend& legend) const;

    const std::vector<ButtonKey>& Buttons() const { return buttons_; }
    const std::vector<AxisKeys>& Axes() const { return axes_; }
    const std::vector<ButtonKey>& DriveKeys() const { return driveKeys_; }

    /// Whether a key holds `button` as of the last Apply (the pad, applied after the keys,
    /// hands a button it lets go back to them).
    bool HoldsButton(const std::string& button) const {
        const auto it = lastButtons_.find(button);
        return it != lastButtons_.end() && it->second;
    }
    /// What the on-screen controls hold right now, so that a key or a pad let go does not
    /// cancel them: an input button pressed by the pointer, a joystick's axis off centre.
    static bool OnScreenButtonHolds(engine::Runtime& rt, const std::string& button);
    static float OnScreenAxis(engine::Runtime& rt, const std::string& axis);

private:
    // The mapping from each action's key (the defaults when `settings` is null).
    void Build(engine::StoredSettings* settings);
    bool IsDown(int scancode) const { return down_.count(scancode) != 0; }
    bool IsDriveKey(int scancode) const;

    std::vector<int> bound_;  // each action's key as last built
    std::vector<ButtonKey> buttons_;
    std::vector<AxisKeys> axes_;
    std::vector<ButtonKey> driveKeys_;
    bool legendStale_ = true;  // the bindings changed since the legend was written
    std::set<int> down_;
    std::set<int> taps_;  // went down since the last Apply, held or not
    std::map<std::string, bool> lastButtons_;
    std::map<std::string, std::pair<bool, bool>> frameButtons_;  // held, tapped; reused
    std::map<std::string, float> lastAxes_;
};

}  // namespace frontend
