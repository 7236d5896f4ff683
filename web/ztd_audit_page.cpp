// ztd-audit inside the page: the program's stages, called one by one from the page's worker. The
// worker puts the dropped archive (or folder) in the current folder under its own name, so that
// every message and output names it as `ztd-audit NAME` run beside it would. A run opens the
// archive and lists its configs; once the page has chosen among them, it reads every member
// once (telling the page after each), runs the audits once for the HTML report, the JSON
// document and the SARIF log together, and writes the cleaned copy as --prune would.
// The program's -j 1: the page has one thread.
// What goes wrong is said on standard error as the program says it, with its exit code.
#include "common/output.h"
#include "ztd-audit/archive/archive.h"
#include "ztd-audit/archive/cleaned_copy.h"
#include "ztd-audit/cli/operands.h"
#include "ztd-audit/outputs/prune.h"
#include "ztd-audit/report/verdict.h"
#include "ztd-audit/run/configs.h"
#include "ztd-audit/run/exit_codes.h"
#include "ztd-audit/run/judgment.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/reporting.h"
#include "ztd-audit/run/run_stages.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// From page_library.js: hands the count of members read to the page, and the cleaned copy's
// pieces in order: `length` bytes of the dropped archive at `offset`, or `size` bytes made here.
extern "C" void ztd_page_progress(double done, double total);
extern "C" void ztd_page_copy_slice(double offset, double length);
extern "C" void ztd_page_copy_bytes(const char* data, double size);

