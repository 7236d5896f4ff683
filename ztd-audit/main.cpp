// ztd-audit: audits a ztd archive, or a folder laid out as one, in one process. It reads every
// member once, makes the five listings that the palette audit and the reference audit read,
// runs the palette audit, runs the reference audit on each config with its saved output, and
// shows the findings, placed at their members and lines, in the format asked for.
#include "archive_pass.h"
#include "atomic_file.h"
#include "audit.h"
#include "command_line.h"
#include "exit_codes.h"
#include "folder_reader.h"
#include "formats.h"
#include "found.h"
#include "hints.h"
#include "kept_files.h"
#include "listings.h"
#include "output.h"
#include "terminal.h"
#include "utf8_files.h"
#include "zip_reader.h"

#include "../refaudit/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace ztd_audit;
namespace fs = std::filesystem;

// A config to audit: a file on disk, or a member of the archive.
struct Config {
  // The name in its "=== NAME ===" line, from which its internal name comes.
  std::string heading;
  std::string content;
  std::size_t member = SIZE_MAX; // the member's index, when it comes from the archive
};

// Says on standard error what went wrong; member names come from the archive, so on a terminal
// their control characters are shown as ^X.
void complain(const std::string& message) {
  const Style style{false, common::is_terminal(stderr)};
  std::fprintf(stderr, "%s\n", shown("ztd-audit: " + message, style).c_str());
}

[[noreturn]] void fail(int code, const std::string& message) {
  complain(message);
  std::exit(code);
}

// Opens the archive, or the folder, that the command line names.
Archive open_archive(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(common::path_of_utf8(path), error);
  if (!fs::exists(status)) fail(k_exit_no_input, path + ": no such archive");
  // A zip is read from its end: a FIFO or a device cannot be an archive.
  if (!fs::is_regular_file(status) && !fs::is_directory(status))
    fail(k_exit_bad_archive, path + ": neither a file nor a folder");
  Archive archive;
  const ArchiveProblem problem = fs::is_directory(status) ? open_folder(path, archive, false)
                                                          : open_archive_file(path, archive);
  if (problem.error != ArchiveError::None)
    fail(k_exit_bad_archive, path + ": " + describe(problem));
  return archive;
}

// Reads a config file on disk whole, up to `limit` bytes; FIFOs and /dev/stdin work. False, with
// `error` set to the system's error number, when it cannot be opened.
bool read_disk_config(const std::string& path, std::size_t limit, std::string& content,
                      int& error) {
  std::FILE* file = common::open_utf8(path, "rb");
  if (file == nullptr) {
    error = errno;
    return false;
  }
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    if (got > limit - content.size()) {
      std::fclose(file);
      fail(k_exit_bad_archive, path + ": too large to hold in memory (a config of more than " +
                                   std::to_string(limit) + " bytes; see --max-line-mib)");
    }
    content.append(block, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) fail(k_exit_bad_archive, path + ": the config cannot be read");
  return true;
}

// The configs to audit, in order, with `keep` marking the members whose content is needed; the
// arguments that are neither a file nor a member, or a file that cannot be read, get a message
// in `unknown`.
std::vector<Config> choose_configs(const Options& options, const Archive& archive,
                                   std::vector<bool>& keep, std::vector<std::string>& unknown) {
  std::vector<Config> configs;
  keep.assign(archive.members.size(), false);
  if (options.configs.empty()) {
    for (std::size_t i = 0; i < archive.members.size(); ++i) {
      const Member& member = archive.members[i];
      if (!is_config_member(member.name, origin_of(member))) continue;
      configs.push_back({name_as_listed(member.name, origin_of(member)), {}, i});
      keep[i] = true;
    }
    if (configs.empty())
      fail(k_exit_no_input, options.archive + " holds no .uca or .ai file; name a CONFIG");
    return configs;
  }
  for (const std::string& argument : options.configs) {
    std::error_code error;
    const fs::file_status status = fs::status(common::path_of_utf8(argument), error);
    if (fs::exists(status) && !fs::is_directory(status)) {
      Config config{argument, {}, SIZE_MAX};
      int open_error = 0;
      if (read_disk_config(argument, options.line_limit, config.content, open_error)) {
        configs.push_back(std::move(config));
      } else {
        unknown.push_back(argument + ": cannot be read: " + std::strerror(open_error));
      }
      continue;
    }
    std::size_t found = SIZE_MAX;
    for (std::size_t i = 0; i < archive.members.size() && found == SIZE_MAX; ++i)
      if (archive.members[i].name == argument) found = i;
    if (found == SIZE_MAX) {
      unknown.push_back(argument + " is neither a file nor a member of " + options.archive);
      continue;
    }
    configs.push_back({argument, {}, found});
    keep[found] = true;
  }
  return configs;
}

