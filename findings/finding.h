#pragma once
// A finding: one message of an audit as a record, with the origin of the record or config line
// that caused it. The cores of both programs hand every finding to a sink; the default sink
// writes the report's own line, and ztd-audit's sink keeps the findings to show them in other
// forms. Every text of a kind (its report line, its sentence for diagnostics, its name, what it
// is about) comes from one table, k_forms below.
#include "common/origin.h"
#include "common/output.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace findings {

using common::Origin;

// As the report's prefix says: "*****" an error, "***" or a bare "Warning:" a warning, "*" an
// efficiency message. Notes are never in the report.
enum class Severity : unsigned char { Error, Warning, Efficiency, Note };

enum class Kind : unsigned char {
  MissingFile,        // a reference line names a file of the animal's folder that is not there
  MissingGeneralInfo, // the general-info reference is not in the txt list
  Duplicate,          // a txt file has the CRC-32 of an earlier one
  UnusedFile,         // no reference names a wav or txt file
  UnusedPalette,      // no image names a palette file
  Dir1Missing,        // an animation's dir1 setting names a folder without palettes
  PaletteMissing,     // an image names a palette file that is not there
  Backslash,          // a missing palette name is written with backslashes (the first, its path)
  Replayed,           // a line of a saved palette audit, whose kind the line does not say
  OutsideAnimal,      // a reference outside the animal's folder that the archive lacks
  ValueCut,           // a config value with an inner blank, of which the first word is read
  // What ztd-audit finds of the members themselves, which the report never prints:
  Litter,                // a file that other systems leave and no game reads
  UnreferencedAnimation, // an animation of the animal's folder that no config names
  Unread,                // a member that no audit reads, so that none can tell if it is needed
  ArchiveConflict,       // a member path that another archive audited in the run also holds
  NeededByArchive,       // a member that a config's audit finds no use for, which the archive needs
};

// The inputs of the two programs, as their findings' origins name them. ztd-audit gives its
// own inputs (archive members) their own numbers.
enum class Input : std::uint32_t {
  None,
  MediaListing,
  TxtListing,
  Config,
  SavedOutput,
  PalListing,
  Dir1Listing,
  PalsListing,
};

inline Origin origin_in(Input input, std::uint64_t line) {
  return {static_cast<std::uint32_t>(input), line};
}

// The texts live only as long as the call that hands the finding on.
struct Finding {
  Kind kind = Kind::MissingFile;
  Severity severity = Severity::Warning;
  std::string_view path; // as the report prints it (for Replayed, the saved line)
  Origin origin;
  std::string_view related; // the earlier file of a duplicate
  Origin related_origin;
  // MissingGeneralInfo: the internal name that the reference lacks; empty when it has it.
  // OutsideAnimal: the internal name. ValueCut: the whole value that was cut. Litter: what
  // leaves such a file. UnreferencedAnimation: what is not needed with it. Unread: why no
  // audit tells. ArchiveConflict: the other archive and how its bytes compare.
  // NeededByArchive: what needs it.
  std::string_view detail;
  bool replayed = false; // shown again by the reference audit, from the palette audit
};

// Where an audit hands its findings.
struct Sink {
  virtual void take(const Finding& finding) = 0;

protected:
  ~Sink() = default;
};

// What goes between the fixed parts of a text.
enum class Field : unsigned char { None, Path, RelatedOrAnother, Detail, SavedMessage };

// A text of a finding: head, a field, middle, a field, tail.
struct Text {
  std::string_view head;
  Field first = Field::None;
  std::string_view middle;
  Field second = Field::None;
  std::string_view tail;
};

// What a kind is about, for a list of the kinds such as a code-scanning service shows: one
// line, a fuller description, what it means for the game and what to do, in plain words for a
// modder, and the severity that its findings have.
struct About {
  std::string_view summary;
  std::string_view description;
  std::string_view explanation;
  Severity severity = Severity::Note;
  unsigned traits = 0; // of the k_* traits below
};

