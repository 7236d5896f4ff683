/*
 * Turns a seed and a line count into made-up archive listings, config lines and palette names. The
 * make functions return the texts as strings, while the write functions stream them to files
 * through Writer buffers and take their rates from a Shape. Within a function the listings come
 * first, and later lines refer to them by reusing their numbers or names, or miss by stepping
 * outside them. Each function makes its choices with one Dice, so a draw that is added, removed or
 * moved changes the text after it for the same seed.
 */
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
  // below(100) gives 0 to 99, so a chance of 0 is never met and one of 100 always is. A draw is
  // used up either way.
  bool percent(unsigned chance) { return below(100) < chance; }
};

std::string upper(std::string text) {
  // Only a to z change; digits, '/' and '.' stay, so an upper-cased path differs from its source
  // in letter case alone.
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
  // The columns take 58 characters for the sizes used here, and 82 even with 20-digit sizes, so
  // they fit. The path is appended outside the buffer because a long one would not.
  char line[96];
  std::snprintf(line, sizeof line, "%8zu  Defl:N  %7zu  41%% 2026-12-18 12:16 %08x  ", size,
                size / 2, crc);
  return line + path;
}

// A file written through a buffer of its own, so that a line costs no call.
struct Writer {
  std::FILE* file = nullptr;
  std::string buffer;
  // Stays set once a write has failed. put reports nothing, so the failure shows up only in the
  // result of close_writer.
  bool failed = false;
};

bool open_writer(Writer& writer, const std::string& path) {
  // Binary mode keeps the mix of LF and CRLF as it was drawn; text mode on Windows would turn each
  // LF into CRLF.
  writer.file = std::fopen(path.c_str(), "wb");
  writer.failed = writer.file == nullptr;
  return !writer.failed;
}

// Needs an open file once the buffer holds text. The buffer is emptied after a failed write too,
// so a full disk does not make it grow without end.
void flush_writer(Writer& writer) {
  if (!writer.buffer.empty() && std::fwrite(writer.buffer.data(), 1, writer.buffer.size(),
                                            writer.file) != writer.buffer.size())
    writer.failed = true;
  writer.buffer.clear();
}

void put(Writer& writer, const std::string& text) {
  writer.buffer += text;
  // Flushes at 1 MiB, or a little above, since a text is added whole before the size is looked at.
  if (writer.buffer.size() >= (std::size_t{1} << 20)) flush_writer(writer);
}

bool close_writer(Writer& writer) {
  // A writer that never opened drops whatever was put into its buffer and counts as failed.
  if (writer.file == nullptr) return false;
  flush_writer(writer);
  // The C library may hold the last bytes until fclose, so its result counts as well. With |= the
  // file is closed even after an earlier failure, where || would skip the call.
  writer.failed |= std::fclose(writer.file) != 0;
  writer.file = nullptr;
  return !writer.failed;
}

// What a long name carries before its own part: 96 bytes, no '/', '.' or blank.
std::string long_part(bool long_names) {
  if (!long_names) return "";
  std::string part;
  while (part.size() < 96) part += "a_much_longer_name_";
  // Six copies of the 19-byte piece make 114 bytes, cut here to 96. The cut leaves a single "a"
  // after five whole copies, and callers add their own letter and number behind it.
  part.resize(96);
  return part;
}

} // namespace

