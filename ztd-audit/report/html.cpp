/*
 * Streams the report of one or more audit runs as a single HTML page, written piece by piece as
 * the Writer callbacks arrive. Page start writes the head and style, each archive opens an article
 * with its findings, configs add sections to it, and the archive's end closes the findings and
 * adds hints, contents, verdict and totals. Each step leaves elements open that a later one
 * closes, so begin_output, begin_archive, config, end_archive and end_output must come in that
 * order. The class itself buffers just the archive-wide findings, which are grouped at the end.
 * Names and messages pass through html_text, which makes them valid, escaped UTF-8.
 */
#include "ztd-audit/report/html.h"

#include "common/terminal.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/writer.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_map>

namespace ztd_audit {
namespace {

using findings::Severity;

// The page's style: colours as variables that the dark scheme sets anew, each text colour at a
// contrast of at least 4.5 to the page and to the panels in both schemes; monospace names that
// break anywhere, so that a long path fits a phone's width; the run's verdict, totals and hints,
// written at its end, shown right below its header, above the findings, a count of none in a
// neutral colour.
constexpr std::string_view k_style = R"(:root {
  color-scheme: light dark;
  --text: #1d1d1f; --muted: #5f6368; --page: #ffffff; --panel: #f3f4f6; --rule: #d7d9dd;
  --error: #b3261e; --warning: #8c5200; --efficiency: #1a56b8; --note: #5f6368;
  --needed: #237a3b; --unneeded: #a84f00; --unread: #6b7078; --rest: #c9ccd1;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e8eaed; --muted: #a8adb4; --page: #17181a; --panel: #232427; --rule: #3a3c40;
    --error: #ff8a80; --warning: #f6bf5b; --efficiency: #8ab4f8; --note: #b4b8be;
    --needed: #6fcf8a; --unneeded: #ffa65c; --unread: #8f949b; --rest: #4a4d52;
  }
}
* { box-sizing: border-box; }
body { margin: 0; background: var(--page); color: var(--text);
  font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
.run { display: flex; flex-direction: column; max-width: 1100px; margin: 0 auto;
  padding: 16px 14px 32px; }
.run > header { order: 0; } .verdict { order: 1; } .totals { order: 2; } .hints { order: 3; }
.findings { order: 4; } .contents { order: 5; }
h1 { font-size: 1.45em; margin: 0; }
h2 { font-size: 1.2em; margin: 28px 0 8px; padding-bottom: 4px; border-bottom: 1px solid var(--rule); }
h3 { font-size: 1.05em; margin: 18px 0 4px; }
h4 { font-size: .95em; margin: 12px 0 4px; }
h1, h3, .name, .where, .path { overflow-wrap: anywhere; }
.name, .where, .path, code { font-family: ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace;
  font-size: .9em; }
.meta, .facts { color: var(--muted); margin: 2px 0; }
.verdict { font-size: 1.1em; font-weight: 600; margin: 12px 0 0; }
.totals { background: var(--panel); border-radius: 8px; padding: 10px 12px; margin-top: 12px; }
.totals dl { display: flex; flex-wrap: wrap; gap: 6px 22px; margin: 0; }
.totals dl div { min-width: 7em; }
.totals dt { color: var(--muted); font-size: .85em; }
.totals dd { margin: 0; font-size: 1.25em; font-weight: 600; }
.totals p { margin: 8px 0 0; }
ul.list { list-style: none; margin: 0; padding: 0; }
ul.list li { padding: 6px 0 6px 10px; border-left: 3px solid var(--note); margin: 4px 0; }
ul.list li > span { display: block; }
.where { color: var(--muted); }
.explanation { color: var(--muted); font-size: .9em; }
p.explanation { margin: 8px 0 2px; }
.error { --accent: var(--error); } .warning { --accent: var(--warning); }
.efficiency { --accent: var(--efficiency); } .note { --accent: var(--note); }
ul.list li.error, ul.list li.warning, ul.list li.efficiency, ul.list li.note { border-left-color: var(--accent); }
h4.error, h4.warning, h4.efficiency, h4.note, dd.error, dd.warning { color: var(--accent); }
dd.unneeded { color: var(--unneeded); }
.totals dd.zero { color: var(--muted); font-weight: 400; }
.bar { display: flex; height: 18px; border-radius: 4px; overflow: hidden; background: var(--rest);
  margin: 8px 0; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.bar span { display: block; height: 100%; }
.bar .needed, .legend .needed::before { background: var(--needed); }
.bar .unneeded, .legend .unneeded::before { background: var(--unneeded); }
.bar .unread, .legend .unread::before { background: var(--unread); }
.bar .rest, .legend .rest::before { background: var(--rest); }
.legend { list-style: none; margin: 0 0 10px; padding: 0; display: flex; flex-wrap: wrap; gap: 4px 18px; }
.legend li::before { content: ""; display: inline-block; width: .8em; height: .8em;
  border-radius: 2px; margin-right: 6px; vertical-align: -1px; -webkit-print-color-adjust: exact;
  print-color-adjust: exact; }
ul.tree, ul.tree ul { list-style: none; margin: 0; padding: 0; }
ul.tree ul { padding-left: 14px; border-left: 1px dotted var(--rule); margin-left: 5px; }
ul.tree li { padding: 2px 0; }
ul.tree summary { cursor: pointer; }
.size { color: var(--muted); white-space: nowrap; margin-left: 8px; font-size: .9em; }
.state { font-size: .85em; margin-left: 8px; }
.state.needed { color: var(--needed); } .state.unneeded { color: var(--unneeded); font-weight: 600; }
.state.unread { color: var(--unread); font-style: italic; }
footer { max-width: 1100px; margin: 0 auto; padding: 0 14px 24px; color: var(--muted);
  font-size: .85em; }
@media (min-width: 720px) {
  body { font-size: 16px; }
  .run { padding: 24px 28px 40px; }
  ul.list li > span.where { display: inline; margin-right: 10px; }
  ul.list li > span.message { display: inline; }
}
@media print {
  body { font-size: 10.5pt; background: #fff; color: #000; }
  .run { max-width: none; padding: 0; }
  h2 { break-after: avoid; }
  ul.list li { break-inside: avoid; }
}
)";

// Appends the UTF-8 sequence at `text`, or U+FFFD for its first byte when there is none; gives
// the bytes taken.
std::size_t append_character(std::string& out, std::string_view text) {
  static constexpr std::string_view k_replacement = "\xef\xbf\xbd";
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise compare as
  // negative and miss the ranges below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked, so the text must not be empty; the loop in html_text ensures
  // that.
  const unsigned char first = byte(0);
  // Stays 0 for bytes that cannot start a sequence: the continuation bytes 0x80 to 0xbf, 0xc0 and
  // 0xc1, which could only begin overlong forms, and 0xf5 to 0xff.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf; // the bounds of the second byte
  if (first < 0x80) {
    length = 1;
  } else if (first >= 0xc2 && first <= 0xdf) {
    length = 2;
  } else if (first >= 0xe0 && first <= 0xef) {
    length = 3;
    if (first == 0xe0) low = 0xa0;  // no overlong form
    if (first == 0xed) high = 0x9f; // no surrogate
  } else if (first >= 0xf0 && first <= 0xf4) {
    length = 4;
    if (first == 0xf0) low = 0x90;
    if (first == 0xf4) high = 0x8f; // nothing past U+10FFFF
  }
  // The size is checked before any further byte is read, so a sequence cut off at the end of the
  // text stays in bounds. For example, a final e2 82 wants three bytes and has two, so each of its
  // bytes becomes its own U+FFFD.
  bool valid = length != 0 && text.size() >= length;
  for (std::size_t i = 1; valid && i < length; ++i) {
    const unsigned char next = byte(i);
    // Only the second byte has the narrowed bounds; later ones take the full continuation range.
    // For ed a0 80, the a0 lies above the high bound of 9f, so the sequence is refused.
    valid = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xbf;
  }
  if (!valid) {
    out += k_replacement;
    // Taking one byte, not the whole expected length, keeps a good character that follows a bad
    // start: e2 41 gives U+FFFD and then the letter A.
    return 1;
  }
  out.append(text.substr(0, length));
  return length;
}

// For text that stands between tags the caller writes itself.
void write_escaped(common::Output& out, std::string_view text) {
  write_text(out, html_text(text));
}

// An element with escaped text: <TAG class="CLASS">TEXT</TAG>.
void write_element(common::Output& out, std::string_view tag, std::string_view classes,
                   std::string_view text) {
  // The tag and the classes go in unescaped, so they must be fixed names, not text from the
  // archive; only the content is escaped.
  std::string element = "<" + std::string(tag);
  if (!classes.empty()) element += " class=\"" + std::string(classes) + "\"";
  element += ">" + html_text(text) + "</" + std::string(tag) + ">";
  write_text(out, element);
}

// Joins all four counts whatever their values, so a config without findings still gets the full
// line.
std::string totals_text(const Totals& totals) {
  return counted(totals.errors, "error", "errors") + ", " +
         counted(totals.warnings, "warning", "warnings") + ", " +
         counted(totals.efficiency, "efficiency message", "efficiency messages") + ", " +
         counted(totals.notes, "note", "notes");
}

// This order sets the order of the groups on the page. Findings of a severity missing from this
// list would be left out by write_groups.
constexpr Severity k_severities[] = {Severity::Error, Severity::Warning, Severity::Efficiency,
                                     Severity::Note};

// Without a default label, a compiler can warn when a new severity has no case here; Note leaves
// the switch for the return after it, so every path gives a heading.
const char* group_heading(Severity severity) {
  switch (severity) {
  case Severity::Error:
    return "Errors";
  case Severity::Warning:
    return "Warnings";
  case Severity::Efficiency:
    return "Efficiency";
  case Severity::Note:
    break;
  }
  return "Notes";
}

// An item of a list; `explanation`, what its kind means, is left out when empty.
void write_item(common::Output& out, Severity severity, const std::string& where,
                std::string_view explanation, const std::string& message,
                const std::string& other) {
  // The severity's name doubles as the CSS class, so it must match the selectors in k_style that
  // colour the item's left border.
  write_text(out, "<li class=\"" + std::string(findings::severity_name(severity)) + "\">");
  write_element(out, "span", "where", where);
  write_element(out, "span", "message", message);
  if (!other.empty()) write_element(out, "span", "other", "The other file: " + other);
  if (!explanation.empty()) write_element(out, "span", "explanation", explanation);
  write_text(out, "</li>\n");
}

// Passes no explanation, because write_groups prints it once above the list. A related member is
// named in preference to a related file.
void write_finding(common::Output& out, const Found& found) {
  write_item(out, found.severity, file_and_line(found.file, found.line), "", full_message(found),
             found.related_member.empty() ? found.related : found.related_member);
}

// The kinds of the findings of `severity`, in the order that each first comes.
std::vector<findings::Kind> kinds_of(const FoundList& found, Severity severity) {
  // A linear search per finding keeps the order of first appearance, which a set would lose: kinds
  // B, A, B give B, A.
  std::vector<findings::Kind> kinds;
  for (const Found& each : found)
    if (each.severity == severity &&
        std::find(kinds.begin(), kinds.end(), each.kind) == kinds.end())
      kinds.push_back(each.kind);
  return kinds;
}

// The findings grouped by severity, gravest first, and within one by kind, in the order that
// each kind first comes: what a kind means is told once, above its findings, as an archive may
// have hundreds of one kind.
void write_groups(common::Output& out, const FoundList& found) {
  if (found.empty()) return write_text(out, "<p class=\"meta\">No findings.</p>\n");
  for (const Severity severity : k_severities) {
    const auto count = std::count_if(found.begin(), found.end(),
                                     [&](const Found& each) { return each.severity == severity; });
    // A severity without findings gets no heading at all, rather than one with a count of 0.
    if (count == 0) continue;
    const std::string name(findings::severity_name(severity));
    write_text(out, "<h4 class=\"" + name + "\">" + group_heading(severity) + " (" +
                        std::to_string(count) + ")</h4>\n");
    // Goes over the whole list once per kind, so findings of one kind keep their given order.
    // Warnings arriving as A1, B1, A2 are written as A1, A2 under the explanation of A, then B1
    // under that of B.
    for (const findings::Kind kind : kinds_of(found, severity)) {
      write_element(out, "p", "explanation", findings::about(kind).explanation);
      write_text(out, "\n<ul class=\"list\">\n");
      for (const Found& each : found)
        if (each.severity == severity && each.kind == kind) write_finding(out, each);
      write_text(out, "</ul>\n");
    }
  }
}

std::string state_text(const MemberVerdict& verdict) {
  switch (verdict.state) {
  case MemberState::Needed:
    break;
  // The braces give the string its own scope; without them the jump to the next case label would
  // cross its initialisation, which does not compile.
  case MemberState::Unneeded: {
    std::string reason(findings::kind_name(verdict.reason));
    // Kind names are identifiers, so underscores become spaces to read as words; the detail is
    // added afterwards and keeps its own underscores.
    std::replace(reason.begin(), reason.end(), '_', ' ');
    if (!verdict.detail.empty()) reason += " (" + std::string(verdict.detail) + ")";
    return "unneeded: " + reason;
  }
  case MemberState::Unread:
    return "not read: " + std::string(verdict.detail);
  }
  return "needed";
}

// The bytes that the members of each state take in the archive; the rest is the archive's own
// headers and directory.
struct StateBytes {
  // All start at zero, as state_bytes only adds to the first three.
  std::uint64_t needed = 0, unneeded = 0, unread = 0, rest = 0;
};

// Verdicts run parallel to members: entry i of one belongs to entry i of the other. The indexing
// is unchecked, so both lists must have the same length. Sizes are the compressed ones, as the bar
// shows space taken in the archive.
StateBytes state_bytes(const RunEnd& end) {
  StateBytes bytes;
  const std::vector<Member>& members = *end.members;
  std::uint64_t members_bytes = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::uint64_t stored = members[i].compressed_size;
    members_bytes += stored;
    switch ((*end.verdicts)[i].state) {
    case MemberState::Needed:
      bytes.needed += stored;
      break;
    case MemberState::Unneeded:
      bytes.unneeded += stored;
      break;
    case MemberState::Unread:
      bytes.unread += stored;
      break;
    }
  }
  // The values are unsigned, so a plain subtraction would wrap to a huge number if the members
  // summed to more than the archive. With 1000 bytes and members of 900 the rest is 100; with
  // members of 1200 it is 0.
  bytes.rest = end.archive_bytes > members_bytes ? end.archive_bytes - members_bytes : 0;
  return bytes;
}

// Works in floating point before multiplying by 100, so large sizes cannot overflow, and a whole
// of 0 gives 0 instead of dividing by it. One part of three gives 33.333% with three decimals and
// 33% with none.
std::string percent(std::uint64_t part, std::uint64_t whole, int decimals) {
  char text[32];
  const double share = whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole;
  std::snprintf(text, sizeof text, "%.*f%%", decimals, share);
  return text;
}

void write_bar(common::Output& out, const RunEnd& end) {
  const StateBytes bytes = state_bytes(end);
  // Taking the larger of the two keeps the widths from passing 100% together. If the archive has
  // 1000 bytes but the members sum to 1200, the whole is 1200 and 600 needed bytes fill half the
  // bar.
  const std::uint64_t whole =
      std::max<std::uint64_t>(end.archive_bytes, bytes.needed + bytes.unneeded + bytes.unread);
  // The state is used as the CSS class of both the bar's span and the legend's entry, so a new one
  // needs its colours in k_style; the label is what the reader sees.
  struct Part {
    const char* state;
    const char* label;
    std::uint64_t bytes;
  };
  const Part parts[] = {{"needed", "Needed", bytes.needed},
                        {"unneeded", "Unneeded", bytes.unneeded},
                        {"unread", "Not read", bytes.unread},
                        {"rest", "Headers and directory", bytes.rest}};
  write_text(out, "<div class=\"bar\" role=\"img\" aria-label=\"The archive's bytes by state\">");
  // Three decimals let a small part of a large archive keep a width of its own; the legend below
  // rounds to whole percents. Parts of zero bytes get no span.
  for (const Part& part : parts)
    if (part.bytes > 0)
      write_text(out, "<span class=\"" + std::string(part.state) +
                          "\" style=\"width: " + percent(part.bytes, whole, 3) + "\"></span>");
  write_text(out, "</div>\n<ul class=\"legend\">\n");
  // The three member states are listed even at zero, so that the reader sees there are none, while
  // an empty rest is dropped. The string_view makes the comparison one of characters, not of
  // pointers.
  for (const Part& part : parts)
    if (part.bytes > 0 || std::string_view(part.state) != "rest")
      write_text(out, "<li class=\"" + std::string(part.state) + "\">" + part.label + ": " +
                          size_text(part.bytes) + " (" + percent(part.bytes, whole, 0) +
                          ")</li>\n");
  write_text(out, "</ul>\n");
}

// The bytes below each folder of the archive, by its path with its final '/'.
std::unordered_map<std::string, std::uint64_t> folder_bytes(const std::vector<Member>& members) {
  // Each '/' in a name ends one enclosing folder, and the member's size is added to every one of
  // them. A member a/b/c of 10 bytes adds 10 to a/ and 10 to a/b/; a name without a slash adds
  // nothing.
  std::unordered_map<std::string, std::uint64_t> below;
  for (const Member& member : members)
    for (std::size_t slash = member.name.find('/'); slash != std::string::npos;
         slash = member.name.find('/', slash + 1))
      below[member.name.substr(0, slash + 1)] += member.compressed_size;
  return below;
}

// The archive as a tree: members in byte order of their names, so that what a folder holds
// comes together; each folder opened where its first member needs it.
void write_tree(common::Output& out, const RunEnd& end) {
  const std::vector<Member>& members = *end.members;
  // Indices are sorted instead of the members, so that each still finds its verdict, which stands
  // at the member's original position.
  std::vector<std::size_t> order(members.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return members[a].name < members[b].name; });
  const std::unordered_map<std::string, std::uint64_t> below = folder_bytes(members);
  // Holds full paths with their final slash, each a prefix of the next, so the last one alone
  // tells where the current position is.
  std::vector<std::string> open; // the folders open, outermost first
  write_text(out, "<ul class=\"tree\">\n");
  for (const std::size_t index : order) {
    const std::string& name = members[index].name;
    // Closes folders, innermost first, until one holds the new name. After a/b/x, the name a/c
    // closes a/b/ and leaves a/ open. The final slash makes the prefix test exact: ab/x does not
    // count as inside a/.
    while (!open.empty() && name.compare(0, open.back().size(), open.back()) != 0) {
      write_text(out, "</ul></details></li>\n");
      open.pop_back();
    }
    // Starts after the part already open, so only the missing folders are written, outermost
    // first. With a/ open, a/b/c/x opens a/b/ and then a/b/c/. The start is computed once, before
    // the loop body adds to the open folders.
    for (std::size_t slash = name.find('/', open.empty() ? 0 : open.back().size());
         slash != std::string::npos; slash = name.find('/', slash + 1)) {
      const std::string folder = name.substr(0, slash + 1);
      write_text(out, "<li class=\"folder\"><details open><summary>");
      // Shows just the folder's own part of the path, b/ for a/b/ inside a/. This must come before
      // the push below, which would make the folder its own parent.
      write_element(out, "span", "name", folder.substr(open.empty() ? 0 : open.back().size()));
      // The lookup cannot miss: folder_bytes cut the same names at the same slashes.
      write_element(out, "span", "size", size_text(below.at(folder)));
      write_text(out, "</summary><ul>\n");
      open.push_back(folder);
    }
    // A folder's own entry is the folder, opened above.
    if (!name.empty() && name.back() == '/') continue;
    // Looked up by the member's original index, not by its place in the sorted order.
    const MemberVerdict& verdict = (*end.verdicts)[index];
    const std::string state(state_name(verdict.state));
    write_text(out, "<li class=\"member " + state + "\">");
    write_element(out, "span", "name", name.substr(open.empty() ? 0 : open.back().size()));
    write_element(out, "span", "state " + state, state_text(verdict));
    write_element(out, "span", "size", size_text(members[index].compressed_size));
    write_text(out, "</li>\n");
  }
  // The last member's folders are still open here, since folders are otherwise closed only when a
  // later name leaves them.
  for (; !open.empty(); open.pop_back()) write_text(out, "</ul></details></li>\n");
  write_text(out, "</ul>\n");
}

