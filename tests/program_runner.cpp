#include "program_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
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

std::string make_temporary_folder() {
  std::string pattern = ::testing::TempDir() + "e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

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
  std::vector<char*> argv;
  for (const std::string& arg : run.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

} // namespace

ProgramResult run_program(const std::string& program, const ProgramRun& run) {
  const std::string folder = make_temporary_folder();
  write_inputs(folder, run.files);
  ProgramResult result;
  const pid_t child = fork();
  if (child == 0) exec_child(program, run, folder);
  int status = 0;
  waitpid(child, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read_file(folder + "/stdout.out");
  result.err = read_file(folder + "/stderr.out");
  remove_folder(folder);
  return result;
}

void check_row(const std::string& program, const std::string& invocation, const Row& row) {
  SCOPED_TRACE(row.name);
  ProgramRun run{{invocation}, row.files, row.target};
  run.argv.insert(run.argv.end(), row.args.begin(), row.args.end());
  const ProgramResult result = run_program(program, run);
  EXPECT_EQ(result.out, row.expected_out);
  EXPECT_EQ(result.err, row.expected_err);
  EXPECT_EQ(result.exit_code, row.expected_code);
}