RefauditWorkload make_refaudit_workload(std::size_t n, unsigned seed, unsigned repeat_percent) {
  Dice dice(seed);
  RefauditWorkload work;
  // For n = 1000 the numbers run from 0 to 1199.
  const std::size_t names = n + n / 5; // references name some files that the archive lacks

  std::vector<std::string> media;
  for (std::size_t i = 0; i < n; ++i) {
    std::string path;
    // The first line has nothing to repeat. Each later test sees only what the earlier ones left:
    // with no repeats, 8% of the lines are tiger sounds, and the other 92% split evenly into 46%
    // animations and 46% lion sounds.
    if (!media.empty() && dice.percent(repeat_percent)) {
      // media holds repeats too, so a name that was already repeated is more likely to be picked
      // again.
      path = media[dice.below(media.size())];
    } else if (dice.percent(8)) {
      path = "animals/tiger/t" + number(i) + ".wav";
    } else if (dice.percent(50)) {
      const std::string k = number(dice.below(names));
      path = "animals/lion/a" + k + "/a" + k + ".ani";
    } else {
      path = "animals/lion/s" + number(dice.below(names)) + ".wav";
    }
    // The path is kept before its case may change, so a repeat can differ from the earlier line in
    // letter case.
    media.push_back(path);
    work.media_listing += (dice.percent(5) ? upper(path) : path) + line_end(dice);
  }

  work.txt_listing = " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n";
  std::vector<unsigned> crcs;
  for (std::size_t i = 0; i < n; ++i) {
    // A fresh checksum is a raw 32-bit draw. The engine's result type may be wider than unsigned,
    // but its values are not, so the cast loses nothing.
    const unsigned crc = !crcs.empty() && dice.percent(repeat_percent)
                             ? crcs[dice.below(crcs.size())]
                             : static_cast<unsigned>(dice.engine());
    crcs.push_back(crc);
    const bool other = dice.percent(5);
    const std::string path =
        (other ? "animals/tiger/t" : "animals/lion/t") + number(dice.below(names)) + ".txt";
    // Sizes run from 100 to 5099 and start over every 5000 lines.
    work.txt_listing += txt_line(100 + i % 5000, crc, path) + line_end(dice);
  }

  // No line of the media listing lies in animals/lion/f; the animations are all under the folder
  // of m.
  work.config = "[AnimPath]\nm = animals/lion\nf = animals/lion/f\n";
  const char* sections[] = {"[m/Animations]", "[Sounds]", "[General]", "[Animations]",
                            "[f/Animations]"};
  for (std::size_t i = 0; i < n; ++i) {
    // The first heading comes at i = 0, so every drawn line has a section above it. Headings are
    // extra lines: n = 1200 adds three, and the same section may come up twice.
    if (i % 500 == 0) work.config += std::string(sections[dice.below(5)]) + "\n";
    const std::string k = number(dice.below(names));
    // Cases 0 to 4 take a tenth of the lines each, and the default takes the other half.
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
      // This is the path of an animation as the media listing builds it, without its .ani ending.
      work.config += "x" + k + " = animals/lion/a" + k + "/a" + k + "\n";
      break;
    case 4:
      // Gives a value with a leading zero, such as "n12 = 012".
      work.config += "n" + k + " = 0" + k + "\n";
      break;
    default:
      work.config += "a" + k + " = a" + k + line_end(dice);
      break;
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = number(dice.below(names));
    // A tenth are error lines. The second test takes a tenth of the rest, so 9% are tiger palettes
    // and 81% lion palettes.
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
    // A folder gets one to six files, and the last one is cut short when n is reached, so palettes
    // ends with exactly n entries.
    for (std::size_t files = 1 + dice.below(6); files > 0 && palettes.size() < n; --files) {
      // Even at 0 percent a name can repeat by chance, as the files of a folder draw their numbers
      // from the same thousand.
      const std::string path = !palettes.empty() && dice.percent(repeat_percent)
                                   ? palettes[dice.below(palettes.size())]
                                   : dir + "p" + number(dice.below(1000)) + ".pal";
      palettes.push_back(path);
      work.pal_listing += (dice.percent(5) ? upper(path) : path) + line_end(dice);
    }
  }
  // With 100 folders made, the numbers run to 119, so about a sixth of the lines below name a
  // folder that was never made. Under five folders, none do.
  const std::size_t folders = folder + folder / 5;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = number(dice.below(folders));
    // Three of the eight cases vary the key, the blanks, the letter case, the comment or the line
    // end; five eighths are plain dir1 lines.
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
      // Listed palettes all sit in a d folder, so a name directly under lion is never among them.
      work.pals_names += "animals/lion/gone" + number(dice.below(n)) + ".pal\n";
    } else {
      const std::string& path = palettes[dice.below(palettes.size())];
      work.pals_names += (dice.percent(10) ? upper(path) : path) + line_end(dice);
    }
  }
  return work;
}

