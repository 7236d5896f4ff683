#pragma once
// --watch: audits a mod's folder, then again each time what the folder holds has changed and
// then stayed as it is for a moment, until Ctrl-C. Each round is one audit of the folder as it
// was, shown whole on standard output: after a line with the time, or on a terminal on a cleared
// screen; the verdict first, where the format gives one, and a JSON document on one line. What
// the formats say on standard error (the hints, the notes) follows each round there, as do the
// round's own messages (a folder that holds no config, say), which do not end the watch.
//
// The folder is polled: its files' names, sizes and modification times, every k_poll_interval,
// and every k_settle_poll while a change settles. A change that goes on while a round reads the
// folder (a file half written, or gone by the time it is read) throws the round away unshown,
// and the folder is audited again once it has settled.
#include "ztd-audit/report/writer.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/settings.h"

#include <chrono>
#include <string>

namespace ztd_audit {

constexpr std::chrono::milliseconds k_poll_interval{250};
constexpr std::chrono::milliseconds k_settle_time{200}; // without a change, after one
constexpr std::chrono::milliseconds k_settle_poll{50};

struct WatchSettings {
  std::string folder; // as given
  WriterSettings writer;
  ReadSettings read;
  AuditSettings audit;
};

// Watches until Ctrl-C, after which it gives no problem; otherwise the problem that ended it:
// memory that ran out, or standard output that could not be written.
Problem watch_folder(const WatchSettings& settings);

} // namespace ztd_audit
