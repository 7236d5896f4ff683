// The command line: each argument vector's result, the options it sets (the others keeping
// their defaults) and the problem of one that fits no form.
#include "ztd-audit/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

// Every option, one per line, so that a row's difference shows as a line of its own.
std::string described(const Options& options) {
  // Enums are written as their numbers and flags as 0 or 1, so a failed row shows numbers rather
  // than the words of the command line.
  std::ostringstream text;
  text << "compact " << options.writer.compact << "\nformat "
       << static_cast<int>(options.writer.format) << "\nfail-on "
       << static_cast<int>(options.audit.fail_on) << "\ncolour "
       << static_cast<int>(options.writer.colour) << "\nkeep '" << options.keep_folder << "'\njobs "
       << options.read.jobs << "\nline " << options.read.line_limit << "\nlisting "
       << options.read.listing_limit << "\nconfigs " << options.read.configs_limit << "\nfindings "
       << options.audit.max_findings << "\nfindings bytes " << options.audit.findings_limit
       << "\nprune '" << options.prune.out << "'\nprune notes " << options.prune.notes << "\nwatch "
       << options.watch << "\narchive '" << options.archive << "'\n";
  // The patterns and the -k folder both print as "keep", but the folder's line always stands
  // before the archive's and the patterns' lines after it, so the two cannot be confused. The
  // order of patterns and of configs counts in the comparison.
  for (const std::string& pattern : options.prune.keep_patterns)
    text << "keep '" << pattern << "'\n";
  for (const std::string& config : options.configs) text << "config '" << config << "'\n";
  return text.str();
}

// The defaults with the archive a.ztd and what `change` sets.
template <typename Change> Options options_with(Change change) {
  Options options;
  options.archive = "a.ztd";
  // Runs after the archive is set, so a row can replace a.ztd, as the one with -x.ztd does.
  change(options);
  return options;
}
// Built before main starts, while the test bodies that copy it run from main, so it is ready by
// then.
const Options k_defaults = options_with([](Options&) {});

// An aggregate filled in field order: a row that expects a problem must write {} for `options` to
// reach it, and a row that expects none can leave the last field out.
struct Row {
  const char* name;
  std::vector<std::string> args; // after the program's name
  CommandLineResult result;
  Options options; // when the result is Run
  std::string problem = "";
};

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Adds the row's name to each failure inside this turn of the loop, without which a failed row
    // of a long table could not be told from the others.
    SCOPED_TRACE(row.name);
    std::vector<const char*> argv{"ztd-audit"};
    // The pointers lead into the strings of `row`, which outlive the call. There is no null
    // pointer at the end, so the count passed along is what bounds the array.
    for (const std::string& arg : row.args) argv.push_back(arg.c_str());
    // Fresh for each row, so nothing that one command line sets can leak into the next.
    Options options;
    std::string problem;
    const CommandLineResult result =
        read_command_line(static_cast<int>(argv.size()), argv.data(), options, problem);
    EXPECT_EQ(static_cast<int>(result), static_cast<int>(row.result));
    // Compared for every result, so a row that runs also checks that no problem text was left
    // behind.
    EXPECT_EQ(problem, row.problem);
    // After any other result the options may be filled in part, so they are compared only when the
    // command line is to be run.
    if (row.result == CommandLineResult::Run) {
      EXPECT_EQ(described(options), described(row.options));
    }
  }
}

constexpr auto k_run = CommandLineResult::Run;
constexpr auto k_usage = CommandLineResult::Usage;

// Covers which words count as operands: the first becomes the archive and the others configs, with
// options before, between or after them.
TEST(CommandLine, TakesTheArchiveAndTheConfigs) {
  check_rows({
      {"the archive alone", {"a.ztd"}, k_run, k_defaults},
      {"configs after the archive",
       {"a.ztd", "x.uca", "sub/y.ai"},
       k_run,
       options_with([](Options& o) {
         o.configs = {"x.uca", "sub/y.ai"};
       })},
      {"options after the operands",
       {"a.ztd", "x.uca", "-c", "--format", "json"},
       k_run,
       options_with([](Options& o) {
         o.configs = {"x.uca"};
         o.writer.compact = true;
         o.writer.format = Format::Json;
       })},
      {"-- ends the options", {"--", "-x.ztd", "-c"}, k_run, options_with([](Options& o) {
         // After the -- both words are operands although they start with a dash. The -c must come
         // out as a config, and compact must stay off, which the comparison of all the printed
         // options also checks.
         o.archive = "-x.ztd";
         o.configs = {"-c"};
       })},
      {"a path with a slash in front is no option",
       {"/c", "/k"},
       k_run,
       options_with([](Options& o) {
         // This holds on Windows only because the parser's slash options are switched off; they
         // would otherwise be on there.
         o.archive = "/c";
         o.configs = {"/k"};
       })},
      {"no archive", {}, k_usage, {}, "no ARCHIVE given"},
      {"only options", {"-c", "-j", "2"}, k_usage, {}, "no ARCHIVE given"},
  });
}

