#include "types/AudioTypes.h"

#include "audio/AudioSource.h"
#include "content/TypeRegistry.h"

using namespace engine;

namespace {

// "clip" names a sound of content/sounds/ ("music_menu"); it is looked up when the source is enabled.
void DescribeAudioSource(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clipName);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("group", &AudioSource::group);
}

} // namespace

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.RegisterEnum<AudioGroup>("AudioGroup", {{"Effects", AudioGroup::Effects},
                                                     {"Interface", AudioGroup::Interface},
                                                     {"Music", AudioGroup::Music}});
    registry.Register<AudioSource>("AudioSource", &DescribeAudioSource);
}
