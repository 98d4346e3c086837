#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Runtime.h"

namespace content {

/// Checks, at the start of its scene, that the components that drive the scene are on their
/// objects: without the consent manager, the splash or the menu their screen stands still for
/// ever, and nothing else in the scene could say why. Each scene's builder puts one in.
class SceneContract : public engine::Component {
public:
    /// The scene needs a T on `holder`.
    template <class T>
    void Require(const engine::SceneObject& holder) {
        needs_.push_back(
            {holder.GetHandle(), holder.Path(), engine::PlainTypeName<T>(),
             [](const engine::SceneObject& o) { return o.GetComponent<T>() != nullptr; }});
    }

protected:
    void OnStart() override;

private:
    struct Need {
        engine::Handle holder;
        std::string path;
        std::string type;
        bool (*has)(const engine::SceneObject&);
    };
    std::vector<Need> needs_;
};

/// One piece of a loaded scene's content that the game may read, and how to take it away: a
/// reference or an asset slot on a component, a component, or an object with what is below it.
struct ContentPiece {
    enum class Kind { Reference, Asset, Component, Object };
    Kind kind = Kind::Reference;
    /// "object path: Type.field[i]", "object path: Type" or "object path".
    std::string where;
    /// Whether the content fills it (references the game fills itself are left empty).
    bool set = true;
    /// An error line names the piece when it holds every text of one of these: the piece's own
    /// field ("Type.field"), the object and component that hold it, or for a component or an
    /// object what held a reference to it.
    std::vector<std::vector<std::string>> names;
    /// Takes it away; call while the scene's load batch is open, before anything is created.
    std::function<void()> remove;
    /// For a reference or an asset slot: the field itself, and the component holding it.
    const void* field = nullptr;
    engine::Handle holder{};

    /// Whether `line` names this piece.
    bool NamedBy(std::string_view line) const;
};

/// Every piece of content of the loaded scenes, in hierarchy order, inactive objects included:
/// the references and asset slots of the components the table knows, every component, and
/// every object that is not a root. Controls and pictures (UI controls, renderers, particle
/// emitters) that no reference of the content points at, on or beside their object, are the
/// player's alone and left out, and so are objects holding such things and nothing the game
/// knows of: without one a screen lacks a button or a picture, which no game code can tell.
/// Objects for which `within` says false are left out, with all that is below them.
std::vector<ContentPiece> ContentPieces(
    engine::Runtime& rt, const std::function<bool(const engine::SceneObject&)>& within);

/// Type names of components in the loaded scenes that the table knows neither as holding
/// references nor as holding none: each must be added to it.
std::vector<std::string> UnlistedComponentTypes(engine::Runtime& rt);

const char* KindName(ContentPiece::Kind kind);

/// Has every content error about an empty reference or asset slot of a component in the
/// table name its field and object ("missing reference to Slider (WeldingParts.weldingTimeSlider
/// of \"Car/WeldPoints/WeldPoint1\")"), by handing the engine a namer that looks the field up.
void NameFieldsInContentErrors();

}  // namespace content
