/*
 * Turns the argument vector into Options in three steps: CLI11 parses the words and checks single
 * values, then hand-written checks refuse empty names and combinations that do not go together,
 * and last the words and MiB counts are translated into enums and bytes. The parser writes some
 * settings straight into `options`, so these are complete only when the result is Run. Running out
 * of memory on the way is a result of its own, not an exception for the caller. The usage and
 * start texts are fixed and read nothing from the settings.
 */
#include "ztd-audit/cli/command_line.h"

#include "common/wildcard_operands.h"
#include "ztd-audit/report/explanations.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>
#include <thread>

namespace ztd_audit {
namespace {

// Pairs a word of the command line with its value. The same table feeds the parser's check,
// through names_of, and the translation, through value_of, so a word that passes the check has a
// value.
template <typename Value> struct Named {
  const char* name;
  Value value;
};

// The order shows: a refused word is answered with the names in table order, as in "xml not in
// {report,long,json,...}", and the tests compare that text.
constexpr Named<Format> k_formats[] = {
    {"report", Format::Report}, {"long", Format::Long},   {"json", Format::Json},
    {"github", Format::Github}, {"sarif", Format::Sarif}, {"codequality", Format::CodeQuality},
    {"html", Format::Html}};
// The word `none` is stored as Severity::Note; there is no separate value for having no threshold.
constexpr Named<findings::Severity> k_severities[] = {
    {"error", findings::Severity::Error},
    {"warning", findings::Severity::Warning},
    {"efficiency", findings::Severity::Efficiency},
    {"none", findings::Severity::Note}};
constexpr Named<ColourWhen> k_colours[] = {
    {"auto", ColourWhen::Auto}, {"always", ColourWhen::Always}, {"never", ColourWhen::Never}};

// N is deduced from the array itself, so a new table row needs no count changed anywhere.
template <typename Value, std::size_t N>
std::vector<std::string> names_of(const Named<Value> (&table)[N]) {
  std::vector<std::string> names;
  for (const Named<Value>& entry : table) names.push_back(entry.name);
  return names;
}

// The value of `name`, which the command line has checked is in the table.
template <typename Value, std::size_t N>
Value value_of(const Named<Value> (&table)[N], const std::string& name) {
  // The comparison is exact, case included, as is the parser's check: JSON in capitals is refused
  // before it gets here.
  for (const Named<Value>& entry : table)
    if (name == entry.name) return entry.value;
  // Reached only by a name outside the table. The parser refuses such words, and the words used
  // when an option is absent are in their tables, so this return mainly gives every path a value.
  return table[0].value;
}

} // namespace

// The defaults and the lists of words are written out by hand here. A changed default, a new table
// row or a new option needs its line changed in this text too.
std::string usage_text() {
  return "usage: ztd-audit [OPTION...] ARCHIVE [CONFIG...]\n"
         "       ztd-audit [OPTION...] ARCHIVE ARCHIVE...\n"
         "       ztd-audit --watch [OPTION...] FOLDER\n"
         "       ztd-audit --explain [KIND]\n"
         "\n"
         "Audits the ztd ARCHIVE (a zip file, or a folder as zip -r would store it) with the\n"
         "palette audit and the reference audit. Each CONFIG is a uca or ai file on disk or\n"
         "the path of a member of the archive; with none, every member whose name ends in\n"
         ".uca or .ai is audited.\n"
         "\n"
         "Several archives, or a folder of archives (one that holds .ztd files but no\n"
         "animals folder and no config), are each audited on their own with all their\n"
         "configs, in order (a folder's by name, any case), each after a line that names\n"
         "it; a member that two of them hold is noted in both.\n"
         "\n"
         "  -c                   totals in place of the Warning and Efficiency messages\n"
         "  -j N                 inflate members on N threads (default: every hardware\n"
         "                       thread)\n"
         "  -k DIR               also write the five listings, the saved palette audit and\n"
         "                       each config into DIR\n"
         "  --prune OUT          also write OUT: the archive without what it carries for\n"
         "                       nothing (unused sounds, texts and palettes, litter)\n"
         "  --prune-notes        with --prune, also leave out the animations that no config\n"
         "                       names and the members that no audit reads\n"
         "  --keep PATTERN       with --prune, keep the members that PATTERN matches (a glob,\n"
         "                       any case; repeatable)\n"
         "  --format F           report (default), long (FILE:LINE: SEVERITY: MESSAGE),\n"
         "                       json, github (workflow commands), sarif (a SARIF 2.1.0\n"
         "                       log), codequality (a GitLab code quality report) or\n"
         "                       html (a page to open in a browser)\n"
         "  -o, --output FILE    write the findings to FILE instead of standard output\n"
         "  --fail-on S          end with code 1 on a finding of S or graver: error, warning,\n"
         "                       efficiency or none (default)\n"
         "  --ignore FILE        set aside the findings that FILE's rules match (KIND GLOB\n"
         "                       [# REASON] a line), in place of the archive's own\n"
         "                       .ztd-audit-ignore\n"
         "  --baseline FILE      set aside the findings that FILE, an earlier run's --format\n"
         "                       json, holds; set-aside findings do not count for --fail-on\n"
         "  --color W            colour severities: auto (default: on a terminal, unless\n"
         "                       NO_COLOR is set), always or never\n"
         "  --max-line-mib N     longest config, dir1 line, palette name or ignore file held\n"
         "                       in memory (default 64)\n"
         "  --max-listing-mib N  the dir1 lines, and the palette names, held in memory\n"
         "                       (default 1024)\n"
         "  --max-configs-mib N  the configs held in memory together (default 256)\n"
         "  --max-findings N     one config's findings held in memory (default 1000000)\n"
         "  --max-findings-mib N what one config's findings take in memory (default 256)\n"
         "  --max-baseline-mib N the --baseline file held in memory (default 64)\n"
         "  --watch              audit the FOLDER, then again each time a file in it\n"
         "                       changes, until Ctrl-C (no -o, -k or --prune)\n"
         "  --explain [KIND]     what a kind of finding or hint means and what to do;\n"
         "                       without KIND, every kind\n"
         "  -h, --help           this text\n"
         "  --version            the version\n"
         "\n"
         "Exit codes, gravest first (several archives end with the gravest of theirs):\n"
         "  71  memory ran out\n"
         "  74  the findings could not be written out\n"
         "  65  an archive, a member, an ignore file or the baseline cannot be read, or\n"
         "      is too big\n"
         "  66  an archive, a config, the --ignore or the --baseline file is missing\n"
         "  73  the -k folder, the --prune copy or the -o file cannot be written\n"
         "  64  the command line fits no form\n"
         "   1  a finding of the severity that --fail-on names, or graver\n"
         "   0  none of these\n"
         "\n"
         "Examples:\n"
         "  ztd-audit lion.ztd                     audit one archive and its configs\n"
         "  ztd-audit --format long lion.ztd \"My Mods\"\n"
         "                                         audit lion.ztd and each archive in the\n"
         "                                         folder My Mods\n";
}

// Adjacent literals are joined into one, which lets the #ifdef choose a single piece in the middle
// of the text. The result is a literal that lives as long as the program, so the caller frees
// nothing.
const char* start_text() {
  return "ztd-audit checks a zoo animal archive (.ztd): which files its configuration names\n"
         "that the archive lacks, and which files it carries for nothing.\n"
         "\n"
         "To check an archive, do one of these:\n"
         "  - drag the .ztd file, or the folder you are about to zip, onto "
#ifdef _WIN32
         "ztd-audit.exe\n"
#else
         "the ztd-audit program\n"
#endif
         "  - run: ztd-audit ARCHIVE\n"
         "  - open ztd-audit.html in a browser, and drop the archive onto the page\n"
         "\n"
         "ztd-audit --help shows every option.\n";
}

namespace {

// The order of the checks decides which problem is told when several apply: parse errors come
// first, then unknown options, then a missing archive, empty names and last the combinations. So
// `--watch` alone is answered with "no ARCHIVE given", not with a message about watching.
CommandLineResult read_arguments(int argc, const char* const* argv, Options& options,
                                 std::string& problem) {
  CLI::App app{"ztd-audit"};
  // Called without a name, this removes the help flag that CLI11 adds by itself. The program's own
  // -h,--help below would otherwise clash with it, and the built-in one ends the parse with an
  // exception.
  app.set_help_flag();
  // "/tmp/x.ztd" is a path, on Windows too.
  app.allow_windows_style_options(false);
  bool help = false, version = false;
  // These start from the defaults in whole MiB and are multiplied back at the end, so an absent
  // option keeps its default as long as that default is a whole number of MiB.
  std::size_t line_mib = options.read.line_limit / k_mib,
              listing_mib = options.read.listing_limit / k_mib,
              configs_mib = options.read.configs_limit / k_mib,
              findings_mib = options.audit.findings_limit / k_mib,
              baseline_mib = options.suppress.baseline_limit / k_mib;
  std::vector<std::string> operands;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // Takes no value or one, so `--explain` alone parses: its count is then above zero while the
  // kind stays empty. A word right after it is taken as the kind, not as an archive.
  CLI::Option* explain = app.add_option("--explain", options.explain)->expected(0, 1);
  app.add_flag("-c", options.writer.compact);
  app.add_flag("--watch", options.watch);
  // A value that is no number fails this same check, so `-j x` is told as "Value x not in range 1
  // to 256".
  app.add_option("-j", options.read.jobs)->check(CLI::Range(1u, 256u));
  // The option pointers are kept because an empty string cannot tell `-k ""` from no -k at all;
  // count() can.
  CLI::Option* keep = app.add_option("-k", options.keep_folder);
  CLI::Option* output = app.add_option("-o,--output", options.output_file);
  CLI::Option* prune = app.add_option("--prune", options.prune.out);
  app.add_flag("--prune-notes", options.prune.notes);
  // An option that fills a vector would go on taking the words after it. With one value for each
  // --keep, `--keep *.psd a.ztd` leaves a.ztd as the archive, and a repeated --keep adds to the
  // list.
  app.add_option("--keep", options.prune.keep_patterns)->allow_extra_args(false);
  // 4095 MiB is 4293918720 bytes, 1 MiB short of 2^32.
  app.add_option("--max-line-mib", line_mib)->check(CLI::Range(std::size_t{1}, std::size_t{4095}));
  app.add_option("--max-listing-mib", listing_mib)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  app.add_option("--max-configs-mib", configs_mib)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  // A plain count rather than a size, so it goes straight into `options` and is not scaled at the
  // end.
  app.add_option("--max-findings", options.audit.max_findings)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1000000000}));
  app.add_option("--max-findings-mib", findings_mib)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  app.add_option("--max-baseline-mib", baseline_mib)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  CLI::Option* ignore = app.add_option("--ignore", options.suppress.ignore_file);
  CLI::Option* baseline = app.add_option("--baseline", options.suppress.baseline_file);
  // The check looks only at words that were given, so these must themselves be in the tables. They
  // are translated over the defaults of Options at the end, so each must also mean the same as the
  // default there.
  std::string format = "report", fail_on = "none", colour = "auto";
  app.add_option("--format", format)->check(CLI::IsMember(names_of(k_formats)));
  app.add_option("--fail-on", fail_on)->check(CLI::IsMember(names_of(k_severities)));
  app.add_option("--color", colour)->check(CLI::IsMember(names_of(k_colours)));
  // A name without dashes makes this positional: it gathers the words that no option takes,
  // wherever they stand among the options.
  app.add_option("operands", operands);
  // What no option takes is kept, so that the first unknown option alone is told.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A missing value, a value out of range and an option given too often all arrive here, and the
    // library's own wording is passed on. A std::bad_alloc is no ParseError and goes on to
    // read_command_line.
    problem = error.what();
    return CommandLineResult::Usage;
  }
  // The parser keeps the -- that ends the options with what it did not take.
  for (const std::string& unknown : app.remaining()) {
    if (unknown == "--") continue;
    problem = "unknown option " + unknown;
    return CommandLineResult::Usage;
  }
  // Help and version come after the parse and the unknown options, so `--help -y` is still a usage
  // error, but before the operand checks, so they need no archive. Help wins over version in
  // whatever order they were given.
  if (help) return CommandLineResult::Help;
  if (version) return CommandLineResult::Version;
  if (explain->count() > 0) {
    // An empty kind asks for the whole list, so only a kind that was named can be unknown.
    if (options.explain.empty() || is_explained_kind(options.explain))
      return CommandLineResult::Explain;
    problem = "--explain: unknown kind " + options.explain;
    return CommandLineResult::UnknownKind;
  }
