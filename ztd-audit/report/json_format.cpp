// One JSON document of the run, written config by config as the audits end, laid out as one
// dump of it would be.
#include "ztd-audit/report/json_writer.h"
#include "ztd-audit/report/writer.h"

namespace ztd_audit {
namespace {

// The reasons that findings are set aside for; none when the run has neither ignore rules nor
// a baseline, whose documents then hold none of the fields about them.
using Reasons = const std::vector<SuppressionReason>*;

// Serves both a config's totals and the archive's. `archive_bytes` is null for a config, which
// leaves that field out, and points at the byte count for the archive. The caller writes the
// "totals" key first, since this writes only the value.
void write_totals(JsonWriter& json, const Totals& totals, const std::uint64_t* archive_bytes,
                  Reasons reasons) {
  json_begin_object(json);
  json_key(json, "errors");
  json_number(json, totals.errors);
  json_key(json, "warnings");
  json_number(json, totals.warnings);
  json_key(json, "efficiency");
  json_number(json, totals.efficiency);
  json_key(json, "notes");
  json_number(json, totals.notes);
  json_key(json, "unneeded_members");
  json_number(json, totals.unneeded_members);
  json_key(json, "unneeded_bytes");
  json_size(json, totals.unneeded_bytes);
  // Without `reasons` both fields are absent, not 0, so a reader can tell a run that could set
  // nothing aside from one that happened to set nothing aside.
  if (reasons != nullptr) {
    json_key(json, "suppressed");
    json_number(json, totals.suppressed);
    json_key(json, "baseline");
    json_number(json, totals.baseline);
  }
  if (archive_bytes != nullptr) {
    json_key(json, "archive_bytes");
    json_size(json, *archive_bytes);
  }
  json_end_object(json);
}

// "suppression": null for a finding that stands, else why it is set aside.
void write_suppression(JsonWriter& json, Reasons reasons, std::uint16_t mark) {
  // Three outcomes are kept apart: no key at all when the run has no reasons, null when this
  // finding's mark leads to no reason, and an object when it does.
  if (reasons == nullptr) return;
  json_key(json, "suppression");
  const SuppressionReason* reason = suppression_of(reasons, mark);
  // The key is already out, so a value has to follow before returning.
  if (reason == nullptr) return json_null(json);
  json_begin_object(json);
  json_key(json, "kind");
  json_text(json, reason->kind == SuppressionKind::Baseline ? "baseline" : "ignore");
  json_key(json, "justification");
  json_text(json, suppression_text(*reason));
  json_key(json, "rule");
  json_text_or_null(json, reason->rule);
  json_end_object(json);
}

// Used for a config's findings and the archive's own alike, so both have the same shape. A field
// that doesn't apply is written as null, not dropped; only "suppression" can be missing.
void write_json_finding(JsonWriter& json, const Found& found, Reasons reasons) {
  json_begin_object(json);
  json_key(json, "severity");
  json_text(json, findings::severity_name(found.severity));
  json_key(json, "kind");
  json_text(json, findings::kind_name(found.kind));
  json_key(json, "path");
  json_text_or_null(json, path_of(found));
  json_key(json, "member");
  json_text_or_null(json, found.member);
  json_key(json, "file");
  json_text(json, found.file);
  json_key(json, "line");
  json_number_or_null(json, static_cast<long long>(found.line));
  json_key(json, "size");
  // The flag decides, not the value: a sized finding of 0 bytes is still written as a size, while
  // one without sizes gets null in both fields.
  if (found.sized) {
    json_size(json, found.size);
  } else {
    json_null(json);
  }
  json_key(json, "stored_size");
  if (found.sized) {
    json_size(json, found.stored_size);
  } else {
    json_null(json);
  }
  json_key(json, "related");
  // With no related path the whole object becomes null. With one, its "member" may still be null
  // by itself.
  if (found.related.empty()) {
    json_null(json);
  } else {
    json_begin_object(json);
    json_key(json, "path");
    json_text(json, found.related);
    json_key(json, "member");
    json_text_or_null(json, found.related_member);
    json_end_object(json);
  }
  json_key(json, "keep");
  json_text_or_null(json, found.keep);
  json_key(json, "needed_by");
  // Tested before it is dereferenced. The string it points to has to be alive when the finding is
  // written.
  if (found.needed_by == nullptr) {
    json_null(json);
  } else {
    json_text(json, *found.needed_by);
  }
  json_key(json, "message");
  json_text(json, message_of(found));
  json_key(json, "report");
  json_text_or_null(json, report_line_of(found));
  write_suppression(json, reasons, found.suppression);
  json_end_object(json);
}

// Writes one element of the "configs" array, so that array must be open. Findings that are set
// aside are listed too, told apart by their "suppression" field.
void write_json_config(JsonWriter& json, const AuditedConfig& config, Reasons reasons) {
  json_begin_object(json);
  json_key(json, "config");
  json_text(json, config.heading);
  json_key(json, "member");
  json_text_or_null(json, config.member);
  json_key(json, "file");
  json_text(json, config.file);
  json_key(json, "internal_name");
  json_text(json, config.internal_name);
  json_key(json, "findings");
  json_begin_array(json);
  for (const Found& found : config.found) write_json_finding(json, found, reasons);
  json_end_array(json);
  json_key(json, "totals");
  write_totals(json, config.totals, nullptr, reasons);
  json_end_object(json);
}

// A hint has the fixed severity "note" and otherwise uses the same key names as a finding, without
// the path, size and related fields.
void write_json_hints(JsonWriter& json, const std::vector<Hint>& hints, Reasons reasons) {
  json_begin_array(json);
  for (const Hint& hint : hints) {
    json_begin_object(json);
    json_key(json, "severity");
    json_text(json, "note");
    json_key(json, "kind");
    json_text(json, hint.kind);
    json_key(json, "member");
    json_text_or_null(json, hint.member);
    json_key(json, "file");
    json_text(json, hint.file);
    json_key(json, "line");
    json_number_or_null(json, static_cast<long long>(hint.line));
    json_key(json, "message");
    json_text(json, hint.message);
    write_suppression(json, reasons, hint.suppression);
    json_end_object(json);
  }
  json_end_array(json);
}

// The ignore rules that set nothing aside, so that a stale one is seen.
void write_stale_rules(JsonWriter& json, const std::vector<StaleRule>& stale) {
  json_begin_array(json);
  for (const StaleRule& rule : stale) {
    json_begin_object(json);
    json_key(json, "file");
    json_text(json, rule.file);
    json_key(json, "line");
    json_number(json, static_cast<long long>(rule.line));
    json_key(json, "rule");
    json_text(json, rule.rule);
    json_end_object(json);
  }
  json_end_array(json);
}

// The tool and the schema's version, the first fields of a document.
void write_json_tool(JsonWriter& json) {
  json_key(json, "tool");
  json_begin_object(json);
  json_key(json, "name");
  json_text(json, "ztd-audit");
  json_key(json, "version");
  json_text(json, ZTD_VERSION);
  json_end_object(json);
  json_key(json, "schema");
  json_number(json, k_json_schema);
}

// A member's name and sizes, the first fields of its object.
void write_member_fields(JsonWriter& json, const Member& member) {
  json_key(json, "name");
  json_text(json, member.name);
  json_key(json, "size");
  json_size(json, member.uncompressed_size);
  json_key(json, "stored_size");
  json_size(json, member.compressed_size);
}

// `verdicts` runs parallel to `members`: entry i judges member i, so it needs at least as many
// entries, in the same order.
void write_json_members(JsonWriter& json, const RunEnd& end) {
  json_begin_array(json);
  const std::vector<Member>& members = *end.members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberVerdict& verdict = (*end.verdicts)[i];
    json_begin_object(json);
    write_member_fields(json, members[i]);
    json_key(json, "state");
    json_text(json, state_name(verdict.state));
    json_key(json, "reason");
    // A needed member has no reason to give, so the verdict's `reason` is read only for the other
    // states.
    if (verdict.state == MemberState::Needed) {
      json_null(json);
    } else {
      json_text(json, findings::kind_name(verdict.reason));
    }
    json_end_object(json);
  }
  json_end_array(json);
}

// The "pruned" key is written by the caller in either case; its value is null when the run has no
// pruning result.
void write_json_pruned(JsonWriter& json, const RunEnd& end) {
  if (end.pruned == nullptr) return json_null(json);
  const Pruned& pruned = *end.pruned;
  json_begin_object(json);
  json_key(json, "out");
  json_text(json, pruned.out);
  json_key(json, "members");
  json_begin_array(json);
  for (std::size_t k = 0; k < pruned.members.size(); ++k) {
    json_begin_object(json);
    // `pruned.members` holds indexes into the archive's member list, while `reasons` is indexed by
    // position. With members {4, 7}, k = 1 takes the name and sizes of member 7 and the reason
    // from reasons[1].
    write_member_fields(json, (*end.members)[pruned.members[k]]);
    json_key(json, "reason");
    json_text(json, findings::kind_name(pruned.reasons[k]));
    json_end_object(json);
  }
  json_end_array(json);
  json_key(json, "size");
  json_size(json, pruned.size);
  json_key(json, "stored_size");
  json_size(json, pruned.stored_size);
  json_end_object(json);
}

// Each call leaves arrays and objects open for a later one to close, so the order is fixed:
// begin_output, then per archive begin_archive, its configs, begin_archive_findings, its findings
// and end_archive, and end_output last.
class JsonFormatWriter final : public Writer {
public:
  // `json_` keeps a pointer to `out`, so the output must outlive the writer.
  JsonFormatWriter(common::Output& out, bool several) : Writer(out, {}), several_(several) {
    json_.out = &out;
  }

