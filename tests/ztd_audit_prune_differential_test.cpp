// ztd-audit --prune on small random archives, each made from a fixed seed: an animal's configs
// naming some of its animations, sounds and general-info texts and not others, frames beside
// their animations that name palettes (some with backslashes, some missing), dir1 settings that
// find a palette folder or do not, palettes in long and short folders, litter, duplicate texts
// and members that no audit reads, in a shuffled order. For each archive and each way of
// pruning, the copy audited again has no error or warning that the input has not, holds the
// input's members but those left out, and a prune of the copy leaves out nothing more.
//
// ZTD_PRUNE_SEED=N runs the one archive of seed N. A failing archive is written to the
// temporary folder under the name that the failure gives.
#include "tests/program_runner.h"
#include "tests/ztd_audit_runs.h"
#include "ztd-audit/archive/test_archive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace ztd_audit::test_archive;
using namespace ztd_audit_runs;

constexpr std::uint32_t k_first_seed = 1;
constexpr std::uint32_t k_archive_count = 300;
constexpr int k_detailed_failures = 8; // failures told with their members' contents

// ---------------------------------------------------------------------------------------------
// The archives.

class Generator {
public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  std::vector<Entry> archive();

private:
  struct Animation {
    std::string key;
    std::string name;   // the value that names it: a bare name, or a path without .ani
    bool bare = false;  // named in [m/Animations] below the AnimPath's m folder
    std::string member; // its .ani member
    std::string frames; // its frames' folder
  };

  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  template <class T> const T& pick(const std::vector<T>& from) { return from[below(from.size())]; }

  std::string some_case(std::string name);
  std::string palette_reference();
  std::string image();
  std::string maybe_naming_palettes(std::string content);
  std::string animation_text();
  std::string config(const std::vector<Animation>& animations,
                     const std::vector<std::string>& sounds, const std::vector<std::string>& texts);

  std::mt19937 rng_;
  std::string animal_, folder_;
  std::vector<std::string> palette_pool_;
  std::vector<std::string> dir1_pool_;
};

