// A process killed outright at any moment of a save leaves a store that loads whole and holds
// either the generation it had saved or the one it was saving, never a mix and never nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/store/FaultyFileSystem.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"

using engine::PreferenceStore;

namespace {

constexpr int kKeys = 40;

// The child: saves generation after generation, each key holding the generation number, and
// reports every finished save on the pipe. It runs until it is killed.
[[noreturn]] void SaveForever(const std::filesystem::path& dir, int report, int32_t from) {
    PreferenceStore store;
    store.Open(dir);
    for (int32_t gen = from + 1; gen < from + 1000000; ++gen) {
        for (int k = 0; k < kKeys; ++k) store.SetInt(fmt::format("key{:02}", k), gen);
        store.SetString("padding", std::string(static_cast<size_t>(gen % 4096), 'x'));
        if (!store.SaveAndFlush()) _exit(3);
        if (write(report, &gen, sizeof gen) != sizeof gen) _exit(4);
    }
    _exit(0);
}

class CrashTest : public store_test::TempDir {};

TEST_F(CrashTest, KillingASaveAtRandomMomentsNeverLosesTheStore) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int32_t saved = 0; // the last generation a child reported as saved
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            SaveForever(dir, pipeFds[1], saved);
        }
        close(pipeFds[1]);
        // Kill it somewhere in its save loop, once it is under way.
        int32_t gen;
        int32_t confirmed = saved;
        if (read(pipeFds[0], &gen, sizeof gen) == sizeof gen) confirmed = gen;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << status;
        while (read(pipeFds[0], &gen, sizeof gen) == sizeof gen) confirmed = gen;
        close(pipeFds[0]);

        testing_support::HeadlessWorld world; // a damaged file would show as a warning line
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_TRUE(world.logLines().empty()) << world.logLines()[0];
        const int32_t loaded = store.GetInt("key00", 0);
        EXPECT_TRUE(loaded == confirmed || loaded == confirmed + 1) << loaded << " after " << confirmed;
        for (int k = 1; k < kKeys; ++k) ASSERT_EQ(store.GetInt(fmt::format("key{:02}", k), -1), loaded) << k;
        EXPECT_EQ(store.GetString("padding", "?").size(), loaded == 0 ? 1u : static_cast<size_t>(loaded % 4096));
        saved = loaded;
    }
    // Nothing of the killed writers is left once a store has opened the folder.
    for (const std::string& name : Names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

} // namespace
