#include "ztd-audit/run/watching.h"

#include "common/compact_json.h"
#include "common/folder_snapshot.h"
#include "common/interrupt.h"
#include "common/terminal.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/folder_reader.h"
#include "ztd-audit/run/judgment.h"
#include "ztd-audit/run/reporting.h"
#include "ztd-audit/run/run_stages.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace ztd_audit {
namespace {

using Clock = std::chrono::steady_clock;

// One audit of the folder, as it will be shown.
struct Round {
  std::string report;                // what the format wrote
  SideNotes notes;                   // what it says on standard error, and the verdict
  std::vector<std::string> messages; // the round's own, on standard error after it
};

// Whether a problem of a round ends the watch rather than the round.
bool ends_watch(const Problem& problem) {
  return problem.code == k_exit_no_memory || problem.code == k_exit_output_lost;
}

// Audits the folder once into `round`; a problem that stops the audit is the round's.
Problem audit_round(const WatchSettings& settings, Round& round) {
  return guarded([&]() -> Problem {
    Run run;
    Problem problem = open_archive_at(settings.folder, run.archive);
    if (problem.failed()) return problem;
    if (std::string skipped = skipped_folders_message(settings.folder, run.archive);
        !skipped.empty())
      round.messages.push_back(std::move(skipped));
    problem = choose_configs(settings.folder, {}, settings.read, run.archive.members, run.choice);
    if (!problem.failed()) problem = read_archive(settings.read, settings.folder, run);
    if (problem.failed()) return problem;
    for (const std::string& message : run.choice.unknown) round.messages.push_back(message);
    const auto out = std::make_unique<common::Output>();
    common::output_to_string(*out, &round.report);
    const std::unique_ptr<Writer> writer = make_writer(settings.writer, *out);
    const Writers writers{writer.get()};
    problem = start_output(writers);
    if (!problem.failed()) problem = audit_palettes(run, writers);
    Judgment judgment;
    if (!problem.failed()) problem = judge_archive(run, judgment);
    int code = k_exit_ok;
    if (!problem.failed())
      problem =
          report_archive(settings.audit, run, judgment, {}, writers, nullptr, code, &round.notes);
    if (problem.failed()) return problem;
    if (code == k_exit_no_memory) return {k_exit_no_memory, ""};
    if (const int end = end_output_of_reports(writers); end != k_exit_ok) return {end, ""};
    return Problem{};
  });
}

// "===== 14:02:31 =====", in local time.
std::string time_line() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "===== %H:%M:%S =====\n", &local);
  return text;
}

bool is_json(Format format) {
  return format == Format::Json || format == Format::Sarif;
}

// Shows the round: on standard output its start, the verdict and the report; then on standard
// error its notes and messages, and the problem that stopped it.
Problem show_round(const WatchSettings& settings, const Round& round, const Problem& stopped) {
  const bool one_line = is_json(settings.writer.format);
  std::string text = settings.writer.terminal ? "\x1b[H\x1b[2J" : one_line ? "" : time_line();
  if (!round.notes.verdict.empty()) text += round.notes.verdict + "\n";
  if (one_line && !round.report.empty())
    text += common::compact_json(round.report) + "\n";
  else
    text += round.report;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return {k_exit_output_lost, "Standard output could not be written."};
  for (const std::string& line : round.notes.lines) std::fprintf(stderr, "%s\n", line.c_str());
  for (const std::string& message : round.messages)
    common::write_shown_line(stderr, {"ztd-audit: ", message});
  if (stopped.failed() && !stopped.message.empty())
    common::write_shown_line(stderr, {"ztd-audit: ", stopped.message});
  std::fflush(stderr);
  return {};
}

common::FolderSnapshot snapshot_of(const std::filesystem::path& folder) {
  return common::take_folder_snapshot(folder, is_version_control_folder);
}

// Sleeps for `time`; false once Ctrl-C has been pressed. Ctrl-C does not cut the sleep short
// (the sleep goes on after the signal), so a watch ends at most one poll after it.
bool wait_for(std::chrono::milliseconds time) {
  if (common::interrupted()) return false;
  std::this_thread::sleep_for(time);
  return !common::interrupted();
}

// Waits until the folder, which has just changed to `last`, has not changed for the settle
// time, and leaves what it holds then in `last`; false once Ctrl-C has been pressed.
bool wait_until_settled(const std::filesystem::path& folder, common::FolderSnapshot& last) {
  Clock::time_point changed = Clock::now();
  while (Clock::now() - changed < k_settle_time) {
    if (!wait_for(k_settle_poll)) return false;
    common::FolderSnapshot now = snapshot_of(folder);
    if (now != last) {
      last = std::move(now);
      changed = Clock::now();
    }
  }
  return true;
}

// Waits until the folder differs from `last`, then until it has settled.
bool wait_for_change(const std::filesystem::path& folder, common::FolderSnapshot& last) {
  for (;;) {
    if (!wait_for(k_poll_interval)) return false;
    common::FolderSnapshot now = snapshot_of(folder);
    if (now != last) {
      last = std::move(now);
      return wait_until_settled(folder, last);
    }
  }
}

} // namespace

Problem watch_folder(const WatchSettings& given) {
  WatchSettings settings = given;
  settings.writer.terminal = common::is_terminal(stdout);
  const char* no_colour = std::getenv("NO_COLOR");
  settings.writer.no_colour = no_colour != nullptr && *no_colour != '\0';
  settings.writer.several = false;
  // The console takes the sequence that clears it as it takes colours.
  if (settings.writer.terminal) common::allow_colour(stdout);
  common::catch_interrupts();
  const std::filesystem::path folder = common::path_of_utf8(settings.folder);
  common::FolderSnapshot last = snapshot_of(folder);
  for (bool settled = true; settled; settled = wait_for_change(folder, last)) {
    for (;;) {
      Round round;
      const Problem stopped = audit_round(settings, round);
      if (ends_watch(stopped)) return stopped;
      // What changed while the round read the folder makes the round out of date: the folder
      // is audited again once it settles.
      common::FolderSnapshot after = snapshot_of(folder);
      if (after == last) {
        if (const Problem lost = show_round(settings, round, stopped); lost.failed()) return lost;
        break;
      }
      last = std::move(after);
      if (!wait_until_settled(folder, last)) return {};
    }
  }
  return {};
}

} // namespace ztd_audit