void write_totals(common::Output& out, const RunEnd& end) {
  const Totals& totals = end.totals;
  struct Count {
    const char* label;
    const char* severity;
    long long count;
  };
  const Count counts[] = {{"Errors", "error", totals.errors},
                          {"Warnings", "warning", totals.warnings},
                          {"Efficiency", "efficiency", totals.efficiency},
                          {"Notes", "note", totals.notes},
                          {"Unneeded members", "unneeded", totals.unneeded_members}};
  write_text(out, "<section class=\"totals\" aria-label=\"Totals\"><dl>\n");
  for (const Count& count : counts) {
    // The class zero replaces the severity's, so a count of none loses its alarm colour. For
    // counts above zero the style colours errors, warnings and unneeded members; efficiency
    // messages and notes keep the normal text colour.
    const std::string colour = count.count == 0 ? "zero" : count.severity;
    write_text(out, "<div><dt>" + std::string(count.label) + "</dt><dd class=\"" + colour + "\">" +
                        std::to_string(count.count) + "</dd></div>\n");
  }
  write_text(out, "</dl>\n<p>");
  write_escaped(out, unneeded_text(static_cast<std::size_t>(totals.unneeded_members),
                                   totals.unneeded_bytes, end.archive_bytes));
  write_text(out, "</p>\n");
  // Null when there is no cleaned copy to tell of, and the sentence is then left out.
  if (end.pruned != nullptr) {
    const std::size_t count = end.pruned->members.size();
    write_text(out, "<p>");
    write_escaped(out, "The cleaned copy " + end.pruned->out + " leaves out " +
                           counted(static_cast<long long>(count), "member", "members") + ", " +
                           size_text(end.pruned->stored_size) + ".");
    write_text(out, "</p>\n");
  }
  write_text(out, "</section>\n");
}

