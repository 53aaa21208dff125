// The DOS services the runtime stands on, as one table of handler functions.
//
// Everything above this layer is written against DOS: a command tail, an
// environment block, DOS error codes, drives, attributes, the DOS clock.
// Two images fill the table:
//   - the host image (dos_host*.cpp), the only code that knows the host is
//     POSIX, which presents the host process as a DOS process;
//   - the simulated image (dos_simulated*.cpp, see dos_simulated.h), which
//     lets tests hand the start-up arbitrary command tails and environment
//     blocks, fake the programs it runs, and catch the end of the process.
//
// Result convention: a handler returning `long` gives a value >= 0 on
// success and the negated DOS error code on failure (-2 for file not found).
// `fail` turns such a result into the runtime's error number and -1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt::dos {

// DOS error codes the host layer reports beyond the runtime's table.
enum : int {
    DOS_FILE_EXISTS = 80,           // create-new of an existing name
    DOS_FAILED_THROUGH_HANDLER = 83, // extended error after a critical error
};

// Attribute bits of directory entries and files.
enum : int {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME_LABEL = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
    ATTR_DEVICE = 0x40,         // find_first: the name is a device, not a file
};

// Device information bits of a handle.
enum : int {
    DEVICE_STANDARD_INPUT = 0x01,
    DEVICE_STANDARD_OUTPUT = 0x02,
    DEVICE_RAW_MODE = 0x20,
    DEVICE_IS_DEVICE = 0x80,
    DEVICE_DRIVE_MASK = 0x1F,   // for a file: drive number, 0 for A:
};

// One directory entry found by find_first.
struct directory_entry {
    int attributes;
    uint16_t time;      // DOS time word
    uint16_t date;      // DOS date word
    uint32_t size;
    char name[256];
};

// The DOS clock.
struct clock_reading {
    int year, month, day;       // month 1 to 12
    int hour, minute, second;
    int day_of_week;            // 0 for Sunday
};

// A program to load and run.  Both forms of its start are given: the DOS
// form (environment block with the '~' argument entries, command tail) and
// the argument and environment vectors it was built from.  An image uses
// the form it can pass on.
struct program_request {
    const char *path;
    char *const *argv;                  // null-terminated; argv[0] is argument 0
    char *const *envp;                  // null-terminated environment strings
    const char *environment_block;      // DOS form; may be null
    std::size_t environment_size;       // bytes of environment_block
    const unsigned char *command_tail;  // length byte, text, CR (LF); may be null
};

// What a break (interrupt key) does.
enum class break_action {
    end_program,    // the default: a break ends the program
    ignore,         // breaks are ignored
    call_routine,   // the runtime's break routine is called
};

// The host's own places for what the Parts name DOS places for (used where
// ROOTDIR is unset, and for temporary files where no DOS place exists).
enum class host_place {
    mail_spool,         // the directory of the users' system mailboxes
    mail_transport,     // the program that takes mail for delivery, with sendmail's options
    temporary_files,    // the directory of temporary files
};

struct services {
    // --- The process image.
    // Length byte, the characters, carriage return, and the byte after it.
    const unsigned char *(*command_tail)();
    // Strings, the empty string ending them, a 16-bit count (little-endian)
    // and the program's path.
    const char *(*environment_block)();
    // Bytes of the argument area (8192 on DOS; what the host passes on the host).
    std::size_t (*argument_area_size)();
    // The process identifier (the program segment on DOS).
    unsigned (*process_identifier)();
    // Heap growth: a block of the given size, or null when memory is exhausted.
    void *(*allocate)(std::size_t bytes);
    void (*release)(void *block);
    // The 32-bit segment:offset address of a block, as a child sees it.
    uint32_t (*far_address)(const void *block);
    // Loads and runs a program and waits for it: 0, or -DOS error code.
    long (*load_and_execute)(const program_request &request);
    // The return code byte of the child that ended last.
    int (*child_return_code)();
    // Ends the process with an 8-bit status (returns only in the simulated image,
    // by unwinding to the test that started the simulated run).
    void (*terminate)(int status);
    // Critical errors: installs the answer-fail handler; extended error of the last failure.
    void (*install_critical_error_policy)();
    int (*extended_error)();
    // Programs side by side, where the image has them (the host); null in an
    // image that runs one program at a time, as DOS does, whose pipes are
    // then temporary files.  start_piped starts a program without waiting,
    // its handle `child_handle` (0 or 1) joined to a new pipe whose other end
    // it stores in *own_end: the child's identifier (> 0) or -DOS error
    // code.  wait_child waits for such a child: its return code or -code.
    long (*start_piped)(const program_request &request, int child_handle, int *own_end);
    long (*wait_child)(long child);
    // What a write to such a child's standard input does once the child has
    // stopped reading: dropped (the default: as when the child reads a
    // temporary file, writing never fails) or, after this call for the
    // kept end `handle`, failed with write fault as on a pipe between two
    // programs.  Null in an image without start_piped.
    void (*fail_writes_after_reader_ends)(int handle);
    // The shell that runs command lines when neither SHELL nor COMSPEC names
    // one; null when the image has none.
    const char *(*default_shell)();
    // The break vector: what a break does now, and replacing it.
    break_action (*get_break)();
    void (*set_break)(break_action action, void (*routine)());

