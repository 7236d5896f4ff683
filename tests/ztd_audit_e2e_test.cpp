// The ztd-audit program as a user runs it: each row's archive (or folder) built here, its
// arguments, and every byte of its standard output, its standard error and its exit code.
#include "tests/program_runner.h"
#include "ztd-audit/archive/test_archive.h"
#include "ztd-audit/report/explanations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace ztd_audit::test_archive;

// A member of a row's archive, or a file of a row's folder.
struct Entry {
  // folder() makes a folder on disk for the text before each / in the name, while zip_file() hands
  // the name on unchanged, so names for an archive may hold backslashes and control characters.
  std::string name;
  std::string content;
};

// Keeps the order of the entries, and the reports below depend on it: configs and unneeded files
// are expected in the order in which they are listed here. The stored sizes in the expected texts
// follow from deflate: a content of the single letter x takes 3 header bits, 8 bits for the letter
// and 7 for the end mark, 18 bits or 3 bytes.
std::vector<BuiltMember> deflated(const std::vector<Entry>& entries) {
  std::vector<BuiltMember> members;
  for (const Entry& entry : entries)
    members.push_back(deflated_member(entry.name, entry.content, 6));
  return members;
}

// Sets the 16-bit field at `at` of every header that starts with `signature`; the contents here
// hold no signature.
std::string with_field(std::string zip, const char* signature, std::size_t at,
                       std::uint16_t value) {
  // The search goes on behind the four signature bytes, so each header is met once. The value is
  // written over the old one and the length stays the same, which keeps the offsets in the
  // directory true. A field that stands in both the local header and the central entry needs two
  // calls, since it lies at different places: the method, for instance, at 8 in the first and at
  // 10 in the second.
  for (std::size_t header = zip.find(signature); header != std::string::npos;
       header = zip.find(signature, header + 4))
    put16(zip, header + at, value);
  return zip;
}
const char* const k_local_header = "PK\x03\x04";
const char* const k_central_entry = "PK\x01\x02";
const char* const k_end_record = "PK\x05\x06";

// The zip with its names written on a Unix host, as zip writes them there: their bytes are
// shown as they are.
std::string made_on_unix(const std::string& zip) {
  // Offset 4 of a central entry is the version that made it, whose high byte names the host
  // system; 3 is Unix. Local headers have no such field, so one call is enough.
  return with_field(zip, k_central_entry, 4, 0x031e);
}

// An archive of the entries, deflated, in the given order.
InputFile zip_file(const std::string& name, const std::vector<Entry>& entries) {
  // The content is the finished archive, byte for byte, so its size() is the archive size that the
  // totals lines give. The name is the one that the row's arguments must use.
  return {name, made_on_unix(build_zip(deflated(entries)))};
}

// A folder of the entries, each parent folder made before what it holds.
std::vector<InputFile> folder(const std::string& name, const std::vector<Entry>& entries) {
  std::vector<InputFile> files{{name + "/", ""}};
  for (const Entry& entry : entries) {
    // For animals/lion/roar.wav this meets two slashes and adds first NAME/animals/, then
    // NAME/animals/lion/, before the file itself. The order is what write_inputs needs, as it
    // makes one level at a time.
    for (std::size_t slash = entry.name.find('/'); slash != std::string::npos;
         slash = entry.name.find('/', slash + 1)) {
      const std::string parent = name + "/" + entry.name.substr(0, slash + 1);
      // A parent that an earlier entry brought is not listed again, so a second sound of the same
      // animal adds only its own file.
      const bool made = std::any_of(files.begin(), files.end(),
                                    [&](const InputFile& file) { return file.name == parent; });
      if (!made) files.push_back({parent, ""});
    }
    files.push_back({name + "/" + entry.name, entry.content});
  }
  return files;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Copying through rdbuf leaves the state of the stream as it was after the opening, so this
  // tells whether the file could be opened; an empty file passes. A golden file that is missing
  // thus fails under its own path and not merely as a long difference of texts.
  EXPECT_TRUE(in.good()) << path;
  return text.str();
}

std::string golden(const std::string& name) {
  return read_file(GOLDEN_FOLDER "/" + name);
}

// A golden page holds this marker in its one style element; the stylesheet that every page
// carries is kept once, in report.css beside the pages.
const std::string k_stylesheet_marker = "<style>\n/* report.css */\n</style>\n";

// The golden page `name` with report.css in its style element: every byte of the page as
// ztd-audit writes it.
std::string golden_page(const std::string& name) {
  // The marker includes the style tags, so they are put back around the stylesheet. Only the first
  // marker is replaced. If there is none, the page goes back unchanged after the failure is noted,
  // because replace would throw for a position of npos.
  std::string page = golden(name);
  const std::size_t at = page.find(k_stylesheet_marker);
  // A golden that carried the stylesheet itself would pass without report.css.
  EXPECT_NE(at, std::string::npos) << name << " holds no stylesheet marker";
  if (at == std::string::npos) return page;
  return page.replace(at, k_stylesheet_marker.size(),
                      "<style>\n" + golden("report.css") + "</style>\n");
}

// The sample's files, as its archive is zipped: every file below the folder, in byte order of
// the paths.
std::vector<Entry> sample_entries() {
  namespace fs = std::filesystem;
  const fs::path root = SAMPLE_FOLDER "/emberoo";
  std::vector<Entry> entries;
  // generic_string writes the path with / on every system, as member names have it. Folders are
  // left out, so the archive holds no entries for them.
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(root))
    if (file.is_regular_file())
      entries.push_back({fs::relative(file.path(), root).generic_string(), read_file(file.path())});
  // The iterator gives files in no promised order, and the order of the members shows in the
  // golden texts. Strings compare as unsigned bytes, so capitals sort before small letters on
  // every machine, whatever its locale.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

void check_rows(const std::vector<Row>& rows) {
  // The row is copied because the environment may be added to; the caller's table stays as it was.
  for (Row row : rows) {
    // Wine reads the command line and the file names in the locale's encoding: UTF-8, as the
    // names are.
    if (under_wine()) row.environment.push_back("LC_ALL=C.UTF-8");
    check_row(ZTD_AUDIT_PATH, "ztd-audit", row);
  }
}

// Compared byte for byte with what --help and -h print, so a change to an option's text has to be
// made here as well. Of the exit codes listed, the rows below meet 0, 1, 64, 65, 66 and 73.
const std::string k_usage =
    "usage: ztd-audit [OPTION...] ARCHIVE [CONFIG...]\n"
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

// The hint of an archive whose dir1 settings are missing and that holds no palette at all, at
// the first such setting.
std::string no_palettes_hint(const std::string& at) {
  // The argument is the file with its line, such as animals/lion/walk/walk.ani:1. Callers with a
  // folder in place of an archive pass a path that went through below_folder.
  return "ztd-audit: hint: " + at +
         ": the archive holds no .pal file at all, so every dir1 setting is reported missing: "
         "the palettes are missing, not the settings\n";
}

// `member` below `folder` as diagnostics name it: with \\ alone on Windows.
std::string below_folder(const std::string& folder, std::string member) {
  if (!under_wine()) return folder + "/" + member;
  // Every slash of the member is turned, while the folder is kept as it was given: forms and
  // animals/lion/walk/walk.ani become forms\animals\lion\walk\walk.ani under wine.
  std::replace(member.begin(), member.end(), '/', '\\');
  return folder + "\\" + member;
}

// The report's line on standard error for the unneeded members and their share of the archive.
std::string unneeded(const std::string& share) {
  // The bytes are stored ones, and the percentage is rounded to the nearest whole: 3 bytes of 494
  // are 0.61 percent and show as 1%, 3 of 614 are 0.49 and show as 0%. Only the report format
  // prints this line; the long format has the same share in its totals.
  return "ztd-audit: note: " + share + "; --format long lists them\n";
}

// The verdict, the last line of an archive's standard error in the text formats.
std::string verdict(const std::string& text) {
  return "ztd-audit: " + text + "\n";
}

// The lion archive's verdict when its one unused sound was found once.
const std::string k_lion_verdict =
    verdict("lion.ztd: 1 efficiency message; 1 member (3 bytes) can go: ztd-audit --prune "
            "lion-clean.ztd lion.ztd");

// What a command line that fits no form prints: the problem, and where to read the usage.
std::string usage_error(const std::string& problem) {
  return "ztd-audit: " + problem + "; see ztd-audit --help\n";
}

// A lion archive with a config at the top and one in a folder, in another case.
const std::vector<Entry> k_lion = {{"animals/lion/roar.wav", "x"},
                                   {"animals/lion/purr.wav", "x"},
                                   {"lion.uca", "[Sounds]\nroar = roar\n"},
                                   {"sub/Lion.AI", "[Sounds]\npurr = purr\n"}};
// Each config is judged by itself here, so the sound that the other one names is called unneeded
// in both parts. The parts follow the order of the members, with a blank line between them.
// lion.uca and sub/Lion.AI give the same internal name, lion, and look in the same folder.
const std::string k_lion_report =
    "=== lion.uca ===\n"
    "* Efficiency: animals/lion/purr.wav not in uca, so not needed.\n"
    "\n"
    "=== sub/Lion.AI ===\n"
    "* Efficiency: animals/lion/roar.wav not in uca, so not needed.\n";
const std::string k_one_efficiency = "NOTE: There was 1 Efficiency message for the ztd.\n";

TEST(ZtdAudit, AuditsTheConfigsOnDiskAndInTheArchive) {
  // The archive holds two configs that name one sound each. Audited together they need both
  // sounds, and no copy is offered; audited alone, lion.uca leaves purr.wav unneeded and Lion.AI
  // leaves roar.wav, which is when the note with 3 bytes of 494 and k_lion_verdict are expected.
  const InputFile lion = zip_file("lion.ztd", k_lion);
  // The same internal name as the member lion.uca but one sound more, hiss, which the archive
  // lacks. The Warning in the first row can therefore come only from the file on disk.
  const InputFile disk_lion{"disk/lion.uca", "[Sounds]\nroar = roar\npurr = purr\nhiss = hiss\n"};
  check_rows({
      {"a disk config and a member",
       {"lion.ztd", "disk/lion.uca", "sub/Lion.AI"},
       {lion, {"disk/", ""}, disk_lion},
       "=== disk/lion.uca ===\n"
       "*** Warning: animals/lion/hiss.wav is not in ztd.\n"
       "\n"
       "=== sub/Lion.AI ===\n"
       "* Efficiency: animals/lion/roar.wav not in uca, so not needed.\n",
       0,
       verdict("lion.ztd: 1 warning, 1 efficiency message")},
      // Each config's efficiency line is about a sound that the other needs: none can go.
      {"every member config",
       {"lion.ztd"},
       {lion},
       k_lion_report,
       0,
       verdict("lion.ztd: 2 efficiency messages")},
      {"a file beside the archive is not the member",
       {"lion.ztd"},
       {lion, {"lion.uca", "[Sounds]\nhiss = hiss\n"}},
       k_lion_report,
       0,
       verdict("lion.ztd: 2 efficiency messages")},
      {"a folder at a member's path is not a config on disk",
       {"-c", "lion.ztd", "lion.uca"},
       {lion, {"lion.uca/", ""}},
       "=== lion.uca ===\n" + k_one_efficiency,
       0,
       unneeded("1 unneeded member, 3 bytes of 494 bytes (1%)") + k_lion_verdict},
      {"a member is named in the case the archive holds it in",
       {"lion.ztd", "sub/lion.ai"},
       {lion},
       "",
       66,
       "ztd-audit: sub/lion.ai is neither a file nor a member of lion.ztd; its member "
       "sub/Lion.AI differs only in case\n" +
           verdict("lion.ztd: no config audited")},
      {"a member named with \\ as Windows writes paths",
       {"-c", "lion.ztd", "sub\\Lion.AI"},
       {lion},
       "=== sub/Lion.AI ===\n" + k_one_efficiency,
       0,
       unneeded("1 unneeded member, 3 bytes of 494 bytes (1%)") + k_lion_verdict},
      {"an unknown config: the others are still audited",
       {"-c", "lion.ztd", "nowhere.uca", "lion.uca"},
       {lion},
       "=== lion.uca ===\n" + k_one_efficiency,
       66,
       "ztd-audit: nowhere.uca is neither a file nor a member of lion.ztd\n" +
           unneeded("1 unneeded member, 3 bytes of 494 bytes (1%)") + k_lion_verdict},
      {"a member named twice is audited twice",
       {"lion.ztd", "lion.uca", "lion.uca"},
       {lion},
       "=== lion.uca ===\n"
       "* Efficiency: animals/lion/purr.wav not in uca, so not needed.\n"
       "\n"
       "=== lion.uca ===\n"
       "* Efficiency: animals/lion/purr.wav not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of 494 bytes (1%)") +
           verdict("lion.ztd: 2 efficiency messages; 1 member (3 bytes) can go: ztd-audit "
                   "--prune lion-clean.ztd lion.ztd")},
      {"options after the operands",
       {"lion.ztd", "lion.uca", "-c"},
       {lion},
       "=== lion.uca ===\n" + k_one_efficiency,
       0,
       unneeded("1 unneeded member, 3 bytes of 494 bytes (1%)") + k_lion_verdict},
  });
}

TEST(ZtdAudit, TakesOddNames) {
  // Windows file names hold no '*'.
  const std::string odd = under_wine() ? "-my zoo [1] 'x' +.ztd" : "-my zoo [1] 'x' *.ztd";
  // The brackets must be taken as they are. Read as a pattern, cfg/a[1].uca would match
  // cfg/a1.uca, whose missing meow would then show up as a Warning; the expected text has none.
  // The internal name a[1] likewise leads to the folder animals/a[1]/, where roar.wav is found and
  // purr me.wav is left over.
  const InputFile archive = zip_file(odd, {{"animals/a[1]/roar.wav", "x"},
                                           {"animals/a[1]/purr me.wav", "x"},
                                           {"cfg/a[1].uca", "[Sounds]\nroar = roar\n"},
                                           {"cfg/a1.uca", "[Sounds]\nmeow = meow\n"},
                                           {"-x.uca", "[Sounds]\nroar = roar\n"}});
  // Behind -- the names that start with a dash are operands; without it the archive's own name is
  // refused as an unknown option, with code 64. The config -x.uca looks in animals/-x/, which the
  // archive does not have. In the last row the text dir1 = lion and its line feed, 12 bytes, take
  // 14 bytes deflated, which are 3% of 411.
  check_rows({
      {"after --",
       {"--", odd, "cfg/a[1].uca", "-x.uca"},
       {archive},
       "=== cfg/a[1].uca ===\n"
       "* Efficiency: animals/a[1]/purr me.wav not in uca, so not needed.\n"
       "\n"
       "=== -x.uca ===\n"
       "*** Warning: animals/-x/roar.wav is not in ztd.\n",
       0,
       // -x.uca's own folder holds nothing while another animal's does: no copy to offer, and
       // no hint to rename the one animal folder that there is, which cfg/a[1].uca is named for.
       unneeded("1 unneeded member, 3 bytes of 614 bytes (0%)") +
           verdict(odd + ": 1 warning, 1 efficiency message")},
      {"a leading dash without -- is an option",
       {odd},
       {archive},
       "",
       64,
       usage_error("unknown option " + odd)},
      {"names that are not ASCII",
       {"zoo \u00e9.ztd"},
       {zip_file("zoo \u00e9.ztd", {{"animals/lion/roar.wav", "x"},
                                    {"animals/lion/walk/walk.ani", "dir1 = lion\n"},
                                    {"cfg \u00e9/lion.uca", "[Sounds]\nroar = roar\n"}})},
       "=== cfg \u00e9/lion.uca ===\n"
       "***** Error: \".ani\" dir1 setting of lion is not in ztd.\n",
       0,
       unneeded("1 unneeded member, 14 bytes of 411 bytes (3%)") +
           "ztd-audit: note: animations that no config of the archive names:\n"
           "  animals/lion/walk/walk.ani\n" +
           no_palettes_hint("animals/lion/walk/walk.ani:1") + verdict("zoo \u00e9.ztd: 1 error")},
  });
}

