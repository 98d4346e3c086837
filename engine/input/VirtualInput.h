#pragma once

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "engine/input/KeyLegend.h"
#include "engine/math/Math.h"

namespace engine {

/// Told of each change a source makes to the raw input while it watches (the window's
/// session recorder): the value set, once held to its range.
class InputWatcher {
public:
    virtual ~InputWatcher() = default;
    virtual void ButtonSet(std::string_view name, bool down) = 0;
    virtual void AxisSet(std::string_view name, float value) = 0;
    virtual void PointerSet(Vec2 position) = 0;
};

/// Named axes and buttons fed by on-screen controls, the keyboard mapping of the window,
/// input scripts and the bot. Sources set raw state at any time; BeginFrame (run by the frame
/// loop before the per-frame hooks) turns it into held / pressed / released for the frame.
class VirtualInput {
public:
    /// Button names with a fixed meaning.
    static constexpr std::string_view kPointerButton = "Pointer";
    static constexpr std::string_view kEscape = "Escape";
    /// Axes of the pointer's movement since the last frame, in units of kPointerAxisPerPixel.
    static constexpr std::string_view kPointerX = "Mouse X";
    static constexpr std::string_view kPointerY = "Mouse Y";
    /// Pointer-axis units per pixel of movement: a drag across a 1280-pixel screen is 128.
    static constexpr float kPointerAxisPerPixel = 0.1f;
    /// Largest pointer-axis value, a sweep across a 10000-pixel screen in one frame; other axes
    /// run from -1 to 1.
    static constexpr float kMaxPointerAxis = 1000.0f;
    /// Pointer positions are held to +-this many pixels.
    static constexpr float kMaxPointerPosition = 1.0e6f;

    // Sources.
    void SetButton(std::string_view name, bool down);
    /// Sets an axis, held to -1..1 (the pointer axes to +-kMaxPointerAxis); a value that is not
    /// a number reads as 0, so no source can make what follows the axis non-finite.
    void SetAxis(std::string_view name, float value);
    /// Sets the pointer position, each coordinate held to +-kMaxPointerPosition (NaN reads 0).
    void SetPointerPosition(const Vec2& position);
    /// A keyboard key went down (engine::keys codes) while a screen waits for one (a key
    /// binding being chosen): the window, or a replayed session, hands it over here.
    void TypeKey(int code);
    /// A screen waits for a key of its own (a key binding being chosen): while it does, the
    /// window hands every key to it alone, not to the focus or the key map.
    void WaitForKey(bool waiting) { keyWanted_ = waiting; }
    bool KeyWanted() const { return keyWanted_; }
    /// Releases every button and zeroes every axis (focus lost, scene reset).
    void ReleaseAll();
    /// Tells `watcher` of each change the sources make from now on (not of ReleaseAll); null
    /// stops it. The caller keeps it alive while it watches.
    void Watch(InputWatcher* watcher) { watcher_ = watcher; }
    InputWatcher* Watcher() const { return watcher_; }

    /// Latches this frame's edges.
    void BeginFrame();

    /// The names of the keys that feed the buttons and axes, as the window's key map has them.
    KeyLegend& Legend() { return legend_; }
    const KeyLegend& Legend() const { return legend_; }

    // Readers.
    /// Down in this frame.
    bool GetButton(std::string_view name) const;
    /// Went down in this frame.
    bool GetButtonDown(std::string_view name) const;
    /// Went up in this frame.
    bool GetButtonUp(std::string_view name) const;
    /// Current value of an axis (0 when never set).
    float GetAxis(std::string_view name) const;
    Vec2 PointerPosition() const { return pointer_; }
    bool PointerHeld() const { return GetButton(kPointerButton); }
    bool PointerPressed() const { return GetButtonDown(kPointerButton); }
    bool PointerReleased() const { return GetButtonUp(kPointerButton); }
    bool EscapePressed() const { return GetButtonDown(kEscape); }
    /// The first key that went down since the last frame began, 0 for none.
    int KeyTyped() const { return keyTyped_; }

private:
    KeyLegend legend_;
    // Values by name: the first names, short ones, in slots held in place (a name met for the
    // first time on a frame of play costs no allocation, and a handful of names is searched
    // faster in a row than in a tree); further or longer names in a map.
    template <class V>
    class Names {
    public:
        V* Find(std::string_view name) {
            for (std::size_t i = 0; i < count_; ++i) {
                Slot& s = slots_[i];
                // An empty view may hold no pointer at all, which memcmp must not be given.
                if (s.size == name.size() &&
                    (name.empty() || std::memcmp(s.name, name.data(), name.size()) == 0)) {
                    return &s.value;
                }
            }
            if (overflow_.empty()) return nullptr;
            auto it = overflow_.find(name);
            return it == overflow_.end() ? nullptr : &it->second;
        }
        const V* Find(std::string_view name) const { return const_cast<Names*>(this)->Find(name); }
        V& FindOrAdd(std::string_view name) {
            if (V* v = Find(name)) return *v;
            if (count_ < slots_.size() && name.size() <= kNameRoom) {
                Slot& s = slots_[count_++];
                if (!name.empty()) std::memcpy(s.name, name.data(), name.size());
                s.size = static_cast<unsigned char>(name.size());
                s.value = V{};
                return s.value;
            }
            return overflow_.emplace(std::string(name), V{}).first->second;
        }
        template <class Fn>
        void ForEach(Fn&& fn) {
            for (std::size_t i = 0; i < count_; ++i) fn(slots_[i].value);
            for (auto& [name, v] : overflow_) fn(v);
        }

    private:
        static constexpr std::size_t kNameRoom = 31;
        struct Slot {
            char name[kNameRoom];
            unsigned char size;
            V value;
        };
        std::array<Slot, 32> slots_{};
        std::size_t count_ = 0;
        std::map<std::string, V, std::less<>> overflow_;
    };

    struct Button {
        bool raw = false;
        bool held = false;
        bool pressed = false;
        bool released = false;
        // A press and release between two frames still counts as one press and one release.
        bool pressedSinceFrame = false;
    };
    Names<Button> buttons_;
    Names<float> axes_;
    Vec2 pointer_{0, 0};
    InputWatcher* watcher_ = nullptr;
    int keyPending_ = 0;
    int keyTyped_ = 0;
    bool keyWanted_ = false;
};

/// The current runtime's virtual input.
class Input {
public:
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static float GetAxis(std::string_view name);
    static Vec2 PointerPosition();
    static bool PointerHeld();
    static bool PointerPressed();
    static bool PointerReleased();
    static bool EscapePressed();
};

}  // namespace engine
