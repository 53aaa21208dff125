// Placing the fixed absolute paths under ROOTDIR.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dos_simulated.h"
#include "runtime/rootdir.h"

namespace {

// Checks that map_root_path puts ROOTDIR before paths that start with a slash or backslash and
// leaves relative and drive paths alone. The variable reaches it through the environment block of
// a simulated process, whose image must be alive during the call.
struct Case {
    const char *rootdir;    // null: unset
    const char *path;
    std::string expected;
};

TEST(RootDirectory, Mapping) {
    // A separator ending the root is dropped and the path's own is kept: "d:/suite/" with
    // "\\etc\\passwd" gives "d:/suite\\etc\\passwd".
    const Case cases[] = {
        {"d:/suite/", "/etc/passwd", "d:/suite/etc/passwd"},
        {"d:/suite/", "\\etc\\passwd", "d:/suite\\etc\\passwd"},
        {"d:/suite\\", "/tmp", "d:/suite/tmp"},
        {"d:/suite", "/tmp", "d:/suite/tmp"},
        {"d:/suite/", "etc/passwd", "etc/passwd"},
        {"d:/suite/", "c:/etc/passwd", "c:/etc/passwd"},
        {"/", "/etc/passwd", "/etc/passwd"},
        {"", "/etc/passwd", "/etc/passwd"},
        {nullptr, "/etc/passwd", "/etc/passwd"},
        {nullptr, "\\etc", "\\etc"},
    };
    for (const Case &c : cases) {
        rt::dos::simulated_process process;
        std::vector<std::string> strings;
        if (c.rootdir)
            strings.push_back(std::string("ROOTDIR=") + c.rootdir);
        // A null root leaves the block without ROOTDIR, an empty one stores "ROOTDIR="; both map
        // to the path itself.
        process.environment_block = rt::dos::dos_environment_block(strings);
        rt::dos::simulated_image image(process);
        EXPECT_EQ(rt::map_root_path(c.path), c.expected) << (c.rootdir ? c.rootdir : "(unset)") << " " << c.path;
    }
}

TEST(RootDirectory, LongValuesAreKeptWhole) {
    std::string root = "/" + std::string(300, 'r');
    rt::dos::simulated_process process;
    process.environment_block = rt::dos::dos_environment_block({"ROOTDIR=" + root});
    rt::dos::simulated_image image(process);
    std::string path = "/usr/spool/uucp/" + std::string(200, 'p');
    // 301 and 216 characters make 517, all of which must come back.
    EXPECT_EQ(rt::map_root_path(path.c_str()), root + path);
    // A shorter result after the long one must carry no remains of it.
    EXPECT_EQ(rt::map_root_path("/tmp"), root + "/tmp");
}

} // namespace
