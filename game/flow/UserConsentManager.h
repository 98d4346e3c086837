#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// Asks once for the player's consent in the first scene of the build, stores the answer in
/// the stored settings and moves on to the next scene 5 s later. Placed in a later scene it
/// shows the privacy button instead, and an answer given there is stored without leaving.
class UserConsentManager : public engine::Component {
public:
    /// The consent panel with the yes and no controls (editor).
    engine::Ref<engine::SceneObject> TermsPanel;
    /// The privacy control, shown in every scene but the first (editor).
    engine::Ref<engine::SceneObject> PrivacyButton;
    /// The consent screen's background (editor).
    engine::Ref<engine::SceneObject> Background;
    /// Shown while the next scene loads (editor).
    engine::Ref<engine::SceneObject> LoadingScreen;
    /// The consent answer, read from the stored settings or set by the answer.
    bool userConsent = false;

    /// The yes control of the consent panel: consent given.
    void OnClickYes();
    /// The no control of the consent panel: consent refused.
    void OnClickNo();
    /// Shows the loading screen and loads the next scene of the build order; runs 5 s after
    /// the start or the answer in the first scene.
    void LoadNextScene();

protected:
    void OnStart() override;

private:
    void Answer(bool consent);
    void LogConsent() const;
};

}  // namespace game