TEST(ZtdAudit, ReadsTheCommandLine) {
  const InputFile lion = zip_file("lion.ztd", k_lion);
  // Help and the version end with code 0, even with an archive behind them, which is then not
  // audited. The other rows are refused with code 64 and an empty standard output before any
  // archive is looked at. In the group -cx the c is a known option and the x is not, so -x is
  // told, and not the -y that comes later.
  check_rows({
      {"--help", {"--help"}, {}, k_usage},
      {"-h before an archive", {"-h", "lion.ztd"}, {lion}, k_usage},
      {"--version", {"--version"}, {}, "ztd-audit " ZTD_VERSION "\n"},
      {"options but no archive", {"-c"}, {}, "", 64, usage_error("no ARCHIVE given")},
      {"an unknown option",
       {"--bogus", "lion.ztd"},
       {lion},
       "",
       64,
       usage_error("unknown option --bogus")},
      {"the first of the unknown options, even in a group",
       {"lion.ztd", "-cx", "-y"},
       {lion},
       "",
       64,
       usage_error("unknown option -x")},
      {"-j 0",
       {"-j", "0", "lion.ztd"},
       {lion},
       "",
       64,
       usage_error("-j: Value 0 not in range 1 to 256")},
      {"-k without a folder", {"-k"}, {}, "", 64, usage_error("-k: 1 required TEXT missing")},
      {"-k with an empty folder name",
       {"-k", "", "lion.ztd"},
       {lion},
       "",
       64,
       usage_error("-k: the folder name is empty")},
      {"an unknown format",
       {"--format", "xml", "lion.ztd"},
       {lion},
       "",
       64,
       usage_error("--format: xml not in {report,long,json,github,sarif,codequality,html}")},
      {"an unknown --fail-on level",
       {"--fail-on", "fatal", "lion.ztd"},
       {lion},
       "",
       64,
       usage_error("--fail-on: fatal not in {error,warning,efficiency,none}")},
  });
}

// The text with its line ends, LF or CR LF, and its runs of blanks each made one blank.
std::string as_one_line(const std::string& text) {
  // Makes the comparison independent of where the program wraps its lines and how deep it indents
  // them. Blanks at the start are dropped, since the line is still empty then, and a run at the
  // end leaves one blank: a line feed, two blanks, a, CR LF, two blanks and b become a, one blank
  // and b.
  std::string line;
  for (const char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == ' ';
    if (!blank)
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  return line;
}

TEST(ZtdAudit, ExplainsEachKind) {
  // The name backslash belongs to a finding and to a hint, so both texts are printed with a blank
  // line between them. Behind --explain KIND an archive is not opened: the second row names
  // lion.ztd, gives no such file and still ends with 0. The prefix hint/ asks for hints alone,
  // which is why hint/missing_file is unknown although missing_file is the kind of a finding.
  check_rows({
      {"a name that a finding and a hint share tells of both",
       {"--explain", "backslash"},
       {},
       "backslash (error)\n"
       "An image names a missing palette with backslashes.\n"
       "\n"
       "An image names a palette that the archive lacks, and writes its name with\n"
       "backslashes between the folders where the game's paths have forward slashes.\n"
       "While such a name is there, no palette can be told unused. Write the name with\n"
       "forward slashes, or add the palette it names.\n"
       "\n"
       "hint/backslash\n"
       "A missing reference differs from a member only in / against \\.\n"
       "\n"
       "A file that a config names is in the archive after all, but the archive stores\n"
       "its name with backslashes where the config writes forward slashes, and the\n"
       "game reads forward slashes. Keep the config as it is and store the file with\n"
       "forward slashes: the cleaned copy does, or make the archive again with a tool\n"
       "that writes forward slashes.\n"},
      {"before an archive, which is not audited",
       {"--explain", "hint/value_cut", "lion.ztd"},
       {},
       "hint/value_cut\n"
       "Only the first word of a config value is read.\n"
       "\n"
       "A value in the config holds a blank, and only the word before the blank is\n"
       "read as the path. The rest of the value is lost, which is seldom what was\n"
       "meant. Remove the blank, or rename the file so that its name has none.\n"},
      {"an unknown kind",
       {"--explain", "missing", "lion.ztd"},
       {},
       "",
       64,
       "ztd-audit: --explain: unknown kind missing; see ztd-audit --explain\n"},
      {"a finding's kind is no hint's",
       {"--explain", "hint/missing_file"},
       {},
       "",
       64,
       "ztd-audit: --explain: unknown kind hint/missing_file; see ztd-audit --explain\n"},
  });

  const ProgramResult list = run_program(ZTD_AUDIT_PATH, {{"ztd-audit", "--explain"}, {}});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.err, "");
  EXPECT_NE(as_one_line(list.out).find("ztd-audit --explain KIND tells more"), std::string::npos)
      << list.out;
  // The kinds come from the program's own table, so a kind that is added there is tested here
  // without a change to this code.
  for (const ztd_audit::ExplainedKind& kind : ztd_audit::explained_kinds()) {
    SCOPED_TRACE(kind.name);
    // The blank in front makes the name start a word, so a name that is merely the end of a longer
    // one does not pass. Both sides are compared as one line, because the list may wrap a summary.
    EXPECT_NE(as_one_line(list.out).find(" " + kind.name + " " + std::string(kind.summary)),
              std::string::npos);
    // The kind's heading (a finding's with its severity), its one line and its explanation.
    const std::string entry =
        kind.name +
        (kind.hint ? "" : " (" + std::string(findings::severity_name(kind.severity)) + ")") + " " +
        std::string(kind.summary) + " " + std::string(kind.explanation);
    // A hint is asked for under two names: hint/value_cut, and value_cut with the first 5
    // characters cut off.
    std::vector<std::string> names = {kind.name};
    // A hint's kind also by its name alone, as JSON gives it.
    if (kind.hint) names.push_back(kind.name.substr(std::strlen("hint/")));
    for (const std::string& name : names) {
      const ProgramResult told =
          run_program(ZTD_AUDIT_PATH, {{"ztd-audit", "--explain", name}, {}});
      EXPECT_EQ(told.exit_code, 0) << name;
      EXPECT_EQ(told.err, "") << name;
      // The entry is searched for and not compared with the whole output, since a name that a
      // finding and a hint share prints the other text as well.
      EXPECT_NE(as_one_line(told.out).find(entry), std::string::npos) << told.out;
    }
  }
}

// As when double-clicked: a screen that fits the window, in place of the usage text, whose top
// would scroll away.
TEST(ZtdAudit, ShowsAShortScreenWithoutAnyArgument) {
  // The s behind the first run of literals makes it a std::string, so that + can join the part
  // that depends on the system; literals alone cannot be added.
  const std::string screen =
      "ztd-audit checks a zoo animal archive (.ztd): which files its configuration names\n"
      "that the archive lacks, and which files it carries for nothing.\n"
      "\n"
      "To check an archive, do one of these:\n"
      "  - drag the .ztd file, or the folder you are about to zip, onto "s +
      (under_wine() ? "ztd-audit.exe" : "the ztd-audit program") +
      "\n"
      "  - run: ztd-audit ARCHIVE\n"
      "  - open ztd-audit.html in a browser, and drop the archive onto the page\n"
      "\n"
      "ztd-audit --help shows every option.\n";
  // Only the program's name is passed. The text goes to standard error with code 64, the code of a
  // command line that fits no form, and standard output stays empty, so a script that forgot its
  // argument does not take the screen for a report.
  const ProgramResult result = run_program(ZTD_AUDIT_PATH, {{"ztd-audit"}, {}});
  EXPECT_EQ(result.err, as_written(screen));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 64);
  // The screen above has 9 line ends. The bound of 15 is for whoever lengthens it: the text and
  // this test would otherwise be changed together and the screen could outgrow the window.
  EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), 15);
}

TEST(ZtdAudit, EndsWithTheCodeOfWhatFailed) {
  // Standard output stays empty in these rows, as the failure comes before the first report line.
  // A file that is there but is no zip gives 65, a missing archive or an archive without a config
  // 66. In the last row the parent of the wanted folder is a regular file, so the folder cannot be
  // made, and the run stops with 73 before it audits lion.ztd.
  check_rows({
      {"no config",
       {"plain.ztd"},
       {zip_file("plain.ztd", {{"animals/lion/roar.wav", "x"}})},
       "",
       66,
       "ztd-audit: plain.ztd holds no .uca or .ai file; name a CONFIG\n"},
      {"a missing archive",
       {"missing.ztd"},
       {},
       "",
       66,
       "ztd-audit: missing.ztd: no such archive\n"},
      {"not a zip archive",
       {"corrupt.ztd", "lion.uca"},
       {{"corrupt.ztd", "not a zip archive\n"}},
       "",
       65,
       "ztd-audit: corrupt.ztd: not a zip archive (no end-of-central-directory record)\n"},
      {"a -k folder that cannot be made",
       {"-k", "file/sub", "lion.ztd"},
       {zip_file("lion.ztd", k_lion), {"file", "x"}},
       "",
       73,
       "ztd-audit: cannot make the folder file/sub: Not a directory\n"},
  });
}

// What a user drops onto the program in place of a mod's archive or folder, each told what it is
// and what to drop instead, with the separator of the system's paths.
TEST(ZtdAudit, TellsWhatWasDroppedInPlaceOfAnArchive) {
  const std::string sep = under_wine() ? "\\" : "/";
  const std::string instead =
      "drop the folder that holds animals" + sep + " and the config (or the .ztd made of it)\n";
  // Used for RAR, 7z and gzip files; it ends in the same advice as the other messages, which keeps
  // the wording in one place.
  const std::string unpack = ", and the game reads only zip archives; unpack it and " + instead;
  const std::vector<Entry> mod = {{"lion.uca", "[Sounds]\nroar = roar\n"},
                                  {"animals/lion/roar.wav", "x"}};
  // A folder one level too high: it holds a readme and, in lion, the mod itself. The row with the
  // animals folder uses it to check that the advice names the folder directly above animals,
  // mods/lion, and not the top one.
  std::vector<InputFile> mods = folder("mods", {{"lion/lion.uca", "[Sounds]\nroar = roar\n"},
                                                {"lion/animals/lion/roar.wav", "x"},
                                                {"readme.txt", "Read me.\n"}});
  const std::string animals = "mods" + sep + "lion" + sep + "animals";
  // One archive is used under two names: as lion.uca, to show that zip content makes an archive
  // whatever its ending, and as lion.ztd behind a RAR file, to show that the run goes on after a
  // refusal.
  const std::string zip = made_on_unix(build_zip(deflated(mod)));
  // Content goes before the name: a gzip file called lion.ztd is told as gzip, and a zip called
  // lion.uca is audited. Files and folders that are some part of a mod end with 64, while an empty
  // file or an archive of another kind ends with 65. When animals is given without a path before
  // it, there is no folder above to name, and the message leaves that part out. In the last row
  // the good archive is reported in full, but the run keeps the 65 of the RAR file.
  check_rows({
      {"a config",
       {"LION.uca"},
       {{"LION.uca", "[Sounds]\nroar = roar\n"}},
       "",
       64,
       "ztd-audit: LION.uca: this is a config; drop the folder that holds it and animals" + sep +
           " (or the .ztd made of it)\n"},
      {"an ai config, the ending in any case",
       {"Lion.AI"},
       {{"Lion.AI", ""}},
       "",
       64,
       "ztd-audit: Lion.AI: this is a config; drop the folder that holds it and animals" + sep +
           " (or the .ztd made of it)\n"},
      {"a sound",
       {"roar.wav"},
       {{"roar.wav", "RIFF"}},
       "",
       64,
       "ztd-audit: roar.wav: this is an animal's sound; " + instead},
      {"an animation",
       {"walk.ani"},
       {{"walk.ani", "dir1 = lion\n"}},
       "",
       64,
       "ztd-audit: walk.ani: this is an animal's animation; " + instead},
      {"a palette",
       {"lion.pal"},
       {{"lion.pal", "PAL"}},
       "",
       64,
       "ztd-audit: lion.pal: this is an animal's palette; " + instead},
      {"a text file",
       {"lion.txt"},
       {{"lion.txt", "Lion.\n"}},
       "",
       64,
       "ztd-audit: lion.txt: this is an animal's text file; " + instead},
      {"a zip of any name is an archive",
       {"lion.uca"},
       {{"lion.uca", zip}},
       "=== lion.uca ===\n",
       0,
       "ztd-audit: lion.uca: no problems found (1 config, 2 members)\n"},
      {"the animals folder",
       {animals},
       mods,
       "",
       64,
       "ztd-audit: " + animals +
           ": this is the animals folder itself; drop the folder above it, mods" + sep +
           "lion (or the .ztd made of it)\n"},
      {"the animals folder of the current folder",
       {"animals"},
       folder("animals", {{"lion/roar.wav", "x"}}),
       "",
       64,
       "ztd-audit: animals: this is the animals folder itself; drop the folder above it (or the "
       ".ztd made of it)\n"},
      {"an empty file",
       {"lion.ztd"},
       {{"lion.ztd", ""}},
       "",
       65,
       "ztd-audit: lion.ztd: the file is empty; " + instead},
      {"a RAR archive",
       {"lion.rar"},
       {{"lion.rar", "Rar!\x1a\x07\x01\x00 lion"}},
       "",
       65,
       "ztd-audit: lion.rar: this is a RAR archive" + unpack},
      {"a 7z archive",
       {"lion.7z"},
       {{"lion.7z", "7z\xbc\xaf\x27\x1c lion"}},
       "",
       65,
       "ztd-audit: lion.7z: this is a 7z archive" + unpack},
      {"a gzip file named as an archive",
       {"lion.ztd"},
       {{"lion.ztd", "\x1f\x8b\x08 lion"}},
       "",
       65,
       "ztd-audit: lion.ztd: this is a gzip file" + unpack},
      // Each archive of a run is told on its own, and the others are audited.
      {"a RAR archive before a zip",
       {"lion.rar", "lion.ztd"},
       {{"lion.rar", "Rar!\x1a\x07\x00 lion"}, {"lion.ztd", zip}},
       "##### lion.ztd #####\n"
       "=== lion.uca ===\n",
       65,
       "ztd-audit: lion.rar: this is a RAR archive" + unpack +
           "ztd-audit: lion.ztd: no problems found (1 config, 2 members)\n"},
  });
}