// In plain words: the page is read in a browser, often by someone with no console at hand.
void write_hints(common::Output& out, const std::vector<Hint>& hints) {
  // With no hints the section is left out whole, heading included.
  if (hints.empty()) return;
  write_text(out, "<section class=\"hints\">\n<h2>Hints</h2>\n<ul class=\"list\">\n");
  for (const Hint& hint : hints) {
    // A hint whose kind has no form is still written; its empty explanation makes write_item leave
    // that line out.
    const HintForm* form = hint_form_named(hint.kind);
    // Hints borrow the note's look. The plain wording is preferred, and the general message stands
    // in when a hint has none.
    write_item(out, Severity::Note, file_and_line(hint.file, hint.line),
               form != nullptr ? form->explanation : std::string_view(),
               hint.plain.empty() ? hint.message : hint.plain, "");
  }
  write_text(out, "</ul>\n</section>\n");
}

} // namespace

// Makes the text displayable first and escapes second, so that common::shown sees the raw
// characters and not entities. Both kinds of quote are escaped too, so the result also fits inside
// a quoted attribute.
std::string html_text(std::string_view text) {
  const std::string visible = common::shown(text);
  std::string out;
  out.reserve(visible.size());
  // A view into the string above, which must therefore stay alive and unchanged while the loop
  // runs.
  std::string_view rest = visible;
  while (!rest.empty()) {
    switch (rest.front()) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      // Takes one to four bytes itself, so the continue is needed to skip the single-byte step
      // after the switch. At least one byte goes each time, which guarantees that the loop ends.
      rest.remove_prefix(append_character(out, rest));
      continue;
    }
    rest.remove_prefix(1);
  }
  return out;
}