namespace ztd_audit_page {
namespace {

using namespace ztd_audit;

// The largest archive the page takes: the outputs, and a folder's packed copy, are held in
// the browser's memory, whatever the archive's members are read from.
constexpr std::uint64_t k_largest_archive = std::uint64_t{1} << 30;

// Where the three documents go; the cleaned copy goes beside the archive.
constexpr const char* k_report_file = "/out/report.html";
constexpr const char* k_json_file = "/out/report.json";
constexpr const char* k_sarif_file = "/out/report.sarif";

struct Page {
  std::string archive;             // as the worker named it
  std::vector<std::string> chosen; // the configs chosen, as CONFIG operands
  ReadSettings read;               // the program's -j 1: the page has one thread
  AuditSettings audit;
  Run run;
  std::vector<Config> configs; // every config of the archive, as an unchosen run audits them
  Judgment judgment;           // the verdict on each member that every download reads
  std::string stem;            // the downloads' name: STEM.json, STEM.sarif, STEM-clean.ztd
};

std::unique_ptr<Page> g_page;

// What the last run's cleaned copy step said, kept past the run's end for the page: whether a
// copy was made, and what it repaired or why there is none.
bool g_copy_made = false;
std::string g_copy_note;

int fail(const Problem& problem) {
  if (!problem.message.empty()) std::fprintf(stderr, "ztd-audit: %s\n", problem.message.c_str());
  return problem.code;
}

struct PageProgress final : PassProgress {
  void member_read(std::size_t done, std::size_t total) override {
    ztd_page_progress(static_cast<double>(done), static_cast<double>(total));
  }
};

Problem refuse_too_large(const Page& page) {
  const std::uint64_t bytes = stored_bytes(page.run.archive);
  if (bytes <= k_largest_archive) return {};
  const ArchiveProblem problem{ArchiveError::TooLarge, "",
                               std::to_string(bytes) +
                                   " bytes; the page takes archives of up to 1 GiB"};
  return {k_exit_bad_archive, page.archive + ": " + describe(problem)};
}

// An output file of the page's, open while the reports are written into it.
struct PageFile {
  std::FILE* file = nullptr;
  common::Output out;
  ~PageFile() {
    if (file != nullptr) std::fclose(file);
  }
};

Problem open_page_file(const char* path, PageFile& page_file) {
  page_file.file = std::fopen(path, "wb");
  if (page_file.file == nullptr)
    return {k_exit_cannot_keep, std::string(path) + ": cannot be written"};
  common::output_to_file(page_file.out, page_file.file, k_exit_output_lost, "ztd-audit: ");
  return {};
}

// The HTML report, the JSON document and the SARIF log, from one run of the audits.
Problem write_reports(const Page& page) {
  auto files = std::make_unique<PageFile[]>(3);
  const char* paths[] = {k_report_file, k_json_file, k_sarif_file};
  for (int i = 0; i < 3; ++i)
    if (Problem problem = open_page_file(paths[i], files[i]); problem.failed()) return problem;
  const std::unique_ptr<Writer> writers[] = {make_html_writer(files[0].out),
                                             make_json_writer(files[1].out, false),
                                             make_sarif_writer(files[2].out)};
  const Writers all = {writers[0].get(), writers[1].get(), writers[2].get()};
  Problem problem = start_output(all);
  int code = k_exit_ok;
  if (!problem.failed())
    problem = report_archive(page.audit, page.run, page.judgment, {}, all, nullptr, code);
  if (!problem.failed()) {
    if (code != k_exit_output_lost) code = graver_code(code, end_output_of_reports(all));
    if (code != k_exit_ok && code != k_exit_findings) problem = {code, ""};
  }
  for (int i = 0; i < 3; ++i) common::flush_output(files[i].out);
  return problem;
}

// The configs chosen, then every member read once and the palette audit run.
Problem read_members(Page& page) {
  Run& run = page.run;
  if (!page.chosen.empty()) {
    run.choice = ConfigChoice{};
    if (Problem problem =
            choose_configs(page.archive, page.chosen, page.read, run.archive.members, run.choice);
        problem.failed())
      return problem;
  }
  PageProgress progress;
  if (Problem problem = read_archive(page.read, page.archive, run, &progress); problem.failed())
    return problem;
  if (Problem problem = audit_palettes(run, {}); problem.failed()) return problem;
  return judge_archive(run, page.judgment);
}

// What the downloads are named after, as the verdict names the cleaned copy: lion.ztd gives
// lion.json and lion-clean.ztd; a folder's name whole.
std::string download_stem(const std::string& name, ArchiveKind kind) {
  return copy_stem(name, kind == ArchiveKind::Folder);
}

// A zip's cleaned copy, as the pieces that --prune would write: the page joins the dropped
// file's slices and the new directory into one Blob, so that the kept members' bytes are
// neither read again nor copied; the browser reads them from the file when the copy is saved.
Problem hand_cleaned_copy(const PruneSettings& prune, const Page& page, const LeftOut& left_out) {
  return guarded([&]() -> Problem {
    std::vector<CopyPiece> pieces;
    const CopyProblem problem =
        plan_cleaned_copy(page.run.archive, left_out.drop, names_in_copy(page.judgment), pieces);
    if (problem.failure != CopyFailure::None)
      return {k_exit_bad_archive, prune.out + ": " + problem.message + "; nothing written"};
    for (const CopyPiece& piece : pieces) {
      if (piece.bytes.empty())
        ztd_page_copy_slice(static_cast<double>(piece.offset), static_cast<double>(piece.length));
      else
        ztd_page_copy_bytes(piece.bytes.data(), static_cast<double>(piece.bytes.size()));
    }
    return {};
  });
}

// What the copy leaves out, and what it repairs of the layout, in a sentence or two; "" when it
// does neither, and there is no use in a copy.
std::string copy_note(const Page& page, const LeftOut& left_out) {
  const std::vector<Member>& members = page.run.archive.members;
  std::size_t count = 0;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!left_out.drop[i]) continue;
    ++count;
    bytes += members[i].compressed_size;
  }
  const std::string repair = repair_text(page.judgment.repair);
  if (count == 0 && repair.empty()) return "";
  std::string note = count == 0 ? "Leaves out no member."
                                : "Leaves out " +
                                      unneeded_text(count, bytes, stored_bytes(page.run.archive)) +
                                      ", and keeps every member that a config needs.";
  if (!repair.empty()) note += " Repaired in the copy: " + repair + ".";
  return note;
}

