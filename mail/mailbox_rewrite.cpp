// The journal that makes an in-place rewrite safe.  Its layout:
//
//   "MAIL-REWRITE 2 P\n"           P: prepared; E: room reserved, copy-back begun;
//                                  C: copied back, the rest of the room cleared
//   "<count>\n"
//   per file: "<S> <R> <N> <device> <inode> <path length>\n<path>\n"
//   the new contents of every file, N bytes each, in order
//
// The journal lives under HOME (journal_place.h).  S is the file's size when the journal was written (every byte before it is
// in the new contents), N the new size, R = max(S, N) the room reserved.
// Mail appended after a crash lies beyond R once the room is reserved (state
// E); before that (state P) it begins at the first byte after S that is not
// a NUL of the partly written room; once the contents are copied back and
// the rest of the room cleared with NULs (state C), at the first byte after
// N that is not such a NUL.
#include "mail/mailbox_rewrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/fault_points.h"
#include "mail/journal_place.h"
#include "mail/mailbox_lock.h"
#include "mail/program_state.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

constexpr char MAGIC[] = "MAIL-REWRITE 2 ";
constexpr long STATE_OFFSET = sizeof MAGIC - 1;
constexpr long BLOCK = 65536;

// Holds the ending signals back while it lives: from the moment the
// journal is committed until the files are consistent again.
struct ending_signals_held {
    ending_signals_held() { rt::hold_ending_signals(); }
    ~ending_signals_held() { rt::release_ending_signals(); }
    ending_signals_held(const ending_signals_held &) = delete;
    ending_signals_held &operator=(const ending_signals_held &) = delete;
};

// Copies `length` bytes of `from` at `offset` to the handle's position.
bool copy_stream(std::FILE *from, long offset, long length, int to, const char *fault) {
    static char buffer[BLOCK];
    if (std::fseek(from, offset, SEEK_SET) != 0)
        return false;
    bool first = true;
    while (length > 0) {
        std::size_t want = static_cast<std::size_t>(length < BLOCK ? length : BLOCK);
        std::size_t got = std::fread(buffer, 1, want, from);
        if (got != want) {
            rt::error_number = rt::E_INVALID_FORMAT;
            return false;
        }
        if (fault_write_fails(fault) || !rt::write_all(to, buffer, got))
            return false;
        length -= static_cast<long>(got);
        if (first && fault)
            fault_point(fault);
        first = false;
    }
    return true;
}

// Copies between handles (journal content back over a file).
bool copy_handle(int from, long offset, long length, int to, const char *fault) {
    static char buffer[BLOCK];
    bool first = true;
    while (length > 0) {
        unsigned want = static_cast<unsigned>(length < BLOCK ? length : BLOCK);
        if (rt::lseek(from, offset, SEEK_SET) < 0)
            return false;
        int got = rt::read(from, buffer, want);
        if (got <= 0) {
            if (got == 0)
                rt::error_number = rt::E_INVALID_FORMAT;
            return false;
        }
        if (!rt::write_all(to, buffer, static_cast<unsigned long>(got)))
            return false;
        offset += got;
        length -= got;
        if (first)
            fault_point(fault);
        first = false;
    }
    return true;
}

bool set_size(int handle, long size) {
    return rt::lseek(handle, size, SEEK_SET) >= 0 && rt::write(handle, "", 0) == 0;
}

long size_of(int handle) { return rt::lseek(handle, 0, SEEK_END); }

struct planned_file {
    long start_size;   // S
    long room;         // R
    long new_size;     // N
    long content_at;   // where its contents start in the journal
};

// The journal's header.  The room and the new size are written at a fixed
// width, so that the header can be written before contents whose size is
// known only once they are written, and filled in afterwards.
std::string journal_header(const std::vector<rewrite_entry> &entries, const std::vector<planned_file> &plans,
                           const std::vector<rt::file_identity> &identities) {
    std::string header = std::string(MAGIC) + "P\n" + std::to_string(entries.size()) + "\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%ld %020ld %020ld ", plans[i].start_size, plans[i].room,
                      plans[i].new_size);
        header += numbers + std::to_string(identities[i].device) + " " + std::to_string(identities[i].inode) + " " +
                  std::to_string(std::strlen(entries[i].path)) + "\n" + entries[i].path + "\n";
    }
    return header;
}

