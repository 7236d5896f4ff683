// Times refaudit and tintaudit on generated listings of 10^4, 10^5 and 10^6 lines per input,
// side by side with `wc -l` over the same files and, on tintaudit's files, with the bare core of
// a palette audit (bare_core.cpp), and prints one table:
//   ztd_benchmark BIN_FOLDER WORK_FOLDER [N...]
#include "bench/workload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Odd, so that median() lands on a real middle sample: with 5 runs it is the third smallest.
constexpr int k_runs = 5;

struct Measure {
  double seconds;
  double peak_rss_mib;
};

// Runs one command to its end with standard output discarded; standard error stays visible. The
// time covers fork, exec and the wait as well as the program's own work. A command that exits
// non-zero or dies by a signal ends the whole benchmark, so a table never holds times of failed
// runs.
Measure run_quietly(const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> args;
    // execvp wants non-const pointers; they point into `argv`, which outlives the call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit leaves the stdio buffers copied from the parent
    // unflushed, and 127 makes the parent report the failure.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, whereas RUSAGE_CHILDREN would keep the largest peak
  // of every child waited for so far.
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  // Linux reports ru_maxrss in KiB, hence the division to get MiB.
  return {elapsed.count(), usage.ru_maxrss / 1024.0};
}

// Takes a copy, so sorting leaves the caller's order alone. `values` must not be empty; an even
// count would give the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Writes the inputs from a child process, so that the runner stays small: a child forked from a
// large process would count the runner's memory in its own peak RSS.
void write_workloads(std::size_t n, const std::vector<std::string>& ref_files,
                     const std::vector<std::string>& tint_files) {
  const pid_t child = fork();
  if (child == 0) {
    const workload::RefauditWorkload ref = workload::make_refaudit_workload(n, 1, 5);
    write_file(ref_files[0], ref.media_listing);
    write_file(ref_files[1], ref.txt_listing);
    write_file(ref_files[2], ref.saved_output);
    write_file(ref_files[3], ref.config);
    const workload::TintauditWorkload tint = workload::make_tintaudit_workload(n, 2, 5);
    write_file(tint_files[0], tint.pal_listing);
    write_file(tint_files[1], tint.dir1_lines);
    write_file(tint_files[2], tint.pals_names);
    // Each write_file call has already closed its stream, so leaving without normal cleanup loses
    // no data.
    _exit(0);
  }
  int status = 0;
  // The files must be complete before measure() counts and times them.
  waitpid(child, &status, 0);
}

// `lines` and `bytes` are sums over all input files, the two times are medians, and `rss` is the
// highest peak of the timed runs in MiB.
struct Row {
  std::string program;
  std::size_t n = 0, lines = 0, bytes = 0;
  double seconds = 0, wc_seconds = 0, rss = 0;
};

// Lines and bytes of the files, read in blocks.
void count_input(const std::vector<std::string>& files, Row& row) {
  std::vector<char> block(1 << 20);
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    // The last, partial block makes read() fail yet leaves gcount() above 0. A file of 1.5 MiB
    // gives one full block, then half a block through the second test, then 0 and the loop ends.
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
      const auto got = static_cast<std::size_t>(in.gcount());
      row.bytes += got;
      // Stops at `got`, since the rest of the block still holds bytes of an earlier read.
      row.lines += std::count(block.begin(), block.begin() + got, '\n');
    }
  }
}

Row measure(const std::string& path, const std::string& program, std::size_t n,
            const std::vector<std::string>& files) {
  Row row{program, n};
  count_input(files, row);
  std::vector<std::string> args = {path};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<std::string> wc = {"wc", "-l"};
  wc.insert(wc.end(), files.begin(), files.end());
  std::vector<double> times, wc_times;
  run_quietly(args); // warms the page cache
  // Program and wc alternate, so a slow spell of the machine tends to touch both sides of the
  // ratio.
  for (int run = 0; run < k_runs; ++run) {
    const Measure m = run_quietly(args);
    times.push_back(m.seconds);
    row.rss = std::max(row.rss, m.peak_rss_mib);
    wc_times.push_back(run_quietly(wc).seconds);
  }
  row.seconds = median(times);
  row.wc_seconds = median(wc_times);
  return row;
}

void print_table(const std::vector<Row>& rows) {
  std::printf("| program | N | input lines | input MiB | median ms | wc -l ms | ratio to wc -l |"
              " ns/line | peak RSS MiB | RSS limit MiB |\n"
              "|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    const double mib = r.bytes / 1048576.0;
    // The limit is twice the input plus 10 MiB, so 50 MiB of input shows 110.0; it is printed for
    // comparison, not enforced.
    std::printf("| %s | %zu | %zu | %.1f | %.1f | %.1f | %.2f | %.0f | %.1f | %.1f |\n",
                r.program.c_str(), r.n, r.lines, mib, r.seconds * 1e3, r.wc_seconds * 1e3,
                r.seconds / r.wc_seconds, r.seconds * 1e9 / r.lines, r.rss, 2 * mib + 10);
  }
  // Pairs rows of one program whose sizes differ tenfold, such as 10000 and 100000; linear time
  // would show growth near 10.
  for (const Row& big : rows)
    for (const Row& small : rows)
      if (big.program == small.program && big.n == 10 * small.n)
        std::printf("%s: from N = %zu to N = %zu the time grows %.1f times\n", big.program.c_str(),
                    small.n, big.n, big.seconds / small.seconds);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BIN_FOLDER WORK_FOLDER [N...]\n", argv[0]);
    return 2;
  }
  const std::string bin = argv[1], work = argv[2];
  // Beside this runner: what keeping and indexing the pal names costs with nothing else.
  const std::string self = argv[0];
  // "out/ztd_benchmark" gives "out/ztd_bare_core". Without a slash, rfind returns npos, adding 1
  // wraps to 0, and the bare name is left for execvp to find in PATH.
  const std::string bare_core = self.substr(0, self.rfind('/') + 1) + "ztd_bare_core";
  std::vector<std::size_t> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  mkdir(work.c_str(), 0755);
  std::vector<Row> rows;
  for (const std::size_t n : sizes) {
    const std::string dir = work + "/n" + std::to_string(n) + "/";
    mkdir(dir.c_str(), 0755);
    // The order matters twice: write_workloads fills the files by index, and measure() passes them
    // as arguments in this order.
    const std::vector<std::string> ref_files = {dir + "media", dir + "txt", dir + "saved",
                                                dir + "lion.uca"};
    const std::vector<std::string> tint_files = {dir + "pal", dir + "dir1", dir + "pals"};
    write_workloads(n, ref_files, tint_files);
    rows.push_back(measure(bin + "/refaudit", "refaudit", n, ref_files));
    rows.push_back(measure(bin + "/tintaudit", "tintaudit", n, tint_files));
    rows.push_back(measure(bare_core, "bare core", n, tint_files));
  }
  print_table(rows);
  return 0;
}
