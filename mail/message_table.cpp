// The message table and the loaded mailbox's names and stream.
#include "mail/message_table.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "mail/line_reader.h"
#include "mail/program_state.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"

namespace mail {

namespace {

// State behind the free functions below. Growing a deque at its end leaves its elements where they
// are, so record pointers from message_at and add_message stay valid while more messages are
// added, until clear_message_table.
struct table_state {
    // A deque grows without copying what it holds: no peak of twice the table.
    std::deque<message_record> messages;
    unsigned current = 0;
    unsigned new_messages = 0;
    unsigned unread_messages = 0;
    char *name = nullptr;
    char *previous = nullptr;
    std::FILE *stream = nullptr;
    bool loaded = false;
    std::FILE *edited = nullptr;
    // Each reader is built over one stream, so it has to be dropped whenever that stream is closed
    // or replaced.
    std::unique_ptr<line_reader> stream_reader;
    std::unique_ptr<line_reader> edited_reader;
};

// Never destroyed: the records and their senders stay reachable to the end.
table_state &table = *new table_state;

} // namespace

unsigned message_count() { return static_cast<unsigned>(table.messages.size()); }

message_record *message_at(unsigned number) {
    // Zero is refused before the subtraction, which would wrap around; with 3 messages, 3 gives
    // index 2 and 4 gives null.
    if (number < 1 || number > table.messages.size())
        return nullptr;
    return &table.messages[number - 1];
}

unsigned current_message() { return table.current; }
void set_current_message(unsigned number) { table.current = number; }
unsigned new_count() { return table.new_messages; }
unsigned unread_count() { return table.unread_messages; }
const char *mailbox_name() { return table.name; }
const char *previous_mailbox_name() { return table.previous; }
bool mailbox_loaded() { return table.loaded; }
void set_mailbox_loaded() { table.loaded = true; }

std::FILE *message_stream(const message_record &m) {
    return (m.flags & MESSAGE_EDITED) ? table.edited : table.stream;
}

line_reader *message_reader(const message_record &m) {
    std::FILE *stream = message_stream(m);
    if (stream == nullptr)
        return nullptr;
    // A reference to the slot, so that a reader made here is kept for the next call. Messages in
    // the same file share it: asking for a second message moves the position under whoever is
    // still reading the first.
    std::unique_ptr<line_reader> &reader = (m.flags & MESSAGE_EDITED) ? table.edited_reader : table.stream_reader;
    if (reader == nullptr)
        reader = std::make_unique<line_reader>(stream, m.offset);
    else
        reader->seek(m.offset);
    return reader.get();
}

std::FILE *edited_message_file() {
    if (table.edited != nullptr)
        return table.edited;
    char *name = nullptr;
    int handle = rt::create_temporary(nullptr, "mail", &name);
    if (handle < 0) {
        // A null name means that not even a name was obtained; otherwise the report can include
        // it.
        if (name == nullptr)
            rt::perrorf("error in tempnam()");
        else
            rt::perrorf("temporary file \"%s\"", name);
        std::free(name);
        return nullptr;
    }
    // Done before the stream is opened, so the file is remembered even when fdopen fails.
    remember_temporary(name);
    table.edited = rt::fdopen(handle, "w+b");
    if (table.edited == nullptr)
        rt::perrorf("temporary file \"%s\"", name);
    std::free(name);
    return table.edited;
}

void clear_message_table() {
    // A record has no destructor, so its sender must be freed before the records go. The
    // edited-message file and its reader are left as they are.
    for (message_record &m : table.messages)
        std::free(m.sender);
    table.messages.clear();
    table.messages.shrink_to_fit();
    table.current = 0;
    table.new_messages = 0;
    table.unread_messages = 0;
}

message_record *add_message() {
    try {
        table.messages.emplace_back();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return &table.messages.back();
}

void count_new_message() { ++table.new_messages; }
void count_unread_message() { ++table.unread_messages; }

void set_loaded_mailbox(const char *path, std::FILE *stream) {
    // Loading a, then b, leaves b as the name and a as the previous one. After
    // forget_loaded_mailbox the name is null, and the previous name it set is kept.
    if (table.name != nullptr) {
        std::free(table.previous);
        table.previous = table.name;
    }
    table.name = strdup(path);
    // This overwrites the stream without closing it; an open one must go through
    // close_mailbox_stream first.
    table.stream = stream;
    table.stream_reader.reset();
}

void close_mailbox_stream() {
    if (table.stream != nullptr)
        std::fclose(table.stream);
    table.stream = nullptr;
    table.stream_reader.reset();
}

void forget_loaded_mailbox() {
    close_mailbox_stream();
    clear_message_table();
    // Ownership of the string moves without a copy. With no name set, a repeated call leaves the
    // previous name alone.
    if (table.name != nullptr) {
        std::free(table.previous);
        table.previous = table.name;
        table.name = nullptr;
    }
}

} // namespace mail
