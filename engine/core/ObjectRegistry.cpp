/*
 * Hands out slots from a growing table, reusing the one freed last first; the generation tells
 * successive owners of an index apart.
 */
#include "core/ObjectRegistry.h"

#include <cassert>

namespace engine {

ObjectId ObjectRegistry::Register(Object* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // Room for every slot to be free at once, so releasing never allocates.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& s = slots_[index];
    s.object = object;
    ++live_;
    return {index, s.generation};
}

void ObjectRegistry::Release(ObjectId id) {
    if (id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // A destroyed object releases its id again in its destructor. The generation has moved on by
    // then, so the second call does nothing.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // Generation 0 means empty, so a wrap past 4294967295 lands on 1.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
    --live_;
}

ObjectId ObjectRegistry::Reissue(ObjectId id) {
    assert(id.index < slots_.size() && slots_[id.index].generation == id.generation);
    Slot& s = slots_[id.index];
    if (++s.generation == 0) s.generation = 1;
    return {id.index, s.generation};
}

} // namespace engine
