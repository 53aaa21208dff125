// The MIME reader's pieces, each against a table of cases: transfer
// decodings, charsets, encoded words both ways, content fields, multipart
// structure, and HTML as text.
#include <gtest/gtest.h>

#include <string>

#include "mail/mime/charset_conversion.h"
#include "mail/mime/content_fields.h"
#include "mail/mime/encoded_words.h"
#include "mail/mime/html_text.h"
#include "mail/mime/message_parts.h"
#include "mail/mime/message_view.h"
#include "mail/mime/transfer_encodings.h"

using namespace mail::mime;

// One row of a table test: the input and the exact result expected. The loops print `in` when a
// row fails, which tells the rows apart.
struct text_case {
    std::string in, out;
};

// An escape needs two hex digits, so "=ZZ" and "=4 " stay as written, while the last '=' of that
// row vanishes because the end of the text counts as a line end. Blanks before a plain newline are
// kept; only those between '=' and the line end go.
TEST(TransferEncodings, QuotedPrintable) {
    const text_case cases[] = {
        {"a=3Db=3db", "a=b=b"},
        {"soft=\nbreak", "softbreak"},
        {"soft=  \r\nbreak", "softbreak"},
        {"bad =ZZ and =4 end=", "bad =ZZ and =4 end"},
        {"caf=C3=A9\n", "caf\xC3\xA9\n"},
        {"trailing  \nkept", "trailing  \nkept"},
        {"=", ""},
    };
    for (const text_case &c : cases)
        EXPECT_EQ(decode_quoted_printable(c.in), c.out) << c.in;
    // A blank is written '_', so a real underscore has to arrive as "=5F"; the escape's result is
    // not turned into a blank again.
    EXPECT_EQ(decode_q_word("a_b=5F=3f"), "a b_?");
}

// An invalid text still yields its readable bytes: '*' is skipped and "hello" comes out whole,
// while the lone last 'b' of "aGVsb" holds only six bits and adds no byte. The result and `valid`
// are therefore checked separately.
TEST(TransferEncodings, Base64) {
    struct base64_case {
        std::string in, out;
        bool valid;
    } cases[] = {
        {"aGVsbG8=", "hello", true},
        {"aGVs\r\n bG8", "hello", true},       // white space, no padding
        {"aGk=aGk=", "hihi", true},            // pieces joined
        {"aGVsbG8*", "hello", false},          // a character outside the alphabet
        {"aGVsb", "hel", false},               // a group of one character
        {"", "", true},
    };
    for (const base64_case &c : cases) {
        bool valid;
        EXPECT_EQ(decode_base64(c.in, valid), c.out) << c.in;
        EXPECT_EQ(valid, c.valid) << c.in;
    }
    // Lengths 0 to 4 cover every remainder modulo 3, and so each amount of padding the encoder can
    // write.
    for (std::string bytes : {"", "a", "ab", "abc", "abcd", "\xFF\x00\x80"}) {
        bool valid;
        EXPECT_EQ(decode_base64(encode_base64(bytes), valid), bytes);
    }
}