#ifdef _WIN32
  // The C runtime passes '*' and '?' on as written, where a POSIX shell would have expanded
  // them; option values such as --keep's patterns stay as written.
  operands = common::expand_wildcard_operands(operands);
#endif
  if (operands.empty()) {
    problem = "no ARCHIVE given";
    return CommandLineResult::Usage;
  }
  // An empty folder name would keep nothing without a word.
  if (keep->count() > 0 && options.keep_folder.empty()) {
    problem = "-k: the folder name is empty";
    return CommandLineResult::Usage;
  }
  if (output->count() > 0 && options.output_file.empty()) {
    problem = "-o: the file name is empty";
    return CommandLineResult::Usage;
  }
  if (prune->count() > 0 && options.prune.out.empty()) {
    problem = "--prune: the file name is empty";
    return CommandLineResult::Usage;
  }
  if (ignore->count() > 0 && options.suppress.ignore_file.empty()) {
    problem = "--ignore: the file name is empty";
    return CommandLineResult::Usage;
  }
  if (baseline->count() > 0 && options.suppress.baseline_file.empty()) {
    problem = "--baseline: the file name is empty";
    return CommandLineResult::Usage;
  }
  // An empty `out` can only mean that --prune was not given, since an empty name for it was
  // refused just above.
  if ((options.prune.notes || !options.prune.keep_patterns.empty()) && options.prune.out.empty()) {
    problem = "--prune-notes and --keep go with --prune OUT";
    return CommandLineResult::Usage;
  }
  // A watch shows each audit and writes nothing else, of one folder with all its configs.
  if (options.watch) {
    // Names one culprit in a fixed order, not in that of the command line: `--watch -o f -k d` is
    // told about -k.
    const char* other = keep->count() > 0     ? "-k"
                        : output->count() > 0 ? "-o"
                        : prune->count() > 0  ? "--prune"
                                              : nullptr;
    if (other != nullptr) {
      problem = std::string("--watch and ") + other +
                " do not go together: a watch only shows "
                "each audit";
      return CommandLineResult::Usage;
    }
    // Nor does it set findings aside: a watch is for the one who edits the folder.
    if (ignore->count() > 0 || baseline->count() > 0) {
      problem = std::string("--watch and ") + (ignore->count() > 0 ? "--ignore" : "--baseline") +
                " do not go together: a watch shows every finding";
      return CommandLineResult::Usage;
    }
    // No operand at all was refused earlier, so exactly one is left after this. A config and a
    // second folder get the same answer.
    if (operands.size() > 1) {
      problem = "--watch takes one FOLDER and nothing more";
      return CommandLineResult::Usage;
    }
  }
  // Nothing below can refuse the command line any more; every word and number has passed its
  // check.
  options.writer.format = value_of(k_formats, format);
  options.audit.fail_on = value_of(k_severities, fail_on);
  options.writer.colour = value_of(k_colours, colour);
  // From MiB to bytes, so `--max-line-mib 3` becomes 3 * k_mib.
  options.read.line_limit = line_mib * k_mib;
  options.read.listing_limit = listing_mib * k_mib;
  options.read.configs_limit = configs_mib * k_mib;
  options.audit.findings_limit = findings_mib * k_mib;
  options.suppress.baseline_limit = baseline_mib * k_mib;
  // No option of its own: it is on exactly when --prune names an output.
  options.read.check_data = !options.prune.out.empty();
  // The operands were found not to be empty above, so front() is valid. All the others go to
  // `configs`, even when they are archives; `archives` is not filled here.
  options.archive = operands.front();
  options.configs.assign(operands.begin() + 1, operands.end());
  return CommandLineResult::Run;
}

} // namespace

CommandLineResult read_command_line(int argc, const char* const* argv, Options& options,
                                    std::string& problem) {
  try {
    // Only std::bad_alloc is turned into a result, and `problem` gets no text for it; any other
    // exception passes through to the caller.
    return read_arguments(argc, argv, options, problem);
  } catch (const std::bad_alloc&) {
    return CommandLineResult::OutOfMemory;
  }
}

} // namespace ztd_audit