// The members of the archive forms below: one warning and one error, and every member needed.
const std::vector<Entry> k_plain = {{"animals/lion/roar.wav", "x"},
                                    {"animals/lion/walk/walk.ani", "dir1 = lion\n"},
                                    {"lion.uca",
                                     "[Sounds]\nroar = roar\npurr = purr\n[AnimPath]\nm = "
                                     "animals/lion\n[m/Animations]\nwalk = walk\n"}};
// purr is named and missing, which gives the Warning. The setting dir1 = lion points to a folder
// without palettes, which gives the Error. walk.ani is found through m = animals/lion and walk =
// walk, and roar.wav through [Sounds], so nothing is unneeded.
const std::string k_plain_report = "=== lion.uca ===\n"
                                   "*** Warning: animals/lion/purr.wav is not in ztd.\n"
                                   "***** Error: \".ani\" dir1 setting of lion is not in ztd.\n";

std::string with_comment(std::string zip, const std::string& comment) {
  // A zip without a comment ends with the two bytes of the comment's length. They are overwritten
  // with the new length and the comment follows them, so the zip passed in must not have a comment
  // yet, and the comment must stay below 65536 bytes.
  put16(zip, zip.size() - 2, static_cast<std::uint32_t>(comment.size()));
  return zip + comment;
}

std::vector<BuiltMember> with_zip64(std::vector<BuiltMember> members) {
  for (BuiltMember& member : members) member.zip64 = true;
  return members;
}

TEST(ZtdAudit, ReadsEveryFormOfArchive) {
  const std::string plain = made_on_unix(build_zip(deflated(k_plain)));
  std::string long_name = "animals/lion";
  // 12 characters, 14 folders of 241 with their slash and the 6 of /x.wav make a name of 3392
  // bytes. A zip holds each name twice, in the local header and in the directory, which explains
  // most of the 6.8 KiB in the expected note.
  for (int i = 0; i < 14; ++i) long_name += "/" + std::string(240, 'n');
  long_name += "/x.wav";
  const std::string hint = no_palettes_hint("animals/lion/walk/walk.ani:1");
  // The same contents in another wrapping must lead to the same hint and counts, so the rows for
  // zip files differ here only by the name of the archive.
  const auto plain_end = [&](const std::string& archive) {
    return hint + verdict(archive + ": 1 error, 1 warning");
  };
  // For a folder the hint names the file on disk, with forms in front and the system's separator,
  // where a zip shows the bare member name.
  const std::string folder_end =
      no_palettes_hint(below_folder("forms", "animals/lion/walk/walk.ani") + ":1");
  // The three extra files would change the result if they were read: lion.uca below .git would be
  // another config with a missing sound, and the object holds a dir1 line. The expected findings
  // and the 101 bytes are the same as without them, so the folder must be skipped as a whole.
  std::vector<Entry> with_git = k_plain;
  with_git.insert(with_git.end(), {{".git/config", "[core]\n"},
                                   {".git/objects/x", "dir1 = x\n"},
                                   {".git/hooks/lion.uca", "[Sounds]\nroar = gone\n"}});
  // The 17 bytes of script before the zip in sfx.ztd shift every offset that the directory holds,
  // so the reader has to find the real start. The comment in comment.ztd looks like a line of a
  // txt listing and must bring no member purr.txt. A folder is measured by the plain sizes of its
  // files: 1 for roar.wav, 12 for walk.ani and 88 for lion.uca give 101 bytes. The verdict repeats
  // the folder's name as it was typed, with both slashes, while the paths in findings have one.
  check_rows({
      {"plain", {"plain.ztd"}, {{"plain.ztd", plain}}, k_plain_report, 0, plain_end("plain.ztd")},
      // A comment that looks like a line of a listing is no member.
      {"a comment",
       {"comment.ztd"},
       {{"comment.ztd",
         with_comment(plain, "     512  Defl:N      300  41% 2026-12-18 12:16 1a2b3c4d  "
                             "animals/lion/purr.txt\n")}},
       k_plain_report,
       0,
       plain_end("comment.ztd")},
      {"ZIP64 central entries",
       {"zip64.ztd"},
       {{"zip64.ztd", made_on_unix(build_zip(with_zip64(deflated(k_plain))))}},
       k_plain_report,
       0,
       plain_end("zip64.ztd")},
      {"bytes before the zip",
       {"sfx.ztd"},
       {{"sfx.ztd", "#!/bin/sh\nexit 0\n" + plain}},
       k_plain_report,
       0,
       plain_end("sfx.ztd")},
      {"a member name of more than 3 KiB",
       {"long.ztd"},
       {zip_file("long.ztd", {{"lion.uca", "[Sounds]\n"}, {long_name, "x"}})},
       "=== lion.uca ===\n* Efficiency: " + long_name + " not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of 6.8 KiB (0%)") +
           verdict("long.ztd: 1 efficiency message; 1 member (3 bytes) can go: ztd-audit --prune "
                   "long-clean.ztd long.ztd")},
      {"a folder",
       {"forms"},
       folder("forms", k_plain),
       k_plain_report,
       0,
       folder_end + verdict("forms: 1 error, 1 warning")},
      {"a folder named with separators at its end, in long",
       {"--format", "long", under_wine() ? "forms\\\\" : "forms//"},
       folder("forms", k_plain),
       below_folder("forms", "lion.uca") + ":3: warning: animals/lion/purr.wav is not in ztd\n" +
           below_folder("forms", "animals/lion/walk/walk.ani") +
           ":1: error: \".ani\" dir1 setting of lion is not in ztd\n"
           "totals: 1 error, 1 warning, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
           "bytes of 101 bytes (0%)\n",
       0,
       folder_end +
           verdict(std::string(under_wine() ? "forms\\\\" : "forms//") + ": 1 error, 1 warning")},
      // The same findings and bytes as without it, and a line of its own on standard error.
      {"a folder with a version control folder, in long",
       {"--format", "long", "forms"},
       folder("forms", with_git),
       below_folder("forms", "lion.uca") + ":3: warning: animals/lion/purr.wav is not in ztd\n" +
           below_folder("forms", "animals/lion/walk/walk.ani") +
           ":1: error: \".ani\" dir1 setting of lion is not in ztd\n"
           "totals: 1 error, 1 warning, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
           "bytes of 101 bytes (0%)\n",
       0,
       "ztd-audit: forms: skipped the version control folder .git (not part of the mod)\n" +
           folder_end + verdict("forms: 1 error, 1 warning")},
  });
}

TEST(ZtdAudit, RefusesBrokenArchives) {
  // The members are stored, not deflated, so a changed byte of data is a changed byte of content
  // and the member still unpacks to its full length.
  const std::vector<BuiltMember> base = {stored_member("animals/lion/walk.ani", "dir1 = lion\n"),
                                         stored_member("lion.uca", "[Sounds]\n")};
  const std::string zip = build_zip(base);
  std::vector<BuiltMember> flipped = base;
  // Turns dir1 into eir1 after the member was built. The checksum made for the old content stays,
  // so the two numbers in the expected message differ.
  flipped[0].data[0] = 'e';
  std::string overlap = zip;
  // Offset 42 of a central entry says where its local header starts. rfind picks the last entry,
  // lion.uca, and 0 sends it to the header of walk.ani, which is the first thing in the file.
  put32(overlap, overlap.rfind(k_central_entry) + 42, 0);
  std::string no_entries = zip;
  // The four bytes from offset 8 are two 16-bit counts, the entries on this disk and in all, and
  // both become 0. The directory is left in place: two entries of 46 bytes with names of 21 and 8
  // make the 121 bytes in the message.
  put32(no_entries, no_entries.rfind(k_end_record) + 8, 0);
  // Most rows also name x.uca, which does not exist; the expected text has no word about it and
  // the code is 65, not 66, so the archive is judged first. The flag and the method are changed in
  // both headers, to keep them from contradicting each other: the flag at 6 and 8, the method at 8
  // and 10. The cut at 40 bytes falls into the name of the first member, behind a whole local
  // header of 30 bytes.
  check_rows({
      {"the encrypted flag",
       {"encrypted.ztd", "x.uca"},
       {{"encrypted.ztd",
         with_field(with_field(zip, k_local_header, 6, 1), k_central_entry, 8, 1)}},
       "",
       65,
       "ztd-audit: encrypted.ztd: animals/lion/walk.ani: encrypted, cannot be read\n"},
      {"method 12",
       {"method.ztd", "x.uca"},
       {{"method.ztd",
         with_field(with_field(zip, k_local_header, 8, 12), k_central_entry, 10, 12)}},
       "",
       65,
       "ztd-audit: method.ztd: animals/lion/walk.ani: unsupported compression method (method "
       "12)\n"},
      {"a CRC-32 mismatch",
       {"crc.ztd", "x.uca"},
       {{"crc.ztd", build_zip(flipped)}},
       "",
       65,
       "ztd-audit: crc.ztd: animals/lion/walk.ani: CRC-32 mismatch (the directory says 0xc54c1a8c, "
       "the content has 0x5ee956e3)\n"},
      {"cut after 40 bytes",
       {"truncated.ztd", "x.uca"},
       {{"truncated.ztd", zip.substr(0, 40)}},
       "",
       65,
       "ztd-audit: truncated.ztd: truncated (it starts like a zip but has no "
       "end-of-central-directory record)\n"},
      {"two entries over one local header",
       {"overlap.ztd"},
       {{"overlap.ztd", overlap}},
       "",
       65,
       "ztd-audit: overlap.ztd: animals/lion/walk.ani: overlapping data (it shares its local "
       "header at offset 0 with lion.uca)\n"},
      {"an end record that counts no entries",
       {"no-entries.ztd", "x.uca"},
       {{"no-entries.ztd", no_entries}},
       "",
       65,
       "ztd-audit: no-entries.ztd: bad central directory (the end record counts no entries in a "
       "central directory of 121 bytes)\n"},
  });
}

// An archive with a finding of every kind but the backslash error (which takes the place of
// the unused palettes): general-info files with and without the internal name, a missing
// animation and sounds, a value cut at a blank, a path outside the animal's folder, a dir1
// setting and a palette name without palettes, an unused palette, wav and txt files, a
// duplicate, litter, an animation that no config names with its frame, and a member that no
// audit reads.
const std::vector<Entry> k_every_kind = {
    {"lion.uca", "cGeneralInfoFileName = animals/lion/info.txt\n"
                 "cGeneralInfoFileName = animals/other/info.txt\n"
                 "\n"
                 "[AnimPath]\n"
                 "m = animals/lion/m\n"
                 "\n"
                 "[m/Animations]\n"
                 "walk = walk\n"
                 "idle = idle\n"
                 "\n"
                 "[Sounds]\n"
                 "roar = roar\n"
                 "hop = hop\n"
                 "purr = a purr\n"
                 "far = animals/lynks/far.wav\n"},
    {"animals/lion/m/walk/walk.ani", "dir1 = lion\ndir2 = m\ndir1 = gone\n"},
    {"animals/lion/m/walk/walk/n", "\x15\x00\x00\x00"
                                   "animals/lion/lion.pal\x00\x15\x00\x00\x00"
                                   "animals/lion/glow.pal\x00"s},
    {"animals/lion/lion.pal", "PAL"},
    {"animals/lion/old.pal", "PAL2"},
    {"animals/lion/roar.wav", "RIFF1"},
    {"animals/lion/Extra_Growl.WAV", "RIFF2"},
    {"animals/lion/a.txt", "same\n"},
    {"animals/lion/b.txt", "same\n"},
    {"animals/lion/Thumbs.db", "cache"},
    {"animals/lion/m/swim/swim.ani", "dir1 = lion\n"},
    {"animals/lion/m/swim/swim/n", "\x15\x00\x00\x00"
                                   "animals/lion/lion.pal\x00"s},
    {"animals/lion/readme.md", "notes"},
};
const std::string k_every_hint = "ztd-audit: hint: lion.uca:14: only \"a\" of the value \"a purr\" "
                                 "is read: a value ends at its first blank\n";
const std::string k_every_note = "ztd-audit: note: 1 missing reference outside the animal's "
                                 "folder passed over; --format long shows them\n";

// Each golden line of a folder's long format, its file below the folder's path, and the
// folder's own share of unneeded bytes in its totals.
std::string below(const std::string& folder, const std::string& long_lines,
                  const std::string& share) {
  std::string out;
  std::istringstream lines(long_lines);
  for (std::string line; std::getline(lines, line);) {
    // The totals line keeps its counts up to the first semicolon and the blank behind it. The part
    // about bytes is replaced, since a folder is measured by plain file sizes and the golden line
    // by deflated ones.
    if (line.compare(0, 7, "totals:") == 0) {
      out += line.substr(0, line.find("; ") + 2) + share + "\n";
    } else {
      // The first colon ends the file name, so the names in the golden lines must hold none. Only
      // the text before it gets the folder and the system's separators; a path inside the message
      // stays as the archive has it.
      const std::size_t colon = line.find(':');
      out += below_folder(folder, line.substr(0, colon)) + line.substr(colon) + "\n";
    }
  }
  return out;
}

