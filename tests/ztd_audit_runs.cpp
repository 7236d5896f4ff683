/*
 * Builds inputs for the end-to-end tests, runs the real program on them and takes the results
 * apart for comparison. Entries become a folder's file list, or a zip's central entries are marked
 * as Unix ones; run_audit passes such files on and returns what the run printed and left. The
 * remaining helpers pick files, names and lines out of that, and content_of reads a zip back,
 * turning each read error into a test failure.
 */
#include "tests/ztd_audit_runs.h"

#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace ztd_audit_runs {
namespace {

using ztd_audit::k_made_by_unix;

} // namespace

std::vector<InputFile> folder_of(const std::string& name, const std::vector<Entry>& entries) {
  std::vector<InputFile> files{{name + "/", ""}};
  for (const Entry& entry : entries) {
    // Each slash ends one parent: with the name lion, animals/lion/m adds lion/animals/,
    // lion/animals/lion/ and then the file itself. A parent already listed is not added twice.
    for (std::size_t slash = entry.name.find('/'); slash != std::string::npos;
         slash = entry.name.find('/', slash + 1)) {
      const std::string parent = name + "/" + entry.name.substr(0, slash + 1);
      if (std::none_of(files.begin(), files.end(),
                       [&](const InputFile& file) { return file.name == parent; }))
        files.push_back({parent, ""});
    }
    files.push_back({name + "/" + entry.name, entry.content});
  }
  return files;
}

std::string made_on_unix(std::string zip) {
  // The made-by field follows the four-byte signature, low byte first. The search goes by the
  // signature alone, so no member's data may hold those bytes.
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
       at = zip.find("PK\x01\x02", at + 4)) {
    zip[at + 4] = static_cast<char>(k_made_by_unix & 0xff);
    zip[at + 5] = static_cast<char>(k_made_by_unix >> 8);
  }
  return zip;
}

ProgramResult run_audit(const std::vector<std::string>& args, const std::vector<InputFile>& files) {
  ProgramRun run{{"ztd-audit"}, files};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  // Wine reads the command line and the file names in the locale's encoding: UTF-8.
  if (under_wine()) run.environment.push_back("LC_ALL=C.UTF-8");
  return run_program(ZTD_AUDIT_PATH, run);
}

const std::string* file_in(const ProgramResult& result, const std::string& name) {
  for (const InputFile& file : result.files)
    if (file.name == name) return &file.content;
  return nullptr;
}

std::vector<std::string> names_of(const std::vector<InputFile>& files) {
  std::vector<std::string> names;
  for (const InputFile& file : files) names.push_back(file.name);
  return names;
}

std::vector<std::string> lines_with(const std::string& text, const std::string& word,
                                    const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline cuts only the line feed, so a Windows line end would leave a carriage return that
    // spoils comparisons.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(word) == std::string::npos) continue;
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    lines.push_back(line);
  }
  return lines;
}

ZipContent content_of(const std::string& zip) {
  using namespace ztd_audit;
  ZipContent content;
  Archive archive;
  const ArchiveProblem opened = open_archive_bytes(zip, archive);
  EXPECT_EQ(opened.error, ArchiveError::None) << describe(opened);
  ArchiveFile handle;
  EXPECT_EQ(open_archive_handle(archive, handle).error, ArchiveError::None);
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    std::string bytes;
    AppendChunks append(bytes);
    const ArchiveProblem read = read_member(archive, i, append);
    EXPECT_EQ(read.error, ArchiveError::None) << describe(read);
    MemberExtent extent;
    EXPECT_EQ(member_extent(archive, handle, i, extent).error, ArchiveError::None);
    content.names.push_back(archive.members[i].name);
    content.contents.push_back(bytes);
    // Cut from the raw zip, so that comparing records also shows a member whose header or
    // compression changed while its contents stayed equal.
    content.records.push_back(zip.substr(extent.header, extent.end - extent.header));
    content.stored.push_back(zip.substr(extent.data, extent.end - extent.data));
  }
  return content;
}

} // namespace ztd_audit_runs
