/*
 * Turns fixed tables of controls into the text of an overlay and decides when that overlay comes
 * and goes. Show picks a station's rows through RowsOf and fills the title, control and pad cells;
 * FillKeys writes the key names from the current key map, and NameTravel words the lifter's travel
 * from the camera. OnUpdate refreshes both, then hides the overlay on a fresh press. The frame
 * number and axis values stored by Show are what OnUpdate measures freshness against.
 * BuildControlsHelp lays out the panel once, and ControlsOnFirstPlay opens it once per station,
 * remembered as a bit in the stored settings.
 */
#include "content/ControlsHelp.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/GameplayScreen.h"
#include "engine/input/KeyLegend.h"
#include "engine/input/VirtualInput.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/ScreenFocus.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "packages/vehicle/DrivingButton.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec2;
using Way = engine::KeyLegend::Way;

// A key of the window's key map, by what it does: the `nth` key (0 the first) of a
// virtual-input button, or of an axis pushed one way.
struct KeyRef {
    // Null marks an unused slot, which KeysText skips; rows with one key or none leave their slots
    // this way.
    const char* input = nullptr;
    Way way = Way::Button;
    // Lets one row list two keys bound to the same button, as kDrive does with 0 and 1.
    int nth = 0;
};

// The keys' names ("A / D"), as the window's key map binds them now; empty in a run with no
// window, which has no keys.
std::string KeysText(const engine::KeyLegend& legend, const KeyRef& a, const KeyRef& b) {
    // Slots without a bound key add neither a name nor a separator, so one bound key out of two
    // reads "A" and not "A / ".
    std::string text;
    for (const KeyRef* k : {&a, &b}) {
        if (k->input == nullptr) continue;
        const std::string_view name = legend.Key(k->input, k->way, k->nth);
        if (name.empty()) continue;
        if (!text.empty()) text += " / ";
        text += name;
    }
    return text;
}

// What the lifter's travel stick does, pushed each way: filled from the camera.
enum Travel { kNotTravel = -1, kTravelUp, kTravelDown, kTravelLeft, kTravelRight };

// The tables of these live for the whole run, so RowsOf can hand out pointers into them.
struct HelpRow {
    const char* control;
    KeyRef keys[2];
    // Show assigns control and pad without a null check, so a row with no pad control needs an
    // empty string here, not null.
    const char* pad;
    const char* does;  // null for a travel row, named from the camera
    Travel travel = kNotTravel;
};

