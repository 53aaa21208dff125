// mail in a real terminal (terminal_session.h), run in a scratch directory
// that is its HOME, TMPDIR and ROOTDIR: a user's system mailbox is
// usr/mail/<user> in it and the start-up file is mail.rc.
//
//   mail_terminal mail("ann");
//   mail.write_file("usr/mail/ann", text);
//   ASSERT_TRUE(mail.start("", "set prompt=\"ok> \"\n", {"PAGER=less"}));
//   mail.term().type("print 1\n");
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/harness/terminal_session.h"
#include "tests/harness/program_case.h"

class mail_terminal {
public:
    explicit mail_terminal(std::string user) : user_(std::move(user)) {
        char pattern[] = "/tmp/mail-home-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            home_ = pattern;
        std::filesystem::create_directories(home_ + "/usr/mail");
    }
    ~mail_terminal() {
        session_.reset();
        std::error_code ignored;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ignored);
    }
    mail_terminal(const mail_terminal &) = delete;
    mail_terminal &operator=(const mail_terminal &) = delete;

    const std::string &home() const { return home_; }

    void write_file(const std::string &name, const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(home_ + "/" + name).parent_path());
        std::ofstream(home_ + "/" + name, std::ios::binary) << text;
    }
    std::string file(const std::string &name) const { return harness::read_file(home_ + "/" + name); }
    bool exists(const std::string &name) const { return std::filesystem::exists(home_ + "/" + name); }
    std::string mailbox(const std::string &user) const { return file("usr/mail/" + user); }
    std::string mailbox() const { return mailbox(user_); }

    // Starts `mail arguments` as the user, with `mail_rc` as the start-up
    // file; `environment` adds PAGER, EDITOR and the like.  False when the
    // terminal could not be made.
    bool start(const std::string &arguments, const std::string &mail_rc,
               const std::vector<std::string> &environment = {}, const terminal::shape &form = {}) {
        write_file("mail.rc", mail_rc);
        std::vector<std::string> env = {"HOME=" + home_, "TMPDIR=" + home_, "ROOTDIR=" + home_,
                                        "LOGNAME=" + user_, "PATH=/usr/local/bin:/usr/bin:/bin",
                                        "SHELL=/bin/sh", "LANG=C", "TZ=GMT"};
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        env.insert(env.end(), environment.begin(), environment.end());
        std::string command = "cd " + terminal::shell_quote(home_) + " && " + harness::program_path("mail");
        if (!arguments.empty())
            command += " " + arguments;
        session_ = std::make_unique<terminal::session>(command, env, form);
        return session_->started();
    }

    terminal::session &term() { return *session_; }

private:
    std::string user_;
    std::string home_;
    std::unique_ptr<terminal::session> session_;
};