// Lets the entry's writer write its contents at the journal's position,
// through a stream on a duplicate of the handle (which shares the position);
// `length` gets what it wrote.
bool write_through_stream(int journal, const rewrite_entry &e, long &length) {
    long start = rt::lseek(journal, 0, SEEK_CUR);
    int copy = start >= 0 ? rt::dup(journal) : -1;
    std::FILE *stream = copy >= 0 ? rt::fdopen(copy, "wb") : nullptr;
    if (stream == nullptr) {
        if (copy >= 0)
            rt::close(copy);
        return false;
    }
    bool written = e.write(stream) && std::fflush(stream) == 0 && !std::ferror(stream) && !fault_write_fails("journal");
    fault_point("journal");
    written = std::fclose(stream) == 0 && written;
    long end = rt::lseek(journal, 0, SEEK_CUR);
    length = end - start;
    return written && end >= start;
}

// Writes the journal's header and contents to the handle; the plans get
// each file's numbers.
bool write_journal(int journal, std::vector<rewrite_entry> &entries, std::vector<planned_file> &plans) {
    std::vector<rt::file_identity> identities;
    for (rewrite_entry &e : entries) {
        long start = size_of(e.handle);
        rt::file_identity identity;
        if (start < 0 || rt::identity_of_handle(e.handle, identity) != 0)
            return false;
        identities.push_back(identity);
        plans.push_back({start, start, e.write ? 0 : e.length, 0});
    }
    std::string header = journal_header(entries, plans, identities);
    if (rt::lseek(journal, 0, SEEK_SET) < 0 || !rt::write_all(journal, header.data(), header.size()))
        return false;
    long at = static_cast<long>(header.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        plans[i].content_at = at;
        if (entries[i].write) {
            if (!write_through_stream(journal, entries[i], plans[i].new_size))
                return false;
        } else if (!copy_stream(entries[i].contents, entries[i].offset, entries[i].length, journal, "journal")) {
            return false;
        }
        if (plans[i].new_size > plans[i].room)
            plans[i].room = plans[i].new_size;
        at += plans[i].new_size;
    }
    header = journal_header(entries, plans, identities);
    return rt::lseek(journal, 0, SEEK_SET) >= 0 && rt::write_all(journal, header.data(), header.size()) &&
           rt::commit_handle(journal) == 0;
}

// Gives each file the room its new contents need, so the copy-back cannot
// run out of space halfway.  False after cutting every file back.
bool reserve_room(std::vector<rewrite_entry> &entries, const std::vector<planned_file> &plans) {
    static const char zeros[BLOCK] = {};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        long missing = plans[i].room - plans[i].start_size;
        bool done = rt::lseek(entries[i].handle, plans[i].start_size, SEEK_SET) >= 0;
        while (done && missing > 0) {
            long piece = missing < BLOCK ? missing : BLOCK;
            done = !fault_write_fails("reserve") && rt::write_all(entries[i].handle, zeros, piece);
            missing -= piece;
        }
        if (done)
            done = rt::commit_handle(entries[i].handle) == 0;
        if (!done) {
            int saved = rt::error_number;
            for (std::size_t j = 0; j <= i; ++j)
                set_size(entries[j].handle, plans[j].start_size);
            rt::error_number = saved;
            return false;
        }
    }
    return true;
}

// Writes `length` NULs at `offset`.
bool write_zeros(int handle, long offset, long length) {
    static const char zeros[BLOCK] = {};
    if (rt::lseek(handle, offset, SEEK_SET) < 0)
        return false;
    for (; length > 0; length -= BLOCK)
        if (!rt::write_all(handle, zeros, length < BLOCK ? length : BLOCK))
            return false;
    return true;
}

// Copies every file's new contents over it and clears the rest of its room
// with NULs; the files keep their full room until the journal says C.
bool copy_back(int journal, std::vector<rewrite_entry> &entries, const std::vector<planned_file> &plans,
               std::size_t &failed) {
    for (failed = 0; failed < entries.size(); ++failed) {
        const rewrite_entry &e = entries[failed];
        const planned_file &p = plans[failed];
        const char *fault = failed + 1 == entries.size() ? "copy-back-last" : "copy-back";
        if (rt::lseek(e.handle, 0, SEEK_SET) < 0 || !copy_handle(journal, p.content_at, p.new_size, e.handle, fault) ||
            !write_zeros(e.handle, p.new_size, p.room - p.new_size) || rt::commit_handle(e.handle) != 0)
            return false;
    }
    return true;
}

// Cuts every file to its new size.
bool cut_to_size(std::vector<rewrite_entry> &entries, const std::vector<planned_file> &plans, std::size_t &failed) {
    for (failed = 0; failed < entries.size(); ++failed)
        if (!set_size(entries[failed].handle, plans[failed].new_size) ||
            rt::commit_handle(entries[failed].handle) != 0)
            return false;
    return true;
}

