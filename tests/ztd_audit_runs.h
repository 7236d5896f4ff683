#pragma once
// What the end-to-end tests of ztd-audit's cleaned copies share: a run of the real program on
// files made in the test, the files it left, and a zip's members read back with the zip reader.
#include "tests/program_runner.h"

#include <string>
#include <vector>

namespace ztd_audit_runs {

// A member of an archive, or a file of a folder, that a test makes.
struct Entry {
  std::string name;
  std::string content;
};

// A folder of the entries, each parent made before what it holds.
std::vector<InputFile> folder_of(const std::string& name, const std::vector<Entry>& entries);

// The zip with every central entry marked as written on a Unix host, whose names unzip shows as
// they are.
std::string made_on_unix(std::string zip);

// ztd-audit run on `args` in a scratch folder holding `files`.
ProgramResult run_audit(const std::vector<std::string>& args, const std::vector<InputFile>& files);

// The file of the run's folder called `name`, or null.
const std::string* file_in(const ProgramResult& result, const std::string& name);

// The files' names, in order.
std::vector<std::string> names_of(const std::vector<InputFile>& files);

// The lines of `text` that hold `word`, with `prefix` taken off their starts.
std::vector<std::string> lines_with(const std::string& text, const std::string& word,
                                    const std::string& prefix = "");

// A zip's members: names, contents read whole through their CRC-32 check, their local records
// (header, data and descriptor) and their data as stored.
struct ZipContent {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  std::vector<std::string> records;
  std::vector<std::string> stored;
};

ZipContent content_of(const std::string& zip);

} // namespace ztd_audit_runs
