// Counts the heap allocations of this thread around a preference save made in play.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/store/FaultyFileSystem.h"
#include "store/PreferenceStore.h"

namespace {
thread_local long tAllocations = 0;
thread_local bool tCounting = false;
} // namespace

void* operator new(size_t size) {
    if (tCounting) ++tAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using engine::PreferenceStore;

class PreferenceAllocationTest : public store_test::TempDir {};

TEST_F(PreferenceAllocationTest, AStepMarkedDoneInPlayAddsItsKeyAndSavesWithoutAllocating) {
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt("sound.on", 1);
        ASSERT_TRUE(store.SaveAndFlush());
        // Keys the store has never held, longer than a short string keeps in place.
        tAllocations = 0;
        tCounting = true;
        store.SetInt("tutorial.collect", 1);
        store.SetFloat("tutorial.seconds", 2.5f);
        const bool saved = store.Save();
        tCounting = false;
        EXPECT_TRUE(saved);
        EXPECT_EQ(tAllocations, 0);
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(dir));
    EXPECT_EQ(reopened.GetInt("tutorial.collect", 0), 1);
    EXPECT_EQ(reopened.GetFloat("tutorial.seconds", 0), 2.5f);
    EXPECT_EQ(reopened.GetInt("sound.on", 0), 1);
}

} // namespace
