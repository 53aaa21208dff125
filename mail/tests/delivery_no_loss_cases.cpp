// No mail lost: dozens of concurrent deliveries into one mailbox, deliveries
// racing a reading mail that quits, and a delivery that runs out of room.
// Every message must end up whole and exactly once, and what mail writes
// must read back in Python's mailbox module.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "mail/tests/send_case.h"
#include "tests/harness/program_case.h"

namespace {

namespace fs = std::filesystem;

struct fixture {
    std::string directory;
    fixture() {
        char pattern[] = "/tmp/mail-no-loss-XXXXXX";
        directory = ::mkdtemp(pattern);
        fs::create_directories(directory + "/root/usr/mail");
    }
    ~fixture() { fs::remove_all(directory); }
    std::string mailbox(const std::string &user) const { return directory + "/root/usr/mail/" + user; }
};

// The body of message n: a numbered first line and enough lines that the
// message takes several writes.
std::string body_of(int n) {
    std::string body = "message " + std::to_string(n) + "\n";
    for (int line = 0; line < 150; ++line)
        body += "line " + std::to_string(line) + " of message " + std::to_string(n) + " xxxxxxxxxxxxxxxxxxxxxxxx\n";
    return body;
}

// Starts `mail args...` in the fixture with `input` on its standard input
// (through a file, so starting many at once cannot block); the process id.
pid_t start_mail(const fixture &f, const std::vector<std::string> &args, const std::string &input,
                 const std::string &shell_prefix = "") {
    static int inputs = 0;
    std::string input_path = f.directory + "/input." + std::to_string(getpid()) + "." + std::to_string(inputs++);
    std::ofstream(input_path) << input;
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(input_path.c_str(), O_RDONLY);
        ::dup2(in, 0);
        int out = ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        if (::chdir(f.directory.c_str()) != 0)
            ::_exit(126);
        std::string command = shell_prefix + "exec " + harness::program_path("mail");
        for (const std::string &arg : args)
            command += " '" + arg + "'";
        std::vector<std::string> env = {"LOGNAME=me", "ROOTDIR=" + f.directory + "/root", "TZ=GMT",
                                        "SHELL=/bin/sh", "HOME=" + f.directory, "PATH=/usr/bin:/bin"};
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
        ::execve("/bin/sh", const_cast<char **>(argv), envp.data());
        ::_exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The bodies of the messages of a mailbox file, split at its "From " lines;
// each loses the empty line delivery adds and any "Status: " line.
std::vector<std::string> bodies(const std::string &path) {
    std::vector<std::string> found;
    std::string text = harness::read_file(path);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find("\nFrom ", at);
        std::string message = text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
        std::size_t separator = message.find("\n\n");
        found.push_back(separator == std::string::npos ? "" : message.substr(separator + 2));
        if (!found.back().empty())
            found.back().pop_back();
        at = next == std::string::npos ? text.size() : next + 1;
    }
    return found;
}

// Each body of message 0..count-1 must be found exactly once.
void expect_each_once(const std::vector<std::string> &found, int count) {
    std::map<std::string, int> seen;
    for (const std::string &body : found)
        ++seen[body];
    for (int n = 0; n < count; ++n)
        EXPECT_EQ(1, seen[body_of(n)]) << "message " << n;
    EXPECT_EQ(static_cast<std::size_t>(count), found.size());
}

TEST(MailNoLoss, DozensOfConcurrentDeliveries) {
    fixture f;
    constexpr int SENDERS = 40;
    std::vector<pid_t> senders;
    for (int n = 0; n < SENDERS; ++n)
        senders.push_back(start_mail(f, {"-s", "number " + std::to_string(n), "joe"}, body_of(n)));
    for (pid_t pid : senders)
        EXPECT_EQ(0, wait_for(pid));
    expect_each_once(bodies(f.mailbox("joe")), SENDERS);

    // Python's mailbox module reads the same messages back, subjects and bodies.
    std::string script = f.directory + "/read.py";
    std::ofstream(script) << "import mailbox, sys\n"
                             "for m in mailbox.mbox(sys.argv[1]):\n"
                             "    body = m.get_payload()\n"
                             "    n = m['Subject'].split()[1]\n"
                             "    print(n, body.startswith('message ' + n + '\\n'), len(body.splitlines()), m['To'])\n";
    std::string output;
    if (std::FILE *pipe = ::popen(("python3 " + script + " " + f.mailbox("joe")).c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        EXPECT_EQ(0, ::pclose(pipe));
    }
    std::map<std::string, int> lines;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        ++lines[output.substr(at, end - at)];
        at = end + 1;
    }
    for (int n = 0; n < SENDERS; ++n)
        EXPECT_EQ(1, lines[std::to_string(n) + " True 151 joe"]) << "python's view of message " << n << ":\n" << output;
}

TEST(MailNoLoss, ConcurrentRemoteSendersTakeDistinctNumbers) {
    fixture f;
    fs::create_directories(f.directory + "/root/usr/spool/uucp");
    fs::create_directories(f.directory + "/root/usr/lib/uucp");
    constexpr int SENDERS = 20;
    std::vector<pid_t> senders;
    for (int n = 0; n < SENDERS; ++n)
        senders.push_back(start_mail(f, {"host!user" + std::to_string(n)}, body_of(n)));
    for (pid_t pid : senders)
        EXPECT_EQ(0, wait_for(pid));
    EXPECT_EQ("0020", harness::read_file(f.directory + "/root/usr/lib/uucp/SEQF"));
    std::vector<std::string> found;
    for (int n = 0; n < SENDERS; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        std::string data = harness::read_file(f.directory + "/root/usr/spool/uucp/D_zeq000." + number);
        found.push_back(data.substr(data.find("\n\n") + 2, data.size() - data.find("\n\n") - 3));
    }
    expect_each_once(found, SENDERS);
}

TEST(MailNoLoss, DeliveriesRacingAQuit) {
    fixture f;
    constexpr int ROUNDS = 6;
    constexpr int PER_ROUND = 8;
    int sent = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        // The reader quits, rewriting the mailbox, while the senders append.
        pid_t reader = start_mail(f, {"-N"}, "q\n");
        std::vector<pid_t> senders;
        for (int n = 0; n < PER_ROUND; ++n)
            senders.push_back(start_mail(f, {"me"}, body_of(sent++)));
        for (pid_t pid : senders)
            EXPECT_EQ(0, wait_for(pid));
        wait_for(reader);
    }
    std::vector<std::string> found = bodies(f.mailbox("me"));
    if (fs::exists(f.directory + "/mbox")) {
        std::vector<std::string> saved = bodies(f.directory + "/mbox");
        found.insert(found.end(), saved.begin(), saved.end());
    }
    expect_each_once(found, sent);
}

