#pragma once
// Content description of the audio module's component: "AudioSource".
namespace engine {
class TypeRegistry;
}

void RegisterAudioTypes(engine::TypeRegistry& registry);