bool mark_journal(int journal, const char *state) {
    return rt::lseek(journal, STATE_OFFSET, SEEK_SET) >= 0 && rt::write_all(journal, state, 1) &&
           rt::commit_handle(journal) == 0;
}

// Makes the journal under a temporary name in its directory; committing it
// renames it to its place.
int create_journal(const std::string &committed, char **name) {
    if (!make_journal_directory(committed))
        return -1;
    int handle = rt::create_temporary(journal_directory(committed).c_str(), "mrw", name);
    if (handle >= 0)
        remember_temporary(*name);
    return handle;
}

// --- Finishing a rewrite a program left unfinished.

struct journal_file {
    std::string path;
    rt::file_identity identity;
    planned_file plan;
};

// Reads the journal's header: its state and files; false when it is not one.
bool read_journal(std::FILE *journal, char &state, std::vector<journal_file> &files) {
    char magic[sizeof MAGIC] = {};
    if (std::fread(magic, 1, STATE_OFFSET, journal) != static_cast<std::size_t>(STATE_OFFSET) ||
        std::memcmp(magic, MAGIC, STATE_OFFSET) != 0)
        return false;
    state = static_cast<char>(std::fgetc(journal));
    unsigned count = 0;
    if ((state != 'P' && state != 'E' && state != 'C') || std::fscanf(journal, "%u", &count) != 1 || count == 0 || count > 2)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        journal_file f;
        unsigned long length = 0;
        if (std::fscanf(journal, "%ld %ld %ld %llu %llu %lu", &f.plan.start_size, &f.plan.room, &f.plan.new_size,
                        &f.identity.device, &f.identity.inode, &length) != 6 || std::fgetc(journal) != '\n' || length == 0 || length > 4096 ||
            f.plan.new_size < 0 || f.plan.room < f.plan.new_size || f.plan.room < f.plan.start_size)
            return false;
        f.path.resize(length);
        if (std::fread(f.path.data(), 1, length, journal) != length || std::fgetc(journal) != '\n')
            return false;
        files.push_back(f);
    }
    long at = std::ftell(journal);
    for (journal_file &f : files) {
        f.plan.content_at = at;
        at += f.plan.new_size;
    }
    return std::fseek(journal, 0, SEEK_END) == 0 && std::ftell(journal) == at;
}

// The journal names only this mailbox and MBOX, each still the file it was
// (a file put in its place since is not written over).
bool names_only_our_files(const std::vector<journal_file> &files, const char *mailbox) {
    const char *mbox = string_value(VAR_MBOX);
    for (const journal_file &f : files) {
        bool ours = f.path == mailbox || (mbox != nullptr && f.path == mbox);
        rt::file_identity now;
        if (!ours || rt::identity_of_path(f.path.c_str(), now) != 0 || !(now == f.identity))
            return false;
    }
    return true;
}

// Where mail appended since the journal was made begins in the file: after
// the old contents (P), the reserved room (E) or the new contents (C), and
// after any NULs of room being reserved or cleared.
long appended_from(int handle, char state, const planned_file &plan) {
    long at = state == 'P' ? plan.start_size : state == 'E' ? plan.room : plan.new_size;
    char c;
    while (rt::lseek(handle, at, SEEK_SET) >= 0 && rt::read(handle, &c, 1) == 1 && c == '\0')
        ++at;
    return at;
}

struct recovery {
    std::vector<mailbox_lock> locks;
    std::vector<std::FILE *> scratches;
    std::vector<rewrite_entry> entries;
    ~recovery() {
        for (std::FILE *f : scratches)
            std::fclose(f);
        for (auto it = locks.rbegin(); it != locks.rend(); ++it)
            release_mailbox_lock(*it);
    }
};

// The new contents of one file: the journal's, then what was appended since.
bool plan_recovery(std::FILE *journal, char state, const journal_file &f, recovery &r) {
    mailbox_lock lock;
    if (!lock_for_rewrite(f.path.c_str(), true, lock))
        return false;
    r.locks.push_back(lock);
    long end = size_of(lock.handle);
    long tail = appended_from(lock.handle, state, f.plan);
    char *name = nullptr;
    int handle = rt::create_temporary(nullptr, scratch_prefix(), &name);
    std::FILE *scratch = handle >= 0 ? rt::fdopen(handle, "w+b") : nullptr;
    if (scratch != nullptr) {
        remember_temporary(name);
        r.scratches.push_back(scratch);
    }
    bool copied = scratch != nullptr &&
                  copy_stream(journal, f.plan.content_at, f.plan.new_size, handle, nullptr);
    if (copied && end > tail)
        copied = rt::lseek(handle, f.plan.new_size, SEEK_SET) >= 0 &&
                 copy_handle(lock.handle, tail, end - tail, handle, "");
    if (!copied)
        rt::perrorf("temporary file \"%s\"", name ? name : "");
    std::free(name);
    if (copied)
        r.entries.push_back({f.path.c_str(), lock.handle, scratch, 0,
                             f.plan.new_size + (end > tail ? end - tail : 0)});
    return copied;
}

} // namespace