// The base name upper-cased now and then: the audits compare names with A to Z folded.
std::string Generator::some_case(std::string name) {
  if (!chance(0.08)) return name;
  for (std::size_t i = name.rfind('/') + 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  return name;
}

// A palette as an image names it: of the pool, whether the archive holds it or not, now and
// then in another case or with backslashes for slashes.
std::string Generator::palette_reference() {
  std::string name = pick(palette_pool_);
  if (chance(0.1))
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (chance(0.12)) std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// An image's bytes: a header, then each palette name it uses with its length before it and a
// zero after it.
std::string Generator::image() {
  std::string bytes = "\x01\x00\x02\x00"s;
  for (std::size_t n = below(3); n > 0; --n) {
    const std::string name = palette_reference();
    bytes += static_cast<char>(name.size());
    bytes += "\x00\x00\x00"s + name + '\x00';
  }
  return bytes + "\xff\xfe"s;
}

// Content for a member that no audit reads as an image: now and then it names a palette too,
// as any member's content may.
std::string Generator::maybe_naming_palettes(std::string content) {
  if (chance(0.2)) content += "\x00"s + palette_reference() + "\x00"s;
  return content;
}

std::string Generator::animation_text() {
  std::string text;
  for (std::size_t n = below(3); n > 0; --n) {
    std::string value = pick(dir1_pool_);
    if (chance(0.1))
      for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text += chance(0.5) ? "dir1 = " + value + "\n" : "dir1=" + value + "\r\n";
  }
  if (chance(0.5)) text += "dir2 = m\n";
  return text + "frames = 1\n";
}

// A config naming some of the animations, sounds and texts: each name is looked up, whether the
// archive holds it or not.
std::string Generator::config(const std::vector<Animation>& animations,
                              const std::vector<std::string>& sounds,
                              const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& name : texts)
    if (chance(0.5)) text += "cGeneralInfoFileName = " + name + "\n";
  text += "[AnimPath]\nm = " + folder_ + "m\n";
  std::string bare = "[m/Animations]\n", paths = "[Animations]\n";
  for (const Animation& animation : animations) {
    if (!chance(0.6)) continue;
    (animation.bare ? bare : paths) += animation.key + " = " + animation.name + "\n";
  }
  text += bare + paths + "[Sounds]\n";
  for (const std::string& sound : sounds) {
    if (!chance(0.55)) continue;
    text += sound + " = " + (chance(0.5) ? sound : folder_ + sound + ".wav") + "\n";
  }
  return text;
}

std::vector<Entry> Generator::archive() {
  animal_ = pick(std::vector<std::string>{"lion", "gnu", "redpanda", "kangaroos"});
  folder_ = "animals/" + animal_ + "/";
  palette_pool_ = {folder_ + animal_ + ".pal", folder_ + "alt.pal",         folder_ + "pal/a.pal",
                   folder_ + "pal/b.pal",      folder_ + "m/walk/walk.pal", "animals/x.pal",
                   "animals/other/o.pal",      folder_ + "gone.pal"};
  dir1_pool_ = {
      animal_, animal_ + "/pal", animal_ + "/m", animal_ + "/alt", animal_.substr(0, 3), "other",
      "gone"};
  std::vector<Entry> entries;

  // Palettes: all of the pool but the last, each or not.
  for (std::size_t i = 0; i + 1 < palette_pool_.size(); ++i)
    if (chance(0.5)) entries.push_back({some_case(palette_pool_[i]), "PAL" + std::to_string(i)});

  // Animations: D/v/v.ani below the m folder, named bare, or named by its path, D/v/v.ani or
  // F/v.ani with its frames in F/v/; each with frames or not, in the archive or not.
  std::vector<Animation> animations;
  for (const char* name : {"walk", "run", "swim", "eat"}) {
    if (!chance(0.6)) continue;
    Animation animation;
    animation.key = name;
    const std::size_t shape = below(3);
    animation.bare = shape == 0;
    if (shape == 0) {
      animation.name = name;
      animation.frames = folder_ + "m/" + name + "/";
      animation.member = animation.frames + name + ".ani";
    } else if (shape == 1) {
      animation.frames = folder_ + name + "/";
      animation.name = animation.frames + name;
      animation.member = animation.name + ".ani";
    } else {
      animation.name = folder_ + name;
      animation.frames = animation.name + "/";
      animation.member = animation.name + ".ani";
    }
    animations.push_back(animation);
    if (chance(0.9)) entries.push_back({some_case(animation.member), animation_text()});
    for (std::size_t n = below(3); n > 0; --n)
      entries.push_back({some_case(animation.frames + (n == 1 ? "N" : "SE")), image()});
  }

  // Sounds and texts, in the archive or not; a text's duplicate now and then.
  std::vector<std::string> sounds;
  for (const char* name : {"roar", "purr"}) {
    sounds.push_back(name);
    if (chance(0.7))
      entries.push_back(
          {some_case(folder_ + name + ".wav"), maybe_naming_palettes("RIFF" + std::string(name))});
  }
  // A config may name a duplicate rather than the text that it copies.
  const std::vector<std::string> texts = {folder_ + animal_ + ".txt", folder_ + "notes.txt",
                                          folder_ + animal_ + "_de.txt"};
  for (std::size_t i = 0; i < 2; ++i)
    if (chance(0.6)) {
      const std::string content = maybe_naming_palettes("About the " + animal_ + ".\n");
      entries.push_back({some_case(texts[i]), content});
      if (i == 0 && chance(0.4)) entries.push_back({texts[2], content});
    }

  // Litter and a member that no audit reads.
  if (chance(0.3)) entries.push_back({folder_ + "Thumbs.db", maybe_naming_palettes("cache")});
  if (chance(0.15)) entries.push_back({folder_ + "m/desktop.ini", maybe_naming_palettes("[x]\n")});
  if (chance(0.2)) entries.push_back({folder_ + "readme.md", maybe_naming_palettes("notes")});

  // The configs: always a .uca, now and then a .ai beside it.
  entries.push_back({folder_ + animal_ + ".uca", config(animations, sounds, texts)});
  if (chance(0.4))
    entries.push_back({folder_ + animal_ + ".ai", config(animations, sounds, texts)});

  std::shuffle(entries.begin(), entries.end(), rng_);
  return entries;
}

// The entries as a zip: each deflated or stored, at random.
std::string zip_of(const std::vector<Entry>& entries, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<BuiltMember> members;
  for (const Entry& entry : entries)
    members.push_back(rng() % 3 == 0 ? stored_member(entry.name, entry.content)
                                     : deflated_member(entry.name, entry.content, 6));
  return build_zip(members);
}

// ---------------------------------------------------------------------------------------------
// The runs.

// An error or a warning, under the config that found it or "(archive)".
struct Finding {
  std::string config, severity, kind, path, member, message;

  std::string text() const {
    return config + ": " + severity + " " + kind + " | " + member + " | " + message;
  }
};

// What one JSON report says: its errors and warnings, its members, and the members that its
// prune left out.
struct Report {
  bool read = false;
  std::string problem; // why the output could not be read
  std::vector<Finding> errors_and_warnings;
  std::vector<std::string> members;
  std::vector<std::string> left_out;
  std::vector<std::string> hints; // their kinds
};

void add_findings(const nlohmann::json& findings, const std::string& config, Report& report) {
  for (const nlohmann::json& finding : findings) {
    const std::string severity = finding.at("severity").get<std::string>();
    if (severity != "error" && severity != "warning") continue;
    const nlohmann::json& path = finding.at("path");
    report.errors_and_warnings.push_back({config, severity, finding.at("kind").get<std::string>(),
                                          path.is_string() ? path.get<std::string>() : "",
                                          finding.at("member").get<std::string>(),
                                          finding.at("message").get<std::string>()});
  }
}

Report report_of(const ProgramResult& result) {
  Report report;
  try {
    const nlohmann::json json = nlohmann::json::parse(result.out);
    add_findings(json.at("findings"), "(archive)", report);
    for (const nlohmann::json& config : json.at("configs"))
      add_findings(config.at("findings"), config.at("config").get<std::string>(), report);
    for (const nlohmann::json& member : json.at("members"))
      report.members.push_back(member.at("name").get<std::string>());
    for (const nlohmann::json& hint : json.at("hints"))
      report.hints.push_back(hint.at("kind").get<std::string>());
    if (!json.at("pruned").is_null())
      for (const nlohmann::json& member : json.at("pruned").at("members"))
        report.left_out.push_back(member.at("name").get<std::string>());
    report.read = true;
  } catch (const nlohmann::json::exception& error) {
    report.problem = std::string("no JSON report (") + error.what() + "); exit code " +
                     std::to_string(result.exit_code) + ", standard error: " + result.err;
  }
  return report;
}

const Entry* entry_named(const std::vector<Entry>& entries, const std::string& name) {
  for (const Entry& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

// Whether `text` holds `word`, with A to Z folded.
bool holds_folded(const std::string& text, const std::string& word) {
  const auto folded = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), word.begin(), word.end(), folded) != text.end();
}

// Whether the input's audit reports `found`, or the same problem seen at another member. Some
// problems are reported once, at the first member that has them: a missing palette name, a
// dir1 line whose folder is missing, and, for the whole archive, a palette name with
// backslashes. A copy that leaves out that member reports the problem at the next one. So the
// copy's report of one of them is the input's when the input reports the same message (any
// backslash error, for a backslash error) and the copy's member is one of the input's that
// holds the name or value.
bool input_reports(const Report& input, const std::vector<Entry>& entries, const Finding& found) {
  const Entry* member = entry_named(entries, found.member);
  const bool seen_once =
      found.kind == "palette_missing" || found.kind == "dir1_missing" || found.kind == "backslash";
  const bool held = member != nullptr && holds_folded(member->content, found.path);
  for (const Finding& finding : input.errors_and_warnings) {
    if (finding.text() == found.text()) return true;
    if (!seen_once || !held || finding.config != found.config || finding.kind != found.kind)
      continue;
    if (finding.message == found.message || found.kind == "backslash") return true;
  }
  return false;
}

// Bytes as a C++ string literal would show them.
std::string escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else if (u >= 0x20 && u < 0x7f) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      text += hex;
    }
  }
  return text;
}