    // --- Handles.  Access 0 read, 1 write, 2 read and write.
    long (*open)(const char *path, int access);
    long (*create)(const char *path, int attributes);       // creates or truncates
    // Creates a name that does not exist yet, readable and writable by the
    // owner only, never through an existing name or link; -80 when it exists.
    // A `temporary` file is removed where the image has signals that end the
    // program, unless `remove` removed it before; other files (mailboxes,
    // spool files) stay.
    long (*create_new)(const char *path, bool temporary);
    long (*read)(int handle, void *buffer, unsigned count);
    long (*write)(int handle, const void *buffer, unsigned count);  // 0 bytes truncates
    long (*seek)(int handle, long offset, int whence);
    long (*close)(int handle);
    long (*duplicate)(int handle);
    long (*force_duplicate)(int handle, int target);
    long (*remove)(const char *path);
    long (*get_attributes)(const char *path);
    long (*set_attributes)(const char *path, int attributes);
    long (*file_date_time)(int handle, uint16_t *date, uint16_t *time);
    long (*device_information)(int handle);

    // --- Directories and drives.  Drives are numbered 0 for A: here.
    long (*find_first)(const char *path, int attributes, directory_entry *entry);
    // The canonical name ("C:/dir/file"), beginning with the drive letter.
    long (*canonical_name)(const char *path, char *result, std::size_t size);
    int (*current_drive)();
    long (*select_drive)(int drive);
    // Current directory of a drive (1 for A:, 0 the current drive), without
    // drive and leading separator.
    long (*current_directory)(int drive, char *result, std::size_t size);
    long (*change_directory)(const char *path);

    // --- System.
    void (*version)(int *major, int *minor);
    // The clock.  `universal` asks for universal time where the image knows
    // it (the host does; DOS has one clock): the runtime asks for it when TZ
    // will shift the reading, so the shift is not made twice.
    void (*read_clock)(clock_reading *reading, bool universal);
    // The network machine name (up to 15 characters); -1 when none is defined.
    long (*machine_name)(char *result, std::size_t size);
    int (*processor_class)();       // 86, 186, 286 or 386
    char (*switch_character)();
    // The number of rows of the screen at the handle (the host: its
    // terminal's window), or -1 when the handle is no screen.
    int (*screen_rows)(int handle);
    // One key without echo; -1 at end of input.  While the keyboard is held,
    // -2 when the interrupt key was typed: the break has been delivered.
    int (*read_key)();
    // Holds the keyboard (true) for a run of read_key calls, and lets it go
    // (false).  DOS never echoes or edits keys that wait to be read; a host
    // terminal is switched to that mode once for the whole hold, so a key
    // typed between two reads is neither echoed nor taken by the terminal.
    void (*hold_keyboard)(bool held);
    // The host's place of that kind when it is there (a directory, or a
    // program this process may run); null when it is not, and in an image
    // of DOS itself, which has none.
    const char *(*host_place_path)(host_place which);
    char (*path_list_separator)();  // between PATH elements
    const char *(*default_path)();  // PATH when the variable is not set
};

// The host image; `use_host_image` also presents the host's arguments and
// environment as the process image (host_entry.cpp calls it).
const services &host_services();
void use_host_image(int argc, char **argv, char **envp);
// Outside a program (unit tests with their own main) the host image holds
// the host environment as it was at the first look; this takes it again.
void refresh_host_environment();

// The image in use; the host image until another is installed.
extern const services *current;
inline const services &image() { return current ? *current : host_services(); }

// Counts every change of image, so that values a module caches from the
// environment (ROOTDIR, TZ) are taken again after a test installs another.
unsigned image_generation();
void use_image(const services *table);

// The host side of running programs and of the break vector
// (dos_host_process*.cpp) fills its handlers into the host table.
void install_host_process_services(services &table);

// The code recorded by the critical-error handler for the failing call.
extern int pending_critical_code;

// Turns a failed handler result (-code) into the error number and -1:
// the pending critical code when the extended error says the call failed
// through the handler, else the code itself.
long fail(long result);
// A handler result passed through: itself when >= 0, else fail(result).
long check(long result);

} // namespace rt::dos