// Reads every member and makes the five listings from them.
Listings make_listings(const Options& options, Archive& archive, const std::vector<bool>& keep,
                       std::vector<Config>& configs) {
  ArchivePass pass;
  const PassProblem problem = read_all_members(archive, keep, thread_count(options),
                                               {options.line_limit, options.listing_limit}, pass);
  if (problem.archive.error != ArchiveError::None)
    fail(k_exit_bad_archive, options.archive + ": " + describe(problem.archive));
  if (problem.listing.fault != ListingFault::None)
    fail(k_exit_bad_archive, options.archive + ": " + describe(problem.listing));
  if (archive.kind == ArchiveKind::Folder)
    for (std::size_t i = 0; i < archive.members.size(); ++i)
      archive.members[i].crc32 = pass.crcs[i];
  for (Config& config : configs)
    if (config.member != SIZE_MAX) config.content = std::move(pass.contents[config.member]);
  Listings listings;
  ListingError error = make_name_listings(archive.members, listings, options.listing_limit);
  if (error.fault == ListingFault::None)
    error = merge_member_scans(pass.scans, listings, options.listing_limit);
  if (error.fault != ListingFault::None)
    fail(k_exit_bad_archive, options.archive + ": " + describe(error));
  return listings;
}

void keep_files(const Options& options, const Listings& listings, const std::string& saved,
                const std::vector<Config>& configs) {
  if (options.keep_folder.empty()) return;
  std::vector<KeptConfig> kept;
  for (const Config& config : configs) kept.push_back({config.heading, config.content});
  std::string problem;
  if (!write_kept_files(options.keep_folder, listings, saved, kept, problem))
    fail(k_exit_cannot_keep, problem);
}

// How standard output takes the findings: coloured in the text formats when asked or on a
// terminal that NO_COLOR leaves alone, control characters shown on a terminal.
Style output_style(const Options& options) {
  const bool terminal = common::is_terminal(stdout);
  const char* no_colour = std::getenv("NO_COLOR");
  const bool wanted =
      options.colour == ColourWhen::Always || (options.colour == ColourWhen::Auto && terminal &&
                                               (no_colour == nullptr || *no_colour == '\0'));
  const bool text = options.format == Format::Report || options.format == Format::Long;
  Style style{wanted && text, terminal};
  if (style.colour) common::allow_colour(stdout);
  return style;
}

// Runs the reference audit of each config; in the report format each report line goes to `out`
// as it is found.
int audit_configs(const Options& options, const Archive& archive, const Listings& listings,
                  const std::string& saved, const std::vector<Found>& palette,
                  const std::vector<Config>& configs, Style style, common::Output& out,
                  std::vector<AuditedConfig>& audited) {
  const bool report = options.format == Format::Report;
  std::string aside_text;
  auto aside = std::make_unique<common::Output>();
  common::output_to_string(*aside, &aside_text);
  int failure = k_exit_ok;
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const Config& config = configs[i];
    AuditedConfig one;
    one.heading = config.heading;
    if (config.member != SIZE_MAX) one.member = archive.members[config.member].name;
    one.file = one.member.empty()
                   ? config.heading
                   : member_file(options.archive, archive.kind == ArchiveKind::Folder, one.member);
    one.internal_name = std::string(view_of(refaudit::derive_internal_name(config.heading)));
    if (report) {
      if (i > 0) write_text(out, "\n");
      write_text(out, "=== ");
      write_text(out, shown(config.heading, style));
      write_text(out, " ===\n");
    }
    Collector collector;
    start_collector(collector, one.found, report ? &out : nullptr, options.compact, style);
    // Outside the report, -c changes nothing and a memory message goes to standard error.
    const CoreFailure core =
        run_reference_audit(listings, saved, config.heading, config.content,
                            report && options.compact, report ? out : *aside, sink_of(collector));
    common::flush_output(*aside);
    if (core != CoreFailure::None) {
      failure = k_exit_no_memory;
      std::fputs(aside_text.c_str(), stderr);
    }
    aside_text.clear();
    const Where where{&archive.members, &listings,
                      options.archive,  archive.kind == ArchiveKind::Folder,
                      one.file,         config.member};
    locate_findings(one.found, where, palette);
    audited.push_back(std::move(one));
  }
  return failure;
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that stops early, as `head` does, ends the run quietly.
  std::signal(SIGPIPE, SIG_DFL);
