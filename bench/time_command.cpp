// time_command: runs one command with its standard output sent to a file, waits for it, and
// prints one line "SECONDS MAX_RSS_KIB STATUS":
//   time_command OUTPUT COMMAND [ARG...]
// SECONDS is the wall time from the fork to the end of the wait. MAX_RSS_KIB is the largest
// resident set of the command or of any descendant it waited for (the largest one process, not
// a sum over a pipeline). STATUS is the command's exit code, 128 + the signal that ended it, or
// 127 when it could not be started. Standard input and error are the caller's. Exits 0 once it
// has measured, whatever the command did; 2 on a usage error; 1 when it could not fork or open
// OUTPUT.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace time_command {

constexpr int k_exit_failure = 1;
constexpr int k_exit_usage = 2;
constexpr int k_status_not_started = 127;

struct Measure {
  double seconds = 0;
  long max_rss_kib = 0;
  int status = 0;
};

// Runs argv[0] with its output in `output_fd`; false when no child could be made.
bool run_and_wait(char** argv, int output_fd, Measure& measure) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (dup2(output_fd, STDOUT_FILENO) < 0) _exit(k_status_not_started);
    close(output_fd);
    execvp(argv[0], argv);
    std::fprintf(stderr, "time_command: %s: %s\n", argv[0], std::strerror(errno));
    _exit(k_status_not_started);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) return false;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  measure.seconds = elapsed.count();
  measure.max_rss_kib = usage.ru_maxrss;
  measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

} // namespace time_command

int main(int argc, char** argv) {
  using namespace time_command;
  if (argc < 3) {
    std::fprintf(stderr, "usage: time_command OUTPUT COMMAND [ARG...]\n");
    return k_exit_usage;
  }
  const int output_fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output_fd < 0) {
    std::fprintf(stderr, "time_command: %s: %s\n", argv[1], std::strerror(errno));
    return k_exit_failure;
  }
  Measure measure;
  if (!run_and_wait(argv + 2, output_fd, measure)) {
    std::fprintf(stderr, "time_command: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return k_exit_failure;
  }
  close(output_fd);
  std::printf("%.6f %ld %d\n", measure.seconds, measure.max_rss_kib, measure.status);
  return std::fflush(stdout) == 0 ? 0 : k_exit_failure;
}
