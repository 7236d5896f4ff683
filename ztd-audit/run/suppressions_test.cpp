/*
 * Checks the marks that ignore rules and baselines put on findings and hints, and the messages for
 * input that is refused. Small helpers build findings and suppressors from text held in the tests,
 * so no file or archive is opened. Expected marks are plain numbers: 0 for a finding that stands,
 * 1 for the baseline, and 2 plus the index of a rule. Some tests share one suppressor or baseline
 * between their cases, so the order of those cases matters.
 */
#include "ztd-audit/run/suppressions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztd_audit {
namespace {

// With no member the file becomes "lion.ztd", which is then the name that a rule's glob is tried
// on.
Found finding(findings::Kind kind, const std::string& member, const std::string& message,
              std::size_t line = 0) {
  Found found;
  found.kind = kind;
  found.member = member;
  found.file = member.empty() ? "lion.ztd" : member;
  found.message = message;
  found.line = line;
  return found;
}

// The rules are parsed before start_suppressor, which makes one reason for each. A parse that
// fails is reported here, but the test goes on.
Suppressor suppressor_of(const std::string& text) {
  Suppressor suppressor;
  const Problem problem = parse_ignore_rules(text, ".ztd-audit-ignore", suppressor.rules);
  EXPECT_FALSE(problem.failed()) << problem.message;
  start_suppressor(suppressor);
  return suppressor;
}

TEST(IgnoreRules, MatchByKindAndGlob) {
  const Suppressor parsed = suppressor_of("\xEF\xBB\xBF# a comment after a byte order mark\n"
                                          "\n"
                                          "   \t\r\n"
                                          "unused_file animals/lion/spare*.wav  # kept for later\n"
                                          "missing_file lion.uca\n"
                                          "* animals/lion/Thumbs.db\n"
                                          "hint/value_cut lion.uca # on purpose\n"
                                          "litter a#b.db\n");
  ASSERT_EQ(5u, parsed.rules.rules.size());
  EXPECT_EQ("kept for later", parsed.rules.rules[0].reason);
  EXPECT_EQ(4u, parsed.rules.rules[0].line);
  EXPECT_EQ("", parsed.rules.rules[1].reason);
  EXPECT_EQ("a#b.db", parsed.rules.rules[4].glob); // a '#' within a glob stays in it
  // Index 1 is rule 0's reason, as index 0 is the baseline's.
  EXPECT_EQ("kept for later", parsed.reasons[1].reason);
  EXPECT_EQ(".ztd-audit-ignore:5", parsed.reasons[2].rule);

  using findings::Kind;
  struct Case {
    const char* what;
    Found found;
    std::uint16_t mark; // 0: it stands; else 2 + the rule's index
  } cases[] = {
      {"kind and glob", finding(Kind::UnusedFile, "animals/lion/spare1.wav", "m"), 2},
      {"glob folds case", finding(Kind::UnusedFile, "animals/lion/SPARE.WAV", "m"), 2},
      {"other kind, same member", finding(Kind::Litter, "animals/lion/spare1.wav", "m"), 0},
      {"kind, other member", finding(Kind::UnusedFile, "animals/lion/roar.wav", "m"), 0},
      {"the config's finding", finding(Kind::MissingFile, "lion.uca", "m", 9), 3},
      {"any kind", finding(Kind::UnusedFile, "animals/lion/Thumbs.db", "m"), 4},
      {"no member: its file", finding(Kind::MissingFile, "", "m"), 0},
  };
  // A fresh copy for each case, so that the count tested below is 1 and not the sum of earlier
  // cases.
  for (Case& c : cases) {
    Suppressor suppressor = parsed;
    suppressor.mark("lion.uca", c.found);
    EXPECT_EQ(c.mark, c.found.suppression) << c.what;
    if (c.mark != 0) {
      // Turns the mark back into the rule's index: mark 4 is rule 2, "* animals/lion/Thumbs.db".
      EXPECT_EQ(1u, suppressor.rules.rules[c.mark - 2u].matched) << c.what;
    }
  }

  // This copy is kept to the end of the test, because the stale rules below depend on what it has
  // matched.
  Suppressor suppressor = parsed;
  Found archive_wide = finding(Kind::MissingFile, "", "m");
  // The glob "lion.uca" did not match the file "lion.ztd" in the last case above; this one does,
  // so rule 1 gives the mark 3.
  suppressor.rules.rules[1].glob = "lion.z*"; // matched against the file, for no member
  suppressor.mark("", archive_wide);
  EXPECT_EQ(3u, archive_wide.suppression);

  Hint hint;
  // Matched as "hint/value_cut", which is rule 3 and so gives the mark 5.
  hint.kind = "value_cut";
  hint.member = "lion.uca";
  suppressor.mark_hint(hint);
  EXPECT_EQ(5u, hint.suppression);
  // Cleared by hand, since mark_hint leaves a hint that has a mark alone, and the next check would
  // see the old 5.
  hint.suppression = 0;
  hint.kind = "did_you_mean";
  suppressor.mark_hint(hint);
  // The "*" rule takes hints too, but its glob names Thumbs.db and not this member.
  EXPECT_EQ(0u, hint.suppression);

  const std::vector<StaleRule> stale = stale_rules_of(suppressor);
  ASSERT_EQ(3u, stale.size());
  EXPECT_EQ(".ztd-audit-ignore", stale[0].file);
  EXPECT_EQ(4u, stale[0].line);
  EXPECT_EQ("unused_file animals/lion/spare*.wav", stale[0].rule);
  EXPECT_EQ(6u, stale[1].line);
  EXPECT_EQ("litter a#b.db", stale[2].rule);
}

TEST(IgnoreRules, ALineThatIsNoRuleIsAnError) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"unused_file a.wav\nunused_fil a.wav\n",
       "rules.txt:2: unknown kind unused_fil (a finding's kind, hint/NAME or *; see ztd-audit "
       "--explain)"},
      {"\n\nmissing_file\n", "rules.txt:3: no path glob after the kind missing_file"},
      {"missing_file   # a reason, but no glob\n",
       "rules.txt:1: no path glob after the kind missing_file"},
      {"hint/no_such_hint *\n", "rules.txt:1: unknown kind hint/no_such_hint (a finding's kind, "
                                "hint/NAME or *; see ztd-audit --explain)"},
  };
  for (const auto& c : cases) {
    // New for each case, as rules are appended and those before a bad line stay.
    IgnoreRules rules;
    const Problem problem = parse_ignore_rules(c.text, "rules.txt", rules);
    EXPECT_EQ(k_exit_bad_archive, problem.code) << c.text;
    EXPECT_EQ(c.message, problem.message) << c.text;
  }
}

