#include "common/atomic_file.h"

#include "common/utf8_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#endif

namespace common {
namespace {

namespace fs = std::filesystem;
using NativeChar = fs::path::value_type;

// How many taken temporary names are passed over before open_atomic_file gives up: only the
// leftovers of an earlier process of the same id, or names that someone put there, are taken.
constexpr unsigned k_attempts = 100;

// The temporaries that a signal removes, in slots that need no memory of their own, so that a
// handler can read them. A writer takes a free slot to fill it, then arms it; the handler takes
// an armed slot before it reads the name, so that the name never changes under it.
enum class SlotState { Free, Filling, Armed, Removing };
static_assert(std::atomic<SlotState>::is_always_lock_free, "a signal handler reads the slots");
constexpr int k_slot_count = 16;
constexpr std::size_t k_name_room = 4096;
struct Slot {
  std::atomic<SlotState> state{SlotState::Free};
  NativeChar name[k_name_room];
};
Slot g_slots[k_slot_count];

// The slot that now names `temporary`, or -1 with `error` set when it cannot be named.
int arm_slot(const fs::path& temporary, std::error_code& error) {
  const fs::path::string_type& name = temporary.native();
  if (name.size() >= k_name_room) {
    error = std::make_error_code(std::errc::filename_too_long);
    return -1;
  }
  for (int i = 0; i < k_slot_count; ++i) {
    SlotState free = SlotState::Free;
    if (!g_slots[i].state.compare_exchange_strong(free, SlotState::Filling)) continue;
    std::copy(name.begin(), name.end(), g_slots[i].name);
    g_slots[i].name[name.size()] = NativeChar{};
    g_slots[i].state.store(SlotState::Armed);
    return i;
  }
  error = std::make_error_code(std::errc::too_many_files_open);
  return -1;
}

// Frees the slot of a temporary that is gone or in place. A slot that a handler has taken stays
// taken: the process is ending.
void disarm_slot(int slot) {
  if (slot < 0) return;
  SlotState armed = SlotState::Armed;
  g_slots[slot].state.compare_exchange_strong(armed, SlotState::Free);
}

std::string describe(const std::string& path, std::error_code error) {
  return "cannot write " + path + ": " + error.message();
}

#ifdef _WIN32

std::error_code last_error() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

unsigned long process_id() {
  return GetCurrentProcessId();
}

void remove_armed_temporaries() {
  for (Slot& slot : g_slots) {
    SlotState armed = SlotState::Armed;
    if (slot.state.compare_exchange_strong(armed, SlotState::Removing)) DeleteFileW(slot.name);
  }
}

// Runs on a thread of its own; the temporaries were opened to allow their removal while open,
// and go when the process ends and closes them.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)
    remove_armed_temporaries();
  return FALSE;
}

// The console handler runs on its own thread, so there is nothing to hold back.
struct HeldSignals {};
void hold_signals(HeldSignals&) {}
void release_signals(const HeldSignals&) {}

// Creates the temporary; false when its name is taken.
bool create_temporary(AtomicFile& file, std::error_code& error) {
  const fs::path temporary = path_of_utf8(file.temporary);
  // Readers may open it, to check what was written before it is renamed.
  HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return false;
    error = std::error_code(static_cast<int>(code), std::system_category());
    return true;
  }
  file.handle = handle;
  return true;
}

bool is_open(const AtomicFile& file) {
  return file.handle != nullptr;
}

void write_some(AtomicFile& file, std::string_view& bytes) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
  DWORD written = 0;
  if (!WriteFile(static_cast<HANDLE>(file.handle), bytes.data(), wanted, &written, nullptr)) {
    file.error = last_error();
  } else if (written == 0) {
    file.error = std::make_error_code(std::errc::io_error);
  }
  bytes.remove_prefix(written);
}

// Writes `bytes` at `offset` and goes back to where the writes were.
void write_at(AtomicFile& file, std::uint64_t offset, std::string_view bytes) {
  const HANDLE handle = static_cast<HANDLE>(file.handle);
  LARGE_INTEGER here{}, there{};
  there.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT) ||
      !SetFilePointerEx(handle, there, nullptr, FILE_BEGIN)) {
    file.error = last_error();
    return;
  }
  while (!file.error && !bytes.empty()) write_some(file, bytes);
  if (!SetFilePointerEx(handle, here, nullptr, FILE_BEGIN) && !file.error)
    file.error = last_error();
}

std::error_code flush_and_close(AtomicFile& file) {
  std::error_code error;
  if (file.durable && !FlushFileBuffers(static_cast<HANDLE>(file.handle))) error = last_error();
  if (!CloseHandle(static_cast<HANDLE>(file.handle)) && !error) error = last_error();
  file.handle = nullptr;
  return error;
}

