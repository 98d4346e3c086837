#include <array>

#include "content/PlaceholderLevel.h"
#include "content/stations/Station.h"

namespace content::stations {
namespace {

struct Placeholder {
    const char* station;
    int firstObjective;
};

// Rows go by level index, in the order of kStationBuilders; a row left out would still compile,
// with a null station name at the end.
constexpr std::array<Placeholder, kStationCount> kPlaceholders = {{
    {"welding and primer dip", 0},
    {"doors and bonnet", 3},
    {"paint shop", 6},
    {"windscreen and bumpers", 7},
    {"tyres", 10},
    {"engine test bench", 14},
    {"test drive", 15},
}};

}  // namespace

game::LevelManager& BuildPlaceholderStation(StationSite& site) {
    auto& level = site.levelObject.AddComponent<PlaceholderLevel>();
    // A negative level casts to a huge index, so at() throws for it just as for 7 and above.
    const Placeholder& p = kPlaceholders.at(static_cast<std::size_t>(site.level));
    level.station = p.station;
    level.firstObjective = p.firstObjective;
    level.carState = CarState(site.level);
    return level;
}

}  // namespace content::stations