#endif
  // An interrupted run leaves no half-written file behind.
  common::remove_temporaries_on_signals();
  const std::vector<std::string> arguments = common::utf8_arguments(argc, argv);
  std::vector<const char*> argument_texts;
  for (const std::string& argument : arguments) argument_texts.push_back(argument.c_str());
  Options options;
  std::string problem;
  switch (read_command_line(static_cast<int>(argument_texts.size()), argument_texts.data(), options,
                            problem)) {
  case CommandLineResult::Help:
    std::fputs(usage_text().c_str(), stdout);
    return std::fflush(stdout) == 0 ? k_exit_ok : k_exit_output_lost;
  case CommandLineResult::Version:
    std::printf("ztd-audit %s\n", ZTD_VERSION);
    return std::fflush(stdout) == 0 ? k_exit_ok : k_exit_output_lost;
  case CommandLineResult::Usage:
    std::fprintf(stderr, "ztd-audit: %s\n%s", problem.c_str(), usage_text().c_str());
    return k_exit_usage;
  case CommandLineResult::Run:
    break;
  }

  Archive archive = open_archive(options.archive);
  std::vector<bool> keep;
  std::vector<std::string> unknown;
  std::vector<Config> configs = choose_configs(options, archive, keep, unknown);
  const Listings listings = make_listings(options, archive, keep, configs);
  // An unknown config is reported once the archive is known to be sound; the others are still
  // audited.
  for (const std::string& message : unknown) complain(message);
  int first_failure = unknown.empty() ? k_exit_ok : k_exit_no_input;

  auto out = std::make_unique<common::Output>();
  common::output_to_file(*out, stdout, k_exit_output_lost, "ztd-audit: ");
  std::string saved;
  std::vector<Found> palette;
  if (run_palette_audit(listings, saved, palette) != CoreFailure::None) {
    // The palette audit's memory message, where the report would have been.
    if (options.format == Format::Report) {
      write_text(*out, saved);
    } else {
      std::fputs(saved.c_str(), stderr);
    }
    common::end_run(*out, k_exit_no_memory);
  }
  const bool folder = archive.kind == ArchiveKind::Folder;
  locate_findings(palette, {&archive.members, &listings, options.archive, folder, "", SIZE_MAX},
                  {});
  keep_files(options, listings, saved, configs);

  const Style style = output_style(options);
  std::vector<AuditedConfig> audited;
  const int audit_failure =
      audit_configs(options, archive, listings, saved, palette, configs, style, *out, audited);
  if (first_failure == k_exit_ok) first_failure = audit_failure;
  const std::vector<Hint> hints = find_hints(archive.members, options.archive, folder, audited);
  switch (options.format) {
  case Format::Report:
    break;
  case Format::Long:
    write_long(*out, audited, style);
    break;
  case Format::Json:
    write_json(*out, options.archive, audited, hints);
    break;
  case Format::Github:
    write_github(*out, audited, hints, style);
    break;
  }
  common::flush_output(*out);
  if (options.format == Format::Report) write_note_count(stderr, audited);
  if (options.format == Format::Report || options.format == Format::Long)
    write_hints(stderr, hints, {false, common::is_terminal(stderr)});
  if (first_failure == k_exit_ok && has_finding_at(audited, options.fail_on))
    first_failure = k_exit_findings;
  common::end_run(*out, first_failure);
}