void close_quietly(AtomicFile& file) {
  if (file.handle != nullptr) CloseHandle(static_cast<HANDLE>(file.handle));
  file.handle = nullptr;
}

std::error_code move_into_place(const AtomicFile& file) {
  const fs::path temporary = path_of_utf8(file.temporary), path = path_of_utf8(file.path);
  if (MoveFileExW(temporary.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return last_error();
}

void remove_temporary(const AtomicFile& file) {
  DeleteFileW(path_of_utf8(file.temporary).c_str());
}

bool is_special_target(const std::string&) {
  return false;
}

// Never asked for: no path is written in place.
bool open_in_place(AtomicFile&, std::error_code& error) {
  error = std::make_error_code(std::errc::not_supported);
  return true;
}

#else

// The signals whose default action ends the process, but SIGKILL and SIGSTOP, which cannot be
// caught; the real-time signals, whose numbers are known only at run time, come from
// for_each_ending_signal. A reader that goes away (SIGPIPE) and a file size limit (SIGXFSZ)
// are among them, and so are the faults: a handler that a sanitizer put there first stays.
constexpr int k_ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,  SIGUSR1,   SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGPROF, SIGVTALRM,
#ifdef __linux__
    SIGIO,     SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename Visit> void for_each_ending_signal(Visit visit) {
  for (int number : k_ending_signals) visit(number);
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) visit(number);
#endif
}

std::error_code last_error() {
  return std::error_code(errno, std::generic_category());
}

unsigned long process_id() {
  return static_cast<unsigned long>(getpid());
}

// Async-signal-safe: atomics that take no lock, unlink, sigaction and raise.
void on_ending_signal(int number) {
  for (Slot& slot : g_slots) {
    SlotState armed = SlotState::Armed;
    if (slot.state.compare_exchange_strong(armed, SlotState::Removing)) unlink(slot.name);
  }
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
  // Held back until the handler returns, then delivered with its default action.
  raise(number);
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&](int number) { sigaddset(&set, number); });
  return set;
}

// While a temporary is made and armed, or put away and disarmed, the signals wait: the handler
// never runs between the two steps in this thread.
struct HeldSignals {
  sigset_t previous;
};
void hold_signals(HeldSignals& held) {
  const sigset_t set = ending_signals();
  pthread_sigmask(SIG_BLOCK, &set, &held.previous);
}
void release_signals(const HeldSignals& held) {
  pthread_sigmask(SIG_SETMASK, &held.previous, nullptr);
}

// Creates the temporary; false when its name is taken. Neither a link nor a file at the name is
// ever opened.
bool create_temporary(AtomicFile& file, std::error_code& error) {
  const int descriptor =
      open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (errno == EEXIST) return false;
    error = last_error();
    return true;
  }
  file.descriptor = descriptor;
  return true;
}

bool is_open(const AtomicFile& file) {
  return file.descriptor >= 0;
}