TEST(MailNoLoss, AFullDiskLeavesTheMailboxAsItWas) {
    // Files may grow to 46 blocks of 512 bytes: the old mail fits, one more
    // message of 4 KB does not; the DEAD copy does.  The host's signal for a
    // file past the limit, when it is not ignored, must not end mail with
    // half a message in the file.
    for (std::string limit : {"ulimit -f 46; trap '' XFSZ; ", "ulimit -f 46; "}) {
        SCOPED_TRACE(limit);
        fixture f;
        std::string old_mail;
        for (int n = 0; n < 40; ++n)
            old_mail += "From ann Mon Jan  1 10:00:00 2024\n\n" + std::string(500, 'o') + "\n\n";
        std::ofstream(f.mailbox("joe")) << old_mail;
        std::ofstream(f.directory + "/box") << old_mail;
        std::string body = std::string(4000, 'n') + "\n";
        EXPECT_EQ(1, wait_for(start_mail(f, {"joe", "./box"}, body, limit)));
        EXPECT_EQ(old_mail, harness::read_file(f.mailbox("joe")));
        EXPECT_EQ(old_mail, harness::read_file(f.directory + "/box"));
        EXPECT_EQ(body, harness::read_file(f.directory + "/dead.letter"));
    }
}

TEST(MailNoLoss, AFullDiskLeavesNoPartOfARemoteMessage) {
    fixture f;
    fs::create_directories(f.directory + "/root/usr/spool/uucp");
    fs::create_directories(f.directory + "/root/usr/lib/uucp");
    // Files may grow to 8 blocks of 512 bytes: the text and the spool's small
    // files fit, the data file with the header does not.
    std::string body = std::string(4040, 'r') + "\n";
    EXPECT_EQ(1, wait_for(start_mail(f, {"host!user"}, body, "ulimit -f 8; trap '' XFSZ; ")));
    EXPECT_EQ(body, harness::read_file(f.directory + "/dead.letter"));
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(f.directory + "/root/usr/spool/uucp"))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.size() << " spool files left, the first " << left[0];
    EXPECT_EQ("0001", harness::read_file(f.directory + "/root/usr/lib/uucp/SEQF"));
}

} // namespace