TEST(CommandLine, ReadsEachOption) {
  check_rows({
      {"combined short options", {"-ck", "kept", "a.ztd"}, k_run, options_with([](Options& o) {
         // In the group -ck the flag c takes nothing, so k, the last letter, gets the next word as
         // its folder.
         o.writer.compact = true;
         o.keep_folder = "kept";
       })},
      {"-j", {"-j", "3", "a.ztd"}, k_run, options_with([](Options& o) { o.read.jobs = 3; })},
      {"-j at its most", {"-j256", "a.ztd"}, k_run, options_with([](Options& o) {
         // The value is joined to the letter, and 256 is the highest number accepted; 257 is
         // refused in the test of what fits no form.
         o.read.jobs = 256;
       })},
      {"--format with =", {"--format=github", "a.ztd"}, k_run, options_with([](Options& o) {
         o.writer.format = Format::Github;
       })},
      {"--format long", {"--format", "long", "a.ztd"}, k_run, options_with([](Options& o) {
         o.writer.format = Format::Long;
       })},
      {"--fail-on efficiency",
       {"--fail-on", "efficiency", "a.ztd"},
       k_run,
       options_with([](Options& o) { o.audit.fail_on = findings::Severity::Efficiency; })},
      {"--fail-on none", {"--fail-on", "none", "a.ztd"}, k_run, k_defaults},
      {"--color never", {"--color", "never", "a.ztd"}, k_run, options_with([](Options& o) {
         o.writer.colour = ColourWhen::Never;
       })},
      {"--prune with its options, --keep repeated and apart from -k",
       {"--prune", "out.ztd", "--keep", "*.psd", "-k", "kept", "--prune-notes", "--keep=a?b",
        "a.ztd"},
       k_run,
       options_with([](Options& o) {
         // --keep begins with the same letter as -k, so the row shows that the two stay apart. It
         // also gives one pattern after a space and one after =, and expects both in the order
         // given, with a.ztd left over as the archive.
         o.prune.out = "out.ztd";
         o.prune.notes = true;
         o.prune.keep_patterns = {"*.psd", "a?b"};
         o.keep_folder = "kept";
       })},
      {"the limits",
       {"--max-line-mib", "4095", "--max-listing-mib", "1", "--max-configs-mib", "3",
        "--max-findings", "5", "--max-findings-mib", "7", "a.ztd"},
       k_run,
       options_with([](Options& o) {
         // The highest value accepted for this limit. The sizes are expected in bytes, so 7
         // becomes 7 * k_mib, while --max-findings is a count and stays 5.
         o.read.line_limit = 4095 * k_mib;
         o.read.listing_limit = k_mib;
         o.read.configs_limit = 3 * k_mib;
         o.audit.max_findings = 5;
         o.audit.findings_limit = 7 * k_mib;
       })},
  });
}

// None of these but one names an archive, which shows that help and version are settled before the
// operands are looked at. The third row gives --version first and still expects help.
TEST(CommandLine, StopsAtHelpOrVersion) {
  check_rows({
      {"-h", {"-h"}, CommandLineResult::Help, {}},
      {"--help with an archive", {"a.ztd", "--help"}, CommandLineResult::Help, {}},
      {"--help before --version", {"--version", "--help"}, CommandLineResult::Help, {}},
      {"--version", {"--version"}, CommandLineResult::Version, {}},
  });
}

