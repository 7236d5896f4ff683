// Memory that runs out: every allocation of a small run is made to fail in turn, and a large
// listing meets a real address-space limit. The program must end with one memory message and its
// code, after a prefix of its normal output, and never crash.
#include "tests/program_runner.h"

#include "ztd-audit/archive/test_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each text keeps its line feed because the checks below compare it, byte for byte, with the very
// end of a program's output.
const std::string k_list_message = "Space could not be allocated for file list.\n";
const std::string k_name_message = "Space could not be allocated for file name.\n";

// The fixed part is 48 characters wide, so the checksum fills columns 48 to 55 and the path starts
// at column 58. Those are the columns where the oracle reads them, and changing the spacing would
// make the lines something other than entries.
std::string txt_line(const std::string& crc, const std::string& path) {
  return "       6  Stored        6   0% 2026-12-18 12:16 " + crc + "  " + path + "\n";
}

// A run that allocates in every stage: entries and names, indexes, a line longer than one read
// block, directories and candidate paths.
const std::string k_long = "animals/lion/" + std::string(300000, 'l') + ".wav";
// Both txt lines carry one checksum, which makes the second a duplicate of the first. In the
// config, walk and roar resolve to paths that media lists, while meow resolves to
// animals/lion/meow.wav, which it lacks. The meow line stands after the 300000-character one, so
// it is met only if reading goes on past the long line.
const std::vector<InputFile> k_refaudit_files = {
    {"media", "animals/lion/roar.wav\nanimals/lion/walk/walk.ani\n" + k_long + "\n"},
    {"txt",
     txt_line("1a2b3c4d", "animals/lion/a.txt") + txt_line("1a2b3c4d", "animals/lion/b.txt")},
    {"saved",
     "***** Error: x is not in ztd.\nanimals/lion/a.pal\n" + std::string(300000, 's') + "\n"},
    {"lion.uca",
     "[AnimPath]\nm = animals/lion\n[Animations]\nwalk = walk\n[Sounds]\nroar = roar\n" +
         std::string(300000, ';') + "\nmeow = meow\n"},
};
// The value lion matches the palettes under animals/lion, and gone matches none. In pals, a.pal is
// listed, and gone.pal and the long name are not, while b.pal and c.pal stay unused, so found,
// missing and unused names all occur.
const std::vector<InputFile> k_tintaudit_files = {
    {"pal", "animals/lion/a.pal\nanimals/lion/b.pal\nanimals/tiger/c.pal\n" + k_long + "\n"},
    {"dir1", "dir1 = lion\ndir1 = gone\n" + std::string(300000, ' ') + "\n"},
    {"pals", "animals/lion/a.pal\nanimals/lion/gone.pal\n" + std::string(300000, 'p') + ".pal\n"},
};

// Runs the program once with no allocation chosen to fail and reads back the number that its exit
// handler wrote. A count file that was never written leaves the result at 0, which the callers'
// lower bounds on the count then report.
long count_allocations(const std::string& program, const std::vector<std::string>& argv,
                       const std::vector<InputFile>& files) {
  // Tests may run side by side: each count has a file of its own.
  const std::string count_file =
      ::testing::TempDir() + "allocation-count-" + std::to_string(getpid()) + "-" + argv.front();
  // No ZTD_FAIL_ALLOCATION is passed, so the number to fail is 0, and the count, which is 1 at the
  // first allocation, never equals it.
  const ProgramResult result = run_program(
      program, {argv, files, StdoutTarget::File, {"ZTD_ALLOCATION_COUNT=" + count_file}});
  EXPECT_EQ(result.exit_code, 0);
  long count = 0;
  std::ifstream(count_file) >> count;
  std::remove(count_file.c_str());
  return count;
}

