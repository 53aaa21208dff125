// The pure pieces of sending: address-list folding, reply address
// rewriting, shell quoting, the zone name of the sending date, the ~h line
// editor's keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "mail/address_list.h"
#include "mail/line_editor.h"
#include "mail/message_text.h"
#include "mail/reply_addresses.h"
#include "mail/sender_identity.h"
#include "mail/shell_word.h"

namespace {

using namespace mail;

// Builds a list through add_addresses with the typed origin, as the ~t, ~c and ~b escapes do, so
// the folding tests below also depend on the splitting.
address_list typed(std::string_view words) {
    address_list list;
    add_addresses(list, words, address_origin::typed);
    return list;
}

TEST(AddressList, SplitsAtBlanksTabsAndNewlinesAndNeverDrops) {
    address_list list = typed("  ann\tbob,\n cy ");
    ASSERT_EQ(3u, list.size());
    // Only blanks, tabs and newlines separate words, so the comma stays part of "bob,". The blanks
    // at either end must not make empty entries.
    EXPECT_EQ("bob,", list[1].text);
    // The words run from "u0" to "u199", each followed by a blank; the last blank must not count
    // as a 201st address.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "u" + std::to_string(i) + " ";
    EXPECT_EQ(200u, typed(many).size());
}

TEST(AddressList, FoldsBeforeColumn72UnderTheLabel) {
    // Continuation lines are indented by the width of the label: four blanks under "To: ", five
    // under "Bcc: ". An empty list gives no text at all, not even the label.
    struct {
        std::string words, label, expected;
    } cases[] = {
        {"", "To: ", ""},
        {"ann bob", "To: ", "To: ann bob\n"},
        // 4 + 33 + 1 + 33 = 71: the next address of 1 reaches 72 with its blank.
        {std::string(33, 'a') + " " + std::string(33, 'b') + " c", "To: ",
         "To: " + std::string(33, 'a') + " " + std::string(33, 'b') + "\n    c\n"},
        {std::string(33, 'a') + " " + std::string(33, 'b') + " c d", "Cc: ",
         "Cc: " + std::string(33, 'a') + " " + std::string(33, 'b') + "\n    c d\n"},
        // An address too long for any line stays after its label.
        {std::string(80, 'x') + " y", "Bcc: ", "Bcc: " + std::string(80, 'x') + "\n     y\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, format_address_list(typed(c.words), c.label)) << c.words;
}

TEST(AddressList, CommaFormFoldsWithTheComma) {
    EXPECT_EQ("To: a@x, b@y\n", format_address_list(typed("a@x b@y"), "To: ", list_form::commas));
    // 4 + 33 + 2 + 32 = 71 with the comma: the next address goes below.
    std::string a(33, 'a'), b(32, 'b');
    // The folded line keeps its comma but no blank after it, and the last address has no comma.
    EXPECT_EQ("Cc: " + a + ", " + b + ",\n    c\n",
              format_address_list(typed(a + " " + b + " c"), "Cc: ", list_form::commas));
}

// What the host's mail transport receives: no "From " line, commas, the
// body as typed.
TEST(MessageText, InternetFormForTheTransport) {
    // The outgoing message is shared by the whole process, so each test clears it before and after
    // use; otherwise recipients or a subject would leak into the next test.
    clear_outgoing();
    outgoing().to = typed("ann bob@example.org");
    outgoing().cc = typed("cy");
    // Set only to show that blind recipients stay out of the header: the expected text has no
    // "dee".
    outgoing().bcc = typed("dee");
    outgoing().subject = "lunch";
    // The body is passed without a final newline and gets one, while the lone "." and the "From
    // here" line go through unchanged.
    EXPECT_EQ("To: ann, bob@example.org\nSubject: lunch\nCc: cy\n\nhi\n.\nFrom here\nend\n",
              internet_text("hi\n.\nFrom here\nend"));
    clear_outgoing();
}

// 8-bit text is declared as such (mailboxes take the same header, as the
// reply round trip shows); ASCII text never is.
TEST(MessageText, MimeFieldsForEightBitTextOnly) {
    clear_outgoing();
    outgoing().to = typed("ann");
    outgoing().subject = "Re: caf\xC3\xA9";
    // Only the word with 8-bit letters is encoded: the five bytes of "caf\xC3\xA9" become
    // "Y2Fmw6k=" in base64, and "Re:" stays readable.
    const std::string fields = "Subject: Re: =?UTF-8?B?Y2Fmw6k=?=\nMIME-Version: 1.0\n"
                               "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n";
    // The body is plain ASCII here, so the subject alone must bring in the MIME fields; the next
    // check turns this round.
    EXPECT_EQ("To: ann\n" + fields + "ok\n", internet_text("ok\n"));
    outgoing().subject = "ascii";
    EXPECT_NE(internet_text("na\xC3\xAFve\n").find("charset=UTF-8\n"), std::string::npos);
    EXPECT_EQ(internet_text("plain\n"), "To: ann\nSubject: ascii\n\nplain\n");
    clear_outgoing();
}

TEST(ReplyAddresses, RelativeToTheSender) {
    // A word with its own "@" or "!" is left alone. A bare word takes the sender's host, or else
    // the path up to the last "!": "sue" from "a!b!joe" gives "a!b!sue". With both in the sender,
    // "@host" wins.
    struct {
        const char *word, *sender, *expected;
    } cases[] = {
        {"bob,", "sue@host.org", "bob,@host.org"},
        {"bob@else", "sue@host.org", "bob@else"},
        {"c!bob", "a!joe", "c!bob"},
        {"sue", "a!b!joe", "a!b!sue"},
        {"sue", "joe", "sue"},
        {"sue", "x!joe@host", "sue@host"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, reply_address(c.word, c.sender)) << c.word << " from " << c.sender;
    // The sender has 2 + 197 = 199 characters, and "bob" with that host would have 201; the bare
    // word is expected back.
    std::string long_sender = "a@" + std::string(197, 'h');
    EXPECT_EQ("bob", reply_address("bob", long_sender));
}

TEST(ReplyAddresses, InternetForm) {
    // Only the last host before the name is kept, so "a!" disappears. With false the path is
    // returned as it is.
    EXPECT_EQ("joe@b.UUCP", internet_address("a!b!joe", true));
    EXPECT_EQ("joe@b.UUCP", internet_address("b!joe", true));
    EXPECT_EQ("a!b!joe", internet_address("a!b!joe", false));
    EXPECT_EQ("x!joe@host", internet_address("x!joe@host", true));
    EXPECT_EQ("joe", internet_address("joe", true));
    std::string host(45, 'h');
    EXPECT_EQ(host + "!joe", internet_address(host + "!joe", true));   // 49 + 1 characters
    // This result has 3 + 41 + 5 = 49 characters; the 45-letter host above would have made 4 + 45
    // + 5 = 54.
    EXPECT_EQ("jo@" + std::string(41, 'h') + ".UUCP", internet_address(std::string(41, 'h') + "!jo", true));
}

TEST(ShellWord, OneWordWhateverItHolds) {
    EXPECT_EQ("'joe'", shell_word("joe"));
    EXPECT_EQ("'x;rm -rf ~'", shell_word("x;rm -rf ~"));
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word opened again.
    EXPECT_EQ("'it'\\''s'", shell_word("it's"));
}

TEST(SendingDate, ZoneName) {
    EXPECT_EQ("GMT", time_zone_name(nullptr));
    EXPECT_EQ("EST", time_zone_name("EST5"));
    // The daylight name is expected whatever day the test runs; the offset is dropped, with its
    // sign and minutes.
    EXPECT_EQ("EDT", time_zone_name("EST5EDT"));
    EXPECT_EQ("MEZ", time_zone_name("MEZ-1"));
    EXPECT_EQ("CET", time_zone_name("CET-1:00"));
}

// Plays `keys` into edit_line and returns the edited line; `screen` receives what the editor
// wrote. Running out of keys gives -1, the end of input.
std::string edited(const std::string &start, std::deque<int> keys, std::string &screen) {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    std::string result = edit_line(start, [&] {
        if (keys.empty())
            return -1;
        int key = keys.front();
        keys.pop_front();
        return key;
    }, out);
    // The buffer and size of open_memstream are only up to date after a flush or close, so the
    // close comes before the copy. The buffer then belongs to the caller, hence the free.
    std::fclose(out);
    screen.assign(buffer, size);
    std::free(buffer);
    return result;
}

TEST(LineEditor, Keys) {
    std::string screen;
    // Key 8 takes back the "x". The starting text "joe " is in the result but not on the screen,
    // because edit_line does not write it.
    EXPECT_EQ("joe ann\n", edited("joe ", {'a', 'n', 'x', 8, 'n', '\r'}, screen));
    EXPECT_EQ("anx\b \bn\n", screen);
    // Key 27 erases the whole line, one "\b \b" for each of the three letters of "abc".
    EXPECT_EQ("b\n", edited("abc", {27, 'b', '\n'}, screen));
    EXPECT_EQ("\b \b\b \b\b \bb\n", screen);
    EXPECT_EQ("\x01\n", edited("", {1, '\n'}, screen));
    EXPECT_EQ("^A\n", screen);
    // A control character is one character in the line but two columns on the screen ("^A"), so
    // erasing it takes two "\b \b".
    EXPECT_EQ("\n", edited("", {1, 127, '\n'}, screen));   // the Backspace key of this host
    EXPECT_EQ("^A\b \b\b \b\n", screen);
    EXPECT_EQ("x\n", edited("", {0, 'H', 'x', '\n'}, screen));   // an extended key is swallowed
    // Input ends without a newline key, so the result has none either.
    EXPECT_EQ("ab", edited("a", {'b' | 0x80}, screen));           // top bit cleared; end of input
    std::string full(4094, 'f');
    // At 4094 characters a further key is refused and answered with "\x06" instead of an echo; the
    // newline is still taken.
    EXPECT_EQ(full + "\n", edited(full, {'g', '\n'}, screen));
    EXPECT_EQ("\x06\n", screen);
}

} // namespace
