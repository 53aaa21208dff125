// A fresh directory for one test, made the current directory while the
// test runs and removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

// Makes a new directory under /tmp the current one for each test, so that relative names used by
// the tested code land in it, while write_file, read_file and exists reach the same files by full
// path. TearDown goes back to the earlier directory before removing the tree.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rtcore-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        // A test may have taken away the owner's permissions, without which the contents could not
        // be removed. Errors go to a code, so cleaning up does not throw for them.
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(directory, ignored);
    }
    void write_file(const std::string &name, const std::string &content) {
        std::ofstream(directory + "/" + name, std::ios::binary) << content;
    }
    std::string read_file(const std::string &name) {
        std::ifstream in(directory + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string &name) { return std::filesystem::exists(directory + "/" + name); }

    std::string directory;
    std::filesystem::path previous;
};
