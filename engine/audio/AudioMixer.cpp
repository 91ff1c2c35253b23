/*
 * Mixes a fixed set of voices into float output. Play fills a slot in voices_ and returns an id
 * made from slot and generation; Stop, SetVolume, SetLoop and IsPlaying take that id back through
 * Find. Mix adds up the voices and moves their positions, Skip moves them equally without making
 * sound, and both free a voice that has run out. Control calls and mixing share the voices and
 * volumes under mutex_, which the helpers expect their caller to hold.
 */
#include "audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// NaN and infinities become 0; std::clamp alone would let NaN through into the mix.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    // The low byte is the slot index plus one, so an id of value 0 names no voice. Remaking the id
    // from the slot's present generation refuses one whose generation no longer matches.
    uint32_t slot = (id.value & 0xFFu);
    if (slot == 0 || slot > kMaxVoices) return nullptr;
    Voice& v = voices_[slot - 1];
    return v.clip && MakeId(slot - 1, v.generation) == id ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const { return const_cast<AudioMixer*>(this)->Find(id); }

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop, uint32_t tag,
                         AudioGroup group) {
    // Refusing empty clips keeps the length at 1 or more for any playing voice, which the wrap by
    // fmod in Mix and Skip needs.
    if (!clip || clip->frameCount() == 0) return {};
    std::lock_guard lock(mutex_);
    Voice* target = nullptr;
    for (Voice& v : voices_)
        if (!v.clip) {
            target = &v;
            break;
        }
    // With no free slot, the non-looping voice that started first is cut off. Looping voices are
    // never taken, so if all slots loop the new sound is dropped and an empty id returned.
    if (!target)
        for (Voice& v : voices_)
            if (!v.loop && (!target || v.startedAt < target->startedAt)) target = &v;
    if (!target) return {};
    if (target->clip) Free(*target);
    target->clip = std::move(clip);
    target->position = 0;
    // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz output steps 0.5.
    target->step = static_cast<double>(target->clip->sampleRate()) / outputRate_;
    target->volume = Clamp01(volume);
    target->loop = loop;
    target->tag = tag;
    // Mix and Skip index the group arrays with this unchecked, so it must be below Count.
    target->group = group < AudioGroup::Count ? group : AudioGroup::Effects;
    target->startedAt = ++plays_;
    return MakeId(static_cast<size_t>(target - voices_.data()), target->generation);
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) Free(*v);
}

void AudioMixer::StopTag(uint32_t tag) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.clip && v.tag == tag) Free(v);
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.clip) Free(v);
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->volume = Clamp01(volume);
}

// Clearing the flag lets the voice play on to the end of the clip, where Mix or Skip frees it.
void AudioMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->loop = loop;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

int AudioMixer::activeVoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = Clamp01(volume);
}

float AudioMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::SetGroupVolume(AudioGroup group, float volume) {
    if (group >= AudioGroup::Count) return;
    std::lock_guard lock(mutex_);
    groupVolume_[static_cast<size_t>(group)] = Clamp01(volume);
}

float AudioMixer::groupVolume(AudioGroup group) const {
    if (group >= AudioGroup::Count) return 0.0f;
    std::lock_guard lock(mutex_);
    return groupVolume_[static_cast<size_t>(group)];
}

void AudioMixer::SetGroupPaused(AudioGroup group, bool paused) {
    if (group >= AudioGroup::Count) return;
    std::lock_guard lock(mutex_);
    groupPaused_[static_cast<size_t>(group)] = paused;
}

bool AudioMixer::groupPaused(AudioGroup group) const {
    if (group >= AudioGroup::Count) return false;
    std::lock_guard lock(mutex_);
    return groupPaused_[static_cast<size_t>(group)];
}