// Keys are listed in the order the control's name gives the directions: left is the negative way
// and comes first, while up is the positive way and comes first.
const HelpRow kArm[] = {
    {"Left stick, left / right",
     {{axes::kArmBase, Way::Negative}, {axes::kArmBase, Way::Positive}},
     "left stick",
     "turns the arm on its base"},
    {"Left stick, up / down",
     {{axes::kFirstArm, Way::Positive}, {axes::kFirstArm, Way::Negative}},
     "left stick",
     "tilts the arm's first joint"},
    {"Right stick, left / right",
     {{axes::kThirdArm, Way::Negative}, {axes::kThirdArm, Way::Positive}},
     "right stick",
     "turns the tool on the wrist"},
    {"Right stick, up / down",
     {{axes::kSecondArm, Way::Positive}, {axes::kSecondArm, Way::Negative}},
     "right stick",
     "tilts the arm's second joint"},
};
const HelpRow kWeld[] = {
    {"WELD, held", {{"Fire1", Way::Button}}, "right trigger", "welds the glowing point it touches"},
};
// Turning and hoisting read the same from any side, so both ways share a row. Travel depends on
// where the camera stands, so each of its four ways has its own row with a null text and a Travel
// value, which NameTravel fills.
const HelpRow kLifter[] = {
    {"Lifter's left stick, left / right",
     {{axes::kLifterTurn, Way::Negative}, {axes::kLifterTurn, Way::Positive}},
     "left stick",
     "turns the lifter"},
    {"Lifter's left stick, up / down",
     {{axes::kLifterHoist, Way::Positive}, {axes::kLifterHoist, Way::Negative}},
     "left stick",
     "raises / lowers the hook"},
    {"Lifter's right stick, up",
     {{axes::kLifterTravelZ, Way::Positive}},
     "right stick",
     nullptr,
     kTravelUp},
    {"Lifter's right stick, down",
     {{axes::kLifterTravelZ, Way::Negative}},
     "right stick",
     nullptr,
     kTravelDown},
    {"Lifter's right stick, left",
     {{axes::kLifterTravelX, Way::Negative}},
     "right stick",
     nullptr,
     kTravelLeft},
    {"Lifter's right stick, right",
     {{axes::kLifterTravelX, Way::Positive}},
     "right stick",
     nullptr,
     kTravelRight},
};
// The colour field has no key: its empty braces leave both slots null and the keys cell blank.
const HelpRow kPaint[] = {
    {"Colour field", {}, "", "press or drag on it to pick the paint"},
    {"PAINT, held", {{"Fire2", Way::Button}}, "left trigger", "sprays the picked colour"},
};
const HelpRow kBench[] = {
    {"FUEL slider", {}, "left shoulder, held", "drag it to set the fuel"},
    {"AIR slider", {}, "right shoulder, held", "drag it to set the air"},
};
// The drive keys are the arm's: up accelerates, down brakes, left and right steer.
// The driving buttons' virtual-input buttons, which the drive keys hold.
const char* const kAccelerate = vehicle::kAccelerateButton.data();
// A KeyRef keeps just the pointer and loses the view's length, so these names must be
// null-terminated. They also have to be defined above kDrive, which copies them.
const char* const kBrake = vehicle::kBrakeButton.data();
const char* const kSteerLeft = vehicle::kSteerLeftButton.data();
const char* const kSteerRight = vehicle::kSteerRightButton.data();
const HelpRow kDrive[] = {
    {"Accelerator, held",
     {{kAccelerate, Way::Button, 0}, {kAccelerate, Way::Button, 1}},
     "right trigger",
     "drives on"},
    {"Brake, held",
     {{kBrake, Way::Button, 0}, {kBrake, Way::Button, 1}},
     "left trigger",
     "brakes; at a standstill it backs up"},
    {"Steer left / right",
     {{kSteerLeft, Way::Button}, {kSteerRight, Way::Button}},
     "left / right shoulder",
     "turns the front wheels"},
};
const HelpRow kCamera[] = {
    {"Drag on the screen", {}, "", "turns the camera round the work"},
};
const HelpRow kPause[] = {
    {"PAUSE", {{"Escape", Way::Button}}, "Start", "pauses the level"},
};

// Indexed by level index. The number of names sets kStations, the bound that Show and the
// first-play check test against, so a new station needs a name here and a case in RowsOf.
const char* const kStationNames[] = {
    "WELDING", "DOORS AND BONNET", "PAINT",     "WINDSCREEN AND BUMPERS",
    "TYRES",   "TEST BENCH",       "TEST DRIVE"};
constexpr int kStations = static_cast<int>(std::size(kStationNames));

// The rows of a station, in the order a player meets its controls.
std::vector<const HelpRow*> RowsOf(int station) {
    std::vector<const HelpRow*> rows;
    // Takes each table by reference to array, which keeps its length for the loop; a plain pointer
    // would lose it.
    const auto add = [&rows](const auto& table) {
        for (const HelpRow& r : table) rows.push_back(&r);
    };
    switch (station) {
        case 0:
            add(kArm);
            add(kWeld);
            add(kLifter);
            break;
        case 1:
            add(kArm);
            add(kLifter);
            break;
        case 2:
            add(kPaint);
            break;
        case 3:
        case 4:
            add(kLifter);
            break;
        case 5:
            add(kBench);
            break;
        case 6:
            add(kDrive);
            break;
        default:
            break;
    }
    // The drag row belongs to stations 0 to 4; the test bench and the test drive go straight from
    // their own rows to PAUSE.
    if (station >= 0 && station <= 4) add(kCamera);
    add(kPause);
    return rows;
}

// The virtual-input axes a key may push at a station: one going past half way hides the
// overlay, as a key pressed does.
constexpr std::array<const char*, 8> kPlayedAxes = {
    axes::kArmBase,    axes::kFirstArm,    axes::kSecondArm,     axes::kThirdArm,
    axes::kLifterTurn, axes::kLifterHoist, axes::kLifterTravelX, axes::kLifterTravelZ};