// Fails each allocation in turn and checks how the run ends; returns the exit codes seen.
std::set<int> sweep(const std::string& program, const std::vector<std::string>& argv,
                    const std::vector<InputFile>& files,
                    const std::map<int, std::string>& messages) {
  // This undisturbed run is the reference: each later output must equal it or, up to the memory
  // message, be a start of it.
  const ProgramResult normal = run_program(program, {argv, files});
  EXPECT_EQ(normal.exit_code, 0);
  const long allocations = count_allocations(program, argv, files);
  // A count of 0 would shrink the loop to a single run that proves nothing, so a minimum is
  // required first.
  EXPECT_GT(allocations, 5);
  std::set<int> codes;
  // The loop goes one past the last allocation: with 40 allocations, n = 41 fails none of them.
  // That last run should end normally, which is why the callers expect 0 among the codes.
  for (long n = 1; n <= allocations + 1; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations));
    const ProgramResult result = run_program(
        program, {argv, files, StdoutTarget::File, {"ZTD_FAIL_ALLOCATION=" + std::to_string(n)}});
    codes.insert(result.exit_code);
    // These two programs report lack of memory on standard output, so standard error has to stay
    // empty for each n.
    EXPECT_EQ(result.err, "");
    if (result.exit_code == 0) {
      // A run may end with code 0 only when its output is complete. A failure that was swallowed
      // and cost some lines would show here.
      EXPECT_EQ(result.out, normal.out);
      continue;
    }
    const auto message = messages.find(result.exit_code);
    if (message == messages.end()) {
      ADD_FAILURE() << "exit code " << result.exit_code << " with output:\n" << result.out;
      continue;
    }
    const std::string& text = message->second;
    // This check must come before the subtraction below: the sizes are unsigned, and an output
    // shorter than the message would wrap round to a huge offset.
    if (result.out.size() < text.size()) {
      ADD_FAILURE() << "no memory message in:\n" << result.out;
      continue;
    }
    // The number of bytes ahead of the message. The list message has 44 bytes, so an output of 100
    // bytes leaves 56, and those must equal the first 56 of the normal output.
    const std::size_t before = result.out.size() - text.size();
    EXPECT_EQ(result.out.substr(before), text) << "the message ends the output";
    // When the normal output is shorter than this many bytes, compare cuts its range to what there
    // is and the result is not 0, so extra output before the message fails too.
    EXPECT_EQ(normal.out.compare(0, before, result.out, 0, before), 0)
        << "what came before the message is the normal output's start";
  }
  return codes;
}

TEST(FaultInjection, RefauditEndsWithAMemoryMessageWheneverAnAllocationFails) {
  // Codes 2 and 5 share one text, as do 3 and 6, so the code alone tells such ends apart. The map
  // ties each code to the text it must come with.
  const std::set<int> codes = sweep(
      REFAUDIT_FAULT_PATH, {"refaudit", "media", "txt", "saved", "lion.uca"}, k_refaudit_files,
      {{2, k_list_message}, {3, k_name_message}, {5, k_list_message}, {6, k_name_message}});
  // The sets must be equal, not merely overlap: each of the four memory exits has to be reached by
  // some n. A change that makes one of them unreachable fails here even if each single run ends
  // well.
  EXPECT_EQ(codes, (std::set<int>{0, 2, 3, 5, 6}));
}

TEST(FaultInjection, TintauditEndsWithAMemoryMessageWheneverAnAllocationFails) {
  // Only codes 2 and 3 are in this map, so an end with 5 or 6 would be reported as an unexpected
  // exit code.
  const std::set<int> codes = sweep(TINTAUDIT_FAULT_PATH, {"tintaudit", "pal", "dir1", "pals"},
                                    k_tintaudit_files, {{2, k_list_message}, {3, k_name_message}});
  EXPECT_EQ(codes, (std::set<int>{0, 2, 3}));
}

// Binary mode keeps the archive's bytes unchanged on platforms that translate line ends. A file
// that cannot be opened gives an empty string, not an error.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sweep of ztd-audit's allocations: the options of its run, and whether memory, once it has
// run out, stays used up (every later allocation fails too).
struct ZtdAuditSweep {
  // Also the suffix of the generated test's name, so it must be unique in the list below and hold
  // only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> options;
  // False fails a single allocation and lets the later ones succeed. True leaves the program no
  // memory even while it reports the failure and cleans up.
  bool later_fail_too = false;
};

// GoogleTest finds this function through the parameter's namespace and prints the sweep by its
// name; without it, the struct would appear as raw bytes.
void PrintTo(const ZtdAuditSweep& sweep, std::ostream* out) {
  *out << sweep.name;
}

class ZtdAuditFaultInjection : public ::testing::TestWithParam<ZtdAuditSweep> {};

