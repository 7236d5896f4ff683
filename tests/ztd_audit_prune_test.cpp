// ztd-audit --prune as a user runs it, on archives and folders built here: the cleaned copy is
// read back with the zip reader (every member whole, its CRC-32 checked), each kept member's
// bytes are the input's, and the copy audited again finds the input's errors and warnings and
// no efficiency message that a prune acts on. What is refused writes nothing.
#include "tests/program_runner.h"
#include "tests/ztd_audit_runs.h"
#include "ztd-audit/archive/test_archive.h"
#include "ztd-audit/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace ztd_audit;
using namespace ztd_audit::test_archive;
using namespace ztd_audit_runs;

// How a zip writer stored the members: data descriptors of 4-byte sizes, of 8-byte sizes without
// a local ZIP64 field, or of 4-byte sizes after one.
enum class Form { Plain, DataDescriptors, WideDescriptors, LocalZip64Descriptors, Zip64 };

// The entries as a zip, deflated but for every third, stored; names written on a Unix host.
std::string zip_of(const std::vector<Entry>& entries, Form form = Form::Plain) {
  std::vector<BuiltMember> members;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    members.push_back(i % 3 == 2 ? stored_member(entries[i].name, entries[i].content)
                                 : deflated_member(entries[i].name, entries[i].content, 6));
    members.back().descriptor = form == Form::DataDescriptors || form == Form::WideDescriptors ||
                                form == Form::LocalZip64Descriptors;
    members.back().wide_descriptor = form == Form::WideDescriptors;
    members.back().local_zip64 = form == Form::LocalZip64Descriptors;
    members.back().zip64 = form == Form::Zip64;
  }
  return made_on_unix(build_zip(members));
}