std::string listed(const std::vector<std::string>& lines, const std::string& none = "(none)") {
  if (lines.empty()) return "    " + none + "\n";
  std::string text;
  for (const std::string& line : lines) text += "    " + line + "\n";
  return text;
}

// What went wrong with one archive pruned one way, empty when nothing did.
std::string check_archive(const std::vector<Entry>& entries, const std::vector<InputFile>& input,
                          const std::vector<std::string>& options) {
  const Report before = report_of(run_audit({"--format", "json", "in.ztd"}, input));
  if (!before.read) return "the input's audit: " + before.problem + "\n";

  std::vector<std::string> args = {"--format", "json"};
  args.insert(args.end(), options.begin(), options.end());
  const auto prune = [&](const std::string& out, const std::string& archive,
                         const std::vector<InputFile>& files) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--prune", out, archive});
    return run_audit(all, files);
  };
  const ProgramResult first = prune("out.ztd", "in.ztd", input);
  const Report pruned = report_of(first);
  const std::string* copy = file_in(first, "out.ztd");
  // An animal folder that is not the internal name's, which references into the internal
  // name's folder miss, has no single repair: no copy is made, and the hint says why.
  const bool short_name = std::find(before.hints.begin(), before.hints.end(),
                                    "short_internal_name") != before.hints.end();
  if (short_name && first.exit_code == 65 && copy == nullptr &&
      first.err.find("--prune: no copy written: ") != std::string::npos)
    return {};
  if ((first.exit_code != 0 && first.exit_code != 1) || copy == nullptr || !pruned.read)
    return "the prune wrote no copy: exit code " + std::to_string(first.exit_code) +
           ", standard error: " + first.err + "\n";
  std::string failure;

  const std::vector<InputFile> copied = {{"out.ztd", *copy}};
  const Report after = report_of(run_audit({"--format", "json", "out.ztd"}, copied));
  if (!after.read) return "the copy's audit: " + after.problem + "\n";
  std::vector<std::string> gained;
  for (const Finding& finding : after.errors_and_warnings)
    if (!input_reports(before, entries, finding)) gained.push_back(finding.text());
  if (!gained.empty())
    failure += "  errors and warnings of the copy that the input has not:\n" + listed(gained);

  std::vector<std::string> kept;
  for (const std::string& member : before.members)
    if (std::find(pruned.left_out.begin(), pruned.left_out.end(), member) == pruned.left_out.end())
      kept.push_back(member);
  if (after.members != kept)
    failure += "  the copy's members are not the input's but those left out:\n" +
               listed(after.members) + "  where these were expected:\n" + listed(kept);

  const ProgramResult second = prune("again.ztd", "out.ztd", copied);
  const Report again = report_of(second);
  if (!again.read || file_in(second, "again.ztd") == nullptr) {
    failure += "  the second prune wrote no copy: exit code " + std::to_string(second.exit_code) +
               ", standard error: " + second.err + "\n";
  } else if (!again.left_out.empty()) {
    failure += "  a second prune leaves out more:\n" + listed(again.left_out);
  }
  if (!failure.empty())
    failure = "  left out by the first prune:\n" + listed(pruned.left_out) + failure;
  return failure;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + " ";
  return text;
}