TEST(ZtdAudit, WritesEachFormatAsItsGoldenFile) {
  // The 2 errors are the setting gone and the palette glow.pal. The 5 warnings are the two
  // info.txt files, idle, hop and the cut value a. The 6 efficiency messages are old.pal,
  // Extra_Growl.WAV, a.txt and b.txt as unused files, one more for those two texts as duplicates,
  // and Thumbs.db.
  const InputFile every = zip_file("every.ztd", k_every_kind);
  const InputFile sample = zip_file("emberoo.ztd", sample_entries());
  // Five members can go: old.pal with 6 deflated bytes and Extra_Growl.WAV, a.txt, b.txt and
  // Thumbs.db with 7 each, 34 in all. One of the texts has two messages but is counted once, which
  // is why 6 messages lead to 5 members.
  const std::string every_verdict = verdict(
      "every.ztd: 2 errors, 5 warnings, 6 efficiency messages; 5 members (34 bytes) can go: "
      "ztd-audit --prune every-clean.ztd every.ztd");
  // The sample's dir1 value emberro is a typo of its palette folder emberoo.
  const std::string sample_verdict =
      "ztd-audit: hint: animals/emberoo/m/idle/idle.ani:3: the dir1 setting names emberro, which "
      "the archive lacks, but animals/emberoo/ holds palettes: did you mean emberoo?\n" +
      verdict("emberoo.ztd: 2 errors, 1 warning, 5 efficiency messages; 4 members (115 bytes) "
              "can go: ztd-audit --prune emberoo-clean.ztd emberoo.ztd");
  // The 7 unneeded members are the 5 of the verdict and swim.ani with its frame, which the offered
  // command keeps because they are known only from a note; they bring 34 bytes to 72. In the
  // folder row the same members have plain sizes, 24 and 62 bytes. The report tells its notes on
  // standard error, long has them among its lines and leaves just hint and verdict there, and the
  // json, github, sarif and html rows expect an empty standard error.
  check_rows({
      {"every kind, report",
       {"every.ztd"},
       {every},
       golden("every.report"),
       0,
       k_every_note + unneeded("7 unneeded members, 72 bytes of 1.8 KiB (4%)") +
           "ztd-audit: note: litter, which no game reads:\n"
           "  animals/lion/Thumbs.db (a thumbnail cache of Windows' Explorer)\n"
           "ztd-audit: note: animations that no config of the archive names:\n"
           "  animals/lion/m/swim/swim.ani and its frame\n"
           "ztd-audit: note: members that no audit reads:\n"
           "  animals/lion/readme.md\n" +
           k_every_hint + every_verdict},
      {"every kind, long",
       {"--format", "long", "every.ztd"},
       {every},
       golden("every.long"),
       0,
       k_every_hint + every_verdict},
      {"every kind, json", {"--format", "json", "every.ztd"}, {every}, golden("every.json")},
      {"every kind, github", {"--format", "github", "every.ztd"}, {every}, golden("every.github")},
      {"the sample, report",
       {"emberoo.ztd"},
       {sample},
       read_file(SAMPLE_FOLDER "/emberoo.expected"),
       0,
       unneeded("4 unneeded members, 115 bytes of 2.6 KiB (4%)") + sample_verdict},
      {"the sample, long",
       {"--format", "long", "emberoo.ztd"},
       {sample},
       golden("emberoo.long"),
       0,
       sample_verdict},
      {"the sample, json", {"--format", "json", "emberoo.ztd"}, {sample}, golden("emberoo.json")},
      {"the sample, github",
       {"--format", "github", "emberoo.ztd"},
       {sample},
       golden("emberoo.github")},
      {"every kind, sarif", {"--format", "sarif", "every.ztd"}, {every}, golden("every.sarif")},
      {"every kind, html", {"--format", "html", "every.ztd"}, {every}, golden_page("every.html")},
      {"the sample, sarif",
       {"--format", "sarif", "emberoo.ztd"},
       {sample},
       golden("emberoo.sarif")},
      {"the sample, html",
       {"--format", "html", "emberoo.ztd"},
       {sample},
       golden_page("emberoo.html")},
      {"a folder's members lie below its path",
       {"--format", "long", "every"},
       folder("every", k_every_kind),
       below("every", golden("every.long"), "7 unneeded members, 62 bytes of 396 bytes (16%)"),
       0,
       "ztd-audit: hint: " + below_folder("every", "lion.uca") +
           ":14: only \"a\" of the value \"a purr\" is read: a value ends at its first blank\n" +
           verdict("every: 2 errors, 5 warnings, 6 efficiency messages; 5 members (24 bytes) can "
                   "go: ztd-audit --prune every-clean.ztd every")},
  });
}

// What editors' FILE:LINE matchers see: the gcc-shaped pattern that the README gives takes
// every finding line of long, a finding about a whole file at its line 1, and leaves only the
// totals.
TEST(ZtdAudit, GivesEveryLongLineAFileAndLineThatEditorsMatch) {
  // For lion.uca:3: warning: TEXT the first group is the file and the second the line; the
  // optional third is a column, which the lines here do not have. The file group is greedy and may
  // itself hold colons.
  const std::regex matcher(R"(^(.*):(\d+):(\d+)?:? (error|warning|note|efficiency): (.*)$)");
  // The four groups are the errors, warnings, efficiency messages and notes; the question mark
  // behind each word lets a count of 1 go without its s.
  const std::regex totals(R"(^totals: (\d+) errors?, (\d+) warnings?, (\d+) efficiency messages?, )"
                          R"((\d+) notes?; .*$)");
  const InputFile every = zip_file("every.ztd", k_every_kind);
  const InputFile disk_config{"disk/lion.uca", "[Sounds]\nroar = roar\nhiss = hiss\n"};
  // The prefix is empty where files are shown by member name, and the folder with its separator
  // where the audited thing is a folder. An empty prefix matches any file, so those rows check
  // just the shape of the line.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<InputFile> files;
    const char* file_prefix; // what every matched file begins with
  } cases[] = {
      {"every kind", {"every.ztd"}, {every}, ""},
      {"a folder", {"every"}, folder("every", k_every_kind), under_wine() ? "every\\" : "every/"},
      {"a config on disk", {"every.ztd", "disk/lion.uca"}, {every, {"disk/", ""}, disk_config}, ""},
      {"the sample", {"emberoo.ztd"}, {zip_file("emberoo.ztd", sample_entries())}, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    std::vector<std::string> argv = {"ztd-audit", "--format", "long"};
    argv.insert(argv.end(), each.args.begin(), each.args.end());
    const ProgramResult result = run_program(ZTD_AUDIT_PATH, {argv, each.files});
    std::istringstream lines(result.out);
    std::vector<std::string> unmatched;
    // counted starts at -1, a value that matched cannot have, so an output without a totals line
    // fails the comparison at the end and does not pass as 0 equal to 0.
    long long matched = 0, counted = -1;
    for (std::string line; std::getline(lines, line);) {
      // getline takes the line feed away but leaves the carriage return of a Windows run, which
      // would end up in the message group.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::smatch parts;
      if (std::regex_match(line, parts, matcher)) {
        ++matched;
        EXPECT_EQ(parts[1].str().compare(0, std::strlen(each.file_prefix), each.file_prefix), 0)
            << line;
        EXPECT_GE(std::stoll(parts[2].str()), 1) << line;
      } else if (std::regex_match(line, parts, totals)) {
        counted = 0;
        // Adds up the four counts. The sum must equal the number of matched lines, so a finding
        // that is counted but not printed is noticed, and one that is printed twice but counted
        // once as well.
        for (int i = 1; i <= 4; ++i) counted += std::stoll(parts[i].str());
      } else {
        unmatched.push_back(line);
      }
    }
    EXPECT_EQ(unmatched, std::vector<std::string>{});
    EXPECT_GT(matched, 0);
    EXPECT_EQ(matched, counted);
  }
}

TEST(ZtdAudit, WritesNamesAndTextsAsEachFormatNeedsThem) {
  // The byte e9 alone is no valid UTF-8, which json cannot carry, and the second name holds the
  // characters %, comma and colon, which have a meaning in github's commands. Neither sound is
  // named by the config, so both names appear in a finding.
  const InputFile odd = zip_file("odd.ztd", {{"lion.uca", "[Sounds]\n"},
                                             {"animals/lion/caf\xe9.wav", "x"},
                                             {"animals/lion/50%,a:b.wav", "x"}});
  // The invalid byte is shown as U+FFFD wherever the name stands, in path, member, file, message
  // and report. The 373 bytes add up from the zip format: 30 and 46 bytes of headers for each of 3
  // members, 228; the 53 characters of their names twice, 106; contents of 11, 3 and 3; and the
  // end record of 22.
  const std::string odd_json =
      "{\n"
      "  \"tool\": {\n"
      "    \"name\": \"ztd-audit\",\n"
      "    \"version\": \"" ZTD_VERSION "\"\n"
      "  },\n"
      "  \"schema\": 2,\n"
      "  \"archive\": \"odd.ztd\",\n"
      "  \"configs\": [\n"
      "    {\n"
      "      \"config\": \"lion.uca\",\n"
      "      \"member\": \"lion.uca\",\n"
      "      \"file\": \"lion.uca\",\n"
      "      \"internal_name\": \"lion\",\n"
      "      \"findings\": [\n"
      "        {\n"
      "          \"severity\": \"efficiency\",\n"
      "          \"kind\": \"unused_file\",\n"
      "          \"path\": \"animals/lion/caf\xef\xbf\xbd.wav\",\n"
      "          \"member\": \"animals/lion/caf\xef\xbf\xbd.wav\",\n"
      "          \"file\": \"animals/lion/caf\xef\xbf\xbd.wav\",\n"
      "          \"line\": null,\n"
      "          \"size\": 1,\n"
      "          \"stored_size\": 3,\n"
      "          \"related\": null,\n"
      "          \"keep\": null,\n"
      "          \"needed_by\": null,\n"
      "          \"message\": \"animals/lion/caf\xef\xbf\xbd.wav not in uca, so not needed\",\n"
      "          \"report\": \"* Efficiency: animals/lion/caf\xef\xbf\xbd.wav not in uca, so not "
      "needed.\"\n"
      "        },\n"
      "        {\n"
      "          \"severity\": \"efficiency\",\n"
      "          \"kind\": \"unused_file\",\n"
      "          \"path\": \"animals/lion/50%,a:b.wav\",\n"
      "          \"member\": \"animals/lion/50%,a:b.wav\",\n"
      "          \"file\": \"animals/lion/50%,a:b.wav\",\n"
      "          \"line\": null,\n"
      "          \"size\": 1,\n"
      "          \"stored_size\": 3,\n"
      "          \"related\": null,\n"
      "          \"keep\": null,\n"
      "          \"needed_by\": null,\n"
      "          \"message\": \"animals/lion/50%,a:b.wav not in uca, so not needed\",\n"
      "          \"report\": \"* Efficiency: animals/lion/50%,a:b.wav not in uca, so not "
      "needed.\"\n"
      "        }\n"
      "      ],\n"
      "      \"totals\": {\n"
      "        \"errors\": 0,\n"
      "        \"warnings\": 0,\n"
      "        \"efficiency\": 2,\n"
      "        \"notes\": 0,\n"
      "        \"unneeded_members\": 2,\n"
      "        \"unneeded_bytes\": 6\n"
      "      }\n"
      "    }\n"
      "  ],\n"
      "  \"findings\": [],\n"
      "  \"hints\": [],\n"
      "  \"repair\": null,\n"
      "  \"members\": [\n"
      "    {\n"
      "      \"name\": \"lion.uca\",\n"
      "      \"size\": 9,\n"
      "      \"stored_size\": 11,\n"
      "      \"state\": \"needed\",\n"
      "      \"reason\": null\n"
      "    },\n"
      "    {\n"
      "      \"name\": \"animals/lion/caf\xef\xbf\xbd.wav\",\n"
      "      \"size\": 1,\n"
      "      \"stored_size\": 3,\n"
      "      \"state\": \"unneeded\",\n"
      "      \"reason\": \"unused_file\"\n"
      "    },\n"
      "    {\n"
      "      \"name\": \"animals/lion/50%,a:b.wav\",\n"
      "      \"size\": 1,\n"
      "      \"stored_size\": 3,\n"
      "      \"state\": \"unneeded\",\n"
      "      \"reason\": \"unused_file\"\n"
      "    }\n"
      "  ],\n"
      "  \"pruned\": null,\n"
      "  \"totals\": {\n"
      "    \"errors\": 0,\n"
      "    \"warnings\": 0,\n"
      "    \"efficiency\": 2,\n"
      "    \"notes\": 0,\n"
      "    \"unneeded_members\": 2,\n"
      "    \"unneeded_bytes\": 6,\n"
      "    \"archive_bytes\": 373\n"
      "  }\n"
      "}\n";
  // The literal of the frame n is split behind \x00 on purpose: the a of animals is a hex digit
  // and would otherwise be read as part of the escape. The s at its end keeps the NUL bytes, at
  // which a plain literal would stop.
  const InputFile backslash =
      zip_file("backslash.ztd", {{"lion.uca", "[Sounds]\n"},
                                 {"animals/lion/lion.pal", "PAL"},
                                 {"animals/lion/walk/n", "\x00"
                                                         "animals\\lion\\x.pal\x00"s}});
  // The hint is the same text in three rows, so it stands here once: behind the hint prefix on
  // standard error, and as the message of a notice in github.
  const std::string hidden = "animals/lion/walk/n names the palette animals\\lion\\x.pal with \\, "
                             "which the archive lacks; while it does, the palette audit judges "
                             "no palette unused, and hides 1 palette that no image names";
  // One palette name with backslashes stops the judging of unused palettes, so lion.pal gets a
  // note and no efficiency message, and no copy is offered. The report format has no line for that
  // note and lists lion.pal among the members that no audit reads. In github the percent sign
  // becomes %25 in both parts of a command, but comma and colon become %2C and %3A only in the
  // file property, where they would end it; the message keeps them.
  check_rows({
      {"the backslash error at the image that names the palette",
       {"--format", "long", "backslash.ztd"},
       {backslash},
       "animals/lion/walk/n:1: error: Pal file path has backslash: animals\\lion\\x.pal\n"
       // Its palette is not known to be unused.
       "animals/lion/lion.pal:1: note: animals/lion/lion.pal is named by no image as it stands; "
       "while a palette name has backslashes, the palette audit judges no palette, so none can "
       "tell whether the game needs it\n"
       "totals: 1 error, 0 warnings, 0 efficiency messages, 1 note; 0 unneeded members, 0 bytes "
       "of 384 bytes (0%)\n",
       0,
       "ztd-audit: hint: animals/lion/walk/n: " + hidden + "\n" +
           verdict("backslash.ztd: 1 error")},
      {"the backslash error in github, the report's line unchanged",
       {"--format", "github", "backslash.ztd"},
       {backslash},
       "::error file=animals/lion/walk/n::Pal file path has backslash: animals\\lion\\x.pal\n"
       "::notice file=animals/lion/lion.pal,title=note::animals/lion/lion.pal is named by no "
       "image as it stands; while a palette name has backslashes, the palette audit judges no "
       "palette, so none can tell whether the game needs it\n"
       "::notice file=animals/lion/walk/n,title=hint::" +
           hidden + "\n"},
      {"the backslash error in the report",
       {"backslash.ztd"},
       {backslash},
       "=== lion.uca ===\n***** Error: Pal file path has backslash.\n",
       0,
       "ztd-audit: note: members that no audit reads:\n"
       "  animals/lion/lion.pal\n"
       "ztd-audit: hint: animals/lion/walk/n: " +
           hidden + "\n" + verdict("backslash.ztd: 1 error")},
      {"invalid UTF-8 becomes U+FFFD in json", {"--format", "json", "odd.ztd"}, {odd}, odd_json},
      {"github escapes",
       {"--format", "github", "odd.ztd"},
       {odd},
       "::notice file=animals/lion/caf\xe9.wav,title=efficiency::animals/lion/caf\xe9.wav not in "
       "uca, so not needed\n"
       "::notice file=animals/lion/50%25%2Ca%3Ab.wav,title=efficiency::animals/lion/50%25,a:b.wav "
       "not in uca, so not needed\n"},
  });
}

// The sizes of an archive that holds one member, lion.uca.
struct OneMember {
  // Bytes of lion.uca before compression: [Sounds] with its line feed has 9 and roar = roar with
  // its own has 12, which gives the 21 of warning.ztd.
  int size;
  // Bytes of the deflated content, without headers or the name.
  int stored_size;
  // The whole file: 30 and 46 bytes of headers, the 8 characters of lion.uca twice, 22 for the end
  // record and the deflated content. With 20 stored bytes that is 134, with 38 it is 152.
  int archive_bytes;
};

