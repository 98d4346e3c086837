#pragma once

#include <string>
#include <vector>

#include "engine/core/Listener.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace game {

/// One entry of a link table: the link name a link label reports, and the address it opens.
struct HyperLinkDetails {
    /// The link name as the link label reports it.
    std::string hyperlinkName;
    /// The address opened for that name.
    std::string hyperlinkURL;
};

/// Opens the address of a link clicked in the link label on its own object. Listens from its
/// start until it is first disabled.
class HrefManager : public engine::Component {
public:
    /// Link names to addresses, in editor order; the first entry of a name wins.
    std::vector<HyperLinkDetails> hyperLinkDetails;

    /// Logs the click and opens the address of the first entry named `hrefName` (exact match).
    void OnHrefClick(const std::string& hrefName);

protected:
    void OnStart() override;
    void OnDisable() override;
};

/// Raises editor-assigned callback lists when its object starts, is enabled and is disabled.
class OnEvent : public engine::Component {
public:
    /// Raised once, when the component starts.
    engine::ListenerList<> start;
    /// Raised each time it is enabled (before start, the first time).
    engine::ListenerList<> onEnable;
    /// Raised each time it is disabled, leaving the scene included.
    engine::ListenerList<> onDisable;

protected:
    void OnStart() override { start.Raise(); }
    void OnEnable() override { onEnable.Raise(); }
    void OnDisable() override { onDisable.Raise(); }
};

/// Shows the medium-rectangle banner while its object is enabled, and asks for the rewarded ad
/// each time it is disabled.
class oneneableadsrect : public engine::Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// While the pointer is held, paints the texel under it black on the texture of the object hit,
/// seen through the camera on its own object.
class ExampleClass : public engine::Component {
public:
    /// The camera on this object, taken on start.
    engine::Ref<engine::Camera> cam;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
