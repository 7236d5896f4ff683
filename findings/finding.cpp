#include "finding.h"

namespace findings {
namespace {

using common::write_text;

// A saved line without its prefix of stars and severity word, and without its full stop.
std::string_view saved_message(std::string_view line) {
  const std::size_t colon = line.find(": ");
  if (line.substr(0, 1) == "*" && colon != std::string_view::npos) line.remove_prefix(colon + 2);
  if (!line.empty() && line.back() == '.') line.remove_suffix(1);
  return line;
}

} // namespace

void write_message(common::Output& out, const Finding& finding) {
  const std::string_view path = finding.path;
  switch (finding.kind) {
  case Kind::MissingFile:
  case Kind::PaletteMissing:
    write_text(out, path);
    write_text(out, " is not in ztd");
    return;
  case Kind::MissingGeneralInfo:
    write_text(out, path);
    if (finding.detail.empty()) {
      write_text(out, " is not in ztd");
    } else {
      write_text(out, " does not have internal name ");
      write_text(out, finding.detail);
    }
    return;
  case Kind::Duplicate:
    write_text(out, path);
    write_text(out, " is duplicate of ");
    write_text(out, finding.related.empty() ? "another" : finding.related);
    return;
  case Kind::UnusedFile:
    write_text(out, path);
    write_text(out, " not in uca, so not needed");
    return;
  case Kind::UnusedPalette:
    write_text(out, path);
    write_text(out, " not used, so not needed");
    return;
  case Kind::Dir1Missing:
    write_text(out, "\".ani\" dir1 setting of ");
    write_text(out, path);
    write_text(out, " is not in ztd");
    return;
  case Kind::Backslash:
    write_text(out, "Pal file path has backslash");
    return;
  case Kind::Replayed:
    write_text(out, saved_message(path));
    if (path.substr(0, 1) != "*") write_text(out, " not used, so not needed");
    return;
  case Kind::OutsideAnimal:
    write_text(out, path);
    write_text(out, " is not in ztd; the report passes it over, as it lies outside animals/");
    write_text(out, finding.detail);
    return;
  case Kind::ValueCut:
    write_text(out, "only \"");
    write_text(out, path);
    write_text(out, "\" of the value \"");
    write_text(out, finding.detail);
    write_text(out, "\" is read: a value ends at its first blank");
    return;
  }
}

std::string_view severity_name(Severity severity) {
  switch (severity) {
  case Severity::Error:
    return "error";
  case Severity::Warning:
    return "warning";
  case Severity::Efficiency:
    return "efficiency";
  case Severity::Note:
    break;
  }
  return "note";
}

std::string_view kind_name(Kind kind) {
  switch (kind) {
  case Kind::MissingFile:
    return "missing_file";
  case Kind::MissingGeneralInfo:
    return "missing_general_info";
  case Kind::Duplicate:
    return "duplicate";
  case Kind::UnusedFile:
    return "unused_file";
  case Kind::UnusedPalette:
    return "unused_palette";
  case Kind::Dir1Missing:
    return "dir1_missing";
  case Kind::PaletteMissing:
    return "palette_missing";
  case Kind::Backslash:
    return "backslash";
  case Kind::Replayed:
    return "replayed";
  case Kind::OutsideAnimal:
    return "outside_animal";
  case Kind::ValueCut:
    break;
  }
  return "value_cut";
}

} // namespace findings
