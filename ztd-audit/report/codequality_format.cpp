// GitLab's code quality report: one JSON array of issues, one per finding of each config, per
// finding of the archive and per hint, of every archive of the run, the same results as the
// SARIF log's. Each issue lies at a file of the repository (alerts.h): a member of an archive
// on the archive itself, its description then naming the member, and a file at its line.
// An audit that runs out of memory leaves the array open: the run ends with its memory
// code, and a report cut short never reads as a whole one.
#include "ztd-audit/report/alerts.h"
#include "ztd-audit/report/json_writer.h"
#include "ztd-audit/report/writer.h"

namespace ztd_audit {
namespace {

using findings::Severity;

const char* severity_of(Severity severity) {
  switch (severity) {
  case Severity::Error:
    return "critical";
  case Severity::Warning:
    return "major";
  case Severity::Efficiency:
    return "minor";
  case Severity::Note:
    break;
  }
  return "info";
}

class CodeQualityWriter final : public Writer {
public:
  CodeQualityWriter(common::Output& out, bool several) : Writer(out, {}), several_(several) {
    json_.out = &out;
  }

  void begin_output() override { json_begin_array(json_); }

  void end_output() override {
    json_end_array(json_);
    write_text(out(), "\n");
  }

  void begin_archive(const Places& places, std::uint64_t) override {
    places_ = &places;
    fingerprints_ = Fingerprints();
  }

  void config(const AuditedConfig& config) override {
    for (const Found& found : config.found) write_finding(found, config.heading);
  }

  void archive_finding(const Found& found) override { write_finding(found, ""); }

  void end_archive(const RunEnd& end) override {
    for (const Hint& hint : end.hints)
      write_issue("hint/" + std::string(hint.kind), "", Severity::Note, hint.message, hint.member,
                  hint.file, hint.line, hint.suppression != 0);
  }

private:
  void write_finding(const Found& found, const std::string& config) {
    write_issue(std::string(findings::kind_name(found.kind)), config, found.severity,
                full_message(found), found.member, found.file, found.line, found.suppression != 0);
  }

  // An issue set aside (suppressed, or in the baseline) would show in the merge request all
  // the same: it is left out, its fingerprint taken still, so that the others' stay as they
  // are whichever is set aside.
  void write_issue(const std::string& check, const std::string& config, Severity severity,
                   std::string message, const std::string& member, const std::string& file,
                   std::size_t line, bool set_aside) {
    const AlertPlace place = alert_place(*places_, member, file, line);
    const std::string fingerprint =
        fingerprints_.next(check, config, fingerprint_file(place, member, file, several_), line);
    if (set_aside) return;
    json_begin_object(json_);
    json_key(json_, "description");
    json_text(json_, alert_message(place, line, std::move(message)));
    json_key(json_, "check_name");
    json_text(json_, check);
    json_key(json_, "fingerprint");
    json_text(json_, fingerprint);
    json_key(json_, "severity");
    json_text(json_, severity_of(severity));
    json_key(json_, "location");
    json_begin_object(json_);
    json_key(json_, "path");
    json_text(json_, place.path);
    json_key(json_, "lines");
    json_begin_object(json_);
    json_key(json_, "begin");
    json_size(json_, place.line);
    json_end_object(json_);
    json_end_object(json_);
    json_end_object(json_);
  }

  JsonWriter json_;
  bool several_;
  const Places* places_ = nullptr;
  Fingerprints fingerprints_;
};

} // namespace

std::unique_ptr<Writer> make_codequality_writer(common::Output& out, bool several) {
  return std::make_unique<CodeQualityWriter>(out, several);
}

} // namespace ztd_audit