// A document as --format json writes it, cut to the fields that a baseline reads.
const char* const k_document = R"({
  "tool": {"name": "ztd-audit", "version": "1"}, "schema": 2, "archive": "lion.ztd",
  "configs": [{"config": "lion.uca", "member": "lion.uca", "findings": [
    {"kind": "missing_file", "member": "lion.uca", "line": 9,
     "message": "animals/lion/hop.wav is not in ztd"},
    {"kind": "missing_file", "member": "lion.uca", "line": 12,
     "message": "animals/lion/a.wav is not in ztd"}]}],
  "findings": [{"kind": "litter", "member": "animals/lion/Thumbs.db", "line": null,
                "message": "Thumbs.db is litter"}]
})";

TEST(Baseline, MatchesByKindConfigMemberAndMessage) {
  // Shared by the cases below, which use up its three entries as they go.
  Baseline baseline;
  ASSERT_FALSE(parse_baseline(k_document, "base.json", baseline).failed());
  Suppressor suppressor;
  suppressor.baseline = &baseline;
  // With no rules the table holds the baseline's reason alone, and marks can come from the
  // baseline only.
  start_suppressor(suppressor);

  using findings::Kind;
  struct Case {
    const char* what;
    std::string config;
    Found found;
    std::uint16_t mark;
  } cases[] = {
      {"the same", "lion.uca",
       finding(Kind::MissingFile, "lion.uca", "animals/lion/hop.wav is not in ztd", 9),
       k_baseline_mark},
      {"its line moved", "lion.uca",
       finding(Kind::MissingFile, "lion.uca", "animals/lion/a.wav is not in ztd", 30),
       k_baseline_mark},
      {"matched once only", "lion.uca",
       finding(Kind::MissingFile, "lion.uca", "animals/lion/a.wav is not in ztd", 31), 0},
      {"other message", "lion.uca",
       finding(Kind::MissingFile, "lion.uca", "animals/lion/new.wav is not in ztd", 9), 0},
      {"other config", "tiger.uca",
       finding(Kind::MissingFile, "lion.uca", "animals/lion/hop.wav is not in ztd", 9), 0},
      {"other kind", "lion.uca",
       finding(Kind::MissingGeneralInfo, "lion.uca", "animals/lion/hop.wav is not in ztd", 9), 0},
      {"the archive's own", "",
       finding(Kind::Litter, "animals/lion/Thumbs.db", "Thumbs.db is litter"), k_baseline_mark},
  };
  // The order counts: the finding whose line moved takes the single entry for a.wav, so the next
  // case, the same but for its line, must stand.
  for (Case& c : cases) {
    suppressor.mark(c.config, c.found);
    EXPECT_EQ(c.mark, c.found.suppression) << c.what;
  }
  // The same finding once more, after its entry was taken.
  Found again = finding(Kind::MissingFile, "lion.uca", "animals/lion/hop.wav is not in ztd", 9);
  // The entry for hop.wav went to the first case; its key is still in the map, with a count of 0.
  suppressor.mark("lion.uca", again);
  EXPECT_EQ(0u, again.suppression);
}

