/*
 * Joins the findings' table and the hints' table into one list and answers from it: whether a name
 * is known, the full text for a name, and the overview of all kinds. Each query builds the list
 * afresh through explained_kinds, and both lookups match names through the same helper, so they
 * agree on what is known. Findings come before hints, an order that the overview relies on for its
 * second heading. All running text passes through wrapped, which supplies the closing line feed.
 */
#include "ztd-audit/report/explanations.h"

#include "ztd-audit/report/hints.h"

#include <algorithm>

namespace ztd_audit {
namespace {

constexpr std::size_t k_width = 78;
constexpr std::string_view k_hint_prefix = "hint/";

// For example, "hint/backslash" answers to itself and to "backslash". The prefix is cut only from
// hints, whose names are built with it, so substr stays in range.
bool named(const ExplainedKind& kind, std::string_view name) {
  if (kind.name == name) return true;
  // A hint's kind is also known by its name alone.
  return kind.hint && std::string_view(kind.name).substr(k_hint_prefix.size()) == name;
}

std::string heading(const ExplainedKind& kind) {
  if (kind.hint) return kind.name + "\n";
  return kind.name + " (" + std::string(findings::severity_name(kind.severity)) + ")\n";
}

} // namespace

std::vector<ExplainedKind> explained_kinds() {
  std::vector<ExplainedKind> kinds;
  for (const findings::Form& form : findings::texts::k_forms)
    kinds.push_back({std::string(form.name), form.about.summary, form.about.explanation, false,
                     form.about.severity});
  for (const HintForm& form : k_hint_forms)
    kinds.push_back({std::string(k_hint_prefix) + form.name, form.summary, form.explanation, true});
  return kinds;
}

bool is_explained_kind(std::string_view name) {
  const std::vector<ExplainedKind> kinds = explained_kinds();
  return std::any_of(kinds.begin(), kinds.end(),
                     [&](const ExplainedKind& kind) { return named(kind, name); });
}

std::string explanation_text(std::string_view name) {
  std::string text;
  for (const ExplainedKind& kind : explained_kinds()) {
    // No stop at the first match, since a bare name can belong to both a finding and a hint.
    if (!named(kind, name)) continue;
    if (!text.empty()) text += "\n";
    text += heading(kind) + wrapped(kind.summary, 0, 0, k_width) + "\n" +
            wrapped(kind.explanation, 0, 0, k_width);
  }
  return text;
}

std::string kinds_text() {
  const std::vector<ExplainedKind> kinds = explained_kinds();
  std::size_t longest = 0;
  for (const ExplainedKind& kind : kinds) longest = std::max(longest, kind.name.size());
  // Two blanks before the longest name and two after it: a longest name of 14 puts the summaries
  // at column 18.
  const std::size_t column = 2 + longest + 2;
  std::string text = "Kinds of finding:\n";
  bool hints = false;
  for (const ExplainedKind& kind : kinds) {
    if (kind.hint && !hints) {
      text += "\nKinds of hint:\n";
      hints = true;
    }
    std::string line = "  " + kind.name;
    line.resize(column, ' ');
    text += line + wrapped(kind.summary, column, column, k_width);
  }
  return text + "\nztd-audit --explain KIND tells more of one; a hint's KIND may be given\n"
                "without hint/, as JSON names it.\n";
}

std::string wrapped(std::string_view text, std::size_t used, std::size_t indent,
                    std::size_t width) {
  std::string out;
  std::size_t column = used;
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    if (word.empty()) continue;
    // With used 4 and width 9, "aa bb cc" reaches 6, then exactly 9, which fits; "cc" would reach
    // 12 and starts a line.
    if (!line_empty && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  return out + "\n";
}

} // namespace ztd_audit
