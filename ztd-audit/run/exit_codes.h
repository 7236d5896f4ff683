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

// Of two runs' codes, the graver: 71, 74, 65, 66, 73, 64, 1, then 0. A run of several archives
// ends with the gravest of its archives' codes.
inline int graver_code(int a, int b) {
  constexpr int k_order[] = {k_exit_no_memory, k_exit_output_lost, k_exit_bad_archive,
                             k_exit_no_input,  k_exit_cannot_keep, k_exit_usage,
                             k_exit_findings,  k_exit_ok};
  for (const int code : k_order)
    if (a == code || b == code) return code;
  return a;
}

} // namespace ztd_audit