// What a kind's findings are to ztd-audit's outputs and its judgment of the members.
inline constexpr unsigned k_about_member = 1;      // about a member itself, named as held, sized
inline constexpr unsigned k_sarif_rule = 2;        // a rule of the SARIF log, whose results it has
inline constexpr unsigned k_calls_unneeded = 4;    // it says that its member is not needed
inline constexpr unsigned k_pruned_by_default = 8; // a cleaned copy leaves such a member out
inline constexpr unsigned k_told_as_hint = 16;     // ztd-audit tells it as a hint alone

// The texts of one form of a kind: the kind, its name for machines, the report's line (line
// feed included; empty for a note), the sentence for diagnostics, and what the kind is about
// (given once per kind, in its main form).
struct Form {
  Kind kind;
  std::string_view name;
  Text report;
  Text message;
  About about;
};

// The texts of every kind, one row each; form_of picks a finding's row.
namespace texts {

inline constexpr Field P = Field::Path;
inline constexpr Field D = Field::Detail;

// A text from its pieces, the ones left out empty.
constexpr Text text(std::string_view head, Field first = Field::None, std::string_view middle = {},
                    Field second = Field::None, std::string_view tail = {}) {
  return {head, first, middle, second, tail};
}

// One row per kind, in the order of Kind.
inline constexpr Form k_forms[] = {
    {Kind::MissingFile,
     "missing_file",
     text("*** Warning: ", P, " is not in ztd.\n"),
     text("", P, " is not in ztd"),
     {"A file that a config names is not in the archive.",
      "A reference line of the uca or ai file names a file of the animal's folder, such as a "
      "sound or an animation, that the archive lacks, so the game cannot load it.",
      "A config names a sound, an animation or another file of the animal's folder that the "
      "archive lacks. The game cannot load it, so the animal goes without it. Add the file to the "
      "archive, or correct its name in the config.",
      Severity::Warning, k_sarif_rule}},
    {Kind::MissingGeneralInfo,
     "missing_general_info",
     text("*** Warning: ", P, " is not in ztd.\n"),
     text("", P, " is not in ztd"),
     {"The general-info text file that a config names is not in the archive.",
      "The cGeneralInfoFileName of the uca or ai file names a text file that the archive lacks; "
      "outside the animal's folder, the message also says that the path lacks the internal "
      "name.",
      "The config names a general-info text file that the archive lacks, so the game has no info "
      "text to show for the animal. Add the file, or correct its name in the config; when the "
      "message says that the path lacks the internal name, the file belongs in the animal's own "
      "folder.",
      Severity::Warning, k_sarif_rule}},
    {Kind::Duplicate,
     "duplicate",
     text("* Efficiency: ", P, " is duplicate of another.\n"),
     text("", P, " is duplicate of ", Field::RelatedOrAnother),
     {"A text file is a copy of an earlier one.",
      "A text file has the CRC-32 of an earlier text file of the archive, so one of the two "
      "copies is carried for nothing; the related location is the earlier file.",
      "This text file holds the same content as an earlier text file of the archive, so the "
      "archive carries one of the two for nothing. Remove the copy that no config names.",
      Severity::Efficiency, k_about_member | k_sarif_rule}},
    {Kind::UnusedFile,
     "unused_file",
     text("* Efficiency: ", P, " not in uca, so not needed.\n"),
     text("", P, " not in uca, so not needed"),
     {"No config names this sound or text file.",
      "A .wav or .txt file of the animal's folder that no reference of the uca or ai file names: "
      "the archive carries it for nothing.",
      "No line of the config names this sound or text file, so the game never loads it and the "
      "archive carries it for nothing. Remove it from the archive, or add the line that should "
      "name it.",
      Severity::Efficiency,
      k_about_member | k_sarif_rule | k_calls_unneeded | k_pruned_by_default}},
    {Kind::UnusedPalette,
     "unused_palette",
     text("", P, "\n"),
     text("", P, " not used, so not needed"),
     {"No image names this palette.",
      "A .pal file of the animal that no image names and that no dir1 setting needs: the "
      "archive carries it for nothing.",
      "No image of the animal names this palette, and no animation needs it, so the game never "
      "uses it. Remove it from the archive, unless an image should name it.",
      Severity::Efficiency,
      k_about_member | k_sarif_rule | k_calls_unneeded | k_pruned_by_default}},
    {Kind::Dir1Missing,
     "dir1_missing",
     text("***** Error: \".ani\" dir1 setting of ", P, " is not in ztd.\n"),
     text("\".ani\" dir1 setting of ", P, " is not in ztd"),
     {"An animation's dir1 setting names a folder without palettes.",
      "The dir1 setting of an .ani file names a palette folder of which the archive holds no "
      "palette, so the animation has no colours to take.",
      "The animation names a palette folder that the archive lacks. The game shows the animal "
      "without its colours. Fix the dir1 line, or add the folder with its palettes.",
      Severity::Error, k_sarif_rule}},
    {Kind::PaletteMissing,
     "palette_missing",
     text("***** Error: ", P, " is not in ztd.\n"),
     text("", P, " is not in ztd"),
     {"An image names a palette that is not in the archive.",
      "An image file names a .pal file that the archive lacks, so the image has no colours to "
      "take.",
      "An image names a palette file that the archive lacks, so the game has no colours for that "
      "image. Add the palette to the archive, or correct the palette name in the image.",
      Severity::Error, k_sarif_rule}},
    {Kind::Backslash,
     "backslash",
     text("***** Error: Pal file path has backslash.\n"),
     text("Pal file path has backslash: ", P),
     {"An image names a missing palette with backslashes.",
      "An image names a palette that the archive lacks, written with \\ between its folders; "
      "while such a name is there, the palette audit judges no palette unused.",
      "An image names a palette that the archive lacks, and writes its name with backslashes "
      "between the folders where the game's paths have forward slashes. While such a name is "
      "there, no palette can be told unused. Write the name with forward slashes, or add the "
      "palette it names.",
      Severity::Error, k_sarif_rule}},
    {Kind::Replayed,
     "replayed",
     text("* Efficiency: ", P, " not used, so not needed.\n"),
     text("", P, " not used, so not needed"),
     {"A line of a saved palette audit.",
      "A line of the palette audit's saved output that the reference audit shows again as it "
      "stands.",
      "This line comes from the saved palette audit that the reference audit was given, and is "
      "shown again as it was written there. It means what it meant in the palette audit; read it "
      "as that line's own message.",
      Severity::Efficiency, 0}},
    {Kind::OutsideAnimal,
     "outside_animal",
     text(""),
     text("", P, " is not in ztd; the report passes it over, as it lies outside animals/", D),
     {"A reference outside the animal's folder is not in the archive.",
      "A reference names a file outside the animal's folder that the archive lacks. Another "
      "archive may well hold it, so the report passes it over.",
      "A config names a file outside the animal's own folder that this archive lacks. Another "
      "archive, such as a shared set of sounds, may well hold it, so the report passes it over. "
      "Make sure that archive is installed with this one, or correct the name if it is a typo.",
      Severity::Note, k_sarif_rule}},
    {Kind::ValueCut,
     "value_cut",
     text(""),
     text("only \"", P, "\" of the value \"", D, "\" is read: a value ends at its first blank"),
     {"Only the first word of a config value is read.",
      "A value of the uca or ai file holds a blank; only the word before it is read as the "
      "path, which is seldom what was meant.",
      "A value in the config holds a blank, and only the word before the blank is read as the "
      "path. The rest of the value is lost, which is seldom what was meant. Remove the blank, or "
      "rename the file so that its name has none.",
      Severity::Note, k_told_as_hint}},
    {Kind::Litter,
     "litter",
     text(""),
     text("", P, " is ", D, ", which no game reads"),
     {"A file that other systems leave and no game reads.",
      "A file that an operating system, an editor or an image editor leaves in a folder, such "
      "as Thumbs.db, .DS_Store or a backup: the archive carries it for nothing.",
      "An operating system or an editor left this file behind, such as Thumbs.db, .DS_Store or a "
      "backup copy. No game reads it, so the archive carries it for nothing. Delete it before you "
      "make the archive.",
      Severity::Efficiency, k_about_member | k_sarif_rule | k_pruned_by_default}},
    {Kind::UnreferencedAnimation,
     "unreferenced_animation",
     text(""),
     text("", P, " is named by no config of the archive: ", D,
          " not needed, unless a config outside the archive names it"),
     {"An animation of the animal's folder that no config names.",
      "An .ani file of the animal's folder, with its frames, that no config of the archive "
      "names; it is not needed unless a config outside the archive names it.",
      "No config of this archive names this animation, so it and its frames are not needed, unless "
      "a config in another archive names them. Remove the animation if nothing else uses it, or "
      "add the line that should name it.",
      Severity::Note, k_about_member | k_sarif_rule}},
    {Kind::Unread,
     "unread",
     text(""),
     text("", P, " is ", D, ", so none can tell whether the game needs it"),
     {"A member that no audit reads.",
      "A member that neither audit reads, so that neither can tell whether the game needs it.",
      "Neither audit reads this kind of file, so there is no telling whether the game needs it. "
      "Check it yourself, and remove it if the game has no use for it.",
      Severity::Note, k_about_member | k_sarif_rule}},
    {Kind::ArchiveConflict,
     "archive_conflict",
     text(""),
     text("", P, " is also in ", D, "; the game loads only one of them"),
     {"Another archive of the run holds a member at the same path.",
      "Two archives audited together hold a member at the same path (letters A to Z in any "
      "case); the game loads only one of them, so one archive's file is never used. The note "
      "says whether the two hold the same bytes (CRC-32 and size); for a path that more "
      "archives hold, how many, in how many of them the bytes are the same, and the first ten "
      "of them.",
      "Another archive audited together with this one holds a file at the same path. The game "
      "loads only one of the two, so the other archive's file is never used. Rename the file in "
      "one of them, or remove it from one; when both hold the same bytes, one copy is enough.",
      Severity::Note, k_about_member | k_sarif_rule}},
    {Kind::NeededByArchive,
     "needed_by_archive",
     text(""),
     text("", P, ": ", D),
     {"A member that this config does not need, but the archive does.",
      "A sound, text or palette that this config's audit finds no use for, while another "
      "config of the archive names it, it keeps a dir1 setting found, or the archive's "
      "repaired layout needs it: it is needed, and a cleaned copy keeps it. The report shows "
      "the config's own efficiency line.",
      "This config has no use for this file, but the archive as a whole needs it: another config "
      "names it, or an animation's palettes need it. Keep it in the archive; the config's own "
      "efficiency line about it is no reason to remove it.",
      Severity::Note, k_about_member | k_sarif_rule}},
};
static_assert(std::size(k_forms) == static_cast<std::size_t>(Kind::NeededByArchive) + 1,
              "one row per kind");

constexpr bool every_kind_explained() {
  for (const Form& form : k_forms)
    if (form.about.explanation.empty()) return false;
  return true;
}
static_assert(every_kind_explained(), "every kind says what it means for the game");

// A general-info reference that lacks the internal name.
inline constexpr Form k_general_info_elsewhere = {
    Kind::MissingGeneralInfo,
    "missing_general_info",
    text("Warning: ", P, " does not have internal name ", D, ".\n"),
    text("", P, " does not have internal name ", D),
    {}};
// A saved error line, shown again as it stands.
inline constexpr Form k_saved_error_line = {
    Kind::Replayed, "replayed", text("", P, "\n"), text("", Field::SavedMessage), {}};
// An unused palette as the reference audit shows it again.
inline constexpr Form k_replayed_palette = {
    Kind::UnusedPalette,
    "unused_palette",
    text("* Efficiency: ", P, " not used, so not needed.\n"),
    text("", P, " not used, so not needed"),
    {}};

inline bool starts_with_star(std::string_view text) {
  return !text.empty() && text[0] == '*';
}

// A saved line without its prefix of stars and severity word, and without its full stop.
inline std::string_view saved_message(std::string_view line) {
  const std::size_t colon = line.find(": ");
  if (starts_with_star(line) && colon != std::string_view::npos) line.remove_prefix(colon + 2);
  if (!line.empty() && line.back() == '.') line.remove_suffix(1);
  return line;
}

} // namespace texts

