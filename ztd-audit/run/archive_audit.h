#pragma once
// Runs the two programs' cores on the records of an archive: the palette audit once, its
// findings kept as records, and the reference audit of each config with those findings
// replayed, exactly as the two programs would run on the recipes' listings of the archive.
#include "common/output.h"
#include "common/stage.h"
#include "findings/finding.h"
#include "ztd-audit/archive/archive_pass.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/member_states.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// What the audits read of an archive.
struct ArchiveRecords {
  const std::vector<Member>* members = nullptr;
  const std::vector<ListedMember>* listed = nullptr; // by member index
  const ArchivePass* pass = nullptr;
  // The members that a cleaned copy leaves out, by member index, or none: the audits then read
  // the archive as the copy holds it, without their listings, and without the dir1 lines and
  // palette names that no kept member holds.
  const std::vector<bool>* left_out = nullptr;
};

// A finding of the palette audit, kept for the reference audit of each config. A missing dir1
// value refers to its line where the archive's records hold it, when the value is as the audit
// shows it (lower-cased), so that a long one is not held twice; another holds its own path.
struct SavedFinding {
  findings::Kind kind = findings::Kind::UnusedPalette;
  findings::Severity severity = findings::Severity::Efficiency;
  std::string path;  // its own; empty when held
  bool held = false; // the path is `held_path`
  std::string_view held_path;
  findings::Origin origin;
};

// The path of a saved finding, held or its own.
inline std::string_view saved_path(const SavedFinding& saved) {
  return saved.held ? saved.held_path : std::string_view(saved.path);
}

// The palette audit of the archive; its findings go to `saved`, and the palettes that an image
// names are marked in `uses`. A failure is one of memory. The saved findings may refer to the
// records' dir1 lines, which must outlive them.
common::StageFailure run_palette_audit(const ArchiveRecords& records,
                                       std::vector<SavedFinding>& saved, MemberUses& uses);

// One config to audit: the name in its heading (its internal name comes from it), its content,
// and the input that its lines' origins are in; and where its scan's first section header in
// another case goes, or none for an audit that records none.
struct ConfigToAudit {
  std::string_view name;
  std::string_view content;
  std::uint32_t input = 0;
  OtherCaseSection* other_case = nullptr;
};

// The reference audit of one config, with the palette audit's findings replayed; its findings
// go to `sink`, the rest of what it prints (the totals of a compact run) to `out`, and the
// members it lists and names are marked in `uses`. A failure is one of memory; the sink must
// not throw.
common::StageFailure run_reference_audit(const ArchiveRecords& records,
                                         const std::vector<SavedFinding>& saved,
                                         const ConfigToAudit& config, bool compact,
                                         common::Output& out, findings::Sink& sink,
                                         MemberUses& uses);

// The saved palette audit as tintaudit prints it, for -k.
std::string saved_text(const std::vector<SavedFinding>& saved);

} // namespace ztd_audit
