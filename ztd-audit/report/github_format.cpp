// GitHub Actions workflow commands: ::error, ::warning, and ::notice for efficiency messages,
// notes and hints, each at its file and line.
#include "ztd-audit/report/writer.h"

namespace ztd_audit {
namespace {

using findings::Severity;

// GitHub's workflow commands end a value at a line end, and a property also at ':' and ','.
std::string github_escaped(std::string_view text, bool property) {
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

class GithubWriter final : public TextWriter {
public:
  GithubWriter(common::Output& out, Style style, bool several) : TextWriter(out, style, several) {}

  void config(const AuditedConfig& config) override {
    for (const Found& found : config.found) archive_finding(found);
  }

  // A finding or hint set aside would annotate the pull request all the same: it is left out.
  void archive_finding(const Found& found) override {
    if (found.suppression != 0) return;
    const char* title = found.severity == Severity::Efficiency ? "efficiency"
                        : found.severity == Severity::Note     ? "note"
                                                               : nullptr;
    write_command(found.severity, title, found.file, found.line, full_message(found));
  }

  void end_archive(const RunEnd& end) override {
    for (const Hint& hint : end.hints)
      if (hint.suppression == 0)
        write_command(Severity::Note, "hint", hint.file, hint.line, hint.message);
  }

private:
  void write_command(Severity severity, const char* title, const std::string& file,
                     std::size_t line, const std::string& message) {
    const char* command = severity == Severity::Error     ? "::error"
                          : severity == Severity::Warning ? "::warning"
                                                          : "::notice";
    std::string text = command;
    text += " file=" + github_escaped(file, true);
    if (line != 0) text += ",line=" + std::to_string(line);
    if (title != nullptr) text += ",title=" + github_escaped(title, true);
    text += "::" + github_escaped(message, false);
    write_text(out(), shown(text, style()) + "\n");
  }
};

} // namespace

std::unique_ptr<Writer> make_github_writer(common::Output& out, Style style, bool several) {
  return std::make_unique<GithubWriter>(out, style, several);
}

} // namespace ztd_audit
