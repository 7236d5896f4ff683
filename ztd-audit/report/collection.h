#pragma once
// The findings of ztd-audit's audits as every format shows them, one config at a time. Each
// finding that a core hands over is placed at once, by its origin, at its member (named as the
// archive holds it) and line; the report shows it at once, the other formats keep it until its
// config's audit ends and then write it.
#include "common/chunked_list.h"
#include "common/output.h"
#include "findings/finding.h"
#include "refaudit/run_state.h"
#include "ztd-audit/archive/member.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/report/style.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ztd_audit {

// ztd-audit's inputs as the origins of findings name them: member M is input M + 1, so that a
// config member's lines, an animation's dir1 line and an image's palette name lie in their
// members; line N of the member list is member N - 1, which is where the cores' entries come
// from; a config on disk has an input of its own; 0 is no input.
constexpr std::uint32_t k_member_list = 0xffffffffu;
constexpr std::uint32_t k_disk_config = 0xfffffffeu;

// The origin of a record that stands for a member.
inline findings::Origin origin_of_member(std::size_t member) {
  return {k_member_list, member + 1};
}

// The input of a member's content.
inline std::uint32_t input_of_member(std::size_t member) {
  return static_cast<std::uint32_t>(member + 1);
}

// A finding as the formats show it. A replayed finding of the palette audit refers to its path
// where the run holds it (`held`), and its report line and message are made from it when they
// are written, so that a long dir1 value is held once for the run, not once per text of each
// config's finding; every other finding holds its own texts. path_of, report_line_of and
// message_of give the texts either way.
struct Found {
  findings::Kind kind = findings::Kind::MissingFile;
  findings::Severity severity = findings::Severity::Warning;
  std::string path;        // as the report prints it; empty when held
  std::string related;     // the earlier file of a duplicate, as the report would print it
  std::string report_line; // the report's own line, without its line feed; "" for notes
  std::string message;     // the finding as a sentence, member names as the archive holds them
  bool held = false;       // the path is `held_path`, and the two texts above are made from it
  // 0 for a finding that stands; else why it is set aside: 1 + its reason's index in the run's
  // table (Places::suppressions). Kept in what would be padding, as a run may hold millions.
  std::uint16_t suppression = 0;
  std::string_view held_path;
  std::string member;   // the member it lies in, as the archive holds its name; "" for none
  std::string file;     // the member (below a folder's path), the config on disk, the archive
  std::size_t line = 0; // from 1; 0 for none
  std::string related_member;
  std::size_t member_index = SIZE_MAX;  // of the member it lies in
  std::size_t related_index = SIZE_MAX; // of the related member
  // A finding about a member itself: the member's size and the bytes it takes in the archive.
  bool sized = false;
  std::uint64_t size = 0, stored_size = 0;
  std::string keep; // for a duplicate: the copy to keep, when a config names it and not the other
  // For a member that the archive needs: the other config that names it, held by the run.
  const std::string* needed_by = nullptr;
};

// The findings of a config or of an archive, of which there can be hundreds of thousands.
using FoundList = common::ChunkedList<Found>;

struct Totals {
  // Every finding, those set aside included.
  long long errors = 0, warnings = 0, efficiency = 0, notes = 0;
  // The findings set aside: by an ignore rule, or as already in the baseline; and by severity,
  // so that --fail-on counts only those that stand.
  long long suppressed = 0, baseline = 0;
  long long set_aside[4] = {}; // by findings::Severity
  // The members that the findings say are not needed, and the bytes they take in the archive.
  long long unneeded_members = 0;
  std::uint64_t unneeded_bytes = 0;
};

void count_finding(Totals& totals, findings::Severity severity);
// Adds the counts of the findings' severities; the unneeded members are the run's to count.
void add_totals(Totals& totals, const Totals& more);

// Whether the finding is about a member itself, which it names as the archive holds it (as
// `zip -d` needs it), not lower-cased, and whose sizes it gives.
bool is_about_member(findings::Kind kind);

// A duplicate that a config's audit found: its member, the earlier copy's, and the index of its
// finding among those kept (SIZE_MAX when the format keeps none).
struct DuplicatePair {
  std::size_t member = SIZE_MAX;
  std::size_t earlier = SIZE_MAX;
  std::size_t found = SIZE_MAX;
};

// The texts of a finding, held or its own.
std::string_view path_of(const Found& found);
std::string report_line_of(const Found& found);
std::string message_of(const Found& found);

// What a kept finding takes in memory, the texts that the run holds for it left out.
std::size_t held_bytes(const Found& found);

// The first section header of a config that names a known section but for its case, as the
// config's scan recorded it: the audit reads no known section below it, and passes over the
// values of its key lines.
struct OtherCaseSection {
  std::size_t line = 0;                                     // 0 for none
  refaudit::SectionKind kind = refaudit::SectionKind::None; // the section it would name
  std::string written;                   // after its '[', as long as the known header: "sounds]"
  std::size_t values = 0;                // the values passed over
  std::vector<std::string> first_values; // the first of them, as written
};

