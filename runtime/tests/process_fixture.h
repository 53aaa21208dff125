// What the tests of running commands, pipes and streams share: a scratch
// directory, a host process image with a chosen environment, and a look at
// the pipe files left in the temporary directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dos.h"

extern char **environ;

namespace process_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The host image with the given environment strings for as long as the
// object lives; the host's own environment afterwards.
class host_environment {
public:
    explicit host_environment(std::vector<std::string> strings) : strings_(std::move(strings)) {
        for (std::string &text : strings_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
        rt::dos::use_host_image(1, arguments_, pointers_.data());
    }
    ~host_environment() { rt::dos::use_host_image(1, arguments_, environ); }
    host_environment(const host_environment &) = delete;
    host_environment &operator=(const host_environment &) = delete;

private:
    std::vector<std::string> strings_;
    std::vector<char *> pointers_;
    char program_[5] = "test";
    char *arguments_[2] = {program_, nullptr};
};

// A null-terminated vector of pointers into the given strings.
class vector_of {
public:
    explicit vector_of(std::vector<std::string> &strings) {
        for (std::string &text : strings)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char *const *get() const { return pointers_.data(); }

private:
    std::vector<char *> pointers_;
};

// A fresh scratch directory, removed afterwards; TMPDIR points into it.
class scratch_test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rtproc.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        temporary = directory / "tmp";
        fs::create_directory(temporary);
    }
    void TearDown() override { fs::remove_all(directory); }

    // The usual environment of a test: a shell, the host's PATH, TMPDIR.
    std::vector<std::string> usual_environment() const {
        const char *path = std::getenv("PATH");
        return {"SHELL=/bin/sh", std::string("PATH=") + (path ? path : "/bin:/usr/bin"),
                "TMPDIR=" + temporary.string()};
    }

    // Pipe files still present in the temporary directory.
    std::vector<std::string> pipe_files() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(temporary))
            if (entry.path().filename().string().rfind("pi$$", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path directory;
    fs::path temporary;
};

// A scratch directory and the usual environment in the host image.
class usual_image_test : public scratch_test {
protected:
    void SetUp() override {
        scratch_test::SetUp();
        image_ = std::make_unique<host_environment>(usual_environment());
    }
    void TearDown() override {
        image_.reset();
        scratch_test::TearDown();
    }

private:
    std::unique_ptr<host_environment> image_;
};

} // namespace process_test