// The form that `finding` takes: most kinds have one; a general-info reference without the
// internal name, a saved error line and a replayed unused palette have their own.
inline const Form& form_of(const Finding& finding) {
  switch (finding.kind) {
  case Kind::MissingGeneralInfo:
    if (!finding.detail.empty()) return texts::k_general_info_elsewhere;
    break;
  case Kind::Replayed:
    if (texts::starts_with_star(finding.path)) return texts::k_saved_error_line;
    break;
  case Kind::UnusedPalette:
    if (finding.replayed) return texts::k_replayed_palette;
    break;
  default:
    break;
  }
  return texts::k_forms[static_cast<std::size_t>(finding.kind)];
}

// The text that `field` stands for in `finding`.
inline std::string_view field_text(const Finding& finding, Field field) {
  switch (field) {
  case Field::None:
    break;
  case Field::Path:
    return finding.path;
  case Field::RelatedOrAnother:
    return finding.related.empty() ? "another" : finding.related;
  case Field::Detail:
    return finding.detail;
  case Field::SavedMessage:
    return texts::saved_message(finding.path);
  }
  return {};
}

// Writes `text` for `finding` through `write`, which takes one piece of text at a time.
template <typename Write>
inline void write_pieces(const Text& text, const Finding& finding, Write write) {
  write(text.head);
  if (text.first != Field::None) write(field_text(finding, text.first));
  write(text.middle);
  if (text.second != Field::None) write(field_text(finding, text.second));
  write(text.tail);
}