void AudioMixer::SetOutputRate(int rate) {
    if (rate <= 0) return;
    std::lock_guard lock(mutex_);
    // Rescaling the step and leaving the position alone keeps playing voices at their pitch and
    // place.
    for (Voice& v : voices_)
        if (v.clip) v.step = static_cast<double>(v.clip->sampleRate()) / rate;
    outputRate_ = rate;
}

int AudioMixer::outputRate() const {
    std::lock_guard lock(mutex_);
    return outputRate_;
}

void AudioMixer::Mix(std::span<float> out, int channels) {
    if (channels <= 0) return;
    std::fill(out.begin(), out.end(), 0.0f);
    const size_t frames = out.size() / static_cast<size_t>(channels);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.clip || groupPaused_[static_cast<size_t>(v.group)]) continue;
        const std::vector<float>& s = v.clip->samples();
        const double length = static_cast<double>(s.size());
        const float gain = v.volume * master_ * groupVolume_[static_cast<size_t>(v.group)];
        for (size_t f = 0; f < frames; ++f) {
            if (v.position >= length) {
                if (!v.loop) break;
                // fmod keeps the overshoot: position 100.5 in a 100-frame clip becomes 0.5, so the
                // loop stays in time.
                v.position = std::fmod(v.position, length);
            }
            size_t i = static_cast<size_t>(v.position);
            float frac = static_cast<float>(v.position - static_cast<double>(i));
            // Neighbour for the interpolation. On the last frame a loop blends towards frame 0 and
            // other voices hold that frame, so s[j] stays in range.
            size_t j = i + 1 < s.size() ? i + 1 : (v.loop ? 0 : i);
            float sample = s[i] + (s[j] - s[i]) * frac;
            for (int c = 0; c < channels; ++c) out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] += sample * gain;
            v.position += v.step;
        }
        if (v.position >= length && !v.loop) Free(v);
    }
    // Clamped once after the sum, so an overshoot by some voices can still be cancelled by others.
    for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
}

// A voice at the output's rate steps one whole clip frame at a time from a whole position: every sum
// Mix would form on the way is exact, so the end of `frames` steps is known without taking them.
// False (and nothing done) for any other voice.
bool AudioMixer::SkipWhole(Voice& v, size_t frames, double length) {
    constexpr double kExact = 9007199254740992.0; // 2^53: whole numbers below it add exactly
    if (v.step != 1.0 || !(length >= 1.0) || !(v.position >= 0.0) || std::floor(v.position) != v.position ||
        v.position + static_cast<double>(frames) + length >= kExact)
        return false;
    const double n = static_cast<double>(frames);
    if (!v.loop) {
        // Stops at the end of the clip, or where it already is past it.
        if (v.position < length) v.position = std::min(v.position + n, length);
        return true;
    }
    // The first step wraps a position past the end; each later wrap comes one step after reaching
    // the end, so a voice can rest exactly on the end until the next step.
    const double start = v.position >= length ? std::fmod(v.position, length) : v.position;
    const double end = start + n;
    // For a 100-frame loop from 0, 250 steps give fmod(249, 100) + 1 = 50, while 200 give 100,
    // resting on the end as Mix would leave it.
    v.position = end <= length ? end : std::fmod(end - 1.0, length) + 1.0;
    return true;
}

// Zero frames bypass SkipWhole, whose wrap would move a loop resting on the end back to 0, where
// Mix would leave it alone.
void AudioMixer::Skip(size_t frames) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.clip || groupPaused_[static_cast<size_t>(v.group)]) continue;
        const double length = static_cast<double>(v.clip->samples().size());
        // Step by step as Mix does, so that the positions (and the frame a voice ends) are the same.
        if (frames == 0 || !SkipWhole(v, frames, length))
            for (size_t f = 0; f < frames; ++f) {
                if (v.position >= length) {
                    if (!v.loop) break;
                    v.position = std::fmod(v.position, length);
                }
                v.position += v.step;
            }
        if (v.position >= length && !v.loop) Free(v);
    }
}

} // namespace engine
