// MIME messages in a real terminal with a UTF-8 locale: the header page of
// encoded UTF-8 subjects (accents, wide Japanese characters, a sender with
// an accent) keeps its columns, each subject cut at 25 columns on a
// character boundary; print shows the decoded header and body.
#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>
#include <vector>

#include "mail/tests/mail_terminal.h"

namespace {

// Starts mail in a tmux session for each test and compares its screen with literal UTF-8 text. The
// fixture writes a mailbox of three messages (quoted-printable, base64 and plain ASCII), starts
// mail with a UTF-8 locale and waits for the prompt. The tests then read the screen, or type
// commands and wait for output before checking more of it. lines_with picks the header lines out
// of a screen, and columns_of measures them, since bytes and columns differ for this text.
const char MAILBOX[] =
    "From ann Mon Dec 21 09:00:00 2026\n"
    "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln_und_noch_viel_mehr_danach?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Sch=C3=B6ne Gr=C3=BC=C3=9Fe, bis bald!\n"
    "\n"
    "From j\xC3\xB6rg Mon Dec 21 09:10:00 2026\n"
    "Subject: =?utf-8?b?5pel5pys6Kqe44Gu5Lu25ZCN44Gn44GZ44CC5pel5pys6Kqe44Gu5Lu25ZCN?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "5pys5paH44Gn44GZ44CCCg==\n"
    "\n"
    "From bob Mon Dec 21 09:20:00 2026\n"
    "Subject: plain ascii subject\n"
    "\n"
    "plain body\n";

// The columns a line takes on the terminal: a wide (East Asian) character
// two, any other character one.
std::size_t columns_of(const std::string &text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence, so the text has to start on a character
        // boundary.
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four. E6 97 A5 starts with 6 and ends as 0x65E5, which is in a wide range
        // below; C3 BC gives 0xFC, one column.
        unsigned long code = length == 1 ? c : c & (0x3F >> (length - 1));
        // The second condition stops at the end of a text cut inside a character.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                    (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xFF00 && code <= 0xFF60);
        columns += wide ? 2 : 1;
        i += length;
    }
    return columns;
}

std::vector<std::string> lines_with(const std::string &screen, const std::string &part) {
    std::vector<std::string> found;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

class MimeTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!terminal::tmux_available())
            GTEST_SKIP() << "skipped: needs tmux";
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "skipped: needs the C.UTF-8 locale";
        // The call above only probes for the locale; the test process goes back to "C", and mail
        // gets its locale through LANG.
        std::setlocale(LC_CTYPE, "C");
        mail_.write_file("usr/mail/ann", MAILBOX);
        ASSERT_TRUE(mail_.start("", "set prompt=\"ok> \"\n", {"LANG=C.UTF-8"}));
        ASSERT_TRUE(term().wait_for("ok>")) << term().screen();
    }

    terminal::session &term() { return mail_.term(); }

    mail_terminal mail_{"ann"};
};

TEST_F(MimeTerminal, HeaderPageOfUtf8SubjectsStaysAligned) {
    // The pattern stops after the hour because the three dates differ in their minutes.
    std::vector<std::string> page = lines_with(term().screen(), "Mon Dec 21 09:");
    ASSERT_EQ(page.size(), 3u) << term().screen();
    const std::vector<std::string> subjects = {"Grüße aus Köln und noch v", "日本語の件名です。日本語",
                                               "plain ascii subject"};
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::string &line = page[i];
        std::size_t date = line.find("Mon Dec");
        // The sender with an accent has five bytes but four columns, so a count of bytes would
        // give 26 on that line.
        EXPECT_EQ(columns_of(line.substr(0, date)), 25u) << line;   // after the sender's 18 columns
        // The subject follows the first two blanks after the '/'. Without a '/', the inner find
        // returns npos, the outer one fails too, and the assertion below reports the line.
        std::size_t subject = line.find("  ", line.find('/'));
        ASSERT_NE(subject, std::string::npos) << line;
        std::string shown = line.substr(line.find_first_not_of(' ', subject));
        EXPECT_EQ(shown, subjects[i]) << line;
        // The limit is not always met exactly: twelve wide characters take 24 columns, and a
        // thirteenth would make 26.
        EXPECT_LE(columns_of(shown), 25u) << line;
    }
    EXPECT_NE(page[1].find(" jörg "), std::string::npos) << page[1];
    term().type("exit\n");
    ASSERT_TRUE(term().wait_for("[exit 0]")) << term().screen();
}

TEST_F(MimeTerminal, PrintShowsTheDecodedText) {
    term().type("print 1\n");
    // The body comes after the header, so once it shows, the subject can be checked without
    // another wait.
    ASSERT_TRUE(term().wait_for("Schöne Grüße, bis bald!")) << term().screen();
    EXPECT_NE(term().screen().find("Subject: Grüße aus Köln und noch viel mehr danach"), std::string::npos)
        << term().screen();
    term().type("print 2\n");
    ASSERT_TRUE(term().wait_for("本文です。")) << term().screen();
    EXPECT_NE(term().screen().find("Subject: 日本語の件名です。日本語の件名"), std::string::npos) << term().screen();
    term().type("exit\n");
    ASSERT_TRUE(term().wait_for("[exit 0]")) << term().screen();
}

} // namespace
