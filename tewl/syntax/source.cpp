// Reading the program source: the -f files one after another as one
// continuous text (each numbered from line 1), or the command-line text
// (numbered from line 0).  Every character read goes into the context ring.
#include <cstdio>
#include <vector>

#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/startup.h"
#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/syntax/syntax.h"
#include "tewl/syntax/lexer.h"
#include "tewl/syntax/source.h"

const char *source_name = "";
unsigned line_number;
unsigned char context_ring[CONTEXT_RING_SIZE];
unsigned context_position;

namespace {

std::vector<const char *> script_list;
std::size_t next_script;
std::FILE *script_stream;
const unsigned char *program_text;
std::size_t program_cursor;

// Characters given back, read again before the source (newest last).
int pushed_back[4];
unsigned pushed_count;

// Closes the stream that reached its end; standard input only has its
// end-of-file and error marks cleared.
void close_script() {
    if (script_stream == stdin)
        std::clearerr(stdin);
    else
        std::fclose(script_stream);
    script_stream = nullptr;
}

std::FILE *open_script(const char *name) {
    if (name[0] == '-' && name[1] == '\0')
        return stdin;
    int handle = rt::open(name, rt::OPEN_READ);
    std::FILE *stream = handle < 0 ? nullptr : rt::fdopen(handle, "r");
    if (!stream) {
        std::fprintf(stderr, "tewl: cannot open script file \"%s\"\n", name);
        fatal_exit(1);
    }
    return stream;
}

// The next byte of the source, or -1 at its end.
int next_source_byte() {
    if (!script_stream && program_text) {
        unsigned char c = program_text[program_cursor];
        if (c == '\0')
            return -1;
        ++program_cursor;
        return c;
    }
    for (;;) {
        if (script_stream) {
            int c = std::getc(script_stream);
            if (c == '\r') {
                // Program files are text: a carriage return before a line
                // feed is not part of the program.
                int next = std::getc(script_stream);
                if (next == '\n')
                    return next;
                if (next != EOF)
                    std::ungetc(next, script_stream);
            }
            if (c != EOF)
                return c;
            close_script();
        }
        // An empty file does not end the text: the next one follows it.
        if (next_script >= script_list.size())
            return -1;
        source_name = script_list[next_script++];
        line_number = 1;
        script_stream = open_script(source_name);
    }
}

void write_parse_location() {
    if (line_number != 0)
        std::fprintf(stderr, "file \"%s\": line %u: ", source_name, line_number);
}

// The ring from its oldest character, each line behind a ">>>" mark.
void write_parse_context() {
    std::fputs("  Context is:\n>>>\t", stderr);
    for (unsigned i = 0; i < CONTEXT_RING_SIZE; ++i) {
        unsigned char c = context_ring[(context_position + i) % CONTEXT_RING_SIZE];
        if (c == '\0')
            continue;
        if (c == '\n')
            std::fputs("\n>>>\t", stderr);
        else
            std::fputs(printable_char(c), stderr);
    }
    std::fputs("\t<<<", stderr);
}

// Until the program runs, reports say where reading is (the front end is
// linked into every program that can report).
const bool reports_located_in_source = [] {
    report_sources.write_parse_location = write_parse_location;
    report_sources.write_parse_context = write_parse_context;
    return true;
}();

} // namespace

void add_script_file(const char *name) { script_list.push_back(name); }

void set_program_text(const char *text) {
    program_text = reinterpret_cast<const unsigned char *>(text);
    program_cursor = 0;
    source_name = "[command line]";
    line_number = 0;
}

int read_program_char() {
    int c = pushed_count ? pushed_back[--pushed_count] : next_source_byte();
    if (c == '\n')
        ++line_number;
    if (c != -1) {
        context_ring[context_position] = static_cast<unsigned char>(c);
        context_position = (context_position + 1) % CONTEXT_RING_SIZE;
    }
    return c;
}

void unread_program_char(int c) {
    if (c == -1)
        return;
    if (c == '\n')
        --line_number;
    context_position = (context_position + CONTEXT_RING_SIZE - 1) % CONTEXT_RING_SIZE;
    context_ring[context_position] = '\0';
    if (pushed_count < sizeof pushed_back / sizeof pushed_back[0])
        pushed_back[pushed_count++] = c;
}

void reset_program_source() {
    if (script_stream)
        close_script();
    script_list.clear();
    next_script = 0;
    program_text = nullptr;
    program_cursor = 0;
    pushed_count = 0;
    source_name = "";
    line_number = 0;
    for (unsigned char &slot : context_ring)
        slot = '\0';
    context_position = 0;
}
