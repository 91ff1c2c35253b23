#pragma once
// A file system that passes every call through to the real one, except the step it is told to fail,
// which returns the chosen error instead (without doing the call).
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "store/FileSystem.h"

namespace store_test {

enum class Step { None, Create, Write, ShortWrites, Flush, Close, Link, Rename, FlushDirectory };

class FaultyFileSystem : public engine::FileSystem {
public:
    Step failAt = Step::None;
    int error = EIO;

    FaultyFileSystem() { engine::FileSystem::SetCurrent(this); }
    ~FaultyFileSystem() override { engine::FileSystem::SetCurrent(nullptr); }

    int CreateForWrite(const std::filesystem::path& p, unsigned mode) override {
        return failAt == Step::Create ? -error : FileSystem::CreateForWrite(p, mode);
    }
    long Write(int fd, const char* data, size_t size) override {
        if (failAt == Step::Write) return -error;
        return FileSystem::Write(fd, data, failAt == Step::ShortWrites && size > 3 ? 3 : size);
    }
    int Flush(int fd) override { return failAt == Step::Flush ? -error : FileSystem::Flush(fd); }
    int Close(int fd) override {
        if (failAt != Step::Close) return FileSystem::Close(fd);
        FileSystem::Close(fd); // the descriptor is gone either way, as with a real failed close
        return -error;
    }
    int Link(const std::filesystem::path& a, const std::filesystem::path& b) override {
        return failAt == Step::Link ? -error : FileSystem::Link(a, b);
    }
    int Rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
        // Only the rename that puts a new file in place (not the one that keeps the backup).
        return failAt == Step::Rename && a.extension() == ".tmp" ? -error : FileSystem::Rename(a, b);
    }
    int FlushDirectory(const std::filesystem::path& d) override {
        return failAt == Step::FlushDirectory ? -error : FileSystem::FlushDirectory(d);
    }
};

// A fresh directory per test, removed afterwards. Named after the process too: other checkouts'
// suites may run the same test on this machine at the same time.
class TempDir : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / (std::string("bl-store-") + info->test_suite_name() + "-" +
                                                        info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The names in the directory, sorted, so a test can see that nothing was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir;
};

} // namespace store_test
