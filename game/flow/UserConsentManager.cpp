/*
 * The start step takes one of three paths: outside build index 0 it swaps the background for the
 * privacy button, with an answer already stored it schedules the next scene, and otherwise it
 * shows the terms panel and waits. Both buttons end in Answer, which stores the choice and, in the
 * first scene, schedules the same move.
 */
#include "game/flow/UserConsentManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "game/persistence/StoredSettingsKeys.h"

namespace game {
namespace {

constexpr float kDelayBeforeNextScene = 5.0f;

bool InFirstScene() {
    return engine::SceneManager::ActiveSceneBuildIndex() == 0;
}

}  // namespace

void UserConsentManager::OnStart() {
    if (!InFirstScene()) {
        Background->SetActive(false);
        PrivacyButton->SetActive(true);
        return;
    }
    // Missing, the screen would stop at its end without a word; it is named, and the game
    // moves on without it.
    engine::ExpectSet(*this, "start", LoadingScreen);
    engine::StoredSettings& settings = GetRuntime().Settings();
    if (settings.GetInt(StoredSettingsKeys::kTermsShown, 0) != 0) {
        // Read only once kTermsShown is set, which tells a stored refusal (0) from no answer yet.
        // Answer writes both keys for this reason.
        userConsent = settings.GetInt(StoredSettingsKeys::kUserConsent) != 0;
        LogConsent();
        Invoke(&UserConsentManager::LoadNextScene, kDelayBeforeNextScene);
        return;
    }
    TermsPanel->SetActive(true);
}

void UserConsentManager::OnClickYes() {
    Answer(true);
}

void UserConsentManager::OnClickNo() {
    Answer(false);
}

void UserConsentManager::Answer(bool consent) {
    engine::StoredSettings& settings = GetRuntime().Settings();
    settings.SetInt(StoredSettingsKeys::kUserConsent, consent ? 1 : 0);
    settings.SetInt(StoredSettingsKeys::kTermsShown, 1);
    userConsent = consent;
    LogConsent();
    TermsPanel->SetActive(false);
    if (InFirstScene()) Invoke(&UserConsentManager::LoadNextScene, kDelayBeforeNextScene);
}

void UserConsentManager::LogConsent() const {
    engine::Log::Info(std::string("***** Setting User Consent For Consoli: ") +
                      (userConsent ? "True" : "False") + " *****");
}

void UserConsentManager::LoadNextScene() {
    if (engine::SceneObject* screen = LoadingScreen.Get()) screen->SetActive(true);
    // The delayed call is made only in the first scene, index 0, so it loads index 1.
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneBuildIndex() + 1);
}

}  // namespace game
