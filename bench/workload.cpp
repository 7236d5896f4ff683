#include "bench/workload.h"

#include <cstdio>
#include <random>
#include <vector>

namespace workload {

namespace {

struct Dice {
  std::mt19937 engine;
  explicit Dice(unsigned seed) : engine(seed) {}
  // A number from 0 to `bound` - 1; plain modulo keeps the texts the same on every library.
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : engine() % bound; }
  bool percent(unsigned chance) { return below(100) < chance; }
};

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

std::string number(std::size_t value) {
  return std::to_string(value);
}

// A line end: mostly LF, sometimes CRLF.
const char* line_end(Dice& dice) {
  return dice.percent(10) ? "\r\n" : "\n";
}

std::string txt_line(std::size_t size, unsigned crc, const std::string& path) {
  char line[96];
  std::snprintf(line, sizeof line, "%8zu  Defl:N  %7zu  41%% 2026-12-18 12:16 %08x  ", size,
                size / 2, crc);
  return line + path;
}

} // namespace

RefauditWorkload make_refaudit_workload(std::size_t n, unsigned seed, unsigned repeat_percent) {
  Dice dice(seed);
  RefauditWorkload work;
  const std::size_t names = n + n / 5; // references name some files that the archive lacks

  std::vector<std::string> media;
  for (std::size_t i = 0; i < n; ++i) {
    std::string path;
    if (!media.empty() && dice.percent(repeat_percent)) {
      path = media[dice.below(media.size())];
    } else if (dice.percent(8)) {
      path = "animals/tiger/t" + number(i) + ".wav";
    } else if (dice.percent(50)) {
      const std::string k = number(dice.below(names));
      path = "animals/lion/a" + k + "/a" + k + ".ani";
    } else {
      path = "animals/lion/s" + number(dice.below(names)) + ".wav";
    }
    media.push_back(path);
    work.media_listing += (dice.percent(5) ? upper(path) : path) + line_end(dice);
  }

  work.txt_listing = " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n";
  std::vector<unsigned> crcs;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned crc = !crcs.empty() && dice.percent(repeat_percent)
                             ? crcs[dice.below(crcs.size())]
                             : static_cast<unsigned>(dice.engine());
    crcs.push_back(crc);
    const bool other = dice.percent(5);
    const std::string path =
        (other ? "animals/tiger/t" : "animals/lion/t") + number(dice.below(names)) + ".txt";
    work.txt_listing += txt_line(100 + i % 5000, crc, path) + line_end(dice);
  }

  work.config = "[AnimPath]\nm = animals/lion\nf = animals/lion/f\n";
  const char* sections[] = {"[m/Animations]", "[Sounds]", "[General]", "[Animations]",
                            "[f/Animations]"};
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 500 == 0) work.config += std::string(sections[dice.below(5)]) + "\n";
    const std::string k = number(dice.below(names));
    switch (dice.below(10)) {
    case 0:
      work.config += "; comment line " + k + "\n";
      break;
    case 1:
      work.config += "cGeneralInfoFileName = animals/lion/t" + k + ".txt\n";
      break;
    case 2:
      work.config += "s" + k + " = S" + k + " ; sound\n";
      break;
    case 3:
      work.config += "x" + k + " = animals/lion/a" + k + "/a" + k + "\n";
      break;
    case 4:
      work.config += "n" + k + " = 0" + k + "\n";
      break;
    default:
      work.config += "a" + k + " = a" + k + line_end(dice);
      break;
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = number(dice.below(names));
    if (dice.percent(10)) {
      work.saved_output += "***** Error: animals/lion/q" + k + ".pal is not in ztd.\n";
    } else if (dice.percent(10)) {
      work.saved_output += "animals/tiger/p" + k + ".pal\n";
    } else {
      work.saved_output += "animals/lion/p" + k + ".pal\n";
    }
  }
  return work;
}

TintauditWorkload make_tintaudit_workload(std::size_t n, unsigned seed, unsigned repeat_percent) {
  Dice dice(seed);
  TintauditWorkload work;
  std::vector<std::string> palettes;
  std::size_t folder = 0;
  while (palettes.size() < n) {
    const std::string dir = "animals/lion/d" + number(folder++) + "/";
    for (std::size_t files = 1 + dice.below(6); files > 0 && palettes.size() < n; --files) {
      const std::string path = !palettes.empty() && dice.percent(repeat_percent)
                                   ? palettes[dice.below(palettes.size())]
                                   : dir + "p" + number(dice.below(1000)) + ".pal";
      palettes.push_back(path);
      work.pal_listing += (dice.percent(5) ? upper(path) : path) + line_end(dice);
    }
  }
  const std::size_t folders = folder + folder / 5;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = number(dice.below(folders));
    switch (dice.below(8)) {
    case 0:
      work.dir1_lines += "dir2 = lion/d" + k + "\n";
      break;
    case 1:
      work.dir1_lines += "  DIR1 = Lion/D" + k + "\n";
      break;
    case 2:
      work.dir1_lines += "dir1 = Lion/D" + k + " ; palette folder\r\n";
      break;
    default:
      work.dir1_lines += "dir1 = lion/d" + k + "\n";
      break;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (dice.percent(15)) {
      work.pals_names += "animals/lion/gone" + number(dice.below(n)) + ".pal\n";
    } else {
      const std::string& path = palettes[dice.below(palettes.size())];
      work.pals_names += (dice.percent(10) ? upper(path) : path) + line_end(dice);
    }
  }
  return work;
}

} // namespace workload