namespace {

void html_start_page(common::Output& out) {
  // The policy's permission for inline styles covers both the style element and the width
  // attributes that write_bar sets; without it the page would lose its look and the bar its
  // proportions.
  write_text(out, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<meta name=\"color-scheme\" content=\"light dark\">\n"
                  // Nothing is fetched and no script runs, whatever the archive's names hold.
                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                  "style-src 'unsafe-inline'\">\n"
                  "<meta name=\"generator\" content=\"ztd-audit " ZTD_VERSION "\">\n"
                  "<title>ztd-audit report</title>\n<style>\n");
  // Written raw: browsers do not decode entities inside a style element, so escaping the quotes
  // and '>' signs would break the rules.
  write_text(out, k_style);
  write_text(out, "</style>\n</head>\n<body>\n<main>\n");
}

// Leaves the article and its findings section open, so that the configs' sections land inside
// them; html_end_run closes both.
void html_start_run(common::Output& out, const Places& places, std::uint64_t archive_bytes) {
  const std::size_t count = places.members->size();
  write_text(out, "<article class=\"run\">\n<header>\n");
  write_element(out, "h1", "", places.archive);
  write_text(out, "\n");
  // Gives the size twice, once in the form of size_text and once as an exact count of bytes.
  write_element(out, "p", "facts",
                std::string(places.folder ? "A folder audited as an archive: " : "") +
                    counted(static_cast<long long>(count), "member", "members") + ", " +
                    size_text(archive_bytes) + " (" +
                    counted(static_cast<long long>(archive_bytes), "byte", "bytes") + ")");
  write_text(out, "\n</header>\n<section class=\"findings\">\n<h2>Findings</h2>\n");
}

void html_write_config(common::Output& out, const AuditedConfig& config) {
  write_text(out, "<section class=\"config\">\n");
  write_element(out, "h3", "", "Config " + config.heading);
  write_text(out, "\n");
  // An empty member name marks a config that was read from disk, so its file path is shown
  // instead.
  std::string meta = config.member.empty() ? "On disk: " + config.file : "Member " + config.member;
  meta += "; internal name " + config.internal_name + "; " + totals_text(config.totals);
  write_element(out, "p", "meta", meta);
  write_text(out, "\n");
  write_groups(out, config.found);
  write_text(out, "</section>\n");
}

// Finishes what html_start_run opened. The archive-wide findings come first because they belong in
// the findings section, which is still open at this point.
void html_end_run(common::Output& out, const FoundList& archive_findings, const RunEnd& end) {
  write_text(out, "<section class=\"config\">\n<h3>The archive's members</h3>\n"
                  "<p class=\"meta\">What no config's audit tells: litter, animations that no "
                  "config names, members that no audit reads.</p>\n");
  write_groups(out, archive_findings);
  // The first closing tag ends this config section, the second the findings section from
  // html_start_run.
  write_text(out, "</section>\n</section>\n");
  // From here on each part must be a direct child of the article: the style's order property works
  // on the children of a flex container, and a part nested deeper would not move to its place.
  write_hints(out, end.hints);
  write_text(out, "<section class=\"contents\">\n<h2>Contents</h2>\n"
                  "<p class=\"meta\">Sizes are the bytes that each member takes in the archive; "
                  "a folder's are those of everything below it.</p>\n");
  // Tells the reader that the states below refer to the repaired layout; an empty description
  // means there is nothing to explain.
  if (!end.repair.empty())
    write_element(out, "p", "meta",
                  "The states are those of the layout as a cleaned copy repairs it: " + end.repair +
                      ".");
  write_bar(out, end);
  write_tree(out, end);
  write_text(out, "</section>\n");
  // Comes near the end of the markup, but the style places it right below the header. Without the
  // style, a reader meets it after the contents.
  write_element(out, "p", "verdict", verdict_text(end.verdict, VerdictForm::Sentence));
  write_text(out, "\n");
  write_totals(out, end);
  write_text(out, "</article>\n");
}

// Closes the main element and the body that html_start_page opened, so each article must be closed
// by then.
void html_end_page(common::Output& out) {
  write_text(out, "</main>\n<footer>Written by ztd-audit " ZTD_VERSION ".</footer>\n"
                  "</body>\n</html>\n");
}

// Maps the Writer callbacks onto the functions above. Everything goes out at once except the
// archive-wide findings, which are held back until end_archive because grouping them by severity
// and kind needs the whole list.
class HtmlWriter final : public Writer {
public:
  explicit HtmlWriter(common::Output& out) : Writer(out, {}) {}

  // True because html_end_run writes the verdict into the page itself.
  bool shows_verdict() const override { return true; }

  void begin_output() override { html_start_page(out()); }
  void end_output() override { html_end_page(out()); }

  void begin_archive(const Places& places, std::uint64_t archive_bytes) override {
    // Starts each archive with an empty list, so that findings left from a run that did not reach
    // end_archive cannot show up under the next one.
    archive_findings_.clear();
    html_start_run(out(), places, archive_bytes);
  }

  void config(const AuditedConfig& config) override { html_write_config(out(), config); }

  // The page groups them by severity at the run's end; they are at most one per member.
  void archive_finding(const Found& found) override { archive_findings_.push_back(found); }

  // The list is emptied only after html_end_run has read it.
  void end_archive(const RunEnd& end) override {
    html_end_run(out(), archive_findings_, end);
    archive_findings_.clear();
  }

private:
  // Findings of the current archive that belong to no config, in the order they arrived.
  FoundList archive_findings_;
};

} // namespace

// The caller owns the writer. The class is local to this source file, so other code gets one
// through this function and uses it as a plain Writer.
std::unique_ptr<Writer> make_html_writer(common::Output& out) {
  return std::make_unique<HtmlWriter>(out);
}

} // namespace ztd_audit
