#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Object.h"
#include "engine/scene/Runtime.h"

namespace bot {

class WeldingPlayer;
class DialogsPlayer;
class TouchScreen;

/// Plays the game as a player would: it looks at the scene and answers through the on-screen
/// controls, never by calling game code. Each area of the game is played by an AreaPlayer of
/// its own; this class only dispatches, and owns the hands every player acts with: the direct
/// hands (the virtual input's axes, presses and clicks by object path; fast, allocation-free)
/// or the touch hands (pointer presses at screen positions alone, through the screen's hit
/// test, so what is not on screen cannot be used).
///
/// Adding an area (a station, a dialog, a menu):
/// 1. Write `bot/<Area>Player.h` and `.cpp` with a class derived from AreaPlayer.
/// 2. In its Bind, find what it plays once (FindComponents, FindPath, ...) and keep weak
///    references (engine::Ref) and precomputed object paths; return false when the scene has
///    nothing for it.
/// 3. In its Play, read only the cached references and their fields, and act through the
///    Hands it is given, on the controls it bound (ControlRef, StickAxis): push sticks, hold
///    and click buttons, move sliders, pick colours. Never write the virtual input or call
///    engine::UiEvents yourself. No hierarchy scans, no dynamic_cast over components, no
///    allocation.
///    Return false once a cached reference has gone absent or what it names has moved on
///    (control handed to another machine), and it is bound again before the next frame.
/// 4. Add one line to the constructor in `bot/Autoplay.cpp`, `Add<YourPlayer>();`, and add
///    the .cpp to `bot/CMakeLists.txt`. Players run in the order they are added.
/// 5. Give it a test in `tests/bot/` that finishes the area through the bot alone, and keep
///    `bench/bot` at zero allocations per frame.
class Autoplay {
public:
    /// Creates the players of every area the bot knows, acting with the direct hands.
    Autoplay();
    /// The same players acting with the touch hands on `screen`, which must outlive the bot.
    explicit Autoplay(TouchScreen& screen);
    /// The same players acting with hands of the caller's own (a test's game controller).
    explicit Autoplay(std::unique_ptr<Hands> hands);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    /// Decides this frame's acts and makes them; runs before each frame, after any input
    /// script. Binds the players when the scene was loaded or changed since the last call.
    /// Does nothing more once the bot has given up.
    void BeforeFrame(engine::Runtime& rt);

    /// Takes the bot's hands off, as a player letting go of the screen: its players let go of
    /// what they hold, and the hands let go of every stick and button. Another hand (a person,
    /// the soft-lock hunt's random touch) can then play on from where the bot stopped.
    void LetGo(engine::Runtime& rt);

    /// Why the bot gave up (only the touch hands do: what they needed was not on screen), or
    /// empty while it plays on.
    const std::string& Failure() const { return hands_->Failure(); }
    bool Failed() const { return !Failure().empty(); }
    /// The hands the players act with.
    Hands& GetHands() { return *hands_; }

    /// Weld points the bot has held the weld button on until they went away.
    int WeldsSeen() const;
    /// The player of the level dialogs.
    const DialogsPlayer& Dialogs() const;
    /// Times the players were bound (once per scene, and once per change): for tests.
    std::uint64_t Binds() const { return binds_; }

private:
    /// What identifies the loaded scene cheaply: a load replaces every root object, and
    /// objects' handles are never reused.
    struct SceneStamp {
        const engine::Runtime* runtime = nullptr;
        int buildIndex = -1;
        std::size_t roots = 0;
        engine::Handle lastRoot{};
        bool operator==(const SceneStamp&) const = default;
    };
    static SceneStamp StampOf(const engine::Runtime& rt);

    template <class T>
    T& Add() {
        auto player = std::make_unique<T>();
        T& ref = *player;
        slots_.push_back({std::move(player)});
        return ref;
    }
    void BindAll(engine::Runtime& rt);

    struct Slot {
        std::unique_ptr<AreaPlayer> player;
        /// Bind found something to play in this scene.
        bool bound = false;
        /// Play reported its lookups stale: bind again before the next frame.
        bool stale = false;
    };
    void AddPlayers();

    std::unique_ptr<Hands> hands_;
    std::vector<Slot> slots_;
    SceneStamp stamp_;
    std::uint64_t binds_ = 0;
    WeldingPlayer* welding_ = nullptr;
    DialogsPlayer* dialogs_ = nullptr;
};

}  // namespace bot