void write_some(AtomicFile& file, std::string_view& bytes) {
  const ssize_t written = write(file.descriptor, bytes.data(), bytes.size());
  if (written < 0 && errno == EINTR) return;
  if (written < 0) {
    file.error = last_error();
  } else if (written == 0) {
    file.error = std::make_error_code(std::errc::io_error);
  } else {
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Writes `bytes` at `offset`; the writes go on where they were.
void write_at(AtomicFile& file, std::uint64_t offset, std::string_view bytes) {
  while (!file.error && !bytes.empty()) {
    const ssize_t written =
        pwrite(file.descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      file.error = written < 0 ? last_error() : std::make_error_code(std::errc::io_error);
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

std::error_code flush_and_close(AtomicFile& file) {
  std::error_code error;
  if (file.durable && fsync(file.descriptor) != 0) error = last_error();
  if (close(file.descriptor) != 0 && !error) error = last_error();
  file.descriptor = -1;
  return error;
}

void close_quietly(AtomicFile& file) {
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
}

std::error_code move_into_place(const AtomicFile& file) {
  if (rename(file.temporary.c_str(), file.path.c_str()) == 0) return {};
  return last_error();
}

void remove_temporary(const AtomicFile& file) {
  unlink(file.temporary.c_str());
}

// Whether `path` leads through a descriptor's link of the process file system: each link on the
// way is followed by hand, and the folder that holds each step is asked for its file system.
bool is_descriptor_path(const std::string& path) {
#ifdef __linux__
  // The system's own limit on the links that one path may follow.
  constexpr int k_most_links = 40;
  fs::path step = path;
  for (int links = 0; links <= k_most_links; ++links) {
    std::error_code error;
    const fs::path parent = step.has_parent_path() ? step.parent_path() : fs::path(".");
    const fs::path folder = fs::canonical(parent, error);
    if (error) return false;
    struct statfs system = {};
    if (statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC) return true;
    struct stat status = {};
    if (lstat(step.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
    const fs::path target = fs::read_symlink(step, error);
    if (error) return false;
    step = target.is_absolute() ? target : folder / target;
  }
#else
  (void)path;
#endif
  return false;
}

// A target that exists and is neither a regular file nor a folder, as its links lead, or one
// that leads through a descriptor's link.
bool is_special_target(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return false;
    if (!S_ISREG(status.st_mode)) return true;
  }
  return is_descriptor_path(path);
}

// Opens the final path for writing, through its links. False when it turned out to be a regular
// file reached by no descriptor's link, made there since it was looked at: it is left as it is,
// for a temporary beside it.
bool open_in_place(AtomicFile& file, std::error_code& error) {
  const int descriptor = open(file.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    error = last_error();
    return true;
  }
  struct stat status = {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    if (!is_descriptor_path(file.path)) {
      close(descriptor);
      return false;
    }
    if (ftruncate(descriptor, 0) != 0) {
      error = last_error();
      close(descriptor);
      return true;
    }
  }
  file.descriptor = descriptor;
  return true;
}

#endif

} // namespace

std::string temporary_name(const std::string& path, unsigned attempt) {
  const std::string name = ".tmp-" + std::to_string(process_id()) + "-" + std::to_string(attempt);
  return generic_utf8(path_of_utf8(path).parent_path() / name);
}

bool writes_in_place(const std::string& path) {
  return !path.empty() && is_special_target(path);
}

bool open_output_file(AtomicFile& file, const std::string& path, std::string& problem) {
  if (!writes_in_place(path)) return open_atomic_file(file, path, problem);
  file = AtomicFile{};
  file.path = path;
  file.in_place = true;
  file.durable = false; // a device or a pipe takes no sync
  std::error_code error;
  if (!open_in_place(file, error)) return open_atomic_file(file, path, problem);
  if (!error) return true;
  problem = describe(path, error);
  return false;
}

bool open_atomic_file(AtomicFile& file, const std::string& path, std::string& problem) {
  file = AtomicFile{};
  file.path = path;
  std::error_code error;
  // An empty path, or on Windows one that is no UTF-8, names no file.
  if (path_of_utf8(path).empty()) error = std::make_error_code(std::errc::invalid_argument);
  HeldSignals held;
  hold_signals(held);
  for (unsigned attempt = 0; !error && !is_open(file); ++attempt) {
    if (attempt == k_attempts) {
      error = std::make_error_code(std::errc::file_exists);
      break;
    }
    file.temporary = temporary_name(path, attempt);
    if (!create_temporary(file, error) || error) continue;
    file.slot = arm_slot(path_of_utf8(file.temporary), error);
    if (file.slot < 0) {
      close_quietly(file);
      remove_temporary(file);
    }
  }
  release_signals(held);
  if (!error) return true;
  problem = describe(path, error);
  return false;
}

void write_atomic_file(AtomicFile& file, std::string_view bytes) {
  if (!file.error && !is_open(file))
    file.error = std::make_error_code(std::errc::bad_file_descriptor);
  while (!file.error && !bytes.empty()) write_some(file, bytes);
}

void rewrite_atomic_file(AtomicFile& file, std::uint64_t offset, std::string_view bytes) {
  if (!file.error && !is_open(file))
    file.error = std::make_error_code(std::errc::bad_file_descriptor);
  if (!file.error) write_at(file, offset, bytes);
}

bool commit_atomic_file(AtomicFile& file, std::string& problem) {
  if (!is_open(file)) {
    problem = describe(file.path, std::make_error_code(std::errc::bad_file_descriptor));
    return false;
  }
  std::error_code error = file.error;
  const std::error_code closed = flush_and_close(file);
  if (!error) error = closed;
  if (file.in_place) {
    if (!error) return true;
    problem = describe(file.path, error);
    return false;
  }
  HeldSignals held;
  hold_signals(held);
  if (!error) error = move_into_place(file);
  if (error) remove_temporary(file);
  disarm_slot(file.slot);
  file.slot = -1;
  release_signals(held);
  if (!error) return true;
  problem = describe(file.path, error);
  return false;
}

void abandon_atomic_file(AtomicFile& file) {
  if (file.in_place) return close_quietly(file);
  if (file.slot < 0 && !is_open(file)) return;
  HeldSignals held;
  hold_signals(held);
  close_quietly(file);
  remove_temporary(file);
  disarm_slot(file.slot);
  file.slot = -1;
  release_signals(held);
}

void remove_temporaries_on_signals() {
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  const sigset_t all = ending_signals();
  for_each_ending_signal([&](int number) {
    // A signal ignored from the start stays ignored, and one with a handler keeps it.
    struct sigaction current = {};
    if (sigaction(number, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction action = {};
    action.sa_handler = on_ending_signal;
    action.sa_mask = all;
    sigaction(number, &action, nullptr);
  });
#endif
}

} // namespace common