// One config's audit.
struct AuditedConfig {
  std::string heading;       // the name in its "=== NAME ===" line
  std::string member;        // the config's member; "" for a config on disk
  std::string file;          // as diagnostics name it
  std::string internal_name; // what the audit matches paths by
  FoundList found;           // kept for the formats that write a config's findings at its end
  std::vector<DuplicatePair> duplicates; // whichever the format, to tell which copy to keep
  Totals totals;
  OtherCaseSection other_case; // for the hints
};

// Why a finding is set aside: an ignore rule matched it, or the baseline holds it already.
enum class SuppressionKind : std::uint8_t { Ignore, Baseline };

// One reason of the run's table; findings refer to it by index (Found::suppression).
struct SuppressionReason {
  SuppressionKind kind = SuppressionKind::Ignore;
  std::string reason; // what follows the rule's '#', trimmed; "" for none
  std::string rule;   // "FILE:LINE" of the rule; "" for the baseline
};

// The reason that a finding's or a hint's mark refers to; none for one that stands.
const SuppressionReason* suppression_of(const std::vector<SuppressionReason>* table,
                                        std::uint16_t mark);

// The words for it: the rule's reason, or else the rule's place; "in the baseline".
std::string suppression_text(const SuppressionReason& reason);

// Counts a finding that is set aside into `totals`, beside its severity's count.
void count_set_aside(Totals& totals, const SuppressionReason& reason, findings::Severity severity);

// What the findings' origins point into.
struct Places {
  const std::vector<Member>* members = nullptr;
  std::string archive; // the ARCHIVE as given
  bool folder = false; // the archive is a folder: its members lie below its path
  // The reasons that findings are set aside for, or none.
  const std::vector<SuppressionReason>* suppressions = nullptr;
};

// A finding placed at its member and line by its origin; `config` places a config's own lines.
Found placed(const findings::Finding& finding, const Places& places, const AuditedConfig& config);

// The file that diagnostics name for a member: below the folder's path for a folder.
std::string member_file(const Places& places, const std::string& member);

// The separator of the paths that this system's programs take.
#ifdef _WIN32
constexpr char k_path_separator = '\\';
#else
constexpr char k_path_separator = '/';
#endif

// `name` below `folder`, joined with `separator` alone: a run of separators in either is one,
// and with '\\' every '/' is one too (a leading "\\\\" of a share is kept, and a drive such
// as "Z:" takes the name without one, as "Z:name" is not "Z:\\name").
std::string joined_path(std::string_view folder, std::string_view name, char separator);

// Marks each finding, as it is made or collected, as set aside or not; `config` is the heading
// of the config whose audit made it, "" for a finding about the archive's members.
struct FindingMarker {
  virtual void mark(const std::string& config, Found& found) = 0;

protected:
  ~FindingMarker() = default;
};

// Looks at each finding as it is collected, for the hints.
struct FindingWatcher {
  virtual void watch(const AuditedConfig& config, const Found& found) = 0;

protected:
  ~FindingWatcher() = default;
};

// No config names the member.
constexpr std::uint32_t k_named_by_none = UINT32_MAX;

// What the archive as a whole makes of its members, for the formats that show one verdict per
// member: an efficiency line of one config about a member that the archive needs becomes a
// note that says what needs it.
struct ArchiveView {
  const std::vector<MemberVerdict>* verdicts = nullptr; // by member index
  const std::vector<std::uint32_t>* named_by = nullptr; // by member: the first config naming it
  const std::vector<std::uint8_t>* marks = nullptr;     // what the verdicts were made of
  std::vector<std::string> config_names;                // by config index
  bool repaired = false;  // the verdicts are those of the repaired layout
  std::size_t config = 0; // the config being audited
};

// Takes the findings of one config's audit, as its sink.
struct Collector final : findings::Sink {
  const Places* places = nullptr;
  AuditedConfig* config = nullptr;
  common::Output* echo = nullptr; // the report: each report line goes here as it comes
  bool compact = false;           // the report counts Warnings and efficiency messages instead
  Style style;
  bool keep = false;            // keep the findings until the config's end
  std::size_t max_findings = 0; // the most that are kept
  bool too_many = false;        // a finding came past max_findings and was not kept
  // The most bytes that the kept findings may take (held_bytes), and what they take.
  std::size_t max_finding_bytes = SIZE_MAX;
  std::size_t finding_bytes = 0;
  bool too_large = false;               // a finding came past max_finding_bytes and was not kept
  bool out_of_memory = false;           // a finding could not be taken: memory ran out
  FindingWatcher* watcher = nullptr;    // or none
  FindingMarker* marker = nullptr;      // or none: every finding stands
  const ArchiveView* archive = nullptr; // none for the report, which shows each config's own lines
  // The members' names as the audit compares them, made for the first note that needs them.
  std::unordered_set<std::string> audited_names;
  bool have_audited_names = false;

  // Takes a finding; never throws, and memory that runs out is told by `out_of_memory`. The path
  // of a replayed finding must stay where it is, as the run's saved palette audit holds it,
  // while the config's findings are kept: they refer to it.
  void take(const findings::Finding& finding) override;
};

// "FILE" or "FILE:LINE".
std::string file_and_line(const std::string& file, std::size_t line);

// The finding's message, and for a duplicate whose copy to keep is known, a second sentence.
std::string full_message(const Found& found);

} // namespace ztd_audit