// The problems are compared to the letter. Many are the parser library's own wording, so an update
// of it that rephrases a message makes rows fail here although nothing is wrong with the options.
// The lists in braces follow the order of the tables in command_line.cpp.
TEST(CommandLine, SaysWhatFitsNoForm) {
  check_rows({
      {"an unknown option", {"-C", "a.ztd"}, k_usage, {}, "unknown option -C"},
      {"the first unknown one",
       {"a.ztd", "--bogus=1", "-y"},
       k_usage,
       {},
       "unknown option --bogus=1"},
      {"in a group of short options", {"-cx", "a.ztd"}, k_usage, {}, "unknown option -x"},
      {"before --", {"-x", "--", "-y", "a.ztd"}, k_usage, {}, "unknown option -x"},
      {"no archive", {"-c"}, k_usage, {}, "no ARCHIVE given"},
      {"-j 0", {"-j", "0", "a.ztd"}, k_usage, {}, "-j: Value 0 not in range 1 to 256"},
      {"-j 257", {"-j", "257", "a.ztd"}, k_usage, {}, "-j: Value 257 not in range 1 to 256"},
      {"-j without a number",
       {"-j", "x", "a.ztd"},
       k_usage,
       {},
       "-j: Value x not in range 1 to 256"},
      {"-k without a folder", {"-k"}, k_usage, {}, "-k: 1 required TEXT missing"},
      {"-k with an empty folder name",
       {"-k", "", "a.ztd"},
       k_usage,
       {},
       "-k: the folder name is empty"},
      {"-k twice",
       {"-k", "a", "-k", "b", "a.ztd"},
       k_usage,
       {},
       "-k: At Most 1 required but received 2"},
      {"--prune with an empty name",
       {"--prune", "", "a.ztd"},
       k_usage,
       {},
       "--prune: the file name is empty"},
      {"--keep without --prune",
       {"--keep", "*.psd", "a.ztd"},
       k_usage,
       {},
       "--prune-notes and --keep go with --prune OUT"},
      {"--prune-notes without --prune",
       {"--prune-notes", "a.ztd"},
       k_usage,
       {},
       "--prune-notes and --keep go with --prune OUT"},
      {"an unknown format",
       {"--format", "xml", "a.ztd"},
       k_usage,
       {},
       "--format: xml not in {report,long,json,github,sarif,codequality,html}"},
      {"an unknown level",
       {"--fail-on", "fatal", "a.ztd"},
       k_usage,
       {},
       "--fail-on: fatal not in {error,warning,efficiency,none}"},
      {"an unknown colour",
       {"--color", "blue", "a.ztd"},
       k_usage,
       {},
       "--color: blue not in {auto,always,never}"},
      {"a line limit past 4095 MiB",
       {"--max-line-mib", "4096", "a.ztd"},
       k_usage,
       {},
       "--max-line-mib: Value 4096 not in range 1 to 4095"},
      {"no findings at all",
       {"--max-findings", "0", "a.ztd"},
       k_usage,
       {},
       "--max-findings: Value 0 not in range 1 to 1000000000"},
      {"no bytes for findings",
       {"--max-findings-mib", "0", "a.ztd"},
       k_usage,
       {},
       "--max-findings-mib: Value 0 not in range 1 to 1048576"},
  });
}

TEST(CommandLine, WatchesOneFolderAndWritesNothingElse) {
  // Builds on options_with: sets the watch and its folder, then applies what the row changes.
  // `change` is captured by reference, which is sound because options_with calls the inner lambda
  // before it returns.
  const auto watching = [](auto change) {
    return options_with([&](Options& o) {
      o.watch = true;
      o.archive = "mod";
      change(o);
    });
  };
  check_rows({
      {"a folder", {"--watch", "mod"}, k_run, watching([](Options&) {})},
      {"in any format, with the other options",
       {"mod", "--watch", "--format", "json", "-c", "-j", "2", "--fail-on", "error"},
       k_run,
       watching([](Options& o) {
         // Options stand on both sides of the folder here, and all of them are among those that a
         // watch allows; the rows after this one each add something that it refuses.
         o.writer.format = Format::Json;
         o.writer.compact = true;
         o.read.jobs = 2;
         o.audit.fail_on = findings::Severity::Error;
       })},
      {"with -o",
       {"--watch", "-o", "out.txt", "mod"},
       k_usage,
       {},
       "--watch and -o do not go together: a watch only shows each audit"},
      {"with -k",
       {"--watch", "-k", "kept", "mod"},
       k_usage,
       {},
       "--watch and -k do not go together: a watch only shows each audit"},
      {"with --prune",
       {"--watch", "--prune", "clean.ztd", "mod"},
       k_usage,
       {},
       "--watch and --prune do not go together: a watch only shows each audit"},
      {"with a config",
       {"--watch", "mod", "lion.uca"},
       k_usage,
       {},
       "--watch takes one FOLDER and nothing more"},
      {"with two folders",
       {"--watch", "mod", "other"},
       k_usage,
       {},
       "--watch takes one FOLDER and nothing more"},
      {"without a folder", {"--watch"}, k_usage, {}, "no ARCHIVE given"},
  });
}

} // namespace
} // namespace ztd_audit