TEST(Charsets, ConversionAndBadBytes) {
    EXPECT_EQ(convert_charset("caf\xE9", "ISO-8859-1", "UTF-8"), "caf\xC3\xA9");
    // The literal is split before "b" because a hex escape takes every hex digit that follows, and
    // 'b' is one. The bad byte becomes U+FFFD, three bytes in UTF-8.
    EXPECT_EQ(convert_charset("a\xFF" "b", "UTF-8", "UTF-8"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(convert_charset("a\xC3", "utf8", "UTF-8"), "a\xEF\xBF\xBD");       // cut short
    // A charset that the converter does not know leaves the bytes as they are, so the reader still
    // sees the text.
    EXPECT_EQ(convert_charset("raw \xE9", "x-no-such-charset", "UTF-8"), "raw \xE9");
    EXPECT_EQ(convert_charset("caf\xC3\xA9", "UTF-8", "ISO-8859-1"), "caf\xE9");
    EXPECT_EQ(convert_charset("\xE2\x82\xAC", "UTF-8", "US-ASCII"), "EUR");      // approximated
    EXPECT_TRUE(same_charset("utf8", "UTF-8"));
    EXPECT_FALSE(same_charset("utf-16", "UTF-8"));
}

// Bytes of neighbouring words must be joined before the charset conversion: C3 and A9 in separate
// words make one character, but converted alone each would be a bad byte. A word with an unknown
// encoding, an unknown charset, invalid base64 or a blank inside stays as written. A decoded
// newline becomes a blank and other control characters '?', which keeps the value on one line.
TEST(EncodedWords, Decoding) {
    const text_case cases[] = {
        {"=?utf-8?q?caf=C3=A9?=", "caf\xC3\xA9"},
        {"=?ISO-8859-1?B?Y2Fm6Q==?= au lait", "caf\xC3\xA9 au lait"},
        {"=?utf-8?q?a?= \n\t =?utf-8?q?b?=", "ab"},                     // blanks between words dropped
        {"=?utf-8?b?w6k=?=  x  =?utf-8?b?w6k=?=", "\xC3\xA9  x  \xC3\xA9"},
        {"=?utf-8?q?caf=C3?= =?utf-8?q?=A9?=", "caf\xC3\xA9"},            // a character split between words
        {"=?utf-8*en?q?hi?=", "hi"},                                     // a language
        {"=?utf-8?x?bad?= =?nosuch?q?a?= =?utf-8?q?sp ace?=", "=?utf-8?x?bad?= =?nosuch?q?a?= =?utf-8?q?sp ace?="},
        {"=?utf-8?b?not*base64?=", "=?utf-8?b?not*base64?="},
        {"=?utf-8?q?bell=07esc=1B[2J?=", "bell?esc?[2J"},                 // no control characters
        {"=?utf-8?q?line=0Aend?=", "line end"},
        {"plain =? text ?= stays", "plain =? text ?= stays"},
        {"=?=?=?", "=?=?=?"},
    };
    for (const text_case &c : cases)
        EXPECT_EQ(decode_header_text(c.in, "UTF-8"), c.out) << c.in;
    EXPECT_EQ(decode_header_text("=?utf-8?q?caf=C3=A9?=", "ISO-8859-1"), "caf\xE9");
}

TEST(EncodedWords, EncodingForSending) {
    EXPECT_EQ(encode_header_text("Re: lunch", "UTF-8"), "Re: lunch");
    // Only the word that needs it is encoded. Base64 takes 8 characters here, where the Q form
    // "caf=C3=A9" would take 9.
    EXPECT_EQ(encode_header_text("Re: caf\xC3\xA9 now", "UTF-8"), "Re: =?UTF-8?B?Y2Fmw6k=?= now");
    // The encoded stretch runs from the first word that needs it to the last, with the plain words
    // between. Its 33 bytes take 43 characters in Q form and 44 in base64, so Q is expected.
    EXPECT_EQ(encode_header_text("\xC3\xBC plenty of plain words here \xC3\xBC!", "UTF-8"),
              "=?UTF-8?Q?=C3=BC_plenty_of_plain_words_here_=C3=BC=21?=");
    EXPECT_EQ(encode_header_text("\xE6\x97\xA5\xE6\x9C\xAC", "UTF-8"), "=?UTF-8?B?5pel5pys?=");
    // Long texts must be split into several words, each at most 75 characters with its delimiters,
    // the limit of RFC 2047. The three inputs are mixed text, bytes that are not UTF-8, and 40
    // characters of three bytes each.
    for (std::string text : {std::string("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, und noch viel mehr Text danach, "
                                         "bis das Wort zu lang ist"),
                             std::string(60, '\xE2') /* not UTF-8: split anywhere */,
                             [] {
                                 std::string s;
                                 // These 120 bytes would take 160 characters of base64, far more
                                 // than one word may hold.
                                 for (int i = 0; i < 40; ++i)
                                     s += "\xE6\x97\xA5";
                                 return s;
                             }()}) {
        std::string encoded = encode_header_text(text, "UTF-8");
        for (std::size_t at = 0; (at = encoded.find("=?", at)) != std::string::npos;) {
            // The search starts 12 characters in to pass the opening "=?UTF-8?Q?", which is 10
            // long: when the content begins with an escape, the last '?' of the opening and that
            // '=' would look like the end of the word. Adding 2 includes the closing "?=" in the
            // measured length.
            std::size_t end = encoded.find("?=", at + 12) + 2;
            EXPECT_LE(end - at, 75u) << encoded;
            at = end;
        }
        // Both sides go through the same conversion, so that the input that is not UTF-8 is
        // compared with its bad bytes replaced alike. Valid text passes through unchanged.
        EXPECT_EQ(convert_charset(decode_header_text(encoded, "UTF-8"), "UTF-8", "UTF-8"),
                  convert_charset(text, "UTF-8", "UTF-8"));
    }
}

TEST(ContentFields, ValuesAndParameters) {
    // The comment in parentheses is dropped and the value put in lower case, but a parameter's
    // value keeps its case. "junk" has no '=' and so is no parameter; the backslash in the quoted
    // string only protects the quote after it.
    content_field f = read_content_field("Text/Plain (a comment); charset=\"UTF-8\" ; format=flowed;junk; x=\"q\\\"uote\"",
                                         "UTF-8");
    EXPECT_EQ(f.value, "text/plain");
    EXPECT_EQ(f.parameter("CHARSET"), "UTF-8");
    EXPECT_EQ(f.parameter("format"), "flowed");
    EXPECT_EQ(f.parameter("x"), "q\"uote");
    EXPECT_FALSE(f.has_parameter("junk"));

    // Numbered pieces are put in order and joined before conversion: "r%C3" and "%A9.txt" give one
    // é across the join. The extended "filename*" wins over a plain "filename", the first of two
    // equal names wins, and the incomplete "%4" stays as written.
    struct parameter_case {
        std::string field, name, value;
    } cases[] = {
        {"attachment; filename*=iso-8859-1'fr'r%E9sum%E9.txt", "filename", "r\xC3\xA9sum\xC3\xA9.txt"},
        {"attachment; filename*1*=%A9.txt; filename*0*=utf-8''r%C3", "filename", "r\xC3\xA9.txt"},   // pieces in any order
        {"attachment; name*0=\"long \"; name*1=\"name\"", "name", "long name"},
        {"attachment; filename=\"plain.txt\"; filename*=utf-8''better.txt", "filename", "better.txt"},
        {"attachment; filename=\"=?utf-8?b?w6kudHh0?=\"", "filename", "\xC3\xA9.txt"},
        {"attachment; filename=my file.pdf", "filename", "my file.pdf"},
        {"text/plain; charset=utf-8 (the usual)", "charset", "utf-8"},
        {"multipart/mixed; boundary=\"==b=\"; boundary=second", "boundary", "==b="},
        {"attachment; filename*=''%41%4", "filename", "A%4"},
    };
    for (const parameter_case &c : cases)
        EXPECT_EQ(read_content_field(c.field, "UTF-8").parameter(c.name), c.value) << c.field;
}

namespace {

// Gives the decoded body for tests that compare only the text; the validity flag is dropped.
std::string body_of(const message_part &p) {
    bool valid;
    return decoded_body(p, valid);
}

} // namespace

TEST(MessageParts, NestedMultipartsAndNumbers) {
    std::string text = "From x Mon Dec 21 09:00:00 2026\nMIME-Version: 1.0\n"
                       "Content-Type: multipart/mixed; boundary=\"out\"\n\npreamble\n"
                       "--out\nContent-Type: multipart/alternative; boundary=in\n\n"
                       "--in\nContent-Type: text/plain\n\nplain\n--outer is no boundary line\n--in\n"
                       "Content-Type: text/html\n\n<b>html</b>\n--in--\n"
                       "--out \r\nContent-Type: application/pdf; name=a.pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n"
                       "--out--\nepilogue\n";
    message_part root = read_message(text, "UTF-8");
    ASSERT_EQ(root.parts.size(), 2u);
    const message_part &alternative = root.parts[0];
    EXPECT_EQ(alternative.type, "multipart/alternative");
    ASSERT_EQ(alternative.parts.size(), 2u);
    // The line end before a boundary line belongs to the boundary, so the body has none at its
    // end. "--outer" starts like the outer boundary "--out" but goes on with other letters, and so
    // stays text.
    EXPECT_EQ(body_of(alternative.parts[0]), "plain\n--outer is no boundary line");
    EXPECT_EQ(alternative.parts[0].number, 1u);
    EXPECT_EQ(alternative.parts[1].number, 2u);
    EXPECT_EQ(body_of(root.parts[1]), "%PDF");
    EXPECT_EQ(root.parts[1].file_name(), "a.pdf");
    // Numbers run through the nested parts in order: the alternatives are 1 and 2 and the PDF is
    // 3, so the multipart around the alternatives takes none.
    EXPECT_EQ(find_part(root, 3), &root.parts[1]);
    EXPECT_EQ(find_part(root, 4), nullptr);

    std::string view;
    for (const view_piece &piece : message_view(root, "UTF-8"))
        view += piece.text;
    // The HTML alternative is not shown, yet it keeps number 2 and the PDF line still says 3. The
    // newline after the plain text is added by the view.
    EXPECT_EQ(view, "plain\n--outer is no boundary line\n[-- 3: a.pdf  application/pdf  4 bytes --]\n");
}

TEST(MessageParts, DamagedStructure) {
    // No closing line: the last part runs to the end.  A part without a
    // header begins with its body.  A multipart without boundary, or whose
    // boundary never comes, is text.
    message_part cut = read_message("Content-Type: multipart/mixed; boundary=b\n\n--b\nno header here\n--b\n\nrest", "UTF-8");
    ASSERT_EQ(cut.parts.size(), 2u);
    EXPECT_EQ(cut.parts[0].body, "no header here");
    EXPECT_EQ(cut.parts[1].body, "rest");
    EXPECT_EQ(read_message("Content-Type: multipart/mixed\n\nbody", "UTF-8").type, "text/plain");
    EXPECT_EQ(read_message("Content-Type: multipart/mixed; boundary=b\n\nbody", "UTF-8").type, "text/plain");
    EXPECT_EQ(read_message("Content-Type: garbage\n\nbody", "UTF-8").type, "text/plain");

    // Parts nest at most 32 deep.
    std::string deep;
    // Each round opens a multipart inside the one before and closes none, so the text asks for 100
    // levels.
    for (int i = 0; i < 100; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" + std::to_string(i) + "\n";
    message_part root = read_message(deep, "UTF-8");
    int depth = 0;
    // Follows the first child until a part has none; each step is one multipart that was really
    // split.
    for (const message_part *p = &root; !p->parts.empty(); p = &p->parts[0])
        ++depth;
    EXPECT_EQ(depth, 32);
}

TEST(MessageView, AlternativesAttachmentsAndEmbeddedMessages) {
    std::string text = "Content-Type: multipart/mixed; boundary=m\n\n"
                       "--m\nContent-Type: multipart/alternative; boundary=a\n\n"
                       "--a\nContent-Type: text/html; charset=iso-8859-1\n\n<p>caf\xE9</p>\n--a--\n"
                       "--m\nContent-Type: text/plain; charset=iso-8859-1\nContent-Disposition: attachment; filename=notes.txt\n\nnot shown\n"
                       "--m\nContent-Type: message/rfc822\n\nFrom: Bob <bob@x>\nSubject: =?utf-8?q?fw=C3=A9?=\nX-Other: hidden\n\n"
                       "inner text\r\n"
                       "--m\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\nlast=\n line\n--m--\n";
    std::vector<view_piece> pieces = message_view(read_message(text, "UTF-8"), "UTF-8");
    // Seven pieces come from four parts of the outer multipart: the HTML, the attachment's line,
    // three for the embedded message (line, header, body), and the last text with its line.
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_EQ(pieces[0].what, view_piece::kind::html);
    // An html piece is still in its own charset, so it has to be converted before html_to_text, as
    // the display code does.
    EXPECT_EQ(html_to_text(convert_charset(pieces[0].text, pieces[0].charset, "UTF-8")), "caf\xC3\xA9\n");
    EXPECT_EQ(pieces[1].text, "[-- 2: notes.txt  text/plain  9 bytes --]\n");
    // The 75 bytes are the embedded header of 64, its empty line and the 10 of "inner text"; the
    // CRLF before the boundary is not counted.
    EXPECT_EQ(pieces[2].text, "[-- 3: message/rfc822  75 bytes --]\n");
    EXPECT_EQ(pieces[3].text, "From: Bob <bob@x>\nSubject: fw\xC3\xA9\n\n");
    EXPECT_EQ(pieces[4].text, "inner text\n");
    // The embedded message's body took number 4. The size is of the decoded text: "last=", the
    // line end and " line" shrink to the 9 bytes of "last line".
    EXPECT_EQ(pieces[5].text, "[-- 5: text/plain  9 bytes --]\n");
    EXPECT_EQ(pieces[6].text, "last line\n");
}

TEST(MessageView, Sizes) {
    EXPECT_EQ(size_text(1), "1 byte");
    EXPECT_EQ(size_text(1023), "1023 bytes");
    EXPECT_EQ(size_text(120 * 1024), "120 KB");
    // 3565158 bytes are just under 3.4 times 1048576, so the size is rounded; cutting it off would
    // show 3.3.
    EXPECT_EQ(size_text(3565158), "3.4 MB");
}

// Runs of white space become one blank outside <pre>, and four <br> leave just one empty line. A
// link's address follows its text unless the text is that address already. Unknown entities stay
// as written, and a tag that is not closed shows nothing.
TEST(HtmlText, TagsEntitiesAndLines) {
    const text_case cases[] = {
        {"<p>One</p><p>Two<br>three</p>", "One\n\nTwo\nthree\n"},
        {"a &amp; b &lt;c&gt; &#233; &#x20AC; &nbsp;x &bogus; &", "a & b <c> \xC3\xA9 \xE2\x82\xAC  x &bogus; &\n"},
        {"<html><head><title>t</title><style>p{}</style></head><body>  spaced\n\n  out  </body></html>", "spaced out\n"},
        {"<script>alert('<p>')</script>visible<!-- <p>hidden</p> -->", "visible\n"},
        {"<ul><li>one<li>two</ul>after", "* one\n* two\n\nafter\n"},
        {"<pre>  keep\n   this</pre>", "  keep\n   this\n"},
        {"<a href=\"https://example.com/x\">site</a> and <a href='https://e.org'>https://e.org</a>",
         "site <https://example.com/x> and https://e.org\n"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc\n"},
        {"<unclosed attr=\"x>y\"", ""},
        {"x<br><br><br><br>y", "x\n\ny\n"},
    };
    for (const text_case &c : cases)
        EXPECT_EQ(html_to_text(c.in), c.out) << c.in;
}
