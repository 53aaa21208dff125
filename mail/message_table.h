// The message table: one record per message of the loaded mailbox, the
// current message, the counts shown at start-up, and the mailbox's names
// and stream.  Owned by the core: mailbox_reader.cpp fills it when a
// mailbox is loaded and quit_mailbox empties it; other parts change only the
// fields of a record (state, deleted and selected bits, and an edit's text
// place) and the current message, through the functions below.
#pragma once

#include <cstdint>
#include <cstdio>

namespace mail {

// Reading states (bits 0 to 2 of the flags).
enum message_state : uint16_t {
    STATE_READ = 0,
    STATE_NEW = 1,
    STATE_UNREAD = 2,
    STATE_MBOX = 3,       // marked for MBOX
    STATE_PRESERVED = 4,
    STATE_SAVED = 5,
};

enum : uint16_t {
    MESSAGE_STATE_MASK = 0x07,
    MESSAGE_DELETED = 0x08,
    MESSAGE_SELECTED = 0x10,   // the message-list mark of the command being run
    MESSAGE_EDITED = 0x20,     // the text lives in the edited-message file
    MESSAGE_MIME = 0x40,       // its header has a MIME-Version field: shown decoded
};

struct message_record {
    uint16_t flags = STATE_NEW;
    unsigned long lines = 0;       // including the "From " line
    unsigned long header_end = 0;  // line number of the separator line; 0 when none
    unsigned long size = 0;        // characters of all its lines
    long offset = 0;               // of the "From " line in message_stream()
    char *sender = nullptr;        // may be null after memory exhaustion
    char subject[26] = {};
    char date[17] = {};
};

inline int state_of(const message_record &m) { return m.flags & MESSAGE_STATE_MASK; }
inline void set_state(message_record &m, int state) {
    m.flags = static_cast<uint16_t>((m.flags & ~MESSAGE_STATE_MASK) | state);
}
inline bool is_deleted(const message_record &m) { return m.flags & MESSAGE_DELETED; }
inline bool is_selected(const message_record &m) { return m.flags & MESSAGE_SELECTED; }

// Messages are numbered from 1; message_at gives null outside 1..count.
unsigned message_count();
message_record *message_at(unsigned number);

// 0 when there is none.
unsigned current_message();
void set_current_message(unsigned number);

unsigned new_count();
unsigned unread_count();

// The path of the loaded mailbox and of the one before it (null when none).
const char *mailbox_name();
const char *previous_mailbox_name();

// Set once a mailbox has been loaded in reading mode; commands that need
// messages are refused while it is clear.
bool mailbox_loaded();
void set_mailbox_loaded();

// The stream that holds a message (the edited-message file for an edited
// one, else the mailbox); readers position it at the record's offset first.
std::FILE *message_stream(const message_record &m);

// The reader of the file that holds a message, at the message's "From "
// line; null when that file is not open.  One reader per file, kept between
// calls, so that reading the messages in order reads the file once.
class line_reader;
line_reader *message_reader(const message_record &m);

// The edited-message file, made and opened for update on first use; null
// after "error in tempnam()" or "temporary file" was reported.
std::FILE *edited_message_file();

// --- For the mailbox reader and quit_mailbox only.

// Empties the table (records and senders freed), keeping the names.
void clear_message_table();
// A new record at the end of the table; null when memory is exhausted.
message_record *add_message();
void count_new_message();
void count_unread_message();
// The mailbox now loaded: its path (copied; the old name becomes the
// previous name) and its open stream (owned by the table from now on).
void set_loaded_mailbox(const char *path, std::FILE *stream);
// Closes the mailbox stream (null afterwards).
void close_mailbox_stream();
// After quitting: the stream is closed, the table emptied, and the name
// becomes the previous name.
void forget_loaded_mailbox();

} // namespace mail
