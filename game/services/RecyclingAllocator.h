#pragma once
// An allocator for node-based containers and shared blocks that come and go all game long (jobs,
// registry entries): single blocks are kept on a free list per block type and handed out again,
// so a warm game takes them without the heap. Blocks are never given back to the system. Main
// thread only, like the game objects that use it.
#include <cstddef>
#include <memory>

template <typename T> struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <typename U> RecyclingAllocator(const RecyclingAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n == 1 && free_) {
            Node* node = free_;
            free_ = node->next;
            return reinterpret_cast<T*>(node);
        }
        return std::allocator<T>().allocate(n < 1 ? 1 : n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        Node* node = reinterpret_cast<Node*>(p);
        node->next = free_;
        free_ = node;
    }
    template <typename U> bool operator==(const RecyclingAllocator<U>&) const { return true; }

private:
    struct Node {
        Node* next;
    };
    static_assert(sizeof(T) >= sizeof(Node), "a free block holds the link to the next");
    static inline Node* free_ = nullptr;
};