// The json document of an archive whose one member and config, lion.uca, misses the sounds
// given, each at its line, with the entries of the hints as json writes them.
std::string missing_sounds_json(const std::string& archive, OneMember sizes,
                                const std::vector<std::pair<std::string, int>>& sounds,
                                const std::string& hints = "") {
  // Builds the list of findings before the document, because the commas stand between the objects
  // and not behind the last one. The paths are put below animals/lion/, which fits the fixed
  // internal name lion further down.
  std::string findings;
  for (const auto& [sound, line] : sounds) {
    const std::string path = "animals/lion/" + sound + ".wav";
    if (!findings.empty()) findings += ",\n";
    findings += "        {\n"
                "          \"severity\": \"warning\",\n"
                "          \"kind\": \"missing_file\",\n"
                "          \"path\": \"" +
                path +
                "\",\n"
                "          \"member\": \"lion.uca\",\n"
                "          \"file\": \"lion.uca\",\n"
                "          \"line\": " +
                std::to_string(line) +
                ",\n"
                "          \"size\": null,\n"
                "          \"stored_size\": null,\n"
                "          \"related\": null,\n"
                "          \"keep\": null,\n"
                "          \"needed_by\": null,\n"
                "          \"message\": \"" +
                path +
                " is not in ztd\",\n"
                "          \"report\": \"*** Warning: " +
                path +
                " is not in ztd.\"\n"
                "        }";
  }
  // The totals object appears twice, inside the config and for the whole archive, with the same
  // counts because there is one config. Just the indent differs, and the outer one gets
  // archive_bytes through the second argument.
  const auto totals = [&](const std::string& indent, const std::string& more) {
    return "{\n" + indent + "  \"errors\": 0,\n" + indent +
           "  \"warnings\": " + std::to_string(sounds.size()) + ",\n" + indent +
           "  \"efficiency\": 0,\n" + indent + "  \"notes\": 0,\n" + indent +
           "  \"unneeded_members\": 0,\n" + indent + "  \"unneeded_bytes\": 0" + more + "\n" +
           indent + "}";
  };
  // The keys stand in the order and with the indents that the program writes, since the text is
  // compared byte for byte and not parsed. Without hints the list is written as [] on one line,
  // otherwise the entries passed in are set between brackets on lines of their own.
  return "{\n"
         "  \"tool\": {\n"
         "    \"name\": \"ztd-audit\",\n"
         "    \"version\": \"" ZTD_VERSION "\"\n"
         "  },\n"
         "  \"schema\": 2,\n"
         "  \"archive\": \"" +
         archive +
         "\",\n"
         "  \"configs\": [\n"
         "    {\n"
         "      \"config\": \"lion.uca\",\n"
         "      \"member\": \"lion.uca\",\n"
         "      \"file\": \"lion.uca\",\n"
         "      \"internal_name\": \"lion\",\n"
         "      \"findings\": [\n" +
         findings +
         "\n"
         "      ],\n"
         "      \"totals\": " +
         totals("      ", "") +
         "\n"
         "    }\n"
         "  ],\n"
         "  \"findings\": [],\n"
         "  \"hints\": " +
         (hints.empty() ? "[]" : "[\n" + hints + "\n  ]") +
         ",\n"
         "  \"repair\": null,\n"
         "  \"members\": [\n"
         "    {\n"
         "      \"name\": \"lion.uca\",\n"
         "      \"size\": " +
         std::to_string(sizes.size) +
         ",\n"
         "      \"stored_size\": " +
         std::to_string(sizes.stored_size) +
         ",\n"
         "      \"state\": \"needed\",\n"
         "      \"reason\": null\n"
         "    }\n"
         "  ],\n"
         "  \"pruned\": null,\n"
         "  \"totals\": " +
         totals("  ", ",\n    \"archive_bytes\": " + std::to_string(sizes.archive_bytes)) + "\n}\n";
}

// Archives whose gravest finding is an error, a warning, an efficiency message and a note, with
// their reports.
struct Gravest {
  // Names the row and nothing else; the archive's file name comes from the next field.
  const char* name;
  InputFile archive;
  std::string report;
  std::string err;
};

TEST(ZtdAudit, FailsOnTheLevelAsked) {
  // The order from gravest to mildest is what the code table below relies on: codes[i] belongs to
  // the archive at i. In error.ztd the animation is named by no config, so it counts as unneeded
  // with 11 bytes, but the verdict offers no copy: --prune keeps such members unless --prune-notes
  // is given.
  const Gravest gravest[] = {
      {"error",
       zip_file("error.ztd", {{"lion.uca", "[Sounds]\n"}, {"animals/lion/walk.ani", "dir1 = x\n"}}),
       "=== lion.uca ===\n***** Error: \".ani\" dir1 setting of x is not in ztd.\n",
       unneeded("1 unneeded member, 11 bytes of 254 bytes (4%)") +
           "ztd-audit: note: animations that no config of the archive names:\n"
           "  animals/lion/walk.ani\n" +
           no_palettes_hint("animals/lion/walk.ani:1") + verdict("error.ztd: 1 error")},
      {"warning", zip_file("warning.ztd", {{"lion.uca", "[Sounds]\nroar = roar\n"}}),
       "=== lion.uca ===\n*** Warning: animals/lion/roar.wav is not in ztd.\n",
       verdict("warning.ztd: 1 warning")},
      {"efficiency",
       zip_file("efficiency.ztd", {{"lion.uca", "[Sounds]\n"}, {"animals/lion/roar.wav", "x"}}),
       "=== lion.uca ===\n* Efficiency: animals/lion/roar.wav not in uca, so not needed.\n",
       unneeded("1 unneeded member, 3 bytes of 246 bytes (1%)") +
           verdict("efficiency.ztd: 1 efficiency message; 1 member (3 bytes) can go: ztd-audit "
                   "--prune efficiency-clean.ztd efficiency.ztd")},
      // A note is no problem.
      {"note", zip_file("note.ztd", {{"lion.uca", "[Sounds]\nfar = animals/lynx/far.wav\n"}}),
       "=== lion.uca ===\n",
       "ztd-audit: note: 1 missing reference outside the animal's folder passed over; --format "
       "long shows them\n" +
           verdict("note.ztd: no problems found (1 config, 1 member)")},
  };
  // By level, the code for each archive above.
  const struct {
    const char* level;
    // One column for each archive: an error, a warning, an efficiency message and a note. The
    // level warning gives 1, 1, 0, 0: it fails on itself and on what is graver. A note fails at no
    // level, and none fails on nothing.
    int codes[4];
  } levels[] = {{"error", {1, 0, 0, 0}},
                {"warning", {1, 1, 0, 0}},
                {"efficiency", {1, 1, 1, 0}},
                {"none", {0, 0, 0, 0}}};
  std::vector<Row> rows;
  // Four levels and four archives make 16 rows. The level changes the exit code alone; the same
  // report and the same standard error are expected whichever is asked for.
  for (const auto& level : levels)
    for (int i = 0; i < 4; ++i)
      rows.push_back({std::string(level.level) + " on " + gravest[i].name,
                      {"--fail-on", level.level, gravest[i].archive.name},
                      {gravest[i].archive},
                      gravest[i].report,
                      level.codes[i],
                      gravest[i].err});
  const InputFile warning = gravest[1].archive;
  rows.push_back({"in --format long",
                  {"--format", "long", "--fail-on", "warning", "warning.ztd"},
                  {warning},
                  "lion.uca:2: warning: animals/lion/roar.wav is not in ztd\n"
                  "totals: 0 errors, 1 warning, 0 efficiency messages, 0 notes; 0 unneeded "
                  "members, 0 bytes of 134 bytes (0%)\n",
                  1,
                  verdict("warning.ztd: 1 warning")});
  // The sizes are those of warning.ztd: 21 bytes of config, 20 of them left after deflation, and
  // 134 for the archive. Standard error is expected to be empty, since the verdict belongs to the
  // text formats.
  rows.push_back({"in --format json",
                  {"--format", "json", "--fail-on", "warning", "warning.ztd"},
                  {warning},
                  missing_sounds_json("warning.ztd", {21, 20, 134}, {{"roar", 2}}),
                  1});
  rows.push_back({"in --format github",
                  {"--format", "github", "--fail-on", "warning", "warning.ztd"},
                  {warning},
                  "::warning file=lion.uca,line=2::animals/lion/roar.wav is not in ztd\n",
                  1});
  // The archive has an error that alone would give 1. The missing config is the graver failure and
  // gives 66, but lion.uca is still audited and its report printed in full.
  rows.push_back(
      {"an unknown config's code comes first",
       {"--fail-on", "error", "error.ztd", "lion.uca", "missing.uca"},
       {gravest[0].archive},
       gravest[0].report,
       66,
       "ztd-audit: missing.uca is neither a file nor a member of error.ztd\n" + gravest[0].err});
  check_rows(rows);
}

// Stops behind the semicolon: the advice that follows is different for a zip, where it tells how
// to make the archive again, and for a folder, where it tells which folder to audit.
const std::string k_wrong_top =
    "every member lies under clean/, not animals/: the archive was made from the wrong folder; ";