// Every archive pruned with `options`, each failure told with its seed.
void check_random_archives(const std::vector<std::string>& options) {
  // Under valgrind or wine each run takes a second or more: a few archives show that the
  // runs work there.
  std::uint32_t first = k_first_seed;
  std::uint32_t count = under_valgrind() || under_wine() ? 20 : k_archive_count;
  if (const char* seed = std::getenv("ZTD_PRUNE_SEED"); seed != nullptr && *seed != '\0') {
    first = static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
    count = 1;
  }
  int failures = 0;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    const std::vector<Entry> entries = Generator(seed).archive();
    const std::string zip = zip_of(entries, seed);
    const std::string failure = check_archive(entries, {{"in.ztd", zip}}, options);
    if (failure.empty()) continue;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ztd-prune-seed-" + std::to_string(seed) + ".ztd"))
                                 .string();
    std::ofstream(path, std::ios::binary) << zip;
    std::string message = "seed " + std::to_string(seed) +
                          " (ZTD_PRUNE_SEED=" + std::to_string(seed) + "), ztd-audit " +
                          joined(options) + "--prune OUT " + path + "\n" + failure;
    const bool detailed = ++failures <= k_detailed_failures;
    message += "  the archive's members:\n";
    for (const Entry& entry : entries)
      message +=
          "    " + entry.name + (detailed ? ": \"" + escaped(entry.content) + "\"" : "") + "\n";
    ADD_FAILURE() << message;
  }
  if (failures > 0) ADD_FAILURE() << failures << " of " << count << " archives fail";
}

TEST(ZtdAuditPruneDifferential, RandomArchivesPruned) {
  check_random_archives({});
}

TEST(ZtdAuditPruneDifferential, RandomArchivesPrunedWithNotes) {
  check_random_archives({"--prune-notes"});
}

} // namespace
