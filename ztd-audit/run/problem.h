#pragma once
// What a step of a ztd-audit run hands back when the run cannot go on: the exit code and the
// message that main says on standard error before it ends the run.
#include "ztd-audit/run/exit_codes.h"

#include <new>
#include <string>

namespace ztd_audit {

struct Problem {
  int code = k_exit_ok;
  std::string message;
  bool failed() const { return code != k_exit_ok; }
};

inline Problem out_of_memory() {
  return {k_exit_no_memory, "out of memory"};
}

// Runs `step`, turning memory that runs out inside it into a problem.
template <typename Step> Problem guarded(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

} // namespace ztd_audit
