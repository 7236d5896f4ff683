// ztd-audit --prune on one mod in each wrong layout that a user makes: zipped with its folder,
// with backslashes for slashes, both, or a folder operand picked one level too high. A layout
// with one repair is copied repaired: the copy is, member for member, the copy of the mod laid
// out right, and audits as that copy does; the input itself is judged on the repaired layout.
// A layout with no single repair gets no copy at all.
#include "tests/program_runner.h"
#include "tests/ztd_audit_runs.h"
#include "ztd-audit/archive/test_archive.h"
#include "ztd-audit/archive/zip_reader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace ztd_audit;
using namespace ztd_audit::test_archive;
using namespace ztd_audit_runs;

// The mod laid out right: a config naming a text, an animation and a sound; the animation's
// dir1 setting keeps a palette (the first of the archive's palettes, so the head of their
// group) and its frame names another; then what a prune leaves out (a
// sound that no config names, a palette that nothing uses, litter), and an animation that no
// config names, with its frame.
const std::vector<Entry> k_mod = {
    {"redpanda.uca",
     "cGeneralInfoFileName = animals/redpanda/redpanda.txt\n[AnimPath]\n"
     "m = animals/redpanda/m\n[m/Animations]\nwalk = walk\n[Sounds]\ncall = call\n"},
    {"animals/redpanda/redpanda.txt", "Red panda.\n"},
    {"animals/redpanda/m/walk/walk.ani", "dir1 = redpanda/m\n"},
    {"animals/redpanda/m/walk/walk/n", "\x1d\x00\x00\x00"
                                       "animals/redpanda/redpanda.pal\x00"s},
    {"animals/redpanda/m/m.pal", "PAL of m"},
    {"animals/redpanda/redpanda.pal", "PAL"},
    {"animals/redpanda/call.wav", "RIFF call"},
    {"animals/redpanda/purr.wav", "RIFF purr"},
    {"animals/redpanda/old.pal", "PAL, old"},
    {"animals/redpanda/Thumbs.db", "x"},
    {"animals/redpanda/m/swim/swim.ani", "dir1 = redpanda\n"},
    {"animals/redpanda/m/swim/swim/n", "frame"},
};

// The two prunes, and what each leaves out of the mod laid out right.
const struct {
  std::vector<std::string> options; // before --prune
  std::vector<std::string> left_out;
} k_prunes[] = {
    {{}, {"animals/redpanda/purr.wav", "animals/redpanda/old.pal", "animals/redpanda/Thumbs.db"}},
    {{"--prune-notes"},
     {"animals/redpanda/purr.wav", "animals/redpanda/old.pal", "animals/redpanda/Thumbs.db",
      "animals/redpanda/m/swim/swim.ani", "animals/redpanda/m/swim/swim/n"}},
};

std::string replaced(std::string name, const std::string& from, const std::string& to) {
  for (std::size_t at = name.find(from); at != std::string::npos;
       at = name.find(from, at + to.size()))
    name.replace(at, from.size(), to);
  return name;
}

// Each layout as the name that it gives a member of the mod laid out right.
std::string as_is(const std::string& name) {
  return name;
}
std::string under_top_folder(const std::string& name) {
  return "Red Panda Mod/" + name;
}
std::string with_backslashes(const std::string& name) {
  return replaced(name, "/", "\\");
}
std::string under_top_folder_with_backslashes(const std::string& name) {
  return with_backslashes(under_top_folder(name));
}
std::string in_animal_folder(const std::string& name) {
  return replaced(name, "animals/", "animal/");
}
std::string in_folder_of_another_name(const std::string& name) {
  return replaced(name, "animals/redpanda/", "animals/panda/");
}

enum class Expect { AsItIs, Repaired, NoCopy };

struct LayoutRow {
  const char* name;
  std::string (*rename)(const std::string&);
  Expect expect;
  bool folder = false;                       // a folder operand in place of an archive
  std::vector<std::string> directories = {}; // directory entries before the mod's members
};

const std::vector<LayoutRow> k_layouts = {
    {"laid out right", as_is, Expect::AsItIs},
    {"under a top folder, with its directory entry",
     under_top_folder,
     Expect::Repaired,
     false,
     {"Red Panda Mod/"}},
    {"with backslashes", with_backslashes, Expect::Repaired},
    {"under a top folder, with backslashes", under_top_folder_with_backslashes, Expect::Repaired},
    {"a folder operand one level too high", under_top_folder, Expect::Repaired, true},
    {"animal/ in place of animals/", in_animal_folder, Expect::NoCopy},
    {"the animal's folder not its internal name", in_folder_of_another_name, Expect::NoCopy},
};

// The entries as a zip written on a Unix host: directory entries stored, of the files every
// third stored and the rest deflated, so that each file of the mod is stored alike in every
// layout.
std::string zip_of(const std::vector<Entry>& entries) {
  std::vector<BuiltMember> members;
  std::size_t files = 0;
  for (const Entry& entry : entries) {
    if (entry.name.back() == '/') {
      members.push_back(stored_member(entry.name, ""));
      continue;
    }
    members.push_back(files++ % 3 == 2 ? stored_member(entry.name, entry.content)
                                       : deflated_member(entry.name, entry.content, 6));
  }
  return made_on_unix(build_zip(members));
}

struct Input {
  std::string operand;
  std::vector<InputFile> files;
};

// The mod in the row's layout, as the archive mod.ztd or the folder mod.
Input input_of(const LayoutRow& row) {
  std::vector<Entry> entries;
  for (const std::string& directory : row.directories) entries.push_back({directory, ""});
  for (const Entry& entry : k_mod) entries.push_back({row.rename(entry.name), entry.content});
  if (row.folder) return {"mod", folder_of("mod", entries)};
  return {"mod.ztd", {{"mod.ztd", zip_of(entries)}}};
}

