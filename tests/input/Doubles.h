#pragma once
// Recording stand-ins for the network, the sound registry and the volume mixer, so that the
// keyboard modules can be checked against what they ask of them, in order, with the speech.
#include <string>
#include <vector>

#include "platform/AudioEngine.h"

namespace doubles {

// Whether connectToServer succeeds.
extern bool connectSucceeds;
// What getFinalVolume answers for every channel.
extern float finalVolume;

// Opens a stream in the fake audio engine and registers it under `name` for getSoundHandle.
audio::Handle addStream(const std::string& name, const std::string& path);

// Everything asked of the stand-ins and every spoken sentence, in order: "sound ui_nav",
// "say Menu principal.", "move Z", "request REQ_BOX", "sendShoot" ...
std::vector<std::string> events();
// Same, without the entries before the last `mark()`.
std::vector<std::string> eventsSinceMark();
void mark();

// Clears the log, the registry and every fake.
void reset();

}  // namespace doubles
