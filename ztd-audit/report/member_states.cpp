// Judges every member from what the audits did with it, as their marks say: which members a
// config names or lists, which palettes the palette audit lists, which an image names and which
// keep a dir1 setting found. Names are compared as the reference audit compares them: listed
// as unzip shows them, with A to Z folded. An animation F/x.ani has its frames in the folder
// F/x/.
#include "ztd-audit/report/member_states.h"

#include "common/ascii.h"

#include <cstdio>
#include <unordered_map>

namespace ztd_audit {
namespace {

constexpr std::string_view k_unread = "read by no audit";
constexpr std::string_view k_unjudged = "named by no image as it stands; while a palette name "
                                        "has backslashes, the palette audit judges no palette";

// Files that other systems leave in a folder and no game reads, by how they are recognised.
enum class LitterMatch { Name, Prefix, Suffix, Folder };

struct LitterRule {
  LitterMatch match;
  std::string_view text; // lower-case
  std::string_view source;
};

constexpr LitterRule k_litter[] = {
    {LitterMatch::Name, "thumbs.db", "a thumbnail cache of Windows' Explorer"},
    {LitterMatch::Name, "desktop.ini", "the folder settings of Windows' Explorer"},
    {LitterMatch::Name, ".ds_store", "the folder settings of the macOS Finder"},
    {LitterMatch::Folder, "__macosx", "a copy of file attributes that macOS adds to a zip"},
    {LitterMatch::Prefix, "._", "a macOS AppleDouble file of another file's attributes"},
    {LitterMatch::Suffix, "~", "an editor's backup"},
    {LitterMatch::Suffix, ".bak", "an editor's backup"},
    {LitterMatch::Suffix, ".tmp", "a temporary file"},
    {LitterMatch::Suffix, ".psd", "an image editor's source"},
    {LitterMatch::Suffix, ".xcf", "an image editor's source"},
    {LitterMatch::Folder, ".git", "a version control system's own folder"},
    {LitterMatch::Folder, ".svn", "a version control system's own folder"},
    {LitterMatch::Folder, ".hg", "a version control system's own folder"},
    {LitterMatch::Folder, ".bzr", "a version control system's own folder"},
    {LitterMatch::Folder, "cvs", "a version control system's own folder"},
    {LitterMatch::Folder, "_darcs", "a version control system's own folder"},
};

bool matches(const LitterRule& rule, std::string_view path, std::string_view base) {
  switch (rule.match) {
  case LitterMatch::Name:
    return base == rule.text;
  case LitterMatch::Prefix:
    return base.substr(0, rule.text.size()) == rule.text;
  case LitterMatch::Suffix:
    return base.size() >= rule.text.size() &&
           base.substr(base.size() - rule.text.size()) == rule.text;
  case LitterMatch::Folder:
    for (std::size_t start = 0; start < path.size();) {
      const std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) return false;
      if (path.substr(start, slash - start) == rule.text) return true;
      start = slash + 1;
    }
    return false;
  }
  return false;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The folder of an animation's frames: D/v/v.ani, as a config's bare name v stands for, has
// them beside it in D/v/; any other F/x.ani has them in F/x/.
std::string frames_folder(std::string_view animation) {
  const std::string_view stem = animation.substr(0, animation.size() - 4);
  const std::size_t slash = stem.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : stem.substr(0, slash);
  const std::string_view base = stem.substr(slash + 1);
  const std::size_t parent = folder.rfind('/');
  const std::string_view last =
      parent == std::string_view::npos ? folder : folder.substr(parent + 1);
  if (!folder.empty() && last == base) return std::string(folder) + "/";
  return std::string(stem) + "/";
}

// The animation whose frames' folder holds `name`, if any.
std::size_t animation_holding(const std::unordered_map<std::string, std::size_t>& folders,
                              std::string_view name) {
  if (folders.empty()) return SIZE_MAX;
  for (std::size_t slash = name.find('/'); slash != std::string_view::npos;
       slash = name.find('/', slash + 1)) {
    const auto found = folders.find(std::string(name.substr(0, slash + 1)));
    if (found != folders.end()) return found->second;
  }
  return SIZE_MAX;
}

MemberVerdict unneeded(findings::Kind reason) {
  MemberVerdict verdict;
  verdict.state = MemberState::Unneeded;
  verdict.reason = reason;
  return verdict;
}

} // namespace

std::string_view state_name(MemberState state) {
  switch (state) {
  case MemberState::Needed:
    break;
  case MemberState::Unneeded:
    return "unneeded";
  case MemberState::Unread:
    return "unread";
  }
  return "needed";
}

bool pruned_by_default(findings::Kind reason) {
  return findings::has_trait(reason, findings::k_pruned_by_default);
}

std::string_view litter_source(std::string_view name) {
  const std::string path = common::lower_cased(name);
  const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
  for (const LitterRule& rule : k_litter)
    if (matches(rule, path, base)) return rule.source;
  return {};
}

std::vector<MemberVerdict> judge_members(const std::vector<Member>& members,
                                         const std::vector<ListedMember>& listed,
                                         const ArchivePass& pass, const MemberUses& uses) {
  const std::size_t count = members.size();
  // Each name lower-cased as it is judged, so that no copy of every name is held.
  std::string name;
  const auto lower_name = [&](std::size_t i) -> const std::string& {
    name.assign(listed[i].name);
    common::copy_lower_cased(name.data(), listed[i].name);
    return name;
  };
  // The frames' folders of the animations that a config names, and of those that none names.
  std::unordered_map<std::string, std::size_t> needed_folders, unreferenced_folders;
  for (std::size_t i = 0; i < count; ++i) {
    if (listed[i].listing != Listing::Media || !ends_with(lower_name(i), ".ani")) continue;
    if (uses.bits[i] & k_named) {
      needed_folders.emplace(frames_folder(name), i);
    } else if (uses.bits[i] & k_listed) {
      unreferenced_folders.emplace(frames_folder(name), i);
    }
  }
  std::vector<MemberVerdict> verdicts(count);
  std::vector<std::uint32_t> frames(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t bits = uses.bits[i];
    const std::string& lower = lower_name(i);
    MemberVerdict& verdict = verdicts[i];
    const bool config =
        (bits & k_audited_config) != 0 || is_config_member(members[i].name, origin_of(members[i]));
    const std::string_view source = litter_source(listed[i].name);
    const std::size_t unreferenced = animation_holding(unreferenced_folders, lower);
    // A folder's own entry goes with the archive's layout.
    const bool folder = !members[i].name.empty() && members[i].name.back() == '/';
    if (config || folder || (bits & k_named) != 0) {
      verdict.state = MemberState::Needed;
    } else if (!source.empty()) {
      verdict = unneeded(findings::Kind::Litter);
      verdict.detail = source;
    } else if ((bits & k_palette_listed) != 0) {
      // A palette that keeps a dir1 setting is needed whatever the palette names say.
      if ((bits & (k_palette_named | k_keeps_dir1)) != 0) {
        verdict.state = MemberState::Needed;
      } else if (uses.palettes_unjudged) {
        verdict.state = MemberState::Unread;
        verdict.detail = k_unjudged;
        verdict.hidden_unused = true;
      } else {
        verdict = unneeded(findings::Kind::UnusedPalette);
      }
    } else if ((bits & k_listed) != 0) {
      const bool animation = listed[i].listing == Listing::Media && ends_with(lower, ".ani");
      verdict =
          unneeded(animation ? findings::Kind::UnreferencedAnimation : findings::Kind::UnusedFile);
      verdict.animation = static_cast<std::uint32_t>(i);
    } else if (animation_holding(needed_folders, lower) != SIZE_MAX) {
      verdict.state = MemberState::Needed;
    } else if (unreferenced != SIZE_MAX) {
      verdict = unneeded(findings::Kind::UnreferencedAnimation);
      verdict.animation = static_cast<std::uint32_t>(unreferenced);
      ++frames[unreferenced];
    } else if ((pass.content[i] & k_names_palette) == 0) {
      verdict.state = MemberState::Unread;
      verdict.detail = k_unread;
    }
  }
  for (std::size_t i = 0; i < count; ++i) verdicts[i].frames = frames[i];
  return verdicts;
}

std::string size_text(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes),
                  bytes == 1 ? "byte" : "bytes");
  } else if (bytes < 10 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
  } else if (bytes < (std::uint64_t{1} << 20)) {
    std::snprintf(text, sizeof text, "%llu KiB",
                  static_cast<unsigned long long>((bytes + 512) / 1024));
  } else if (bytes < (std::uint64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1 << 30));
  }
  return text;
}

std::string unneeded_text(std::size_t members, std::uint64_t bytes, std::uint64_t archive_bytes) {
  const unsigned long long percent =
      archive_bytes == 0 ? 0 : (bytes * 100 + archive_bytes / 2) / archive_bytes;
  return std::to_string(members) + (members == 1 ? " unneeded member, " : " unneeded members, ") +
         size_text(bytes) + " of " + size_text(archive_bytes) + " (" + std::to_string(percent) +
         "%)";
}

} // namespace ztd_audit