// Where a push moves the lifter, as the camera sees it: along its own right or forward.
const char* SeenFrom(const engine::SceneObject& camera, engine::Vec3 move) {
    // The larger of the two projections picks the wording, and a tie goes to left or right. With
    // the camera's right at (1, 0, 0) and its level forward at (0, 0, 1), a move of (0.6, 0, -0.8)
    // gives across 0.6 and away -0.8, so it reads "towards you".
    const engine::Vec3 right = camera.Right();
    engine::Vec3 ahead = camera.Forward();
    ahead.y = 0.0f;
    const float across = glm::dot(move, right);
    // A camera looking straight down has no level forward left; normalizing that would divide by
    // zero, so away becomes 0 and the move is named left or right.
    const float away = glm::length(ahead) > 1e-4f ? glm::dot(move, glm::normalize(ahead)) : 0.0f;
    if (std::abs(across) >= std::abs(away)) {
        return across >= 0.0f ? "moves the lifter to your right" : "moves the lifter to your left";
    }
    return away >= 0.0f ? "moves the lifter away from you" : "moves the lifter towards you";
}

engine::TextLabel& Cell(engine::Runtime& rt, SceneObject& row, const char* name, float x,
                        float width, float size) {
    // Placed at height 0; the caller then sets the offset's y for the header or the row.
    auto& l = AddControl<engine::TextLabel>(rt, row, name, {0.5f, 0.5f}, {x, 0}, {width, 30});
    l.fontSize = size;
    return l;
}

}  // namespace

void ControlsHelp::Show(int station) {
    // A station out of range is reported and leaves the overlay as it was, shown or hidden. The
    // check also guards the index into kStationNames.
    if (station < 0 || station >= kStations) {
        engine::ReportContentError(
            this, "Show",
            engine::ContentError("no controls for station " + std::to_string(station)));
        return;
    }
    station_ = station;
    if (engine::TextLabel* t = title.Get()) {
        t->text = std::string("CONTROLS: ") + kStationNames[station];
    }
    engine::Runtime& rt = GetRuntime();
    const std::vector<const HelpRow*> shown = RowsOf(station);
    // Forgets the last station's travel rows. Clearing the stored names as well makes NameTravel
    // write its text again, since the loop below blanks those cells.
    travelRow_.fill(-1);
    travelNamed_.fill(nullptr);
    // Goes through all the overlay's rows, not just the station's, so that rows left from a longer
    // station are blanked.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HelpRow* r = i < shown.size() ? shown[i] : nullptr;
        Row& row = rows[i];
        if (engine::TextLabel* c = row.control.Get()) c->text = r != nullptr ? r->control : "";

        if (engine::TextLabel* p = row.pad.Get()) p->text = r != nullptr ? r->pad : "";
        if (engine::TextLabel* d = row.does.Get()) {
            d->text = r != nullptr && r->does != nullptr ? r->does : "";
        }
        // kNotTravel is -1 and would index far outside the array once cast, so ordinary rows must
        // be kept out.
        if (r != nullptr && r->travel != kNotTravel) {
            travelRow_[static_cast<std::size_t>(r->travel)] = static_cast<int>(i);
        }
    }
    // Rows past the last one are left out of the table and reported. Welding has the longest list:
    // 4 arm, 1 weld, 6 lifter, 1 camera and 1 pause make 13, which fits in the 14 rows.
    if (shown.size() > rows.size()) {
        engine::ReportContentError(this, "Show", engine::ContentError("more controls than rows"));
    }
    // Needs station_, set above, because FillKeys gathers the rows from it again.
    FillKeys();
    const engine::VirtualInput& input = rt.Input();
    // Takes the axes as they stand now, so a stick already pushed when the overlay opens does not
    // count as a new push in OnUpdate.
    for (std::size_t a = 0; a < kPlayedAxes.size(); ++a) {
        axesBefore_[a] = input.GetAxis(kPlayedAxes[a]);
    }
    shownAt_ = rt.FrameCount();
    NameTravel();
    Owner().SetActive(true);
}

