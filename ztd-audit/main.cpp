// ztd-audit: audits a ztd archive, or a folder laid out as one, in one process. It reads every
// member once, runs the palette audit on the archive's records, runs the reference audit of each
// config with the palette audit's findings, judges every member by what the audits used, shows
// the findings, placed at their members and lines, in the format asked for (on standard output
// or into the file that -o names), and with --prune writes the archive without what it carries
// for nothing. Several archives are audited so one after the other, into one output, each as
// if it were the only one, with the members that they share noted; the run ends with the
// gravest of their codes. With --watch, one folder is audited again each time it changes, until
// Ctrl-C.
#include "common/atomic_file.h"
#include "common/output.h"
#include "common/terminal.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/archive.h"
#include "ztd-audit/cli/command_line.h"
#include "ztd-audit/cli/operands.h"
#include "ztd-audit/cli/targets.h"
#include "ztd-audit/outputs/kept_files.h"
#include "ztd-audit/outputs/kept_listings.h"
#include "ztd-audit/outputs/prune.h"
#include "ztd-audit/report/explanations.h"
#include "ztd-audit/run/archive_audit.h"
#include "ztd-audit/run/configs.h"
#include "ztd-audit/run/conflicts.h"
#include "ztd-audit/run/exit_codes.h"
#include "ztd-audit/run/judgment.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/read_ahead.h"
#include "ztd-audit/run/reporting.h"
#include "ztd-audit/run/run_stages.h"
#include "ztd-audit/run/suppressions.h"
#include "ztd-audit/run/watching.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace ztd_audit;

// Says on standard error what went wrong, in one line: names come from the archive and the
// command line, so their control characters are shown as ^X, on a terminal or not, and a line
// feed in a name cannot start a line of its own (which a log or a CI runner would take for the
// program's). Written without memory, as memory may have run out.
void complain(const std::string& message) {
  common::write_shown_line(stderr, {"ztd-audit: ", message});
}

// Ends the run when a step could not go on. A problem without a message has been told already.
void end_on(const Problem& problem) {
  if (!problem.failed()) return;
  if (!problem.message.empty()) complain(problem.message);
  std::exit(problem.code);
}

// The file that -o names, while it is written; none for standard output.
common::AtomicFile g_output_file;
bool g_to_file = false;

// The threads that read a run of several archives ahead of their reports, while they run.
ReadAhead* g_read_ahead = nullptr;

// Ends those threads before the run ends: nothing more is read.
void stop_reading() {
  if (g_read_ahead == nullptr) return;
  stop_read_ahead(*g_read_ahead);
  g_read_ahead = nullptr;
}

// Ends the run once the output has begun. Standard output is flushed first; the file that -o
// names takes its place only at an end that gives the whole output (findings, or a CONFIG not
// audited, included), and stays as it was otherwise. `output_code` is the code of what went
// into the output: an archive that could not be read before its report began takes nothing
// from it.
[[noreturn]] void end_output(common::Output& out, int code, int output_code) {
  stop_reading();
  if (!g_to_file) common::end_run(out, code);
  common::flush_output(out);
  const bool whole = output_code == k_exit_ok || output_code == k_exit_findings ||
                     output_code == k_exit_no_input || output_code == k_exit_output_lost;
  if (!whole) {
    common::abandon_atomic_file(g_output_file);
    std::exit(code);
  }
  std::string problem;
  if (!common::commit_atomic_file(g_output_file, problem)) {
    complain(problem);
    std::exit(k_exit_cannot_keep);
  }
  std::exit(code);
}

// The same when a step could not go on: what the output holds goes out first. A problem
// without a message has been told already. `earlier` is the graver code of the archives
// audited before.
void end_output_on(common::Output& out, const Problem& problem, int earlier) {
  if (!problem.failed()) return;
  common::flush_output(out);
  if (!problem.message.empty()) complain(problem.message);
  end_output(out, graver_code(earlier, problem.code), problem.code);
}

