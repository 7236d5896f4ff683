#pragma once
// What `--explain` tells: every kind of finding and of hint by its name, with its one line and
// what it means for the game, from the kinds' own tables. A hint's kind is named as JSON gives
// it or as its SARIF rule does, hint/NAME; a bare name that both a finding and a hint have
// tells of both.
#include "findings/finding.h"

#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// A kind of finding or of hint, as --explain and the README's table give it.
struct ExplainedKind {
  std::string name; // "missing_file"; for a hint "hint/backslash"
  std::string_view summary;
  std::string_view explanation;
  bool hint = false;
  findings::Severity severity = findings::Severity::Note; // a finding's
};

// Every kind of finding in the order of findings::Kind, then every kind of hint.
std::vector<ExplainedKind> explained_kinds();

// Whether --explain knows `name`.
bool is_explained_kind(std::string_view name);

// What `--explain NAME` prints, ended by a line feed; empty for a name of no kind.
std::string explanation_text(std::string_view name);

// What `--explain` alone prints: every kind with its one line, and how to read more.
std::string kinds_text();

// `text` broken at blanks into lines of at most `width` columns, where one word is not longer:
// the first line goes after what `used` columns hold already, the others after `indent` blanks.
// Every line ends in a line feed.
std::string wrapped(std::string_view text, std::size_t used, std::size_t indent, std::size_t width);

} // namespace ztd_audit
