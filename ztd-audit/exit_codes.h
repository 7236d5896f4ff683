#pragma once
// Every way a ztd-audit run can end, by exit code.

namespace ztd_audit {

constexpr int k_exit_ok = 0;           // a normal end, with no finding that --fail-on names
constexpr int k_exit_findings = 1;     // a finding of the severity --fail-on names, or graver
constexpr int k_exit_usage = 64;       // the command line fits no form
constexpr int k_exit_bad_archive = 65; // the archive or a member cannot be read, or is too big
constexpr int k_exit_no_input = 66;    // a missing archive or config
constexpr int k_exit_no_memory = 71;   // memory ran out
constexpr int k_exit_cannot_keep = 73; // the -k folder or the --prune copy cannot be written
constexpr int k_exit_output_lost = 74; // standard output could not be written

} // namespace ztd_audit