void finish_interrupted_rewrite(const char *mailbox) {
    std::string name = journal_path(mailbox);
    int handle = name.empty() ? -1 : rt::open(name.c_str(), rt::OPEN_READ);
    if (handle < 0)
        return;
    std::FILE *journal = rt::fdopen(handle, "rb");
    if (journal == nullptr) {
        rt::close(handle);
        return;
    }
    char state = 0;
    std::vector<journal_file> files;
    // Only our own journal, naming only this mailbox and MBOX as they still
    // are, is followed: anything else must not make us write its bytes into
    // our files, nor stop every later quit.
    if (!rt::handle_private_to_user(handle) || !read_journal(journal, state, files) ||
        !names_only_our_files(files, mailbox)) {
        std::fclose(journal);
        std::string aside = set_journal_aside(name);
        std::printf("\"%s\" is no rewrite journal of mail for \"%s\"; it is set aside as \"%s\"\n", name.c_str(),
                    mailbox, aside.c_str());
        return;
    }
    bool finished = false;
    {
        recovery r;
        bool planned = true;
        for (const journal_file &f : files)
            planned = planned && plan_recovery(journal, state, f, r);
        // Another program may have finished it while we waited for the locks.
        rt::file_status status;
        if (planned && rt::stat(name.c_str(), &status) == 0)
            finished = rewrite_in_place(mailbox, r.entries, true) == 0;
    }
    std::fclose(journal);
    if (finished)
        std::printf("Finished the interrupted rewrite of \"%s\"\n", mailbox);
}

int rewrite_in_place(const char *mailbox, std::vector<rewrite_entry> &entries, bool replace_journal) {
    std::string committed = journal_path(mailbox);
    rt::file_status status;
    if (!replace_journal && !committed.empty() && rt::stat(committed.c_str(), &status) == 0) {
        // A journal we could not finish holds mail: it is never overwritten.
        std::printf("\"%s\" holds an unfinished rewrite; \"%s\" is left as it is\n", committed.c_str(), mailbox);
        return 3;
    }
    char *temporary = nullptr;
    int journal = committed.empty() ? -1 : create_journal(committed, &temporary);
    if (journal < 0) {
        if (committed.empty())
            rt::error_number = rt::E_PATH_NOT_FOUND;
        rt::perrorf("rewrite journal \"%s\"", committed.empty() ? "$HOME/.mail-rewrite" : committed.c_str());
        std::free(temporary);
        return 3;
    }
    std::vector<planned_file> plans;
    bool ready = write_journal(journal, entries, plans);
    fault_point("journal-written");
    // From the commit on, the journal is the only whole copy of some mail:
    // the ending signals wait until the files are consistent again.
    ending_signals_held held;
    if (ready) {
        ready = std::rename(temporary, committed.c_str()) == 0;
        if (ready)
            keep_temporary(temporary);
        else
            rt::error_number = rt::E_ACCESS_DENIED;
    }
    if (!ready) {
        rt::perrorf("rewrite journal \"%s\"", committed.c_str());
        rt::close(journal);
        forget_temporary(temporary);
        std::free(temporary);
        return 3;
    }
    std::free(temporary);
    fault_point("journal-committed");
    if (!reserve_room(entries, plans)) {
        rt::perrorf("rewriting \"%s\"", mailbox);
        rt::close(journal);
        rt::unlink(committed.c_str());
        return 3;
    }
    fault_point("reserved");
    bool marked = mark_journal(journal, "E");
    fault_point("marked");
    std::size_t failed = 0;
    bool done = marked && copy_back(journal, entries, plans, failed);
    fault_point("copied-back");
    done = done && mark_journal(journal, "C");
    fault_point("marked-copied");
    done = done && cut_to_size(entries, plans, failed);
    if (!done) {
        rt::perrorf("rewriting \"%s\"", entries[failed < entries.size() ? failed : 0].path);
        std::printf("The rewrite of \"%s\" will be finished the next time it is read\n", mailbox);
        rt::close(journal);
        return 3;
    }
    fault_point("cut");
    rt::close(journal);
    rt::unlink(committed.c_str());
    return 0;
}

} // namespace mail
