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

// The shape of a matrix cell's listings: how many lines repeat an earlier name or checksum, how
// many lookups find nothing, and whether the names are short (about 25 bytes) or long (about
// 125 bytes).
struct Shape {
  unsigned duplicate_percent = 0;
  unsigned missing_percent = 0;
  bool long_names = false;
};

// Writes the four inputs of refaudit, n lines each, into `folder` as media, txt, saved and
// lion.uca: `duplicate_percent` of the media lines repeat an earlier name and of the txt lines
// an earlier CRC-32, and `missing_percent` of the config's references name no listed file. The
// names are made from numbers as the lines are written, so that 10^7 lines need little memory.
// False when a file could not be written.
bool write_refaudit_shape(const std::string& folder, std::size_t n, unsigned seed,
                          const Shape& shape);

// Writes the three inputs of tintaudit, n lines each, into `folder` as pal, dir1 and pals:
// `duplicate_percent` of the pal lines repeat an earlier palette, and `missing_percent` of the
// dir1 values and of the pals names are in no listed folder or palette.
bool write_tintaudit_shape(const std::string& folder, std::size_t n, unsigned seed,
                           const Shape& shape);

} // namespace workload