  unsigned tells() const override { return 0; }

  // For several archives an outer object with an "archives" array wraps them. For one, nothing is
  // written here and the archive's own object is the whole document.
  void begin_output() override {
    if (!several_) return;
    json_begin_object(json_);
    write_json_tool(json_);
    json_key(json_, "archives");
    json_begin_array(json_);
  }

  void end_output() override {
    if (!several_) return;
    json_end_array(json_);
    json_end_object(json_);
    write_text(out(), "\n");
  }

  // `reasons_` is set before anything else because the later calls for this archive depend on it.
  // It is borrowed, so the list must stay valid until end_archive returns.
  void begin_archive(const Places& places, std::uint64_t) override {
    reasons_ = places.suppressions;
    json_begin_object(json_);
    // Repeated in each archive's object, even inside the outer one, so every element has the same
    // fields as a single-archive document.
    write_json_tool(json_);
    json_key(json_, "archive");
    json_text(json_, places.archive);
    json_key(json_, "configs");
    json_begin_array(json_);
  }

  void config(const AuditedConfig& config) override { write_json_config(json_, config, reasons_); }

  // Closes "configs" and opens "findings". It is needed even when the archive has no findings of
  // its own, since end_archive closes the array opened here; the result is then an empty array.
  void begin_archive_findings() override {
    json_end_array(json_);
    json_key(json_, "findings");
    json_begin_array(json_);
  }