bool write_refaudit_shape(const std::string& folder, std::size_t n, unsigned seed,
                          const Shape& shape) {
  Dice dice(seed);
  const std::string part = long_part(shape.long_names);
  // Long animation names carry the long part in their folder, while wav and txt names carry it in
  // the file name.
  const std::string m_directory = shape.long_names ? "animals/lion/" + part : "animals/lion";
  const auto ani_path = [&](std::size_t k) {
    return m_directory + "/a" + number(k) + "/a" + number(k) + ".ani";
  };
  const auto wav_path = [&](std::size_t k) {
    return "animals/lion/" + part + "s" + number(k) + ".wav";
  };
  const auto txt_path = [&](std::size_t k) {
    return "animals/lion/" + part + "t" + number(k) + ".txt";
  };
  // A listed file's number is its line's; a missing one's is n or more.
  Writer media, txt, saved, config;
  // The chain stops at the first file that fails to open, and the later writers keep a null file.
  // The loops below therefore test opened before they put anything.
  const bool opened = open_writer(media, folder + "/media") && open_writer(txt, folder + "/txt") &&
                      open_writer(saved, folder + "/saved") &&
                      open_writer(config, folder + "/lion.uca");

  // The media lines: a wav file's number is kept as is, an ani file's with n added.
  std::vector<std::size_t> media_lines, ani_numbers, wav_numbers;
  for (std::size_t i = 0; opened && i < n; ++i) {
    std::size_t file = i;
    if (!media_lines.empty() && dice.percent(shape.duplicate_percent)) {
      file = media_lines[dice.below(media_lines.size())];
    } else if (dice.percent(50)) {
      file = n + i;
      ani_numbers.push_back(i);
    } else {
      wav_numbers.push_back(i);
    }
    media_lines.push_back(file);
    const std::string path = file >= n ? ani_path(file - n) : wav_path(file);
    put(media, (dice.percent(5) ? upper(path) : path) + line_end(dice));
  }

  // Runs even when opening failed: the header is far too short to cause a flush, so it just stays
  // in the buffer.
  put(txt, " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n");
  std::vector<unsigned> crcs;
  for (std::size_t i = 0; opened && i < n; ++i) {
    const unsigned crc = !crcs.empty() && dice.percent(shape.duplicate_percent)
                             ? crcs[dice.below(crcs.size())]
                             : static_cast<unsigned>(dice.engine());
    crcs.push_back(crc);
    // Each line has its own number, so txt names never repeat here; only checksums do.
    put(txt, txt_line(100 + i % 5000, crc, txt_path(i)) + line_end(dice));
  }

  // A twentieth of the references are general-info files, before the first section; the rest
  // are animations and sounds in sections of 500 lines, with a few comments.
  const auto pick = [&](const std::vector<std::size_t>& numbers, std::size_t i) {
    // A miss uses n + i, which no listed file has and which differs for each line. When no file of
    // the kind was listed, every reference has to be a miss.
    return numbers.empty() || dice.percent(shape.missing_percent)
               ? n + i
               : numbers[dice.below(numbers.size())];
  };
  const std::size_t general_info = n / 20;
  for (std::size_t i = 0; opened && i < general_info; ++i) {
    // Every number below n is a listed txt file, so a hit needs no list to pick from.
    const std::size_t k = dice.percent(shape.missing_percent) ? n + i : dice.below(n);
    put(config, "cGeneralInfoFileName = " + txt_path(k) + "\n");
  }
  put(config, "[AnimPath]\nm = " + m_directory + "\n");
  bool sounds = false;
  for (std::size_t i = general_info; opened && i < n; ++i) {
    // Counting from general_info puts a heading before the first of these lines, which also sets
    // sounds before it is read.
    if ((i - general_info) % 500 == 0) {
      sounds = dice.percent(50);
      put(config, sounds ? "[Sounds]\n" : "[Animations]\n");
    }
    if (dice.percent(5)) {
      put(config, "; comment line " + number(i) + "\n");
    } else if (sounds) {
      const std::string k = number(pick(wav_numbers, i));
      put(config, "s" + k + " = " + part + "s" + k + " ; sound\n");
    } else {
      const std::string k = number(pick(ani_numbers, i));
      // The value leaves out the long part, which for animations is already in the folder that m
      // names; the sound values above have to carry it.
      put(config, "a" + k + " = a" + k + line_end(dice));
    }
  }

  for (std::size_t i = 0; opened && i < n; ++i) {
    const std::string k = number(dice.below(n));
    if (dice.percent(10)) {
      put(saved, "***** Error: animals/lion/" + part + "q" + k + ".pal is not in ztd.\n");
    } else {
      put(saved, "animals/lion/" + part + "p" + k + ".pal\n");
    }
  }
  // Each writer is closed in a statement of its own. Joining the calls with && would leave the
  // later files open after a first failure.
  const bool media_closed = close_writer(media), txt_closed = close_writer(txt);
  const bool saved_closed = close_writer(saved), config_closed = close_writer(config);
  return opened && media_closed && txt_closed && saved_closed && config_closed;
}