// The same document stands twice in the array, so each of its findings has a count of 2. Fields of
// an archive that are not read, such as "tool", are passed over at this depth too.
TEST(Baseline, TheDocumentOfSeveralArchives) {
  const std::string several =
      std::string(R"({"tool": {"name": "ztd-audit"}, "schema": 2, "archives": [)") + k_document +
      "," + k_document + "]}";
  Baseline baseline;
  ASSERT_FALSE(parse_baseline(several, "base.json", baseline).failed());
  EXPECT_EQ(2u, baseline.left.at(
                    baseline_key("litter", "", "animals/lion/Thumbs.db", "Thumbs.db is litter")));
}

// Texts as JSON escapes them, and fields in any order.
TEST(Baseline, ReadsEscapesAndFieldsInAnyOrder) {
  // Here "config" follows the findings it names, and "member" is null, which reads as "". The
  // "member" inside "related" must not replace it, since that object is one that is not read. The
  // list in "line" shows that unread fields may hold containers.
  const char* const text = R"( {"findings": [], "configs": [
    {"findings": [{"message": "a \"b\"\\c\u0001\ud83d\ude00\u00e9/\/", "line": [1, {"x": -2.5e3}],
                   "member": null, "related": {"member": "x"}, "kind": "unused_file"}],
     "config": "lion.uca", "totals": {"errors": 0}}],
    "hints": [], "ok": true, "none": null} )";
  Baseline baseline;
  ASSERT_FALSE(parse_baseline(text, "base.json", baseline).failed());
  // A single entry: the empty "findings" at the top adds none, yet the document needs it to be
  // accepted.
  ASSERT_EQ(1u, baseline.left.size());
  // The escapes come out as the characters they stand for: the surrogate pair as one character of
  // four bytes, and \/ as a plain slash.
  EXPECT_EQ(1u, baseline.left.count(baseline_key("unused_file", "lion.uca", "",
                                                 "a \"b\"\\c\x01\xF0\x9F\x98\x80\xC3\xA9//")));
}

// The JSON document holds each byte of a name that is no part of valid UTF-8 as U+FFFD: the
// finding of the same name matches it all the same.
TEST(Baseline, MatchesANameThatIsNotUtf8AsTheDocumentHoldsIt) {
  const char* const text = R"({"configs": [{"config": "lion.uca", "findings": [
    {"kind": "unused_file", "member": "animals/lion/caf\ufffd.wav",
     "message": "animals/lion/caf\ufffd.wav not in uca, so not needed"}]}], "findings": []})";
  Baseline baseline;
  ASSERT_FALSE(parse_baseline(text, "base.json", baseline).failed());
  // The name given here holds the lone byte E9, while the document holds U+FFFD in its place;
  // baseline_key turns both into the same text.
  EXPECT_EQ(
      1u, baseline.left.count(baseline_key("unused_file", "lion.uca", "animals/lion/caf\xe9.wav",
                                           "animals/lion/caf\xe9.wav not in uca, so not needed")));
}

TEST(Baseline, AnotherDocumentIsAnError) {
  const std::string deep(200, '[');
  // Some of these are broken JSON, such as the number 01, the escape \q and the text after the
  // closing brace. Others are valid JSON of another shape: a top that is no object, a kind that is
  // a number, a config without its name, an archive without "findings", or a finding without its
  // message.
  for (const char* text :
       {"", "not json", "[]", R"({"archive": "x"})",
        R"({"configs": [], "findings": [{"kind": 3}]})",
        R"({"configs": [{"findings": []}], "findings": []})", R"({"archives": [{"configs": []}]})",
        R"({"archives": 1})", "{\"configs\": [], \"findings\": []} trailing",
        R"({"configs": [], "findings": [], "x": 01})",
        R"({"configs": [], "findings": [], "x": "a\q"})",
        R"({"configs": [], "findings": [], "x": [1,]})",
        R"({"configs": [], "findings": [{"kind": "k", "member": null}]})",
        R"({"configs": [], "findings": [], "x": "open)", deep.c_str()}) {
    // New for each text, since a refused document may already have added entries.
    Baseline baseline;
    const Problem problem = parse_baseline(text, "base.json", baseline);
    EXPECT_EQ(k_exit_bad_archive, problem.code) << text;
    // One message for them all, whether the JSON or its shape was at fault.
    EXPECT_EQ("--baseline: base.json is no JSON document of ztd-audit --format json",
              problem.message)
        << text;
  }
}

} // namespace
} // namespace ztd_audit
