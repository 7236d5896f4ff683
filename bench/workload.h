#pragma once
// Synthetic listings for both programs: n lines per input with a realistic mix of hits, misses,
// duplicates, repeated names, other animals' files, letter case and line ends. The same seed
// always gives the same texts.
#include <cstddef>
#include <string>

namespace workload {

struct RefauditWorkload {
  std::string media_listing; // unzip -Z1, .ani and .wav
  std::string txt_listing;   // unzip -v, .txt
  std::string config;        // lion.uca
  std::string saved_output;  // what tintaudit printed
};

struct TintauditWorkload {
  std::string pal_listing;
  std::string dir1_lines;
  std::string pals_names;
};

// `repeat_percent` of the lines repeat an earlier name or checksum.
RefauditWorkload make_refaudit_workload(std::size_t n, unsigned seed, unsigned repeat_percent);
TintauditWorkload make_tintaudit_workload(std::size_t n, unsigned seed, unsigned repeat_percent);

} // namespace workload
