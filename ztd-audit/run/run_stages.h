#pragma once
// The stages of a run that read the archive and run the palette audit, for the program's main
// flow and for the page: open the archive or folder, read every member once into the records
// that the audits take, and the palette audit on them.
#include "common/output.h"
#include "ztd-audit/archive/archive.h"
#include "ztd-audit/archive/archive_pass.h"
#include "ztd-audit/archive/listed_names.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/report/writer.h"
#include "ztd-audit/run/archive_audit.h"
#include "ztd-audit/run/configs.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/settings.h"

#include <string>
#include <vector>

namespace ztd_audit {

// Everything a run holds of the archive.
struct Run {
  Archive archive;
  ConfigChoice choice;
  ArchivePass pass;
  std::vector<ListedMember> listed;
  std::vector<SavedFinding> saved;
  Places places;
  MemberUses uses; // what the audits did with each member
};

// What to drop onto the program in place of something that is neither a mod's archive nor its
// folder.
std::string what_to_drop();

// Opens the archive, or the folder, at `path`; an empty file or another kind of archive is told
// with what to drop in its place.
Problem open_archive_at(const std::string& path, Archive& archive);

// What the listing of the folder at `path` left out, as a message: the version control folders
// that it passed over; "" for none.
std::string skipped_folders_message(const std::string& path, const Archive& archive);

// Reads every member once: the records the audits take and the configs' contents; `progress`,
// when given, is told after each member. `archive` names the archive as given, in messages and
// findings.
Problem read_archive(const ReadSettings& settings, const std::string& archive, Run& run,
                     PassProgress* progress = nullptr);

// What the audits read of the run's archive.
ArchiveRecords records_of(const Run& run);

// The palette audit, once for the archive; its findings are replayed in each config's audit. A
// failure of memory has been told in the writers' outputs and on standard error; its problem has
// no message.
Problem audit_palettes(Run& run, const Writers& writers);

} // namespace ztd_audit
