/*
 * Binds the click operation's name to the method that plays the interface click.
 */
#include "content/common/ButtonSound.h"

#include "platform/audio/AudioSystem.h"

namespace pl {

void ButtonSound::Bind(Registry& r) { r.Bind(kOperation, &ButtonSound::PlayClickSound); }

void ButtonSound::PlayClickSound() { AudioSystem::PlayInterface("click"); }

}  // namespace pl
