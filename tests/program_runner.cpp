/*
 * Runs a built program once in a temporary folder of its own, gathers what it printed, how it
 * ended and which files it left, and compares the texts and the code with a table row. The parent
 * writes the input files before it forks; the child turns its streams into files in that folder
 * and execs; the parent waits for the child's end before it reads those files and removes the
 * folder. ZTD_VALGRIND and ZTD_WINE, looked up at each call, decide whether a wrapper is started
 * in the program's place and whether expected texts get Windows line ends.
 */
#include "tests/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// mkdtemp writes the chosen name over the six X in the string's own buffer, so the pattern
// returned is the path of the new folder.
std::string make_temporary_folder() {
  std::string pattern = ::testing::TempDir() + "e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

// The order of the list matters: mkdir makes one level and an ofstream makes no parent, so a
// folder's entry must come before the files inside it.
void write_inputs(const std::string& folder, const std::vector<InputFile>& files) {
  for (const InputFile& file : files) {
    const std::string path = folder + "/" + file.name;
    if (!file.name.empty() && file.name.back() == '/') {
      mkdir(path.c_str(), 0755);
      continue;
    }
    std::ofstream(path, std::ios::binary) << file.content;
  }
}

void remove_folder(const std::string& folder) {
  const std::string command = "rm -rf '" + folder + "'";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
}

// A variable that is set but empty counts as not set.
bool is_set(const char* name) {
  const char* setting = std::getenv(name);
  return setting != nullptr && *setting != '\0';
}

std::string windows_build_of(const std::string& program) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  const std::string name = program.substr(program.rfind('/') + 1);
  const char* variable = name == "tintaudit"   ? "ZTD_TINTAUDIT_EXE"
                         : name == "ztd-audit" ? "ZTD_AUDIT_EXE"
                                               : "ZTD_REFAUDIT_EXE";
  const char* exe = std::getenv(variable);
  return exe != nullptr ? exe : program + ".exe";
}

// Leaves through _exit so that the stdio buffers and exit handlers copied from the test process do
// not run a second time here. Code 126 tells of a folder that could not be entered, 127 of a
// program that could not be started.
[[noreturn]] void exec_child(const std::string& program, const ProgramRun& run,
                             const std::string& folder) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  const int err = open("stderr.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  close(err);
  if (run.target == StdoutTarget::Closed) {
    close(1);
  } else {
    const int out = run.target == StdoutTarget::DevFull
                        ? open("/dev/full", O_WRONLY)
                        : open("stdout.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    close(out);
  }
  // putenv keeps the pointer and makes no copy; the strings belong to run, which lives until the
  // exec.
  for (const std::string& setting : run.environment) putenv(const_cast<char*>(setting.c_str()));
  if (run.address_space_limit > 0) {
    // Resource limits outlast an exec, so a wrapper such as valgrind runs under this limit too.
    const rlimit limit{static_cast<rlim_t>(run.address_space_limit),
                       static_cast<rlim_t>(run.address_space_limit)};
    setrlimit(RLIMIT_AS, &limit);
  }
  std::vector<std::string> words = run.argv;
  std::string path = program;
  if (under_wine() && !words.empty()) {
    words = {"wine", windows_build_of(program)};
    words.insert(words.end(), run.argv.begin() + 1, run.argv.end());
    path = "/usr/bin/wine";
  } else if (under_valgrind() && !words.empty()) {
    // memcheck runs the program under the name it is given.
    words = {"valgrind",
             "--quiet",
             "--error-exitcode=99",
             "--leak-check=full",
             "--errors-for-leak-kinds=definite",
             program};
    words.insert(words.end(), run.argv.begin() + 1, run.argv.end());
    path = "/usr/bin/valgrind";
  }
  // The pointers reach into words, which must not change between here and the exec.
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

} // namespace

bool under_valgrind() {
  return is_set("ZTD_VALGRIND");
}

bool under_wine() {
  return is_set("ZTD_WINE");
}

std::string as_written(const std::string& text) {
  if (!under_wine()) return text;
  std::string written;
  for (const char c : text) written += c == '\n' ? "\r\n" : std::string(1, c);
  return written;
}

ProgramResult run_program(const std::string& program, const ProgramRun& run) {
  const std::string folder = make_temporary_folder();
  write_inputs(folder, run.files);
  ProgramResult result;
  const pid_t child = fork();
  if (child == 0) exec_child(program, run, folder);
  int status = 0;
  waitpid(child, &status, 0);
  // A program ended by signal 9 gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // A closed or full standard output leaves no stdout.out, and a file that cannot be opened reads
  // as empty text.
  result.out = read_file(folder + "/stdout.out");
  result.err = read_file(folder + "/stderr.out");
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    if (name != "stdout.out" && name != "stderr.out")
      result.files.push_back({name, read_file(entry.path().string())});
  }
  // The folder iterator promises no order; sorting makes the list the same from run to run.
  std::sort(result.files.begin(), result.files.end(),
            [](const InputFile& a, const InputFile& b) { return a.name < b.name; });
  remove_folder(folder);
  return result;
}

std::vector<InputFile> with_crlf_line_ends(std::vector<InputFile> files) {
  for (InputFile& file : files) {
    std::string converted;
    for (std::size_t i = 0; i < file.content.size(); ++i) {
      if (file.content[i] == '\n' && (i == 0 || file.content[i - 1] != '\r')) converted += '\r';
      converted += file.content[i];
    }
    file.content = converted;
  }
  return files;
}

void check_row(const std::string& program, const std::string& invocation, const Row& row) {
  SCOPED_TRACE(row.name);
  // Under valgrind or wine the invocation name is the program's path, so the usage text differs.
  if ((under_valgrind() || under_wine()) &&
      row.expected_out.find("\nUsage:\n") != std::string::npos)
    return;
  ProgramRun run{{invocation}, row.files, row.target, row.environment};
  run.argv.insert(run.argv.end(), row.args.begin(), row.args.end());
  const ProgramResult result = run_program(program, run);
  EXPECT_EQ(result.out, as_written(row.expected_out));
  EXPECT_EQ(result.err, as_written(row.expected_err));
  EXPECT_EQ(result.exit_code, row.expected_code);
}