// Writes the finding's line of the report, line feed included; a note writes nothing.
inline void write_report_line(common::Output& out, const Finding& finding) {
  write_pieces(form_of(finding).report, finding,
               [&](std::string_view piece) { common::write_text(out, piece); });
}

// The report's line without its line feed; empty for a note.
std::string report_line(const Finding& finding);
// The finding as a sentence for a diagnostic: the report line without prefix, full stop and
// line feed, with the earlier file named for a duplicate; notes have their own.
std::string message(const Finding& finding);

// Whether the reference audit shows the finding as a line of the saved palette audit that it
// shows again as it stands: an error line, shown in a compact report too.
inline bool is_saved_error_line(const Finding& finding) {
  if (finding.kind == Kind::Replayed) return texts::starts_with_star(finding.path);
  return finding.kind != Kind::UnusedPalette;
}

// Whether a compact report, which counts Warnings and efficiency messages instead of showing
// them, still shows the finding.
inline bool shown_when_compact(const Finding& finding) {
  return finding.replayed && is_saved_error_line(finding);
}

// "error", "warning", "efficiency" or "note".
std::string_view severity_name(Severity severity);
// The kind in snake case, for machine-readable output: "missing_file" and so on.
inline std::string_view kind_name(Kind kind) {
  return texts::k_forms[static_cast<std::size_t>(kind)].name;
}
// What the kind is about.
inline const About& about(Kind kind) {
  return texts::k_forms[static_cast<std::size_t>(kind)].about;
}
// Whether the kind has the trait (k_about_member and the rest).
inline bool has_trait(Kind kind, unsigned trait) {
  return (about(kind).traits & trait) != 0;
}

// The severity of a saved report line from its prefix of stars.
Severity severity_of_line(std::string_view line);

} // namespace findings