// ztd-audit ends with code 71 and one "ztd-audit:" line on standard error whenever an
// allocation fails, its own through operator new included, in every format and with -o: after
// a start of its normal output, or of the report with its core's memory message where the
// report would have been; with -o, the file is not written and no temporary is left.
TEST_P(ZtdAuditFaultInjection, EndsWithCode71AndOneLineOnStandardError) {
  const ZtdAuditSweep& param = GetParam();
  std::vector<std::string> argv = {"ztd-audit"};
  argv.insert(argv.end(), param.options.begin(), param.options.end());
  argv.push_back("emberoo.ztd");
  // Both flags are read from the assembled arguments, so a new entry in the list of sweeps needs
  // no further setting to get the right checks.
  const bool to_file = std::find(argv.begin(), argv.end(), "-o") != argv.end();
  const bool report = std::find(argv.begin(), argv.end(), "report") != argv.end();
  const std::vector<InputFile> files = {{"emberoo.ztd", file_bytes(SAMPLE_ARCHIVE)}};
  // Picks the text to compare: standard output, or the content of findings.out when -o is given.
  // The marker for an absent file keeps that case distinct from a file that is empty.
  const auto output_of = [&](const ProgramResult& result) {
    if (!to_file) return result.out;
    for (const InputFile& file : result.files)
      if (file.name == "findings.out") return file.content;
    return std::string("(no findings.out)");
  };
  const ProgramResult normal = run_program(ZTD_AUDIT_FAULT_PATH, {argv, files});
  ASSERT_EQ(normal.exit_code, 0);
  const std::string normal_out = output_of(normal);
  const long allocations = count_allocations(ZTD_AUDIT_FAULT_PATH, argv, files);
  EXPECT_GT(allocations, 100);
  // Slot 0 is rewritten for each n in the loop, and the optional second entry stays as it is. Keep
  // the chosen allocation first if more variables are added.
  std::vector<std::string> environment = {"ZTD_FAIL_ALLOCATION="};
  // The allocation code tests only whether this variable exists, so its value does not matter;
  // leaving it out is what turns the mode off.
  if (param.later_fail_too) environment.push_back("ZTD_FAIL_LATER_ALLOCATIONS=1");
  std::set<std::string> messages;
  for (long n = 1; n <= allocations + 1; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations));
    environment[0] = "ZTD_FAIL_ALLOCATION=" + std::to_string(n);
    const ProgramResult result =
        run_program(ZTD_AUDIT_FAULT_PATH, {argv, files, StdoutTarget::File, environment});
    // Besides the run past the last allocation, this accepts one that managed without the memory
    // it was refused, provided that both of its streams match the normal run.
    if (result.exit_code == 0) {
      EXPECT_EQ(output_of(result), normal_out);
      EXPECT_EQ(result.err, normal.err);
      continue;
    }
    // ASSERT ends the whole sweep at the first wrong code, where EXPECT would repeat the same
    // failure for hundreds of values of n.
    ASSERT_EQ(result.exit_code, 71) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Searching backwards from position 0 can match only at position 0, so this tests that the
    // line starts with the prefix.
    EXPECT_EQ(result.err.rfind("ztd-audit: ", 0), 0u) << result.err;
    messages.insert(result.err);
    if (to_file) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.files.size(), 1u) << "no file but the archive, no temporary";
      continue;
    }
    // Only the report format may end in a core's memory message, which is cut off before the
    // comparison. In the other formats such a text stays in place and fails the check, since it is
    // no part of their normal output.
    std::string out = result.out;
    for (const std::string& text : {k_list_message, k_name_message})
      if (report && out.size() >= text.size() &&
          out.compare(out.size() - text.size(), text.size(), text) == 0)
        out.resize(out.size() - text.size());
    EXPECT_EQ(normal_out.compare(0, out.size(), out), 0) << "a start of the normal output:\n"
                                                         << out;
  }
  // The set holds the distinct error lines of the whole sweep, so a program that reported each
  // failure with one catch-all text would not pass.
  EXPECT_GE(messages.size(), 2u) << "memory runs out in the cores and in ztd-audit's own code";
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, ZtdAuditFaultInjection,
    ::testing::Values(ZtdAuditSweep{"Report", {"--format", "report"}},
                      ZtdAuditSweep{"ReportToAFile", {"--format", "report", "-o", "findings.out"}},
                      ZtdAuditSweep{"Long", {"--format", "long"}},
                      ZtdAuditSweep{"LongToAFile", {"--format", "long", "-o", "findings.out"}},
                      ZtdAuditSweep{"JsonOnTwoThreads", {"--format", "json", "-j", "2"}},
                      ZtdAuditSweep{"JsonToAFile", {"--format", "json", "-o", "findings.out"}},
                      ZtdAuditSweep{"Github", {"--format", "github"}},
                      ZtdAuditSweep{"GithubToAFile", {"--format", "github", "-o", "findings.out"}},
                      ZtdAuditSweep{"Sarif", {"--format", "sarif"}},
                      ZtdAuditSweep{"SarifToAFile", {"--format", "sarif", "-o", "findings.out"}},
                      ZtdAuditSweep{"CodeQuality", {"--format", "codequality"}},
                      ZtdAuditSweep{"CodeQualityToAFile",
                                    {"--format", "codequality", "-o", "findings.out"}},
                      ZtdAuditSweep{"Html", {"--format", "html"}},
                      ZtdAuditSweep{"HtmlToAFile", {"--format", "html", "-o", "findings.out"}},
                      ZtdAuditSweep{"ReportWithMemoryUsedUp", {"--format", "report"}, true},
                      ZtdAuditSweep{"JsonToAFileWithMemoryUsedUp",
                                    {"--format", "json", "-o", "findings.out"},
                                    true}),
    [](const ::testing::TestParamInfo<ZtdAuditSweep>& info) { return info.param.name; });

