/*
 * Turns the running scene into one JSON document and writes it to disk. DumpScene records the
 * scene's name and clocks, then DumpTree walks each root depth first and appends one entry per
 * object to a flat list, with ControlState adding the state of its UI components. The visible ads
 * and the captured log follow. The escaping of malformed text has to come last and before
 * WriteDump serialises the document, because the JSON library throws on a string that is not valid
 * UTF-8.
 */
#include "frontend/headless/Dump.h"

#include <cmath>
#include <iostream>
#include <string_view>

#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/files/AtomicFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "packages/adsdk/AdOverlay.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"

namespace frontend {
namespace {

using Json = nlohmann::ordered_json;

// Length of the well-formed UTF-8 sequence at the start of `text` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when the first byte starts none.
std::size_t Utf8SequenceLength(std::string_view text) {
    // `text` must not be empty, since its first byte is read at once; the callers' loops stop at
    // the end of the text. Bytes are made unsigned because a plain char may be signed, and 0xc3
    // would then compare as a negative number.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // A lead of 0xc0 or 0xc1 could only start an overlong form of a character below 0x80, so
    // two-byte forms begin at 0xc2.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After 0xe0 a second byte under 0xa0 would be overlong, and after 0xed one over 0x9f
        // would make a surrogate.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After 0xf0 a second byte under 0x90 would be overlong, and after 0xf4 one over 0x8f
        // would pass U+10FFFF.
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text is refused before its
    // second byte is read.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return length;
}

// Texts in the dump come from outside too (a stored-settings key, an object path in an input
// script, a name in the log): a byte that is not part of well-formed UTF-8 is written as the
// four characters \xNN, so the JSON stays valid and the byte can still be read off. Well-formed
// text is left as it is.
void EscapeMalformedUtf8(std::string& text) {
    // Finds where the well-formed start ends, so that text with nothing to escape returns without
    // a copy being built.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = Utf8SequenceLength(std::string_view(text).substr(at));
        if (length == 0) break;
        at += length;
    }
    if (at == text.size()) return;
    std::string out = text.substr(0, at);
    while (at < text.size()) {
        const std::size_t length = Utf8SequenceLength(std::string_view(text).substr(at));
        if (length > 0) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        // One byte is taken, not the whole broken sequence, so the next byte is judged on its own:
        // the bytes 61 c3 62 come out as a\xc3b.
        const auto c = static_cast<unsigned char>(text[at++]);
        out += "\\x";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
    text = std::move(out);
}

// Recurses through arrays and objects and changes their strings in place. Iterating an object
// yields its values, so keys are not visited; numbers, booleans and nulls pass through unchanged.
void EscapeMalformedUtf8(Json& value) {
    if (value.is_string()) {
        EscapeMalformedUtf8(value.get_ref<std::string&>());
    } else if (value.is_structured()) {
        for (Json& element : value) EscapeMalformedUtf8(element);
    }
}

// Keeps four decimals: 1.23456 becomes 1.2346. A value such as -0.00004 rounds to -0.0, which
// compares equal to 0.0 and is replaced by it, so the sign of a vanishing number cannot make two
// dumps differ.
double Round(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no negative zero
}

Json Vec(const engine::Vec3& v) {
    return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}

// Returns an empty object when `o` has none of these components, and DumpTree then leaves out
// "ui". Members keep the order they are first set in. Some blocks share a key, such as "text" or
// "interactable": if an object has several of those components, the later block's value stands.
Json ControlState(const engine::SceneObject& o) {
    Json ui = Json::object();
    if (auto* t = o.GetComponent<engine::TextLabel>()) ui["text"] = t->text;
    if (auto* l = o.GetComponent<engine::LinkLabel>()) ui["text"] = l->text;
    if (auto* s = o.GetComponent<engine::Slider>()) {
        ui["value"] = Round(s->Value());
        ui["min"] = Round(s->Min());
        ui["max"] = Round(s->Max());
        ui["interactable"] = s->interactable;
    }
    if (auto* b = o.GetComponent<engine::Button>()) {
        ui["label"] = b->label;
        ui["interactable"] = b->interactable;
        ui["outline"] = b->outline;
    }
    if (auto* g = o.GetComponent<engine::PanelGroup>()) {
        ui["alpha"] = Round(g->alpha);
        ui["interactable"] = g->interactable;
        ui["blocksInput"] = g->blocksInput;
    }
    if (auto* i = o.GetComponent<engine::Image>()) ui["enabled"] = i->Enabled();
    if (auto* b = o.GetComponent<engine::InputButton>()) ui["pressed"] = b->Pressed();
    if (auto* d = o.GetComponent<vehicle::DrivingButton>()) {
        ui["held"] = d->Held();
        ui["image"] = d->ImageEnabled();
    }
    if (auto* p = o.GetComponent<engine::ColorPicker>()) {
        const engine::Vec4 c = p->Color();
        ui["color"] = Json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)});
        ui["interactable"] = p->interactable;
    }
    // Written only for a control that is not shown, so a missing "shown" is the normal case.
    if (auto* c = o.GetComponent<engine::UIControl>(); c != nullptr && !c->Shown()) {
        ui["shown"] = false;
    }
    if (auto* j = o.GetComponent<engine::Joystick>()) {
        ui["stick"] = Json::array({Round(j->Stick().x), Round(j->Stick().y)});
    }
    return ui;
}