void ControlsHelp::FillKeys() {
    const engine::KeyLegend& legend = GetRuntime().Input().Legend();
    // Remembers the version these names came from; OnUpdate calls this again once the key map's
    // version differs.
    legendVersion_ = legend.Version();
    const std::vector<const HelpRow*> shown = RowsOf(station_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HelpRow* r = i < shown.size() ? shown[i] : nullptr;
        if (engine::TextLabel* k = rows[i].keys.Get()) {
            k->text = r != nullptr ? KeysText(legend, r->keys[0], r->keys[1]) : std::string();
        }
    }
}

void ControlsHelp::ShowForLevel() {
    const game::GamePlayManager* gp = game::GamePlayManager::Instance();
    if (gp == nullptr) {
        engine::ReportContentError(this, "ShowForLevel",
                                   engine::ContentError("no gameplay manager: no station"));
        return;
    }
    Show(gp->levelIndex);
}

void ControlsHelp::Hide() {
    Owner().SetActive(false);
}

void ControlsHelp::NameTravel() {
    // The four travel rows come together in kLifter, so testing two of them is enough to tell a
    // station without the lifter.
    if (travelRow_[kTravelUp] < 0 && travelRow_[kTravelLeft] < 0) return;
    const game::GamePlayManager* gp = game::GamePlayManager::Instance();
    if (gp == nullptr) return;
    const game::CraneLifterScript* lifter = gp->gpItems.chainLifter.Get();
    const game::MouseOrbitScript* camera = gp->gpItems.camera.Get();
    // Without a lifter or camera the travel cells stay blank, and the next update tries again.
    if (lifter == nullptr || camera == nullptr) return;
    // The lifter travels along its own forward and right (its travel stick's up and right).
    const SceneObject& lift = lifter->Owner();
    const SceneObject& eye = camera->Owner();
    // The order must match Travel: up, down, left, right.
    const std::array<const char*, 4> named = {
        SeenFrom(eye, lift.Forward()), SeenFrom(eye, -lift.Forward()), SeenFrom(eye, -lift.Right()),
        SeenFrom(eye, lift.Right())};
    for (std::size_t way = 0; way < named.size(); ++way) {
        const int i = travelRow_[way];
        // Compares the pointers to the wording, not the characters. A mismatch costs no more than
        // writing the same text again.
        if (i < 0 || named[way] == travelNamed_[way]) continue;
        travelNamed_[way] = named[way];
        if (engine::TextLabel* d = rows[static_cast<std::size_t>(i)].does.Get())
            d->text = named[way];
    }
}

void ControlsHelp::OnUpdate() {
    // The camera may turn under the overlay (a drag before it showed, a hand-over), and the
    // keys may be bound anew.
    NameTravel();
    if (GetRuntime().Input().Legend().Version() != legendVersion_) FillKeys();
    // Not in the frame it came up in: the press that brought it (CONTROLS) is not a dismissal.
    engine::Runtime& rt = GetRuntime();
    if (rt.FrameCount() == shownAt_) return;
    const engine::VirtualInput& input = rt.Input();
    bool dismissed = input.PointerPressed() || input.EscapePressed();
    for (std::string_view button :
         {std::string_view("Fire1"), std::string_view("Fire2"), vehicle::kAccelerateButton,
          vehicle::kBrakeButton, vehicle::kSteerLeftButton, vehicle::kSteerRightButton}) {
        dismissed = dismissed || input.GetButtonDown(button);
    }
    // Counts an axis in the frame it passes half way: 0.4 then 0.7 hides the overlay, while 0.8
    // then 0.9 does not. The old value is renewed for every axis, even once a dismissal is found.
    for (std::size_t a = 0; a < kPlayedAxes.size(); ++a) {
        const float now = input.GetAxis(kPlayedAxes[a]);
        dismissed = dismissed || (std::abs(now) > 0.5f && std::abs(axesBefore_[a]) <= 0.5f);
        axesBefore_[a] = now;
    }
    if (dismissed) Hide();
}