TEST(ZtdAudit, GivesEachHintOnceWhereTheFormatShowsIt) {
  // Both members lie one folder too deep, as when the folder itself was zipped and not what it
  // holds. The config can still be audited, but its sound is looked for in animals/lion/ and
  // reported missing, although the file is there below clean/.
  const std::vector<Entry> clean = {{"clean/lion.uca", "[Sounds]\nroar = roar\n"},
                                    {"clean/animals/lion/roar.wav", "x"}};
  const InputFile wrong = zip_file("wrong.ztd", clean);
  // The config looks for its sound in animals/, and the sound below clean/ is no file of the
  // animal's folder.
  const std::string wrong_report = "=== clean/lion.uca ===\n"
                                   "*** Warning: animals/lion/roar.wav is not in ztd.\n";
  // The long format names the config by the path that it has in the archive, with clean/ in front,
  // and it is repeated when the config is named twice.
  const std::string wrong_warning =
      "clean/lion.uca:2: warning: animals/lion/roar.wav is not in ztd\n";
  // The members are judged as the archive made from inside clean/ would be.
  const std::string repaired =
      "ztd-audit: note: the members are judged as a cleaned copy repairs the layout: every member "
      "lay under clean/, which the copy leaves out of their names, as an archive made from inside "
      "that folder has them\n";
  // Told for the shell of the system the program runs on.
  const std::string rezip =
      under_wine() ? "make a new archive of the files and folders inside the folder clean, not "
                     "of the folder itself"
                   : "zip it again from inside clean/, into a new archive (cd clean && zip -r "
                     "../new.ztd .)";
  // The name emberrootwo has 11 characters, of which the audit uses the first 8, emberroo. A sound
  // in animals/emberrootwo/ is therefore missing for the config and unneeded in the archive at the
  // same time.
  const std::string emberrootwo_hint =
      "ztd-audit: hint: emberrootwo.uca: the audit matches paths by the internal name emberroo, "
      "the first 8 characters of emberrootwo, so a reference without a folder looks in "
      "animals/emberroo/, not in animals/emberrootwo/\n";
  // Hints go to standard error in the text formats, into notices in github and into the hints list
  // in json. A config named twice doubles its findings but not the hint. A suggestion needs a
  // member of the same kind with a near name: slep and sleep are one edit apart, loin and lion
  // two, while boom is three edits from roar and roar.txt is no sound. Where the layout is wrong
  // but repairable, members are judged under their repaired names, so roar.wav is needed and no
  // copy is offered even though the report calls it missing.
  check_rows({
      {"the wrong top folder",
       {"wrong.ztd"},
       {wrong},
       wrong_report,
       0,
       "ztd-audit: hint: wrong.ztd: " + k_wrong_top + rezip + "\n" + repaired +
           verdict("wrong.ztd: 1 warning")},
      {"once per run",
       {"--format", "long", "wrong.ztd", "clean/lion.uca", "clean/lion.uca"},
       {wrong},
       wrong_warning + wrong_warning +
           "totals: 0 errors, 2 warnings, 0 efficiency messages, 0 notes; 0 unneeded members, 0 "
           "bytes of 279 bytes (0%)\n",
       0,
       "ztd-audit: hint: wrong.ztd: " + k_wrong_top + rezip + "\n" + repaired +
           verdict("wrong.ztd: 2 warnings")},
      {"as a notice in github, none on standard error",
       {"--format", "github", "wrong.ztd"},
       {wrong},
       "::warning file=clean/lion.uca,line=2::animals/lion/roar.wav is not in ztd\n"
       "::notice file=wrong.ztd,title=hint::" +
           k_wrong_top + rezip + "\n"},
      {"a top folder with blanks",
       {"-c", "panda.ztd"},
       {zip_file("panda.ztd", {{"Red Panda src/panda.uca", "[Sounds]\n"}})},
       "=== Red Panda src/panda.uca ===\n",
       0,
       "ztd-audit: hint: panda.ztd: every member lies under Red Panda src/, not animals/: the "
       "archive was made from the wrong folder; " +
           (under_wine() ? "make a new archive of the files and folders inside the folder \"Red "
                           "Panda src\", not of the folder itself\n"s
                         : "zip it again from inside Red Panda src/, into a new archive (cd 'Red "
                           "Panda src' && zip -r ../new.ztd .)\n"s) +
           verdict("panda.ztd: no problems found (1 config, 1 member)")},
      {"a folder made from the wrong folder is audited below it",
       {"-c", "wrong"},
       folder("wrong", clean),
       "=== clean/lion.uca ===\n"
       "NOTE: There was 1 Warning for the ztd.\n",
       0,
       "ztd-audit: hint: wrong: " + k_wrong_top + "audit " + below_folder("wrong", "clean/") +
           " instead\n" + repaired + verdict("wrong: 1 warning")},
      {"8 characters of a longer name",
       {"long.ztd"},
       {zip_file("long.ztd", {{"emberrootwo.uca", "[Sounds]\nroar = roar\n"},
                              {"animals/emberrootwo/roar.wav", "x"}})},
       "=== emberrootwo.uca ===\n"
       "*** Warning: animals/emberroo/roar.wav is not in ztd.\n"
       "* Efficiency: animals/emberrootwo/roar.wav not in uca, so not needed.\n",
       0,
       // The copy is refused while the short folder holds nothing: none is offered.
       unneeded("1 unneeded member, 3 bytes of 283 bytes (1%)") + emberrootwo_hint +
           verdict("long.ztd: 1 warning, 1 efficiency message")},
      {"no hint when the references name the longer folder",
       {"full.ztd"},
       {zip_file("full.ztd", {{"emberrootwo.uca", "[Sounds]\nroar = animals/emberrootwo/roar\n"},
                              {"animals/emberrootwo/roar.wav", "x"}})},
       "=== emberrootwo.uca ===\n",
       0,
       verdict("full.ztd: no problems found (1 config, 2 members)")},
      {"a backslash in the config",
       {"slash.ztd"},
       {zip_file("slash.ztd", {{"lion.uca", "[Sounds]\nroar = animals/lion\\roar.wav\n"},
                               {"animals/lion/roar.wav", "x"}})},
       "=== lion.uca ===\n"
       "*** Warning: animals/lion\\roar.wav is not in ztd.\n"
       "* Efficiency: animals/lion/roar.wav not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of 273 bytes (1%)") +
           "ztd-audit: hint: lion.uca:2: animals/lion\\roar.wav is written with \\, but the game "
           "reads /: with / it is animals/lion/roar.wav, which the archive holds\n" +
           verdict("slash.ztd: 1 warning, 1 efficiency message; 1 member (3 bytes) can go: "
                   "ztd-audit --prune slash-clean.ztd slash.ztd")},
      {"a value written the Windows way",
       {"lynx.ztd"},
       {zip_file("lynx.ztd", {{"lynx.uca", "[Sounds]\nhiss = animals\\lynx\\hiss\n"},
                              {"animals/lynx/Hiss.wav", "x"}})},
       "=== lynx.uca ===\n"
       "*** Warning: animals/lynx/animals\\lynx\\hiss.wav is not in ztd.\n"
       "* Efficiency: animals/lynx/hiss.wav not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of 269 bytes (1%)") +
           "ztd-audit: hint: lynx.uca:2: animals/lynx/animals\\lynx\\hiss.wav is written with \\, "
           "but the game reads /: with / it is animals/lynx/hiss.wav, which the archive "
           "holds as animals/lynx/Hiss.wav\n" +
           verdict("lynx.ztd: 1 warning, 1 efficiency message; 1 member (3 bytes) can go: "
                   "ztd-audit --prune lynx-clean.ztd lynx.ztd")},
      {"a section header in another case",
       {"case.ztd"},
       {zip_file("case.ztd",
                 {{"lion.uca", "[sounds]\npurr = purr\nroar = roar ; loud\n[Animations]\n"},
                  {"animals/lion/roar.wav", "x"}})},
       "=== lion.uca ===\n"
       "* Efficiency: animals/lion/roar.wav not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of 281 bytes (1%)") +
           "ztd-audit: hint: lion.uca:1: [sounds] is not [Sounds]: section headers are matched "
           "in their case, so the audit passes over its 2 references (purr and roar)\n" +
           verdict("case.ztd: 1 efficiency message; 1 member (3 bytes) can go: ztd-audit --prune "
                   "case-clean.ztd case.ztd")},
      {"a typo beside an unused member, each kind once",
       {"--format", "long", "typo.ztd"},
       {zip_file("typo.ztd", {{"lion.uca", "[AnimPath]\nf = animals/lion/f\n[f/Animations]\n"
                                           "slep = slep\n[Sounds]\npurrr = purrr\n"},
                              {"animals/lion/f/sleep/sleep.ani", "x"},
                              {"animals/lion/purr.wav", "x"}})},
       "lion.uca:4: warning: animals/lion/f/slep/slep.ani is not in ztd\n"
       "lion.uca:6: warning: animals/lion/purrr.wav is not in ztd\n"
       "animals/lion/purr.wav:1: efficiency: animals/lion/purr.wav not in uca, so not needed\n"
       "animals/lion/f/sleep/sleep.ani:1: note: animals/lion/f/sleep/sleep.ani is named by no "
       "config of the archive: it is not needed, unless a config outside the archive names it\n"
       "totals: 0 errors, 2 warnings, 1 efficiency message, 1 note; 2 unneeded members, 6 bytes "
       "of 442 bytes (1%)\n",
       0,
       "ztd-audit: hint: lion.uca:4: did you mean animals/lion/f/sleep/sleep.ani? The line names "
       "animals/lion/f/slep/slep.ani, which the archive lacks, and no config names "
       "animals/lion/f/sleep/sleep.ani\n" +
           verdict("typo.ztd: 2 warnings, 1 efficiency message; 1 member (3 bytes) can go: "
                   "ztd-audit --prune typo-clean.ztd typo.ztd")},
      {"a sound in another folder",
       {"folder.ztd"},
       {zip_file("folder.ztd",
                 {{"lion.uca", "[Sounds]\nroar = roar\n"}, {"animals/lion/old/roar.wav", "x"}})},
       "=== lion.uca ===\n"
       "*** Warning: animals/lion/roar.wav is not in ztd.\n"
       "* Efficiency: animals/lion/old/roar.wav not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of 263 bytes (1%)") +
           "ztd-audit: hint: lion.uca:2: did you mean animals/lion/old/roar.wav? The line names "
           "animals/lion/roar.wav, which the archive lacks, and no config names "
           "animals/lion/old/roar.wav\n" +
           verdict("folder.ztd: 1 warning, 1 efficiency message; 1 member (3 bytes) can go: "
                   "ztd-audit --prune folder-clean.ztd folder.ztd")},
      {"no pair of another kind or far apart",
       {"-c", "apart.ztd"},
       {zip_file("apart.ztd", {{"lion.uca", "[Sounds]\nroar = roar\npurr = purr\n"},
                               {"animals/lion/roar.txt", "x"},
                               {"animals/lion/boom.wav", "x"}})},
       "=== lion.uca ===\nNOTE: There were 2 Warnings for the ztd.\n"
       "NOTE: There were 2 Efficiency messages for the ztd.\n",
       0,
       unneeded("2 unneeded members, 6 bytes of 384 bytes (2%)") +
           verdict("apart.ztd: 2 warnings, 2 efficiency messages; 2 members (6 bytes) can go: "
                   "ztd-audit --prune apart-clean.ztd apart.ztd")},
      {"a member with backslashes",
       {"members.ztd"},
       {zip_file("members.ztd",
                 {{"lion.uca", "[Sounds]\nroar = roar\n"}, {"animals\\lion\\roar.wav", "x"}})},
       "=== lion.uca ===\n"
       "*** Warning: animals/lion/roar.wav is not in ztd.\n"
       "* Efficiency: animals\\lion\\roar.wav not in uca, so not needed.\n",
       0,
       "ztd-audit: hint: lion.uca:2: the archive holds animals\\lion\\roar.wav, which differs "
       "from animals/lion/roar.wav only in \\ against /: the game reads /, so store the member "
       "with /, as a cleaned copy does\n"
       "ztd-audit: hint: members.ztd: 1 member is stored with \\ in its name: the archive was made "
       "by a tool that writes \\, and the game reads /; " +
           (under_wine() ? "the cleaned copy stores it with /\n"s
                         : "ztd-audit --prune members-clean.ztd members.ztd writes a copy that "
                           "stores it with /\n"s) +
           "ztd-audit: note: the members are judged as a cleaned copy repairs the layout: 1 member "
           "stored with \\ is named with /, as the game's paths are\n" +
           // Once its name is repaired, the config names the member: it stays.
           verdict("members.ztd: 1 warning, 1 efficiency message")},
      {"animal/ in place of animals/",
       {"-c", "near.ztd"},
       {zip_file("near.ztd",
                 {{"lion.uca", "[Sounds]\nroar = roar\n"}, {"animal/lion/roar.wav", "x"}})},
       "=== lion.uca ===\nNOTE: There was 1 Warning for the ztd.\n",
       0,
       // The sound lies outside animals/, where no audit reads it.
       "ztd-audit: note: members that no audit reads:\n  animal/lion/roar.wav\n"
       "ztd-audit: hint: near.ztd: the animal's files lie under animal/, not animals/, the "
       "only "
       "folder that the game reads them from: rename animal/ to animals/\n" +
           verdict("near.ztd: 1 warning")},
      {"the only animal folder of another name",
       {"-c", "ember.ztd"},
       {zip_file("ember.ztd", {{"emberoo.uca", "[Sounds]\nroar = roar\nhop = hop\n"},
                               {"animals/ember/roar.wav", "x"}})},
       "=== emberoo.uca ===\nNOTE: There were 2 Warnings for the ztd.\n",
       0,
       "ztd-audit: note: members that no audit reads:\n  animals/ember/roar.wav\n"
       "ztd-audit: hint: emberoo.uca: emberoo.uca looks for its files in animals/emberoo/, the "
       "folder of its internal name emberoo, but the archive's only animal folder is "
       "animals/ember/: rename animals/ember/ to animals/emberoo/, or the config to ember.uca "
       "(it stands for 2 lines)\n" +
           verdict("ember.ztd: 2 warnings")},
      {"a dir1 value two edits from a folder of palettes",
       {"-c", "dir1.ztd"},
       {zip_file("dir1.ztd", {{"lion.uca", "[AnimPath]\nm = animals/lion/m\n[m/Animations]\n"
                                           "walk = walk\n"},
                              {"animals/lion/m/walk/walk.ani", "dir1 = loin\n"},
                              {"animals/lion/lion.pal", "PAL"}})},
       "=== lion.uca ===\n***** Error: \".ani\" dir1 setting of loin is not in ztd.\n"
       "NOTE: There was 1 Efficiency message for the ztd.\n",
       0,
       unneeded("1 unneeded member, 5 bytes of 434 bytes (1%)") +
           "ztd-audit: hint: animals/lion/m/walk/walk.ani:1: the dir1 setting names loin, which "
           "the "
           "archive lacks, but animals/lion/ holds palettes: did you mean lion?\n" +
           verdict("dir1.ztd: 1 error, 1 efficiency message; 1 member (5 bytes) can go: "
                   "ztd-audit --prune dir1-clean.ztd dir1.ztd")},
      {"the first of two cut values, in json",
       {"--format", "json", "cut.ztd"},
       {zip_file("cut.ztd", {{"lion.uca", "[Sounds]\npurr = a purr  ; soft\nroar = a  roar\n"}})},
       missing_sounds_json(
           "cut.ztd", {46, 38, 152}, {{"a", 2}, {"a", 3}},
           "    {\n"
           "      \"severity\": \"note\",\n"
           "      \"kind\": \"value_cut\",\n"
           "      \"member\": \"lion.uca\",\n"
           "      \"file\": \"lion.uca\",\n"
           "      \"line\": 2,\n"
           "      \"message\": \"only \\\"a\\\" of the value \\\"a purr\\\" is read: a "
           "value ends at its first blank (and 1 more line like it)\"\n"
           "    }")},
  });
}

// A config of about `size` bytes, of comment lines.
std::string config_of_size(std::size_t size) {
  // Starts with 9 bytes and adds lines of 101 until the size is reached, so the result is at most
  // 100 bytes too long: for 614400 it takes 6084 lines and ends at 614493. The lines are comments
  // and bring no findings.
  std::string config = "[Sounds]\n";
  while (config.size() < size) config += "; " + std::string(98, 'c') + "\n";
  return config;
}

// "0 unneeded members, 0 bytes of N bytes (0%)" and the rest of --format long's totals line.
std::string long_totals(const std::string& counts, std::size_t archive_bytes) {
  // Fits archives from which nothing can go, since the share is fixed at 0 members, 0 bytes and
  // 0%. Only the counts and the size of the archive vary.
  return "totals: " + counts + "; 0 unneeded members, 0 bytes of " + std::to_string(archive_bytes) +
         " bytes (0%)\n";
}

TEST(ZtdAudit, AuditsSeveralArchivesEachOnItsOwn) {
  // The two archives have one missing sound each and nothing in common, so a line in the wrong
  // archive's part would show.
  const InputFile lion = zip_file("lion.ztd", {{"lion.uca", "[Sounds]\nroar = roar\n"}});
  const InputFile lynx = zip_file("lynx.ztd", {{"lynx.uca", "[Sounds]\nhiss = hiss\n"}});
  const std::string lion_report = "=== lion.uca ===\n"
                                  "*** Warning: animals/lion/roar.wav is not in ztd.\n";
  const std::string lynx_report = "=== lynx.uca ===\n"
                                  "*** Warning: animals/lynx/hiss.wav is not in ztd.\n";
  // Starts as a zip does, and ends before its directory.
  const InputFile cut{"cut.ztd", lion.content.substr(0, 30)};
  const InputFile mods_a{"mods/A.ztd", lion.content};
  const InputFile mods_b{"mods/b.ztd", lynx.content};
  // The archives are listed with b before A and a text file behind them. The rows expect A.ztd
  // first, because names are ordered without regard to case, and no word about notes.txt.
  const std::vector<InputFile> mods = {{"mods/", ""}, mods_b, mods_a, {"mods/notes.txt", "x"}};
  // Adds lynx.ztd beside the folder, with the same bytes as mods/b.ztd, so a run over both finds
  // lynx.uca twice.
  std::vector<InputFile> mods_and_lynx = mods;
  mods_and_lynx.push_back(lynx);
  // lynx.ztd and mods/b.ztd hold the same lynx.uca.
  const std::string shared_lynx = "ztd-audit: note: 1 member is also in another archive of the "
                                  "run; --format long lists it\n";
  // The end of the two messages about mixed operands. The first operand decides how the others are
  // read: behind an archive with a config a further archive is refused, and behind a folder of
  // archives a config is.
  const std::string how = "; to audit several archives, name only archives, or a folder that "
                          "holds them\n";
  const auto warned = [](const std::string& archive) { return verdict(archive + ": 1 warning"); };
  // One archive has no heading, several have one each, with a blank line between the parts. An
  // archive that fails prints its message in its turn and no heading. The run ends with the
  // gravest code and not the last or the largest: 65 for the cut archive goes before 66 for the
  // missing one and before 1 for the Warning. The options --prune and -k write the files of a
  // single archive, so with several they are refused with 64 before anything is audited.
  check_rows({
      {"each after a heading that names it, in the order given",
       {"lynx.ztd", "lion.ztd"},
       {lion, lynx},
       "##### lynx.ztd #####\n" + lynx_report + "\n##### lion.ztd #####\n" + lion_report,
       0,
       warned("lynx.ztd") + warned("lion.ztd")},
      {"one archive has no heading", {"lion.ztd"}, {lion}, lion_report, 0, warned("lion.ztd")},
      {"the gravest code, each failure told in turn",
       {"--fail-on", "warning", "lion.ztd", "missing.ztd", "cut.ztd"},
       {lion, cut},
       "##### lion.ztd #####\n" + lion_report,
       65,
       warned("lion.ztd") + "ztd-audit: missing.ztd: no such archive\n"
                            "ztd-audit: cut.ztd: truncated (it starts like a zip but has no "
                            "end-of-central-directory "
                            "record)\n"},
      {"a missing archive is graver than a finding",
       {"--fail-on", "warning", "missing.ztd", "lion.ztd"},
       {lion},
       "##### lion.ztd #####\n" + lion_report,
       66,
       "ztd-audit: missing.ztd: no such archive\n" + warned("lion.ztd")},
      {"a folder of archives is its .ztd files, by name in any case",
       {"mods"},
       mods,
       "##### " + below_folder("mods", "A.ztd") + " #####\n" + lion_report + "\n##### " +
           below_folder("mods", "b.ztd") + " #####\n" + lynx_report,
       0,
       warned(below_folder("mods", "A.ztd")) + warned(below_folder("mods", "b.ztd"))},
      {"a folder of archives named with its slash, among archives",
       {"--format", "long", "lynx.ztd", "mods/"},
       mods_and_lynx,
       "##### lynx.ztd #####\n"
       "lynx.uca:2: warning: animals/lynx/hiss.wav is not in ztd\n"
       "lynx.uca:1: note: lynx.uca is also in " +
           below_folder("mods", "b.ztd") +
           ", with the same bytes (CRC-32 and size); the game loads only one of them\n" +
           long_totals("0 errors, 1 warning, 0 efficiency messages, 1 note", lynx.content.size()) +
           "\n##### " + below_folder("mods", "A.ztd") +
           " #####\n"
           "lion.uca:2: warning: animals/lion/roar.wav is not in ztd\n" +
           long_totals("0 errors, 1 warning, 0 efficiency messages, 0 notes", lion.content.size()) +
           "\n##### " + below_folder("mods", "b.ztd") +
           " #####\n"
           "lynx.uca:2: warning: animals/lynx/hiss.wav is not in ztd\n"
           "lynx.uca:1: note: lynx.uca is also in lynx.ztd, with the same bytes (CRC-32 and "
           "size); the game loads only one of them\n" +
           long_totals("0 errors, 1 warning, 0 efficiency messages, 1 note", lynx.content.size()),
       0,
       warned("lynx.ztd") + warned(below_folder("mods", "A.ztd")) +
           warned(below_folder("mods", "b.ztd"))},
      // No shell runs here: on Windows the program expands the wildcards itself, elsewhere
      // the shell would have.
      under_wine() ? Row{"*.ztd, expanded on Windows",
                         {"l*.ztd", "mods\\?.ZTD"},
                         mods_and_lynx,
                         "##### lynx.ztd #####\n" + lynx_report + "\n##### mods\\A.ztd #####\n" +
                             lion_report + "\n##### mods\\b.ztd #####\n" + lynx_report,
                         0,
                         shared_lynx + warned("lynx.ztd") + warned("mods\\A.ztd") + shared_lynx +
                             warned("mods\\b.ztd")}
                   : Row{"*.ztd, expanded by the shell",
                         {"l*.ztd"},
                         {lynx},
                         "",
                         66,
                         "ztd-audit: l*.ztd: no such archive\n"},
      {"an archive among configs",
       {"lion.ztd", "lion.uca", "lynx.ztd"},
       {lion, lynx},
       "",
       64,
       "ztd-audit: lynx.ztd is an archive, not a config of lion.ztd" + how},
      {"a config after a folder of archives",
       {"mods", "lion.uca"},
       mods,
       "",
       64,
       "ztd-audit: lion.uca is not an archive, and mods is a folder of archives" + how},
      {"--prune with several archives",
       {"--prune", "out.ztd", "lion.ztd", "lynx.ztd"},
       {lion, lynx},
       "",
       64,
       "ztd-audit: --prune writes the cleaned copy of one archive; with several archives, run "
       "once per archive\n"},
      {"-k with a folder of archives",
       {"-k", "kept", "mods"},
       mods,
       "",
       64,
       "ztd-audit: -k writes the files of one archive; with several archives, run once per "
       "archive\n"},
  });
}