// The cleaned copy of a zip handed to the page in pieces; a folder's, packed, in a file. A
// layout with no single repair gets none, nor an archive of which a copy would leave out and
// repair nothing; the page says why, and the rest of the run stands.
Problem write_cleaned_copy(const Page& page) {
  PruneSettings prune;
  prune.out = page.stem + "-clean.ztd";
  g_copy_made = false;
  g_copy_note.clear();
  if (!page.judgment.no_copy.empty()) {
    g_copy_note = "No cleaned copy: " + page.judgment.no_copy + ".";
    return {};
  }
  LeftOut left_out;
  if (Problem problem = guarded([&] {
        return members_to_leave_out(page.run, page.judgment, prune.notes, prune.keep_patterns,
                                    left_out);
      });
      problem.failed())
    return problem;
  g_copy_note = copy_note(page, left_out);
  if (g_copy_note.empty()) {
    g_copy_note = "No cleaned copy: the archive holds nothing that a copy would leave out or "
                  "repair.";
    return {};
  }
  Problem problem;
  if (page.run.archive.kind != ArchiveKind::Folder) {
    problem = hand_cleaned_copy(prune, page, left_out);
  } else {
    Pruned pruned;
    problem = prune_archive(prune, page.run, page.judgment, pruned);
  }
  g_copy_made = !problem.failed();
  return problem;
}

Problem run_step(Page& page, int step) {
  switch (step) {
  case 0:
    return read_members(page);
  case 1:
    return write_reports(page);
  default:
    return write_cleaned_copy(page);
  }
}

} // namespace
} // namespace ztd_audit_page

using ztd_audit_page::g_page;

// Opens the archive or folder called `name` in the current folder and lists its configs;
// gives the exit code (0 when it opened).
extern "C" EMSCRIPTEN_KEEPALIVE int ztd_page_open(const char* name) {
  using namespace ztd_audit;
  g_page = std::make_unique<ztd_audit_page::Page>();
  ztd_audit_page::Page& page = *g_page;
  page.archive = name;
  page.read.jobs = 1;
  // What was dropped in place of an archive is told as the program tells it.
  Problem problem = check_archive_operand(page.archive);
  if (!problem.failed()) problem = open_archive_at(page.archive, page.run.archive);
  if (!problem.failed()) problem = ztd_audit_page::refuse_too_large(page);
  if (!problem.failed())
    problem =
        choose_configs(page.archive, {}, page.read, page.run.archive.members, page.run.choice);
  if (problem.failed()) return ztd_audit_page::fail(problem);
  page.configs = page.run.choice.configs;
  page.stem = ztd_audit_page::download_stem(name, page.run.archive.kind);
  return ztd_audit::k_exit_ok;
}

// The name that the opened archive's downloads take (STEM.json, STEM-clean.ztd).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ztd_page_download_stem() {
  return g_page->stem.c_str();
}

// The opened archive's configs, by index.
extern "C" EMSCRIPTEN_KEEPALIVE int ztd_page_config_count() {
  return g_page ? static_cast<int>(g_page->configs.size()) : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* ztd_page_config_name(int index) {
  return g_page->configs.at(static_cast<std::size_t>(index)).heading.c_str();
}

// Audits only the configs chosen so (as CONFIG operands in archive order); without a call,
// every config is.
extern "C" EMSCRIPTEN_KEEPALIVE void ztd_page_choose(int index) {
  g_page->chosen.push_back(g_page->configs.at(static_cast<std::size_t>(index)).heading);
}

// The run after the choice, step by step, so that the page can show the report before the rest
// is written: 0 reads every member and runs the palette audit; 1 writes the HTML report, the
// JSON document and the SARIF log; 2 the cleaned copy (a zip's in pieces, a folder's in the
// file STEM-clean.ztd). Gives the exit code; once one fails, or after the last, the run is
// over.
// After the last step: whether a cleaned copy was made, and what it repaired of the layout or
// why there is none ("" when there is nothing to say).
extern "C" EMSCRIPTEN_KEEPALIVE int ztd_page_copy_made() {
  return ztd_audit_page::g_copy_made ? 1 : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* ztd_page_copy_note() {
  return ztd_audit_page::g_copy_note.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int ztd_page_run(int step) {
  const int code = ztd_audit_page::fail(ztd_audit_page::run_step(*g_page, step));
  if (code != ztd_audit::k_exit_ok || step >= 2) g_page.reset();
  return code;
}

int main() {
  return 0;
}