// The efficiency lines of `long` that a prune acts on: unused files and palettes, litter.
std::vector<std::string> acted_on(const std::string& long_lines) {
  std::vector<std::string> lines;
  for (const std::string& line : lines_with(long_lines, ": efficiency: "))
    if (line.find("so not needed") != std::string::npos ||
        line.find("which no game reads") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// An archive's entries: a config that names its general-info file, an animation and a sound.
std::vector<Entry> lion_with(std::vector<Entry> more) {
  std::vector<Entry> entries = {
      {"lion.uca", "cGeneralInfoFileName = animals/lion/lion.txt\n[AnimPath]\nm = animals/lion/m\n"
                   "[m/Animations]\nwalk = walk\n[Sounds]\nroar = roar\n"},
      {"animals/lion/lion.txt", "The lion.\n"},
      {"animals/lion/m/walk/walk.ani", "dir1 = lion\n"},
      {"animals/lion/m/walk/walk/n", "\x15\x00\x00\x00"
                                     "animals/lion/lion.pal\x00"s},
      {"animals/lion/lion.pal", "PAL"},
      {"animals/lion/roar.wav", "RIFF roar"}};
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

struct PruneCase {
  const char* name;
  std::vector<Entry> entries;
  std::vector<std::string> options; // before --prune out.ztd
  std::vector<std::string> left_out;
  std::vector<std::string> kept_efficiency = {}; // acted-on lines that the copy keeps
};

const std::vector<PruneCase> k_cases = {
    {"the duplicate trap: the copy that the config names is kept",
     {{"animals/redpanda/RedPanda_de.txt", "Red panda.\n"},
      {"redpanda.uca", "cGeneralInfoFileName = animals/redpanda/RedPanda.TXT\n[Sounds]\n"},
      {"animals/redpanda/RedPanda.TXT", "Red panda.\n"}},
     {},
     {"animals/redpanda/RedPanda_de.txt"}},
    {"litter of three systems",
     lion_with({{"animals/lion/Thumbs.db", "x"},
                {"animals/lion/desktop.ini", "[.ShellClassInfo]\n"},
                {"animals/lion/.DS_Store", "x"},
                {"__MACOSX/animals/lion/._roar.wav", "x"},
                {"animals/lion/._roar.wav", "x"},
                {"animals/lion/roar.wav~", "x"},
                {"animals/lion/lion.uca.bak", "x"},
                {"animals/lion/edit.tmp", "x"},
                {"animals/lion/lion_source.PSD", std::string(4000, 'p')},
                {"animals/lion/lion.xcf", "x"}}),
     {},
     {"animals/lion/Thumbs.db", "animals/lion/desktop.ini", "animals/lion/.DS_Store",
      "__MACOSX/animals/lion/._roar.wav", "animals/lion/._roar.wav", "animals/lion/roar.wav~",
      "animals/lion/lion.uca.bak", "animals/lion/edit.tmp", "animals/lion/lion_source.PSD",
      "animals/lion/lion.xcf"}},
    {"unused sounds, texts and palettes",
     lion_with({{"animals/lion/purr.wav", "RIFF purr"},
                {"animals/lion/notes.txt", "notes\n"},
                {"animals/lion/old.pal", "PAL2"}}),
     {},
     {"animals/lion/purr.wav", "animals/lion/notes.txt", "animals/lion/old.pal"}},
    {"an animation that no config names and a member of an unread kind stay by default",
     lion_with({{"animals/lion/m/swim/swim.ani", "dir1 = lion\n"},
                {"animals/lion/m/swim/swim/n", "frame"},
                {"animals/lion/readme.md", "notes"}}),
     {},
     {}},
    {"--prune-notes leaves them out, the frames with their animation",
     lion_with({{"animals/lion/m/swim/swim.ani", "dir1 = lion\n"},
                {"animals/lion/m/swim/swim/n", "frame"},
                {"animals/lion/readme.md", "notes"}}),
     {"--prune-notes"},
     {"animals/lion/m/swim/swim.ani", "animals/lion/m/swim/swim/n", "animals/lion/readme.md"}},
    {"--keep keeps what it matches, in any case",
     lion_with({{"animals/lion/lion_source.psd", "x"}, {"animals/lion/Thumbs.db", "x"}}),
     {"--keep", "*.PSD"},
     {"animals/lion/Thumbs.db"},
     {"animals/lion/lion_source.psd:1: efficiency: animals/lion/lion_source.psd is an image "
      "editor's source, which no game reads"}},
    // The report calls it unused, as the palette audit does; every other format says why the
    // archive needs it, in a note.
    {"a palette that a dir1 setting needs is kept",
     {{"lion.uca", "[Sounds]\n"},
      {"animals/lion/m/walk/walk.ani", "dir1 = lion\n"},
      {"animals/lion/lion.pal", "PAL"}},
     {},
     {},
     {}},
};

// The copy of an archive holds every member but those left out, each as the input stores it,
// and an audit of the copy finds what the input's does but the efficiency messages acted on;
// whether the members have data descriptors or ZIP64 central entries.
TEST(ZtdAuditPrune, LeavesOutWhatTheArchiveCarriesForNothing) {
  const struct {
    Form form;
    const char* name;
  } forms[] = {{Form::Plain, "plain"},
               {Form::DataDescriptors, "descriptors"},
               {Form::WideDescriptors, "descriptors of 8-byte sizes"},
               {Form::LocalZip64Descriptors, "descriptors after a local ZIP64 field"},
               {Form::Zip64, "ZIP64"}};
  for (const auto& [form, form_name] : forms)
    for (const PruneCase& row : k_cases) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(form_name);
      const std::string zip = zip_of(row.entries, form);
      const std::vector<InputFile> input = {{"in.ztd", zip}};
      std::vector<std::string> args = row.options;
      args.insert(args.end(), {"--prune", "out.ztd", "in.ztd"});
      const ProgramResult pruned = run_audit(args, input);
      ASSERT_EQ(pruned.exit_code, 0) << pruned.err;
      // The report is what it is without --prune; nothing is left but the copy.
      EXPECT_EQ(pruned.out, run_audit({"in.ztd"}, input).out);
      EXPECT_EQ(names_of(pruned.files), (std::vector<std::string>{"in.ztd", "out.ztd"}));
      const std::string* copy = file_in(pruned, "out.ztd");
      ASSERT_NE(copy, nullptr);
      const ZipContent before = content_of(zip), after = content_of(*copy);
      std::vector<std::string> kept_records, left_out;
      for (std::size_t i = 0; i < before.names.size(); ++i) {
        const bool kept = std::find(row.left_out.begin(), row.left_out.end(), before.names[i]) ==
                          row.left_out.end();
        if (kept) kept_records.push_back(before.records[i]);
        if (!kept) left_out.push_back(before.names[i]);
      }
      EXPECT_EQ(left_out, row.left_out) << "every member left out is one of the input's";
      EXPECT_EQ(after.records, kept_records);
      for (const std::string& name : row.left_out)
        EXPECT_NE(pruned.err.find("  " + name + " "), std::string::npos) << name;
      // The copy audited again.
      const std::string input_long = run_audit({"--format", "long", "in.ztd"}, input).out;
      const std::string copy_long =
          run_audit({"--format", "long", "out.ztd"}, {{"out.ztd", *copy}}).out;
      for (const char* severity : {": error: ", ": warning: "})
        EXPECT_EQ(lines_with(copy_long, severity), lines_with(input_long, severity)) << severity;
      EXPECT_EQ(acted_on(copy_long), row.kept_efficiency);
    }
}

// A folder becomes the archive that zip -r inside it makes: its files below it, without what
// is left out; unpacked, it is audited as the pruned folder is.
TEST(ZtdAuditPrune, PacksAFolderIntoTheArchiveItShouldBecome) {
  const std::vector<Entry> entries =
      lion_with({{"animals/lion/Thumbs.db", "x"}, {"animals/lion/purr.wav", "RIFF purr"}});
  const ProgramResult pruned =
      run_audit({"--prune", "out.ztd", "lion"}, folder_of("lion", entries));
  ASSERT_EQ(pruned.exit_code, 0) << pruned.err;
  const std::string* copy = file_in(pruned, "out.ztd");
  ASSERT_NE(copy, nullptr);
  const ZipContent packed = content_of(*copy);
  std::vector<Entry> kept;
  for (const Entry& entry : entries)
    if (entry.name != "animals/lion/Thumbs.db" && entry.name != "animals/lion/purr.wav")
      kept.push_back(entry);
  std::sort(kept.begin(), kept.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  std::vector<std::string> names, contents;
  for (const Entry& entry : kept) {
    names.push_back(entry.name);
    contents.push_back(entry.content);
  }
  EXPECT_EQ(packed.names, names);
  EXPECT_EQ(packed.contents, contents);
  EXPECT_EQ(run_audit({"out.ztd"}, {{"out.ztd", *copy}}).out,
            run_audit({"lion"}, folder_of("lion", kept)).out);
}

// A folder's version control folders are neither audited nor packed: the run reports and packs
// what it does for the folder without them, and says once on standard error what it skipped.
TEST(ZtdAuditPrune, PacksNothingOfAFoldersVersionControlFolders) {
  const std::vector<Entry> mod = lion_with({{"animals/lion/purr.wav", "RIFF purr"}});
  std::vector<Entry> with_vcs = mod;
  with_vcs.insert(with_vcs.end(), {{".git/config", "[core]\n"},
                                   {".git/objects/ab/cdef", "x"},
                                   {".git/HEAD", "ref: refs/heads/main\n"},
                                   {"animals/lion/CVS/Entries", "/roar.wav/1.1///\n"}});
  const std::vector<std::string> args = {"--format", "long", "--prune", "out.ztd", "lion"};
  const ProgramResult plain = run_audit(args, folder_of("lion", mod));
  const ProgramResult pruned = run_audit(args, folder_of("lion", with_vcs));
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_EQ(pruned.exit_code, 0) << pruned.err;
  EXPECT_EQ(pruned.out, plain.out);
  EXPECT_EQ(pruned.out.find(".git"), std::string::npos);
  EXPECT_EQ(pruned.out.find("CVS"), std::string::npos);
  EXPECT_EQ(pruned.err, as_written("ztd-audit: lion: skipped 2 version control folders, the "
                                   "first of them .git (not part of the mod)\n") +
                            plain.err);
  const std::string* copy = file_in(pruned, "out.ztd");
  const std::string* plain_copy = file_in(plain, "out.ztd");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(plain_copy, nullptr);
  const ZipContent packed = content_of(*copy);
  EXPECT_EQ(packed.names, content_of(*plain_copy).names);
  EXPECT_EQ(std::count(packed.names.begin(), packed.names.end(), "animals/lion/purr.wav"), 0);
  EXPECT_EQ(packed.names.size(), mod.size() - 1);
}

// The copy and the formats: JSON says what was left out instead of standard error, -c and
// --fail-on work as without --prune, and a finding that fails the run still leaves the copy.
TEST(ZtdAuditPrune, WorksWithEveryFormatAndLevel) {
  const std::vector<InputFile> input = {
      {"in.ztd", zip_of(lion_with({{"animals/lion/purr.wav", "RIFF purr"}}))}};
  const ProgramResult json = run_audit({"--format", "json", "--prune", "out.ztd", "in.ztd"}, input);
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.err, "");
  EXPECT_NE(json.out.find(
                as_written("\"pruned\": {\n    \"out\": \"out.ztd\",\n    \"members\": [\n      {\n"
                           "        \"name\": \"animals/lion/purr.wav\",\n")),
            std::string::npos)
      << json.out;
  const ProgramResult failing =
      run_audit({"-c", "--fail-on", "efficiency", "--prune", "out.ztd", "in.ztd"}, input);
  EXPECT_EQ(failing.exit_code, 1);
  EXPECT_EQ(failing.out,
            as_written("=== lion.uca ===\nNOTE: There was 1 Efficiency message for the ztd.\n"));
  EXPECT_NE(file_in(failing, "out.ztd"), nullptr);
  EXPECT_EQ(lines_with(failing.err, "ztd-audit: wrote "),
            (std::vector<std::string>{
                "ztd-audit: wrote out.ztd, leaving out 1 member, 11 bytes of 1014 bytes"}));
}

// The copy reads back whatever its last entry holds: here a comment whose bytes, just before the
// copy's end record, are those of a ZIP64 locator.
TEST(ZtdAuditPrune, WritesACopyThatReadsBackWhateverItsEntriesHold) {
  const std::vector<Entry> entries = lion_with({{"animals/lion/purr.wav", "RIFF purr"}});
  std::vector<BuiltMember> members;
  for (const Entry& entry : entries) members.push_back(stored_member(entry.name, entry.content));
  members[entries.size() - 2].comment = "PK\x06\x07" + std::string(16, '.');
  const std::vector<InputFile> input = {{"in.ztd", build_zip(members)}};
  const ProgramResult pruned = run_audit({"--prune", "out.ztd", "in.ztd"}, input);
  ASSERT_EQ(pruned.exit_code, 0) << pruned.err;
  const std::string* copy = file_in(pruned, "out.ztd");
  ASSERT_NE(copy, nullptr);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) kept.push_back(entries[i].name);
  EXPECT_EQ(content_of(*copy).names, kept);
  EXPECT_EQ(run_audit({"out.ztd"}, {{"out.ztd", *copy}}).exit_code, 0);
}

// What cannot be pruned is refused before anything is written: no OUT, no temporary, the
// input as it was.
TEST(ZtdAuditPrune, RefusesWhatItCannotPruneAndWritesNothing) {
  const std::string zip = zip_of(lion_with({{"animals/lion/purr.wav", "RIFF purr"}}));
  // roar.wav is stored: a byte of its data flipped.
  std::string damaged = zip;
  const std::size_t roar = damaged.find("RIFF roar");
  ASSERT_NE(roar, std::string::npos);
  damaged[roar] = 'X';
  std::string encrypted = zip;
  for (std::size_t at = encrypted.find("PK\x03\x04"); at != std::string::npos;
       at = encrypted.find("PK\x03\x04", at + 4))
    put16(encrypted, at + 6, 1);
  for (std::size_t at = encrypted.find("PK\x01\x02"); at != std::string::npos;
       at = encrypted.find("PK\x01\x02", at + 4))
    put16(encrypted, at + 8, 1);
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<InputFile> files;
    int code;
    std::string message;
  } rows[] = {
      {"OUT is the input",
       {"--prune", "in.ztd", "in.ztd"},
       {{"in.ztd", zip}},
       64,
       "ztd-audit: --prune: in.ztd is the archive itself; name another file for the copy\n"},
      {"OUT is the input by another path",
       {"--prune", "./in.ztd", "in.ztd"},
       {{"in.ztd", zip}},
       64,
       "ztd-audit: --prune: ./in.ztd is the archive itself; name another file for the copy\n"},
      {"OUT is a folder",
       {"--prune", "sub", "in.ztd"},
       {{"in.ztd", zip}, {"sub/", ""}},
       64,
       "ztd-audit: --prune: sub is a folder; name the file to write\n"},
      {"a damaged member", {"--prune", "out.ztd", "in.ztd"}, {{"in.ztd", damaged}}, 65, ""},
      {"an encrypted member",
       {"--prune", "out.ztd", "in.ztd"},
       {{"in.ztd", encrypted}},
       65,
       "ztd-audit: in.ztd: lion.uca: encrypted, cannot be read\n"},
      {"OUT in a folder that does not exist",
       {"--prune", "missing/out.ztd", "in.ztd"},
       {{"in.ztd", zip}},
       73,
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ProgramResult result = run_audit(row.args, row.files);
    EXPECT_EQ(result.exit_code, row.code) << result.err;
    std::vector<InputFile> inputs;
    for (const InputFile& file : row.files)
      if (file.name.back() != '/') inputs.push_back(file);
    EXPECT_EQ(names_of(result.files), names_of(inputs)) << "nothing written";
    EXPECT_EQ(result.files.front().content, row.files.front().content) << "the input unchanged";
    if (row.message.empty()) {
      EXPECT_EQ(result.err.rfind("ztd-audit: ", 0), 0u) << result.err;
    } else {
      EXPECT_EQ(result.err, as_written(row.message));
    }
  }
}

} // namespace