// A line end in a name would end the line and start one of the name's choosing, which a CI
// runner takes for a workflow command and an editor for a finding: wherever a name is written
// on a line of its own format, its control characters are shown as ^X, in a pipe as well.
TEST(ZtdAudit, ShowsTheControlCharactersOfNamesOnEveryLine) {
  if (under_wine()) GTEST_SKIP() << "Windows file names hold no line feed";
  // Printed as it is, the name would break the heading after b and begin a line with ::error,
  // which github would carry out as a command. The last line feed, before .ztd, would end that
  // line.
  const std::string hostile = "b\n::error file=README.md,line=1::injected\n.ztd";
  // A control character is shown as ^ and the character 64 places higher: line feed, 10, becomes
  // ^J, carriage return, 13, becomes ^M, and escape, 27, becomes ^[.
  const std::string hostile_shown = "b^J::error file=README.md,line=1::injected^J.ztd";
  const std::vector<InputFile> mods = {
      {"mods/", ""},
      {"mods/a.ztd", zip_file("a.ztd", {{"lion.uca", "[Sounds]\nroar = roar\n"}}).content},
      {"mods/" + hostile, zip_file("b.ztd", {{"lynx.uca", "[Sounds]\nhiss = hiss\n"}}).content}};
  // The three names have 8, 20 and 21 characters, and with their headers and contents the archive
  // has the 365 bytes that the expected texts give. Both sounds are unneeded, so their names reach
  // the report, the long lines and the list of what a copy leaves out.
  const InputFile names = zip_file("names.ztd", {{"lion.uca", "[Sounds]\n"},
                                                 {"animals/lion/a\nb.wav", "x"},
                                                 {"animals/lion/c\rd\x1b.wav", "x"}});
  // The broken member stands first, so the reader meets its name, line feed included, in the very
  // first failure it has to tell.
  const std::string zip = build_zip({stored_member("animals/lion/a\nb.ani", "dir1 = lion\n"),
                                     stored_member("lion.uca", "[Sounds]\n")});
  const InputFile encrypted{
      "encrypted.ztd", with_field(with_field(zip, k_local_header, 6, 1), k_central_entry, 8, 1)};
  const std::string unneeded_names = unneeded("2 unneeded members, 6 bytes of 365 bytes (2%)");
  // The report prints paths in lower case, so there the marks appear as ^j and ^m, while long, the
  // verdict and the list of left-out members keep ^J and ^M. The copy is really written under a
  // name with a line feed, but the rows compare the texts and the code, not the files left in the
  // folder. The last rows take the name through two kinds of command-line error, an operand and an
  // option.
  check_rows({
      {"the heading of each archive in github",
       {"--format", "github", "mods"},
       mods,
       "##### mods/a.ztd #####\n"
       "::warning file=lion.uca,line=2::animals/lion/roar.wav is not in ztd\n"
       "\n##### mods/" +
           hostile_shown +
           " #####\n"
           "::warning file=lynx.uca,line=2::animals/lynx/hiss.wav is not in ztd\n"},
      {"the heading of each archive in the report",
       {"mods/a.ztd", "mods/" + hostile},
       mods,
       "##### mods/a.ztd #####\n"
       "=== lion.uca ===\n"
       "*** Warning: animals/lion/roar.wav is not in ztd.\n"
       "\n##### mods/" +
           hostile_shown +
           " #####\n"
           "=== lynx.uca ===\n"
           "*** Warning: animals/lynx/hiss.wav is not in ztd.\n",
       0,
       verdict("mods/a.ztd: 1 warning") + verdict("mods/" + hostile_shown + ": 1 warning")},
      {"the file and the message in long",
       {"--format", "long", "names.ztd"},
       {names},
       "animals/lion/a^Jb.wav:1: efficiency: animals/lion/a^Jb.wav not in uca, so not needed\n"
       "animals/lion/c^Md^[.wav:1: efficiency: animals/lion/c^Md^[.wav not in uca, so not "
       "needed\n"
       "totals: 0 errors, 0 warnings, 2 efficiency messages, 0 notes; 2 unneeded members, 6 bytes "
       "of 365 bytes (2%)\n",
       0,
       verdict("names.ztd: 2 efficiency messages; 2 members (6 bytes) can go: ztd-audit --prune "
               "names-clean.ztd names.ztd")},
      {"the members that a cleaned copy left out, on standard error",
       {"--prune", "clean\n.ztd", "names.ztd"},
       {names},
       "=== lion.uca ===\n"
       "* Efficiency: animals/lion/a^jb.wav not in uca, so not needed.\n"
       "* Efficiency: animals/lion/c^md^[.wav not in uca, so not needed.\n",
       0,
       unneeded_names +
           "ztd-audit: left out of clean^J.ztd:\n"
           "  animals/lion/a^Jb.wav      3 bytes  unused_file\n"
           "  animals/lion/c^Md^[.wav    3 bytes  unused_file\n"
           "ztd-audit: wrote clean^J.ztd, leaving out 2 members, 6 bytes of 365 bytes\n" +
           verdict("names.ztd: 2 efficiency messages; 2 members (6 bytes) can go; clean^J.ztd "
                   "leaves them out")},
      {"a member that cannot be read, on standard error",
       {"encrypted.ztd"},
       {encrypted},
       "",
       65,
       "ztd-audit: encrypted.ztd: animals/lion/a^Jb.ani: encrypted, cannot be read\n"},
      {"an operand in a usage error",
       {"names.ztd", "lion.uca", "mods/" + hostile},
       {mods[0], mods[2], names},
       "",
       64,
       "ztd-audit: mods/" + hostile_shown +
           " is an archive, not a config of names.ztd; to audit several archives, name only "
           "archives, or a folder that holds them\n"},
      {"an unknown option",
       {"--x\ny", "names.ztd"},
       {names},
       "",
       64,
       usage_error("unknown option --x^Jy")},
  });
}

// A member that two archives hold is a note in each, with whether their bytes are the same.
TEST(ZtdAudit, NotesTheMembersThatTwoArchivesHold) {
  // The configs of the two mods have names that differ in case and contents that differ by one
  // blank line. The sounds have the same name and the same byte, so one pair is noted with other
  // bytes and one with the same.
  const InputFile lion = zip_file(
      "lion.ztd", {{"lion.uca", "[Sounds]\nroar = roar\n"}, {"animals/lion/roar.wav", "x"}});
  const std::vector<InputFile> mod = folder(
      "lionmod", {{"Lion.uca", "[Sounds]\nroar = roar\n\n"}, {"animals/lion/roar.wav", "x"}});
  // The folder and the archive lie side by side under different names, and a row can name them in
  // either order.
  std::vector<InputFile> both = mod;
  both.push_back(lion);
  // The folder's config has 22 bytes, 9 for the section, 12 for the sound and 1 for the blank
  // line, and the sound has 1. A folder counts plain sizes, so its total is 23.
  const std::size_t mod_bytes = 22 + 1;
  // The report's line on standard error after each archive's report.
  const std::string shared = "ztd-audit: note: 2 members are also in another archive of the "
                             "run; --format long lists them\n";
  const std::string lion_verdict = verdict("lion.ztd: no problems found (1 config, 2 members)");
  const std::string mod_verdict = verdict("lionmod: no problems found (1 config, 2 members)");
  // Members are matched without regard to case, and the other spelling is added in brackets where
  // there is one. Each side names the other, so two shared members give two notes in both parts.
  // Notes are no problems: the verdicts still say that none were found. The report says it in one
  // line on standard error and leaves standard output as it would be for each archive alone.
  check_rows({
      {"in --format long",
       {"--format", "long", "lion.ztd", "lionmod"},
       both,
       "##### lion.ztd #####\n"
       "lion.uca:1: note: lion.uca is also in lionmod (as Lion.uca), with other bytes (CRC-32 "
       "or size); the game loads only one of them\n"
       "animals/lion/roar.wav:1: note: animals/lion/roar.wav is also in lionmod, with the same "
       "bytes (CRC-32 and size); the game loads only one of them\n" +
           long_totals("0 errors, 0 warnings, 0 efficiency messages, 2 notes",
                       lion.content.size()) +
           "\n##### lionmod #####\n" + below_folder("lionmod", "Lion.uca") +
           ":1: note: Lion.uca is also in lion.ztd (as lion.uca), with other bytes (CRC-32 or "
           "size); the game loads only one of them\n" +
           below_folder("lionmod", "animals/lion/roar.wav") +
           ":1: note: animals/lion/roar.wav is also in lion.ztd, with the same bytes (CRC-32 and "
           "size); the game loads only one of them\n" +
           long_totals("0 errors, 0 warnings, 0 efficiency messages, 2 notes", mod_bytes),
       0,
       lion_verdict + mod_verdict},
      {"not in the report, which stays as the two programs print it, but counted",
       {"lion.ztd", "lionmod"},
       both,
       "##### lion.ztd #####\n=== lion.uca ===\n\n##### lionmod #####\n=== Lion.uca ===\n",
       0,
       shared + lion_verdict + shared + mod_verdict},
      {"github",
       {"--format", "github", "lionmod", "lion.ztd"},
       both,
       "##### lionmod #####\n"
       "::notice file=" +
           below_folder("lionmod", "Lion.uca") +
           ",title=note::Lion.uca is also in lion.ztd (as lion.uca), with other bytes (CRC-32 or "
           "size); the game loads only one of them\n"
           "::notice file=" +
           below_folder("lionmod", "animals/lion/roar.wav") +
           ",title=note::animals/lion/roar.wav is also in lion.ztd, with the same bytes (CRC-32 "
           "and size); the game loads only one of them\n"
           "\n##### lion.ztd #####\n"
           "::notice file=lion.uca,title=note::lion.uca is also in lionmod (as Lion.uca), with "
           "other "
           "bytes (CRC-32 or size); the game loads only one of them\n"
           "::notice file=animals/lion/roar.wav,title=note::animals/lion/roar.wav is also in "
           "lionmod, with the same bytes (CRC-32 and size); the game loads only one of them\n"},
  });
}