  void archive_finding(const Found& found) override { write_json_finding(json_, found, reasons_); }

  // Writes what is known only once the audits are over, beginning by closing the "findings" array.
  void end_archive(const RunEnd& end) override {
    json_end_array(json_);
    json_key(json_, "hints");
    write_json_hints(json_, end.hints, reasons_);
    json_key(json_, "repair");
    json_text_or_null(json_, end.repair);
    json_key(json_, "members");
    write_json_members(json_, end);
    json_key(json_, "pruned");
    write_json_pruned(json_, end);
    // Left out under the same condition as the suppression fields, so these appear or vanish
    // together.
    if (reasons_ != nullptr) {
      json_key(json_, "stale_rules");
      write_stale_rules(json_, end.stale_rules);
    }
    json_key(json_, "totals");
    write_totals(json_, end.totals, &end.archive_bytes, reasons_);
    json_end_object(json_);
    // The document ends with one newline: here for a single archive, in end_output for several,
    // where a comma or bracket still follows this object.
    if (!several_) write_text(out(), "\n");
  }

private:
  JsonWriter json_;
  bool several_;
  Reasons reasons_ = nullptr;
};

} // namespace

std::unique_ptr<Writer> make_json_writer(common::Output& out, bool several) {
  return std::make_unique<JsonFormatWriter>(out, several);
}

} // namespace ztd_audit
