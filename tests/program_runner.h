#pragma once
// Runs a built program in a fresh temporary folder on small input files and collects exactly
// what it wrote and how it ended, for the end-to-end tables.
#include <string>
#include <vector>

enum class StdoutTarget { File, DevFull, Closed };

struct InputFile {
  std::string name;
  std::string content; // a name ending in '/' makes a folder instead
};

struct ProgramRun {
  std::vector<std::string> argv; // argv[0] included; an empty vector runs with no arguments at all
  std::vector<InputFile> files;
  StdoutTarget target = StdoutTarget::File;
  std::vector<std::string> environment = {}; // NAME=VALUE settings added for the run
  long long address_space_limit = 0;         // bytes; 0 for none
};

// True when ZTD_VALGRIND is set: every run then goes through valgrind's memcheck, and a memcheck
// error shows as exit code 99.
bool under_valgrind();

// True when ZTD_WINE is set: the Windows builds that ZTD_REFAUDIT_EXE, ZTD_TINTAUDIT_EXE and
// ZTD_AUDIT_EXE name then stand in for the programs and run under wine.
bool under_wine();

// `text` as a program writes it: under wine, Windows text mode turns each line feed into CR LF.
std::string as_written(const std::string& text);

struct ProgramResult {
  std::string out;
  std::string err;
  int exit_code = -1; // the signal number plus 128 when a signal ended the program
  // Every file in the run's folder after the run but the two outputs, by path below it, in
  // order of their paths: the inputs, and what the program wrote.
  std::vector<InputFile> files;
};

ProgramResult run_program(const std::string& program, const ProgramRun& run);

// The files with every line feed that has no carriage return before it made CR LF.
std::vector<InputFile> with_crlf_line_ends(std::vector<InputFile> files);

// One row of an end-to-end table.
struct Row {
  std::string name;
  std::vector<std::string> args; // after the invocation name
  std::vector<InputFile> files;
  std::string expected_out;
  int expected_code = 0;
  std::string expected_err = "";
  StdoutTarget target = StdoutTarget::File;
  std::vector<std::string> environment = {}; // NAME=VALUE settings added for the run
};

// Runs `row` with `invocation` as argv[0] and checks every byte of its output and its exit code.
void check_row(const std::string& program, const std::string& invocation, const Row& row);