void ControlsOnFirstPlay::OnStart() {
    engine::Runtime& rt = GetRuntime();
    if (!rt.Options().controlsOnFirstPlay) return;
    const game::GamePlayManager* gp = game::GamePlayManager::Instance();
    ControlsHelp* overlay = help.Get();
    if (gp == nullptr || overlay == nullptr) return;
    const int station = gp->levelIndex;
    // Must come before the shifts below, as shifting by a negative count is undefined.
    if (station < 0 || station >= kStations) return;
    engine::StoredSettings& settings = rt.Settings();
    const int seen = settings.GetInt(controls_help::kSeenKey, 0);
    // One bit per station: a stored 5 means stations 0 and 2 have been seen. For station 1 the
    // test 5 & 2 gives 0, so 7 is stored and the overlay opens.
    if ((seen & (1 << station)) != 0) return;
    settings.SetInt(controls_help::kSeenKey, seen | (1 << station));
    overlay->Show(station);
}

ControlsHelp& BuildControlsHelp(engine::Runtime& rt, SceneObject& canvas,
                                SceneObject& managerObject) {
    // A full-screen panel like the dialogs', its card left of the medium rectangle's corner and
    // below the banner's strip: the pause dialog that opens it shows the rectangle.
    auto& group = AddControl<engine::PanelGroup>(rt, canvas, "ControlsHelp", {0.5f, 0.5f}, {0, 0},
                                                 {1280, 720});
    // The overlay's component sits on the panel's own object, so Show and Hide switch the whole
    // panel with it.
    SceneObject& o = group.Owner();
    AddVeil(rt, o, 0.75f).color = {0.05f, 0.06f, 0.09f, 0.75f};
    constexpr float kCardX = -145.0f;
    auto& card = AddControl<engine::Image>(rt, o, "Card", {0.5f, 0.5f}, {kCardX, 0}, {930, 600});
    card.color = {0.12f, 0.16f, 0.24f, 0.97f};
    card.panel = true;
    auto& help = o.AddComponent<ControlsHelp>();
    auto& heading =
        AddControl<engine::TextLabel>(rt, o, "Title", {0.5f, 0.5f}, {kCardX, 258}, {880, 48});
    heading.fontSize = 34.0f;
    help.title = &heading;

    // Columns: the control, its keys, the pad's, what it does.
    const float x[4] = {kCardX - 320, kCardX - 95, kCardX + 45, kCardX + 270};
    const float width[4] = {270, 170, 150, 330};
    SceneObject& header = rt.CreateObject("Header", &o);
    // These names also become the last part of the cells' object paths, as described at
    // kRowPrefix, so renaming one changes the path it is found by.
    const char* names[4] = {"Control", "Keys", "Pad", "Does"};
    const char* headings[4] = {"ON SCREEN", "KEYS", "PAD", "WHAT IT DOES"};
    for (int c = 0; c < 4; ++c) {
        engine::TextLabel& l = Cell(rt, header, names[c], x[c], width[c], 18.0f);
        l.text = headings[c];
        l.color = {0.65f, 0.8f, 1.0f, 1.0f};
        l.rect.offset.y = 210;
    }
    for (int i = 0; i < controls_help::kRows; ++i) {
        SceneObject& row = rt.CreateObject("Row" + std::to_string(i), &o);
        ControlsHelp::Row& r = help.rows[static_cast<std::size_t>(i)];
        engine::TextLabel* cells[4];
        for (int c = 0; c < 4; ++c) {
            cells[c] = &Cell(rt, row, names[c], x[c], width[c], 17.0f);
            // Rows are 30 apart, matching a cell's height. The last of the 14 is centred at -214
            // and ends at -229, just above the button's top edge at -234; more rows would run into
            // it.
            cells[c]->rect.offset.y = 176.0f - 30.0f * static_cast<float>(i);
        }
        r.control = cells[0];
        r.keys = cells[1];
        r.pad = cells[2];
        r.does = cells[3];
    }
    auto& done = AddControl<engine::Button>(rt, o, "Done", {0.5f, 0.5f}, {kCardX, -262}, {220, 56});
    done.label = "GOT IT";
    done.onClick.Add({&help, &ControlsHelp::Hide});
    engine::FocusRole::Main(done).back = true;
    o.SetActive(false);

    // Sits on the manager's object because the panel has just been made inactive, so its start
    // does not depend on the panel being shown.
    managerObject.AddComponent<ControlsOnFirstPlay>().help = &help;
    return help;
}

}  // namespace content
