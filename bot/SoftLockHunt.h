#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace bot {

/// One station of the soft-lock hunt: a scene, the level selected for it, and how long each
/// part of a run may last.
struct HuntStation {
    /// "Level0" to "Level6" (the gameplay scene), "WeldingStation", "Mission".
    const char* name;
    const char* scene;
    /// The selected level index the scene is loaded with (-1: none, as for the mission).
    int level;
    /// Most frames the bot plays before the touch, so that the touch starts deep in the
    /// station too (mid-weld, mid-dip, a part on the hook); about what it needs to finish.
    int leadFrames;
    /// Most frames of random touch before the bot takes over.
    int randomFrames;
    /// Frames the bot is given to finish from wherever the random touch left the station;
    /// about three times what it needs from the start.
    int botFrames;
};

/// The stations the hunt plays, in build order.
std::span<const HuntStation> HuntStations();
/// The station of that name, or null.
const HuntStation* FindHuntStation(std::string_view name);

/// Which bot takes over from the touch: the direct one (axes and clicks by path) or the touch
/// bot (finger presses at screen positions alone, so what is not on screen it cannot use).
enum class HuntBot { Direct, Touch };

/// How one seed went.
struct HuntResult {
    bool finished = false;
    /// Frames the bot played before the touch.
    int leadFrames = 0;
    /// The random touch finished the station by itself.
    bool finishedByTouch = false;
    int touchFrames = 0;
    /// Frames the bot took to finish (or its whole budget, unfinished).
    int botFrames = 0;
    /// Why the touch bot gave up (what it needed was not on screen), or empty.
    std::string botFailure;
    std::uint64_t presses = 0;
    /// Where the station stood when the touch handed over to the bot.
    std::string handover;
    /// What a player needed to see at the handover to go on and the screen did not show
    /// (HiddenGoal); a player is stuck there even where the bot, which reads the scene, is not.
    std::string hiddenGoal;
    /// What the station looked like at the end: scene, objective, progress, dialogs.
    std::string state;
};

/// Loads `station` in `rt` (its build order registered, its data folder fresh or not); lets the
/// bot play a seeded number of frames (none for a third of the seeds) and take its hands off;
/// plays it with seeded random touch (bot::RandomTouch) for a seeded number of frames, lifts
/// the fingers and hands over to a new bot (bot::Autoplay), which must bring the station to its
/// end: the appreciation dialog of the gameplay scene and the welding station, the
/// appreciation panel of the mission. The touch never presses what leaves the station (home,
/// give up), so whatever it does, a player could still finish from there.
/// With `trace`, writes each press and, every few seconds of the bot's play, where the station
/// stands.
HuntResult HuntSeed(engine::Runtime& rt, const HuntStation& station, std::uint64_t seed,
                    std::ostream* trace = nullptr, HuntBot bot = HuntBot::Direct);

/// What the player must find to go on that nothing on screen shows, or empty: a weld point
/// waiting to be welded with its marker hidden while the weld button (shown while the torch
/// touches it) is not.
std::string HiddenGoal(engine::Runtime& rt);

/// Whether the station shows its end.
bool StationFinished(engine::Runtime& rt, const HuntStation& station);
/// One line on where the station stands, for a seed's report.
std::string DescribeStation(engine::Runtime& rt);

}  // namespace bot
