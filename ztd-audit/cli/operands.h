#pragma once
// What the operands name: one ARCHIVE and its CONFIGs, or several archives, each audited on its
// own. An operand is an archive when it is a zip file (by its signature), a folder that holds an
// unpacked mod (an animals folder), a folder of archives, or a path that is not there and ends
// in .ztd; a folder that holds no animals folder and no config but .ztd files stands for those
// files, in A-Z-folded order of their names. The first operand is always an archive; when the
// others are archives too, each is audited on its own, and operands that mix archives and
// configs are refused.
#include "ztd-audit/cli/command_line.h"
#include "ztd-audit/run/problem.h"

#include <string>
#include <vector>

namespace ztd_audit {

// The .ztd files (any case) of a folder that holds no animals folder and no .uca or .ai file,
// as paths below `folder`, in A-Z-folded order (ties bytewise); none for any other path.
std::vector<std::string> archives_in_folder(const std::string& folder);

// Whether the operand is an archive rather than a config.
bool is_archive_operand(const std::string& operand);

// Refuses an ARCHIVE that is a part of a mod dropped in place of the archive: a config, a file
// of an animal (a sound, an animation, a palette, a text file, an image editor's source), or the
// animals folder itself; each with what to drop instead. A zip file is an archive whatever its
// name.
Problem check_archive_operand(const std::string& archive);

// Fills `options.archives` from the archive and configs that the command line gave, and with
// several archives leaves no configs; refuses operands that mix archives and configs, and -k
// and --prune, which name one output for one archive, with several archives.
Problem choose_archives(Options& options);

// Refuses a --watch operand that is no folder of one mod: a file (a zip among them), a folder of
// archives, or a part of a mod; one that is not there is missing.
Problem check_watch_operand(const std::string& folder);

} // namespace ztd_audit