// A member that many archives hold is one note in each, which names ten of the others and counts
// the rest, so that the output grows with the archives, not with their square.
TEST(ZtdAudit, NotesOnceTheMembersThatManyArchivesHold) {
  // Starting at 100 gives the names the same length, m100.ztd to m299.ztd for 200 archives, so
  // their order as text is their order as numbers.
  const auto name_of = [](std::size_t i) { return "m" + std::to_string(100 + i) + ".ztd"; };
  // The last archive's sound has other bytes of the same size.
  const auto archives = [&](std::size_t count) {
    // The config is the same in all of them. The sound is x except in the last archive, where it
    // is y: as long, but with another checksum, so a comparison by size alone would call it equal.
    std::vector<InputFile> files;
    for (std::size_t i = 0; i < count; ++i)
      files.push_back(zip_file(name_of(i), {{"lion.uca", "[Sounds]\nroar = roar\n"},
                                            {"animals/lion/roar.wav", i + 1 < count ? "x" : "y"}}));
    return files;
  };
  const std::vector<InputFile> twelve = archives(12);
  // Lists the first ten archives other than own, in order. For archive 0 these are m101.ztd to
  // m110.ztd and m111.ztd is the 1 more; for archive 11 they are m100.ztd to m109.ztd and m110.ztd
  // is left. The loop ends by the count of names, not of archives, so at least ten others must
  // exist.
  const auto others = [&](std::size_t own) {
    std::string list;
    for (std::size_t i = 0, named = 0; named < 10; ++i)
      if (i != own) list += (named++ == 0 ? "" : ", ") + name_of(i);
    return list + " and 1 more";
  };
  const std::string loads = "; the game loads only one of them\n";
  std::string long_out, long_err;
  std::vector<std::string> args = {"--format", "long"};
  for (std::size_t i = 0; i < twelve.size(); ++i) {
    args.push_back(name_of(i));
    // Seen from one of the first eleven archives, ten of the 11 others hold the same sound and the
    // last does not. Seen from the last, none does, and the text speaks of other bytes for each.
    const std::string roar_bytes = i + 1 < twelve.size()
                                       ? "with the same bytes (CRC-32 and size) in 10 of them"
                                       : "each with other bytes (CRC-32 or size)";
    // Two notes for each archive, the config's before the sound's as the members lie, and a totals
    // line that counts them as 2 notes. The blank line goes before every heading but the first.
    long_out += std::string(i == 0 ? "" : "\n") + "##### " + name_of(i) + " #####\n" +
                "lion.uca:1: note: lion.uca is also in 11 other archives, each with the same "
                "bytes (CRC-32 and size): " +
                others(i) + loads + "animals/lion/roar.wav:1: note: animals/lion/roar.wav is " +
                "also in 11 other archives, " + roar_bytes + ": " + others(i) + loads +
                long_totals("0 errors, 0 warnings, 0 efficiency messages, 2 notes",
                            twelve[i].content.size());
    long_err += verdict(name_of(i) + ": no problems found (1 config, 2 members)");
  }
  // The first two arguments, --format and long, are dropped, which leaves the same archives for
  // the default format.
  std::vector<std::string> report_args(args.begin() + 2, args.end());
  std::string report_out, report_err;
  for (std::size_t i = 0; i < twelve.size(); ++i) {
    report_out +=
        std::string(i == 0 ? "" : "\n") + "##### " + name_of(i) + " #####\n" + "=== lion.uca ===\n";
    // The line counts members and not the archives that share them: 2, although each is held by 11
    // others.
    report_err += "ztd-audit: note: 2 members are also in another archive of the run; --format "
                  "long lists them\n" +
                  verdict(name_of(i) + ": no problems found (1 config, 2 members)");
  }
  check_rows({
      {"long", args, twelve, long_out, 0, long_err},
      {"the report counts each shared member once", report_args, twelve, report_out, 0, report_err},
  });
  // Two notes of bounded length for each of 200 archives, in the format with the most words.
  std::vector<std::string> json_argv = {"ztd-audit", "--format", "json"};
  const std::vector<InputFile> many = archives(200);
  for (std::size_t i = 0; i < many.size(); ++i) json_argv.push_back(name_of(i));
  const ProgramResult json = run_program(ZTD_AUDIT_PATH, {json_argv, many});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // 200 archives may take 819200 bytes in all. If each note listed all of the 199 other archives,
  // the output would grow with the square of their number; with ten names a note stays short, and
  // 4096 bytes for an archive leave room for both.
  EXPECT_LT(json.out.size(), many.size() * 4096);
  // The last archive differs from the 199 others in its sound. The list of others begins with the
  // first two archives, which is enough to tell that it is in order.
  const std::string last_roar = "animals/lion/roar.wav is also in 199 other archives, each with "
                                "other bytes (CRC-32 or size): " +
                                name_of(0) + ", " + name_of(1);
  EXPECT_NE(json.out.find(last_roar), std::string::npos) << json.out.substr(0, 4096);
  // 199 others less the ten that are named are 189.
  EXPECT_NE(json.out.find("and 189 more; the game loads only one of them"), std::string::npos);
}

// The report names the members that only the archive's own findings tell, ten of a kind and
// then how many more, and ends with the verdict, whose command is written for the shell.
TEST(ZtdAudit, NamesWhatCanGoAndEndsWithTheVerdict) {
  // Twelve backups of 3 deflated bytes are the 36 bytes in the note. With 13 members the headers
  // and names outweigh the contents by far: the archive has 1535 bytes, shown as 1.5 KiB, of which
  // 36 are 2%.
  std::vector<Entry> backups = {{"lion.uca", "[Sounds]\n"}};
  std::string names;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "animals/lion/s" + std::to_string(i) + ".bak";
    backups.push_back({name, "x"});
    // Ten names are shown and the other two are counted. They appear in the order of the archive,
    // so s10.bak comes last and not behind s1.bak, as it would if they were sorted as text.
    if (i <= 10) names += "  " + name + " (an editor's backup)\n";
  }
  const InputFile litter = zip_file("litter.ztd", backups);
  // The blank in the name passes into the name of the offered copy, so both arguments of the
  // command in the verdict need quotes.
  const InputFile spaced =
      zip_file("my lion.ztd", {{"lion.uca", "[Sounds]\n"}, {"animals/lion/roar.wav", "x"}});
  // The command is meant to be pasted, so it is quoted for the shell of the system: double quotes
  // on Windows, single quotes elsewhere. Names without a blank are left bare, as litter.ztd shows.
  const std::string command =
      under_wine() ? "\"my lion-clean.ztd\" \"my lion.ztd\"" : "'my lion-clean.ztd' 'my lion.ztd'";
  check_rows({
      {"ten of a kind, then how many more",
       {"litter.ztd"},
       {litter},
       "=== lion.uca ===\n",
       0,
       unneeded("12 unneeded members, 36 bytes of 1.5 KiB (2%)") +
           "ztd-audit: note: litter, which no game reads:\n" + names + "  and 2 more\n" +
           verdict("litter.ztd: 12 efficiency messages; 12 members (36 bytes) can go: ztd-audit "
                   "--prune litter-clean.ztd litter.ztd")},
      {"a name that the shell would split",
       {"my lion.ztd"},
       {spaced},
       "=== lion.uca ===\n* Efficiency: animals/lion/roar.wav not in uca, so not needed.\n",
       0,
       unneeded("1 unneeded member, 3 bytes of " + std::to_string(spaced.content.size()) +
                " bytes (1%)") +
           verdict("my lion.ztd: 1 efficiency message; 1 member (3 bytes) can go: ztd-audit "
                   "--prune " +
                   command)},
  });
}

// Two configs of one animal, each naming a sound that the other does not: the report shows each
// config's own lines, as the two programs print them; every other format shows one verdict per
// member, so a sound that the other config names is a note that names that config, and only
// the sound that no config names is unneeded, counted once.
TEST(ZtdAudit, JudgesEachMemberOnceForAllTheConfigsOfTheArchive) {
  // snort and whistle are each named by one of the two configs, spare by neither. The config
  // tapir.ai looks in the same folder as tapir.uca, so each would call the other's sound unneeded
  // if it were asked alone.
  const InputFile tapir = zip_file("tapir.ztd", {{"tapir.uca", "[Sounds]\nsnort = snort\n"},
                                                 {"tapir.ai", "[Sounds]\nwhistle = whistle\n"},
                                                 {"animals/tapir/snort.wav", "x"},
                                                 {"animals/tapir/whistle.wav", "x"},
                                                 {"animals/tapir/spare.wav", "x"}});
  // Expected twice in the long format, once for each config, though the totals count the member
  // once as unneeded.
  const std::string spare =
      "animals/tapir/spare.wav:1: efficiency: animals/tapir/spare.wav not in uca, so not needed\n";
  // The report has two lines for each config and its verdict counts all 4 as printed. The long
  // format turns the two about needed sounds into notes, which leaves 2 efficiency messages. In
  // both the member that can go is spare.wav alone, with 3 bytes, so taking the offered copy
  // breaks neither config.
  check_rows({
      {"the report",
       {"tapir.ztd"},
       {tapir},
       "=== tapir.uca ===\n"
       "* Efficiency: animals/tapir/whistle.wav not in uca, so not needed.\n"
       "* Efficiency: animals/tapir/spare.wav not in uca, so not needed.\n"
       "\n=== tapir.ai ===\n"
       "* Efficiency: animals/tapir/snort.wav not in uca, so not needed.\n"
       "* Efficiency: animals/tapir/spare.wav not in uca, so not needed.\n",
       0,
       // The report's efficiency lines counted as it shows them, two of them about sounds that
       // the other config needs.
       unneeded("1 unneeded member, 3 bytes of " + std::to_string(tapir.content.size()) +
                " bytes (0%)") +
           verdict("tapir.ztd: 4 efficiency messages; 1 member (3 bytes) can go: ztd-audit "
                   "--prune tapir-clean.ztd tapir.ztd")},
      {"long",
       {"--format", "long", "tapir.ztd"},
       {tapir},
       "animals/tapir/whistle.wav:1: note: animals/tapir/whistle.wav: tapir.uca does not name "
       "it, but tapir.ai does, so the archive needs it\n" +
           spare +
           "animals/tapir/snort.wav:1: note: animals/tapir/snort.wav: tapir.ai does not name it, "
           "but tapir.uca does, so the archive needs it\n" +
           spare +
           "totals: 0 errors, 0 warnings, 2 efficiency messages, 2 notes; 1 unneeded member, 3 "
           "bytes of " +
           std::to_string(tapir.content.size()) + " bytes (0%)\n",
       0,
       verdict("tapir.ztd: 2 efficiency messages; 1 member (3 bytes) can go: ztd-audit --prune "
               "tapir-clean.ztd tapir.ztd")},
  });
  const ProgramResult json =
      run_program(ZTD_AUDIT_PATH, {{"ztd-audit", "--format", "json", "tapir.ztd"}, {tapir}});
  // Pieces of the document are enough here: the kind with its path, the config that needs each
  // sound, and the count of unneeded members. as_written turns the line feeds inside a piece into
  // CR LF under wine, where the output has them.
  for (const char* field :
       {"\"kind\": \"needed_by_archive\",\n          \"path\": \"animals/tapir/whistle.wav\"",
        "\"needed_by\": \"tapir.ai\"", "\"needed_by\": \"tapir.uca\"",
        "\"unneeded_members\": 1,\n    \"unneeded_bytes\": 3"})
    EXPECT_NE(json.out.find(as_written(field)), std::string::npos) << field << "\n" << json.out;
  // The counterpart: snort.wav must not also be listed as an unused file for the config that does
  // not name it.
  EXPECT_EQ(json.out.find(
                as_written("\"unused_file\",\n          \"path\": \"animals/tapir/snort.wav\"")),
            std::string::npos)
      << json.out;
}

TEST(ZtdAudit, HoldsNoMoreThanTheLimitsAllow) {
  // Three missing sounds are three findings, so a limit of 3 passes and a limit of 2 fails: the
  // limit is the last number allowed.
  const InputFile three = zip_file("three.ztd", {{"lion.uca", "[Sounds]\na = a\nb = b\nc = c\n"}});
  const std::string three_report = "=== lion.uca ===\n"
                                   "*** Warning: animals/lion/a.wav is not in ztd.\n"
                                   "*** Warning: animals/lion/b.wav is not in ztd.\n"
                                   "*** Warning: animals/lion/c.wav is not in ztd.\n";
  const std::string too_many =
      "ztd-audit: lion.uca: more than 2 findings to hold in memory; see --max-findings\n";
  // One config of this size fits into the 1 MiB that the rows allow, two come to 1228986 bytes and
  // exceed 1048576.
  const std::string big = config_of_size(600 * 1024);
  const std::string long_name(200 * 1024, 'n');
  // A missing sound's name of 200 KiB is held three times in its finding, which makes about 600
  // KiB for each sound and 1200 KiB for the two, above the limit of 1 MiB. The second name ends in
  // another letter, so the two are different files.
  const InputFile long_names = zip_file(
      "long.ztd", {{"lion.uca", "[Sounds]\na = " + long_name + "\nb = " + long_name + "b\n"}});
  std::string dir1_lines = "[animation]\n", values_out;
  const std::string ani = "animals/lion/m/walk/walk.ani";
  int line = 1;
  for (const char* value : {"first", "second", "third"}) {
    // Three values of half a MiB each are 1.5 MiB, more than the limit of 1 MiB that the row sets
    // for findings. The row still has to pass, as the findings do not hold copies of these values.
    const std::string long_value = value + std::string(512 * 1024, 'v');
    dir1_lines += "dir1 = " + long_value + "\n";
    values_out += "::error file=" + ani + ",line=" + std::to_string(++line) +
                  "::\".ani\" dir1 setting of " + long_value + " is not in ztd\n";
  }
  values_out += "::notice file=" + ani + ",title=note::" + ani +
                " is named by no config of the archive: it is not needed, unless a config "
                "outside the archive names it\n"
                "::notice file=" +
                ani +
                ",line=2,title=hint::the archive holds no .pal file at all, so every dir1 "
                "setting is reported missing: the palettes are missing, not the settings (and 2 "
                "more lines like it)\n";
  const InputFile values = zip_file("values.ztd", {{"lion.uca", "[Sounds]\n"}, {ani, dir1_lines}});
  // Passing a limit gives 65, and the message names the option that raises it. In github nothing
  // is printed for the config that was too much; in json the document breaks off behind the
  // opening bracket of the configs. The report format needs no list of findings, so 3 of them pass
  // a limit of 2. Configs on disk and in the archive share one budget: a.uca fits alone, and
  // b.uca, wherever it lies, is the one that exceeds it and is named.
  check_rows({
      {"as many findings as --max-findings",
       {"--max-findings", "3", "--format", "github", "three.ztd"},
       {three},
       "::warning file=lion.uca,line=2::animals/lion/a.wav is not in ztd\n"
       "::warning file=lion.uca,line=3::animals/lion/b.wav is not in ztd\n"
       "::warning file=lion.uca,line=4::animals/lion/c.wav is not in ztd\n"},
      {"more findings than --max-findings",
       {"--max-findings", "2", "--format", "github", "three.ztd"},
       {three},
       "",
       65,
       too_many},
      // The document stops where the config would have been.
      {"more findings than --max-findings, json",
       {"--max-findings", "2", "--format", "json", "three.ztd"},
       {three},
       "{\n  \"tool\": {\n    \"name\": \"ztd-audit\",\n    \"version\": \"" ZTD_VERSION
       "\"\n  },\n  \"schema\": 2,\n  \"archive\": \"three.ztd\",\n  \"configs\": [",
       65,
       too_many},
      {"the report holds no findings",
       {"--max-findings", "2", "three.ztd"},
       {three},
       three_report,
       0,
       verdict("three.ztd: 3 warnings")},
      // Each missing sound's name is held in its path, its line and its message: two of them
      // take more than 1 MiB.
      {"findings that take more than --max-findings-mib",
       {"--max-findings-mib", "1", "--format", "github", "long.ztd"},
       {long_names},
       "",
       65,
       "ztd-audit: lion.uca: findings that take more than 1 MiB to hold in memory; see "
       "--max-findings-mib\n"},
      // The palette audit's findings refer to the dir1 values where the run holds them.
      {"dir1 values that the run holds",
       {"--max-findings-mib", "1", "--format", "github", "values.ztd"},
       {values},
       values_out},
      {"two configs on disk",
       {"--max-configs-mib", "1", "three.ztd", "a.uca", "b.uca"},
       {three, {"a.uca", big}, {"b.uca", big}},
       "",
       65,
       "ztd-audit: b.uca: too large to hold in memory (the configs together hold more than "
       "1048576 bytes; see --max-configs-mib)\n"},
      {"two configs in the archive",
       {"--max-configs-mib", "1", "-j", "4", "big.ztd"},
       {zip_file("big.ztd", {{"a.uca", big}, {"b.uca", big}})},
       "",
       65,
       "ztd-audit: big.ztd: b.uca: too large to hold in memory (the configs together hold more "
       "than 1048576 bytes; see --max-configs-mib)\n"},
      {"a config on disk and one in the archive",
       {"--max-configs-mib", "1", "big.ztd", "a.uca", "b.uca"},
       {zip_file("big.ztd", {{"b.uca", big}}), {"a.uca", big}},
       "",
       65,
       "ztd-audit: big.ztd: b.uca: too large to hold in memory (the configs together hold more "
       "than 1048576 bytes; see --max-configs-mib)\n"},
  });
}

} // namespace