// Here the ordinary programs run, without the counting allocator's variables, and what makes an
// allocation fail is the limit on address space.
TEST(FaultInjection, AnAddressSpaceLimitEndsTheRunWithAMemoryMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  if (under_valgrind()) GTEST_SKIP() << "valgrind needs more address space than the limit allows";
  // Each listing has 1.5 million distinct names: about 44 MB of text for media and 41 MB for pal.
  // Holding the names and their indexes should then exceed the limit.
  std::string media, pal;
  for (int i = 0; i < 1500000; ++i) {
    media += "animals/lion/sound" + std::to_string(i) + ".wav\n";
    pal += "animals/lion/d" + std::to_string(i) + "/p.pal\n";
  }
  // 96 MiB, or 100,663,296 bytes.
  const long long limit = 96ll << 20;
  const ProgramResult ref =
      run_program(REFAUDIT_PATH, {{"refaudit", "media", "txt", "saved", "lion.uca"},
                                  {{"media", media}, {"txt", ""}, {"saved", ""}, {"lion.uca", ""}},
                                  StdoutTarget::File,
                                  {},
                                  limit});
  // Which allocation meets the limit first depends on the allocator, so either pair of code and
  // message is accepted. The whole output must equal the message, since nothing is due before the
  // listing has been read.
  EXPECT_TRUE((ref.exit_code == 2 && ref.out == k_list_message) ||
              (ref.exit_code == 3 && ref.out == k_name_message))
      << "exit " << ref.exit_code << ": " << ref.out.substr(0, 200);
  const ProgramResult tint =
      run_program(TINTAUDIT_PATH, {{"tintaudit", "pal", "dir1", "pals"},
                                   {{"pal", pal}, {"dir1", ""}, {"pals", ""}},
                                   StdoutTarget::File,
                                   {},
                                   limit});
  EXPECT_TRUE((tint.exit_code == 2 && tint.out == k_list_message) ||
              (tint.exit_code == 3 && tint.out == k_name_message))
      << "exit " << tint.exit_code << ": " << tint.out.substr(0, 200);

  // ztd-audit asked to hold a config of 300 MB in 128 MiB of address space, on 64 threads whose
  // stacks do not all fit either: fewer threads, then the one message of memory.
  const std::string zip = ztd_audit::test_archive::build_zip(
      {ztd_audit::test_archive::deflated_member("lion.uca", std::string(300 << 20, ' '), 1)});
  // Both options allow 1024 MiB, well above the 300 MiB member, so that lack of memory and not a
  // configured maximum ends the run. The member is all spaces and deflates to a small archive,
  // while its unpacked 314,572,800 bytes cannot fit in the 134,217,728 allowed.
  const ProgramResult audit = run_program(
      ZTD_AUDIT_PATH,
      {{"ztd-audit", "-j", "64", "--max-line-mib", "1024", "--max-configs-mib", "1024", "big.ztd"},
       {{"big.ztd", zip}},
       StdoutTarget::File,
       {},
       128ll << 20});
  EXPECT_EQ(audit.exit_code, 71);
  EXPECT_EQ(audit.out, "");
  EXPECT_EQ(audit.err, "ztd-audit: out of memory\n");
#endif
}

} // namespace
