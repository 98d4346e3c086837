#pragma once

#include "engine/audio/Sound.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace game {

/// Sets the runtime's audio channels from the music and effects flags of the save file, when
/// there is a save-file keeper and a save to read.
void ApplySavedSoundSettings(engine::Runtime& rt);

/// Plays the scene's background loop, the sound source on its own object, while the player's
/// music is on: it reads the save file's flags when the scene starts, and stops and starts the
/// loop as the music is turned off and on.
class BackgroundMusic : public engine::Component {
protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Ref<engine::SoundSource> source_;
};

}  // namespace game