bool write_tintaudit_shape(const std::string& folder, std::size_t n, unsigned seed,
                           const Shape& shape) {
  Dice dice(seed);
  const std::string part = long_part(shape.long_names);
  Writer pal, dir1, pals;
  const bool opened = open_writer(pal, folder + "/pal") && open_writer(dir1, folder + "/dir1") &&
                      open_writer(pals, folder + "/pals");
  // A palette as its folder's number and its own.
  struct Palette {
    // pal_path rebuilds the whole path from these two numbers, so the list of n palettes holds no
    // strings.
    std::size_t folder, file;
  };
  const auto pal_path = [&](const Palette& p) {
    return "animals/lion/" + part + "d" + number(p.folder) + "/p" + number(p.file) + ".pal";
  };
  std::vector<Palette> palettes;
  std::size_t folders = 0;
  while (opened && palettes.size() < n) {
    const std::size_t folder_number = folders++;
    for (std::size_t files = 1 + dice.below(6); files > 0 && palettes.size() < n; --files) {
      const Palette p = !palettes.empty() && dice.percent(shape.duplicate_percent)
                            ? palettes[dice.below(palettes.size())]
                            : Palette{folder_number, dice.below(1000)};
      palettes.push_back(p);
      const std::string path = pal_path(p);
      put(pal, (dice.percent(5) ? upper(path) : path) + line_end(dice));
    }
  }
  // A missing folder is named with m, which no listed folder begins with.
  for (std::size_t i = 0; opened && i < n; ++i) {
    const bool missing = dice.percent(shape.missing_percent);
    // A missing folder takes the line's own number, so no two missing folders are the same, while
    // existing ones may recur.
    const std::string k = number(missing ? i : dice.below(folders));
    const std::string name = part + (missing ? "m" : "d") + k;
    // A tenth of the lines are dir2, a fifth are upper-cased with a comment and CRLF, and the
    // other seven tenths are plain.
    switch (dice.below(10)) {
    case 0:
      put(dir1, "dir2 = lion/" + name + "\n");
      break;
    case 1:
    case 2:
      put(dir1, "dir1 = Lion/" + upper(name) + " ; palette folder\r\n");
      break;
    default:
      put(dir1, "dir1 = lion/" + name + "\n");
      break;
    }
  }
  for (std::size_t i = 0; opened && i < n; ++i) {
    if (dice.percent(shape.missing_percent)) {
      put(pals, "animals/lion/" + part + "gone" + number(i) + ".pal\n");
    } else {
      // Written in the case that pal_path gives, although the pal line of the same palette may be
      // upper-cased.
      put(pals, pal_path(palettes[dice.below(palettes.size())]) + line_end(dice));
    }
  }
  const bool pal_closed = close_writer(pal), dir1_closed = close_writer(dir1);
  const bool pals_closed = close_writer(pals);
  return opened && pal_closed && dir1_closed && pals_closed;
}

} // namespace workload