// Refuses an -o FILE that is a folder or an archive, before anything is read; check_targets
// refuses the rest of what would write over an input or another output.
Problem check_output_target(const Options& options) {
  if (options.output_file.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path out = common::path_of_utf8(options.output_file);
  const fs::file_status status = fs::status(out, error);
  if (fs::is_directory(status))
    return {k_exit_usage, "-o: " + options.output_file + " is a folder; name the file to write"};
  const bool exists = fs::exists(status);
  for (const std::string& archive : options.archives)
    if (exists && fs::equivalent(out, common::path_of_utf8(archive), error))
      return {k_exit_usage,
              "-o: " + options.output_file + " is the archive itself; name another file"};
  return {};
}

// Where the findings go: standard output, a temporary beside the file that -o names, or what
// -o names itself when that is no regular file to replace (a device, a FIFO, a descriptor).
Problem open_output(const Options& options, common::Output& out) {
  if (options.output_file.empty()) {
    common::output_to_file(out, stdout, k_exit_output_lost, "ztd-audit: ");
    return {};
  }
  return guarded([&]() -> Problem {
    std::string problem;
    if (!common::open_output_file(g_output_file, options.output_file, problem))
      return {k_exit_cannot_keep, problem};
    g_to_file = true;
    common::output_to_atomic_file(out, g_output_file, k_exit_output_lost, "ztd-audit: ");
    return {};
  });
}

// The command line; a code to end with at once, or -1 to run.
int read_options(int argc, char** argv, Options& options) {
  std::string problem;
  CommandLineResult result = CommandLineResult::OutOfMemory;
  try {
    const std::vector<std::string> arguments = common::utf8_arguments(argc, argv);
    std::vector<const char*> texts;
    for (const std::string& argument : arguments) texts.push_back(argument.c_str());
    result = read_command_line(static_cast<int>(texts.size()), texts.data(), options, problem);
  } catch (const std::bad_alloc&) {
  }
  switch (result) {
  case CommandLineResult::Help:
    std::fputs(usage_text().c_str(), stdout);
    return std::fflush(stdout) == 0 ? k_exit_ok : k_exit_output_lost;
  case CommandLineResult::Version:
    std::printf("ztd-audit %s\n", ZTD_VERSION);
    return std::fflush(stdout) == 0 ? k_exit_ok : k_exit_output_lost;
  case CommandLineResult::Explain:
    std::fputs((options.explain.empty() ? kinds_text() : explanation_text(options.explain)).c_str(),
               stdout);
    return std::fflush(stdout) == 0 ? k_exit_ok : k_exit_output_lost;
  case CommandLineResult::UnknownKind:
    common::write_shown_line(stderr, {"ztd-audit: ", problem, "; see ztd-audit --explain"});
    return k_exit_usage;
  case CommandLineResult::Usage:
    // With no argument at all, as when the program is double-clicked, what it is for and how
    // to start it, in place of a usage text whose top would scroll out of the window.
    if (argc <= 1) {
      std::fputs(start_text(), stderr);
    } else {
      common::write_shown_line(stderr, {"ztd-audit: ", problem, "; see ztd-audit --help"});
    }
    return k_exit_usage;
  case CommandLineResult::OutOfMemory:
    complain("out of memory");
    return k_exit_no_memory;
  case CommandLineResult::Run:
    break;
  }
  return -1;
}

// -k: the listings, the saved palette audit and each config, as the by-hand commands read them.
Problem keep_files(const std::string& folder, const Run& run) {
  if (folder.empty()) return {};
  return guarded([&]() -> Problem {
    const Listings listings = make_listings(run.archive.members, run.listed, run.pass);
    std::vector<KeptConfig> kept;
    for (const Config& config : run.choice.configs)
      kept.push_back({config.heading, config.content});
    std::string problem;
    if (!write_kept_files(folder, listings, saved_text(run.saved), kept, problem))
      return {k_exit_cannot_keep, problem};
    return {};
  });
}

// The output, opened and started for the first archive that gets as far as its report, and its
// writer.
struct RunOutput {
  common::Output out;
  std::unique_ptr<Writer> writer;
  Writers writers;
  bool opened = false;
};

Problem open_run_output(const Options& options, RunOutput& output) {
  if (output.opened) return {};
  const Problem made = guarded([&]() -> Problem {
    // A file that -o names is no terminal.
    WriterSettings settings = options.writer;
    settings.terminal = options.output_file.empty() && common::is_terminal(stdout);
    const char* no_colour = std::getenv("NO_COLOR");
    settings.no_colour = no_colour != nullptr && *no_colour != '\0';
    settings.several = options.archives.size() > 1;
    output.writer = make_writer(settings, output.out);
    output.writers = {output.writer.get()};
    return {};
  });
  if (made.failed()) return made;
  if (output.writer->style().colour) common::allow_colour(stdout);
  const Problem problem = open_output(options, output.out);
  if (problem.failed()) return problem;
  output.opened = true;
  const Problem started = start_output(output.writers);
  // The file that -o names stays as it was.
  if (started.failed() && g_to_file) common::abandon_atomic_file(g_output_file);
  return started;
}

// Says which version control folders the listing of the folder at `path` left out, if any.
Problem tell_skipped_folders(const std::string& path, const Archive& archive) {
  return guarded([&]() -> Problem {
    const std::string message = skipped_folders_message(path, archive);
    if (!message.empty()) complain(message);
    return {};
  });
}

// --prune: the cleaned copy, unless the layout has no single repair; the report is whole all
// the same, and the refusal is told after it.
class PruneStep final : public CopyStep {
public:
  PruneStep(const PruneSettings& settings, const Run& run, const Judgment& judgment)
      : settings_(settings), run_(run), judgment_(judgment),
        refused(refuse_copy(settings, judgment)) {}

  Problem write(Pruned& pruned) override {
    if (refused.failed()) return {};
    return prune_archive(settings_, run_, judgment_, pruned);
  }

private:
  const PruneSettings& settings_;
  const Run& run_;
  const Judgment& judgment_;

public:
  const Problem refused;
};

// How an archive's audit ended: its code, and whether its report went into the output.
struct Audited {
  int code = k_exit_ok;
  bool reported = false;
  int output_code = k_exit_ok; // of what went into the output, when it was reported
};

// Chooses the configs of the opened archive `path` and reads it on `threads` threads; says
// nothing, so that it can run ahead of the archives before it.
Problem read_opened(const Options& options, const std::string& path, unsigned threads, Run& run) {
  Problem problem =
      choose_configs(path, options.configs, options.read, run.archive.members, run.choice);
  if (problem.failed()) return problem;
  ReadSettings read = options.read;
  read.jobs = threads;
  return read_archive(read, path, run);
}

// Audits the archive of `run`, read already (or not, as `read` says), into the run's output. A
// step that fails before its report begins only ends this archive's audit; one that fails after
// it ends the run, with `earlier` the graver code of the archives before.
Audited audit_read(const Options& options, const Problem& read, Run& run, const Shares& shares,
                   RunSuppressions& suppressions, RunOutput& output, int earlier) {
  std::unique_ptr<Suppressor> suppressor;
  Problem problem = read;
  if (!problem.failed())
    problem = make_suppressor(options.read.line_limit, run, suppressions, suppressor);
  if (problem.failed()) {
    complain(problem.message);
    return {problem.code, false};
  }
  // An unknown config is reported once the archive is known to be sound; the others are still
  // audited.
  for (const std::string& message : run.choice.unknown) complain(message);

  // The output is opened for the first archive that gets this far.
  if (const Problem unopened = open_run_output(options, output); unopened.failed()) {
    complain(unopened.message);
    stop_reading();
    std::exit(graver_code(earlier, unopened.code));
  }
  common::Output& out = output.out;
  end_output_on(out, audit_palettes(run, output.writers), earlier);
  Judgment judgment;
  end_output_on(out, judge_archive(run, judgment), earlier);
  end_output_on(out, keep_files(options.keep_folder, run), earlier);
  PruneStep prune(options.prune, run, judgment);
  int code = k_exit_ok;
  end_output_on(out,
                report_archive(options.audit, run, judgment, shares, output.writers,
                               options.prune.out.empty() ? nullptr : &prune, code, nullptr,
                               suppressor.get()),
                earlier);
  // A CONFIG that was not audited is told by its code, unless memory ran out.
  const bool unknown = !run.choice.unknown.empty() && code != k_exit_no_memory;
  const int output_code = unknown ? k_exit_no_input : code;
  if (!prune.refused.failed() || code == k_exit_no_memory) return {output_code, true, output_code};
  complain(prune.refused.message);
  return {graver_code(output_code, prune.refused.code), true, output_code};
}

// Opens the archive `path`: an operand that is no archive but a part of a mod is refused as one
// that cannot be opened.
Problem open_operand(const std::string& path, Archive& archive) {
  return guarded([&] {
    Problem problem = check_archive_operand(path);
    if (!problem.failed()) problem = open_archive_at(path, archive);
    return problem;
  });
}

// A run of one archive: opened, read and reported on the run's own thread.
int audit_one(const Options& options, RunSuppressions& suppressions, RunOutput& output) {
  const std::string& path = options.archives.front();
  Audited audited;
  {
    // What the run holds of the archive goes before the output's end is written.
    Run run;
    Problem problem = open_operand(path, run.archive);
    if (!problem.failed()) problem = tell_skipped_folders(path, run.archive);
    if (!problem.failed())
      problem =
          guarded([&] { return read_opened(options, path, thread_count(options.read), run); });
    audited = audit_read(options, problem, run, {}, suppressions, output, k_exit_ok);
  }
  if (!output.opened) return audited.code;
  const int output_code = audited.reported ? audited.output_code : k_exit_ok;
  if (output_code == k_exit_output_lost || output_code == k_exit_no_memory)
    end_output(output.out, audited.code, output_code);
  const int end = end_output_of_reports(output.writers);
  end_output(output.out, graver_code(audited.code, end), graver_code(output_code, end));
}

// An archive of a run of several, as the threads leave it for its turn.
struct Prepared {
  Problem opened; // of opening it
  Problem read;   // of choosing its configs and reading it
  Run run;
};

// An archive whose members hold this many bytes or more is read alone, on every thread of the
// run; a smaller one on one thread, beside others.
constexpr std::uint64_t k_alone_bytes = std::uint64_t{16} << 20;

// What the run's threads do to each archive: open it, then read it ahead of its report.
class PrepareSteps final : public ReadAheadSteps {
public:
  PrepareSteps(const Options& options, std::vector<Prepared>& prepared)
      : options_(options), prepared_(prepared) {}

  bool open(std::size_t archive) override {
    Prepared& at = prepared_[archive];
    at.opened = open_operand(options_.archives[archive], at.run.archive);
    if (at.opened.failed()) return false;
    std::uint64_t bytes = 0;
    for (const Member& member : at.run.archive.members) bytes += member.uncompressed_size;
    return bytes >= k_alone_bytes;
  }

  void read(std::size_t archive, unsigned threads) override {
    Prepared& at = prepared_[archive];
    if (at.opened.failed()) return;
    at.read =
        guarded([&] { return read_opened(options_, options_.archives[archive], threads, at.run); });
  }

private:
  const Options& options_;
  std::vector<Prepared>& prepared_;
};

// The paths that the sound archives share, with each archive's conflicts at its place on the
// command line; none for fewer than two sound archives.
Problem find_shared(const std::vector<Prepared>& prepared, SharedPaths& shared) {
  return guarded([&] {
    std::vector<const Archive*> sound;
    for (const Prepared& at : prepared)
      if (!at.opened.failed()) sound.push_back(&at.run.archive);
    if (sound.size() < 2) return Problem{};
    shared = find_conflicts(sound);
    std::vector<std::vector<MemberConflict>> placed(prepared.size());
    for (std::size_t i = 0, next = 0; i < prepared.size(); ++i)
      if (!prepared[i].opened.failed()) placed[i] = std::move(shared.conflicts[next++]);
    shared.conflicts = std::move(placed);
    return Problem{};
  });
}

// A run of several archives: the run's threads open them all and read them ahead, while this
// thread finds the members that they share and then reports each in its turn, in their order,
// each as if it were the only one.
int audit_several(const Options& options, RunSuppressions& suppressions, RunOutput& output) {
  const std::size_t count = options.archives.size();
  std::vector<Prepared> prepared;
  end_on(guarded([&] {
    prepared.resize(count);
    return Problem{};
  }));
  PrepareSteps steps(options, prepared);
  ReadAhead ahead;
  const unsigned threads = thread_count(options.read);
  start_read_ahead(ahead, steps, count, threads, std::size_t{2} * threads);
  g_read_ahead = &ahead;
  wait_until_opened(ahead);
  SharedPaths shared;
  if (const Problem problem = find_shared(prepared, shared); problem.failed()) {
    stop_reading();
    end_on(problem);
  }

  int code = k_exit_ok, output_code = k_exit_ok;
  // Output that was lost, or memory that ran out in a report, ends the run there.
  const auto ended = [&] {
    return output_code == k_exit_output_lost || output_code == k_exit_no_memory;
  };
  for (std::size_t i = 0; i < count && !ended(); ++i) {
    wait_until_read(ahead, i);
    Prepared& at = prepared[i];
    const std::string& path = options.archives[i];
    const bool sharing = !shared.conflicts.empty();
    const Shares shares{sharing ? &shared.conflicts[i] : nullptr, sharing ? &shared : nullptr};
    Problem read = at.opened;
    if (!read.failed()) read = tell_skipped_folders(path, at.run.archive);
    if (!read.failed()) read = at.read;
    const Audited audited = audit_read(options, read, at.run, shares, suppressions, output, code);
    code = graver_code(code, audited.code);
    if (audited.reported) output_code = graver_code(output_code, audited.output_code);
    at.run = Run{};
    tell_reported(ahead);
  }
  stop_reading();
  if (!output.opened) return code;
  // The output's end (a page's, a SARIF log's) would make a report cut short look whole.
  if (!ended()) {
    const int end = end_output_of_reports(output.writers);
    code = graver_code(code, end);
    output_code = graver_code(output_code, end);
  }
  end_output(output.out, code, output_code);
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that stops early, as `head` does, ends the run quietly, once the temporaries that
  // the handler below removes are gone.
  std::signal(SIGPIPE, SIG_DFL);
#endif
  // An interrupted run, by any signal whose default ends it, leaves no half-written file behind.
  common::remove_temporaries_on_signals();
  // A console window that opened for this run alone stays until Enter, however the run ends.
  common::pause_at_exit_when_alone();
  Options options;
  if (const int code = read_options(argc, argv, options); code >= 0) return code;

  // --watch: the folder, audited again whenever it changes, until Ctrl-C.
  if (options.watch) {
    end_on(check_watch_operand(options.archive));
    end_on(watch_folder({options.archive, options.writer, options.read, options.audit}));
    return k_exit_ok;
  }

  end_on(choose_archives(options));
  end_on(check_prune_target(options.prune, options.archive));
  end_on(check_output_target(options));
  end_on(check_targets(options));
  static RunSuppressions suppressions;
  end_on(read_run_suppressions(options.suppress, options.read.line_limit, suppressions));
  static RunOutput output;
  return options.archives.size() == 1 ? audit_one(options, suppressions, output)
                                      : audit_several(options, suppressions, output);
}