// Adds the parent before its children, all to the same array; the nesting can be read from "path".
// Inactive objects are listed too, with their flags.
void DumpTree(const engine::SceneObject& o, Json& out) {
    Json j;
    j["path"] = o.Path();
    j["activeSelf"] = o.ActiveSelf();
    j["activeInHierarchy"] = o.ActiveInHierarchy();
    if (o.Flags() & engine::HideInHierarchy) j["hidden"] = true;
    j["position"] = Vec(o.Position());
    j["euler"] = Vec(o.EulerAngles());
    Json ui = ControlState(o);
    if (!ui.empty()) j["ui"] = std::move(ui);
    if (auto* car = o.GetComponent<vehicle::CarController>()) {
        j["car"] = {{"canControl", car->canControl},
                    {"steering", Round(car->Steering())},
                    {"throttle", Round(car->Throttle())},
                    {"brake", Round(car->Brake())},
                    {"speed", Round(car->ForwardSpeed())},
                    {"rpm", Round(car->EngineRpm())},
                    {"gear", car->Gear()}};
    }
    if (auto* r = o.GetComponent<engine::MeshRenderer>()) {
        // The slots as drawn, read without making the renderer's own copies.
        Json materials = Json::array();
        for (std::size_t i = 0; i < r->MaterialCount(); ++i) {
            const engine::Material* m = r->SharedMaterialAt(i);
            // An empty slot is written as null so that the entries after it keep their slot
            // numbers.
            if (m == nullptr) {
                materials.push_back(nullptr);
                continue;
            }
            const engine::Vec4 c = m->Color();
            // A renderer's own copy goes by the name of the material it was copied from: when
            // the copy was made (the first touch) is no part of what the player sees.
            std::string_view name = m->name;
            constexpr std::string_view kCopy = " (copy)";
            // Copies of copies lose every suffix: "Paint (copy) (copy)" becomes "Paint". The
            // strict size test keeps a name that is nothing but the suffix from ending up empty.
            while (name.size() > kCopy.size() && name.ends_with(kCopy)) {
                name.remove_suffix(kCopy.size());
            }
            materials.push_back(
                {{"name", std::string(name)},
                 {"color", Json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)})}});
        }
        j["materials"] = std::move(materials);
    }
    if (auto* s = o.GetComponent<engine::SoundSource>()) {
        j["sound"] = {{"clip", s->clip ? s->clip->name : ""}, {"playing", s->IsPlaying()}};
    }
    out.push_back(std::move(j));
    for (const engine::SceneObject* c : o.Children()) DumpTree(*c, out);
}

}  // namespace

bool WriteDump(engine::Runtime& rt, const std::string& path) {
    const engine::FileWriteResult written =
        engine::WriteFileAtomically(path, DumpScene(rt).dump(2) + "\n");
    if (!written) std::cerr << "carfactory: dump not written: " << written.error << "\n";
    return bool(written);
}

nlohmann::ordered_json DumpScene(engine::Runtime& rt) {
    Json doc;
    doc["scene"] = rt.ActiveSceneName();
    doc["buildIndex"] = rt.ActiveSceneBuildIndex();
    doc["frame"] = rt.FrameCount();
    doc["time"] = Round(rt.TimeSinceStart());
    doc["realTime"] = Round(rt.RealTime());
    doc["timeScale"] = Round(rt.TimeScale());
    Json objects = Json::array();
    for (const engine::SceneObject* root : rt.Roots()) DumpTree(*root, objects);
    doc["objects"] = std::move(objects);
    Json ads = Json::array();
    for (const adsdk::VisibleAd& ad : adsdk::VisibleAds(rt)) {
        ads.push_back({{"format", adsdk::ToString(ad.format)},
                       {"position", adsdk::ToString(ad.position)},
                       {"title", ad.title},
                       {"link", ad.link},
                       {"closable", ad.closable}});
    }
    doc["ads"] = std::move(ads);
    Json log = Json::array();
    for (const engine::LogLine& line : engine::Log::Captured()) {
        log.push_back({{"level", line.level == engine::LogLevel::Error ? "error" : "info"},
                       {"text", line.text}});
        // A repeated line is stored once with its count, and "repeats" is added only when that
        // count is above 1.
        if (line.repeats > 1) log.back()["repeats"] = line.repeats;
    }
    doc["log"] = std::move(log);
    // Member names are the dump's own; every text value is checked, wherever it came from.
    EscapeMalformedUtf8(doc);
    return doc;
}

}  // namespace frontend