// The mod laid out right, as an archive or a folder like the row's.
Input right_input_like(const LayoutRow& row) {
  return input_of({"", as_is, Expect::AsItIs, row.folder});
}

// The run of --prune out.ztd on the input, with the options before it.
ProgramResult prune(const Input& input, const std::vector<std::string>& options) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--prune", "out.ztd", input.operand});
  return run_audit(args, input.files);
}

// The names of the files, folders left out.
std::vector<std::string> file_names(const std::vector<InputFile>& files) {
  std::vector<std::string> names;
  for (const InputFile& file : files)
    if (file.name.back() != '/') names.push_back(file.name);
  return names;
}

// The copy holds the right copy's members, in its order, each with its bytes as stored.
void expect_same_members(const std::string& copy, const std::string& right_copy) {
  const ZipContent got = content_of(copy), want = content_of(right_copy);
  EXPECT_EQ(got.names, want.names);
  EXPECT_EQ(got.contents, want.contents);
  EXPECT_EQ(got.stored, want.stored);
}

// The copy audits, in three formats, byte for byte as the right copy does under the same name.
void expect_same_audits(const std::string& copy, const std::string& right_copy) {
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--format", "long"}, {"--format", "json"}}) {
    SCOPED_TRACE(format.empty() ? "default format" : format[1]);
    std::vector<std::string> args = format;
    args.push_back("copy.ztd");
    const ProgramResult got = run_audit(args, {{"copy.ztd", copy}});
    const ProgramResult want = run_audit(args, {{"copy.ztd", right_copy}});
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
    EXPECT_EQ(got.exit_code, want.exit_code);
  }
}

// Each member's state and reason in the JSON audit of the input, directory entries passed over.
std::vector<std::string> states_of(const Input& input) {
  const ProgramResult result = run_audit({"--format", "json", input.operand}, input.files);
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(result.out, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << result.out << result.err;
  std::vector<std::string> states;
  if (document.is_discarded() || !document.contains("members")) return states;
  for (const auto& member : document["members"]) {
    const std::string name = member.value("name", "");
    if (!name.empty() && name.back() == '/') continue;
    const auto reason = member.value("reason", nlohmann::ordered_json());
    states.push_back(member.value("state", "?") + " " +
                     (reason.is_string() ? reason.get<std::string>() : "-"));
  }
  return states;
}

// The right layout is pruned as it is: the members left out are those that nothing needs, and
// nothing is said to be repaired.
TEST(ZtdAuditLayout, PrunesTheRightLayoutAsItIs) {
  for (const LayoutRow& row : k_layouts) {
    if (row.expect != Expect::AsItIs) continue;
    for (const auto& each : k_prunes) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(each.options.empty() ? "--prune" : "--prune-notes --prune");
      const ProgramResult pruned = prune(input_of(row), each.options);
      EXPECT_EQ(pruned.exit_code, 0) << pruned.err;
      EXPECT_EQ(lines_with(pruned.err, "repaired"), std::vector<std::string>{}) << pruned.err;
      const std::string* copy = file_in(pruned, "out.ztd");
      ASSERT_NE(copy, nullptr) << pruned.err;
      std::vector<std::string> kept;
      for (const Entry& entry : k_mod)
        if (std::find(each.left_out.begin(), each.left_out.end(), entry.name) ==
            each.left_out.end())
          kept.push_back(entry.name);
      EXPECT_EQ(content_of(*copy).names, kept);
    }
  }
}

// A wrong layout with one repair is copied repaired, and the copy is the right layout's copy:
// the same members in the same order with the same bytes, audited alike in every format. The
// input's own audit gives each member the state that the right layout's member has.
TEST(ZtdAuditLayout, RepairsALayoutWithOneRepair) {
  for (const LayoutRow& row : k_layouts) {
    if (row.expect != Expect::Repaired) continue;
    SCOPED_TRACE(row.name);
    const Input input = input_of(row), right = right_input_like(row);
    for (const auto& each : k_prunes) {
      SCOPED_TRACE(each.options.empty() ? "--prune" : "--prune-notes --prune");
      const ProgramResult pruned = prune(input, each.options);
      const ProgramResult right_pruned = prune(right, each.options);
      EXPECT_EQ(pruned.exit_code, right_pruned.exit_code) << pruned.err;
      EXPECT_FALSE(lines_with(pruned.err, "repaired").empty()) << pruned.err;
      const std::string* copy = file_in(pruned, "out.ztd");
      const std::string* right_copy = file_in(right_pruned, "out.ztd");
      ASSERT_NE(right_copy, nullptr) << right_pruned.err;
      ASSERT_NE(copy, nullptr) << pruned.err;
      expect_same_members(*copy, *right_copy);
      expect_same_audits(*copy, *right_copy);
    }
    EXPECT_EQ(states_of(input), states_of(right));
  }
}

// A wrong layout with no single repair: no copy, nothing else written, and code 65.
TEST(ZtdAuditLayout, WritesNoCopyOfALayoutWithNoSingleRepair) {
  for (const LayoutRow& row : k_layouts) {
    if (row.expect != Expect::NoCopy) continue;
    SCOPED_TRACE(row.name);
    const Input input = input_of(row);
    for (const auto& each : k_prunes) {
      SCOPED_TRACE(each.options.empty() ? "--prune" : "--prune-notes --prune");
      const ProgramResult pruned = prune(input, each.options);
      EXPECT_EQ(pruned.exit_code, 65) << pruned.err;
      EXPECT_EQ(file_names(pruned.files), file_names(input.files)) << "nothing written";
      EXPECT_FALSE(lines_with(pruned.err, "no copy").empty()) << pruned.err;
    }
  }
}

} // namespace
