// A program run in a real terminal: a tmux session on a private server
// socket, driven by keys and read back from the screen.  Tests wait for text
// to appear (polling the screen) rather than sleeping fixed times.
//
//   terminal_session term("cd /x && exec /path/mail", {"HOME=/x", "PAGER=less"});
//   ASSERT_TRUE(term.wait_for("? "));
//   term.type("print 1\n");
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace terminal {

inline std::string shell_quote(const std::string &text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

inline std::string run_output(const std::string &command) {
    std::string output;
    if (std::FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

inline bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The terminal's shape: its size and how many lines scrolled off the top
// it keeps for history().
struct shape {
    int columns = 80;
    int rows = 24;
    unsigned history = 2000;
};

class session {
public:
    // Runs `command` through sh with exactly `environment` (plus TERM, which
    // an entry may override) in a terminal of `form`.  When the command
    // ends, "[exit N]" appears on the screen and the pane stays until the
    // session is destroyed.
    session(const std::string &command, const std::vector<std::string> &environment, const shape &form = {}) {
        char pattern[] = "/tmp/terminal-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            directory_ = pattern;
        socket_ = directory_ + "/socket";
        // The shell keeps running past a Ctrl-C (its trap is not "ignore",
        // so the program still gets the interrupt).
        std::string inner = "trap : INT; " + command + "; echo \"[exit $?]\"; sleep 60";
        std::string env = "env -i TERM=xterm";
        for (const std::string &entry : environment)
            env += " " + shell_quote(entry);
        std::string line = tmux() + " -f /dev/null start-server ';' set-option -g history-limit " +
                           std::to_string(form.history) + " ';' new-session -d -s t -x " + std::to_string(form.columns) +
                           " -y " + std::to_string(form.rows) + " " + shell_quote(env + " sh -c " + shell_quote(inner));
        started_ = std::system(line.c_str()) == 0;
    }

    ~session() {
        std::system((tmux() + " kill-server >/dev/null 2>&1").c_str());
        std::system(("rm -rf " + shell_quote(directory_)).c_str());
    }

    session(const session &) = delete;
    session &operator=(const session &) = delete;

    bool started() const { return started_; }

    // Types text literally; "\n" becomes the Enter key.
    void type(const std::string &text) {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!part.empty())
                send("-l " + shell_quote(part));
            if (end == std::string::npos)
                break;
            send("Enter");
            at = end + 1;
        }
    }

    // A named key: "C-c", "Escape", "q" ...
    void key(const std::string &name) { send(name); }

    // Closes the terminal under the command, as a dropped connection does
    // (the command gets the hang-up signal); the screen is gone after it.
    void hang_up() { std::system((tmux() + " kill-session -t t >/dev/null 2>&1").c_str()); }

    std::string screen() const { return run_output(tmux() + " capture-pane -p -t t"); }
    // The lines scrolled off the top (as many as the shape keeps) and the screen.
    std::string history() const { return run_output(tmux() + " capture-pane -p -S - -t t"); }

    // Waits until the command has ended: its exit status, or -1.
    int exit_status(double seconds = 15) const {
        if (!wait_for("[exit ", seconds))
            return -1;
        std::string shown = screen();
        return std::atoi(shown.c_str() + shown.rfind("[exit ") + 6);
    }

    // Polls the screen until it holds `text`.
    bool wait_for(const std::string &text, double seconds = 10) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    // Polls until the screen holds `text` at least `count` times.
    bool wait_for_count(const std::string &text, std::size_t count, double seconds = 10) const {
        return poll_count(&session::screen, text, count, seconds);
    }

    // The same over the lines scrolled off the top as well: for a program's
    // prompt, which a pager's page may have pushed out of sight.
    bool wait_for_count_in_history(const std::string &text, std::size_t count, double seconds = 10) const {
        return poll_count(&session::history, text, count, seconds);
    }

    static std::size_t occurrences(const std::string &haystack, const std::string &text) {
        std::size_t count = 0;
        for (std::size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + 1))
            count++;
        return count;
    }

private:
    bool poll_count(std::string (session::*capture)() const, const std::string &text, std::size_t count,
                    double seconds) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (occurrences((this->*capture)(), text) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    std::string tmux() const { return "tmux -S " + shell_quote(socket_); }
    void send(const std::string &arguments) {
        std::system((tmux() + " send-keys -t t " + arguments).c_str());
    }

    std::string directory_;
    std::string socket_;
    bool started_ = false;
};

} // namespace terminal
