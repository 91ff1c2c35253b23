#pragma once
// The process-wide table behind weak handles. Every live object owns one slot; a slot's generation
// grows each time it is released or re-issued, so a handle to a destroyed (or pooled and reused)
// object reads as empty. Slots are never returned to the system: a handle held past a runtime's
// teardown still reads empty instead of reaching a newer object.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 = empty
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

class ObjectRegistry {
public:
    static ObjectId Register(Object* object);
    static void Release(ObjectId id);
    // Keeps the slot, bumps its generation: old handles to the object read empty afterwards.
    static ObjectId Reissue(ObjectId id);
    static Object* Resolve(ObjectId id) {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount() { return live_; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static inline std::vector<Slot> slots_;
    static inline std::vector<uint32_t> free_;
    static inline size_t live_ = 0;
};

} // namespace engine
