// The listings against the recipes run with the real zip, unzip, grep, strings and awk
// (LC_ALL=C): on archives that zip makes from files with awkward names and contents, and on
// archives whose central directories a small writer here lays out field by field. Archives are
// made with zip -X, without extended time stamps: unzip -v shows such a stamp in the local time
// zone in place of the DOS fields, which are all that a Member carries.
#include "ztd-audit/outputs/kept_listings.h"

#include "ztd-audit/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, removed with everything in it.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    // mkdtemp overwrites the six X's in this string's own buffer and makes the folder, so the
    // pattern must be a writable string; path then takes the finished name.
    std::string pattern = (fs::temp_directory_path() / "listings_test.XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  // Runs also when an ASSERT returns early from a test, so a failing test leaves no folder behind.
  ~ScratchFolder() { fs::remove_all(path); }
};

void write_file(const fs::path& path, const std::string& bytes) {
  // Member names such as "animals/emb/one.txt" carry folders, which an output stream does not make
  // by itself.
  fs::create_directories(path.parent_path());
  // The unnamed stream dies at the end of this statement, which flushes and closes the file, so a
  // program run next reads the whole content.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives an empty string for a file that can't be opened; read_members turns that into an empty
// member list, which its caller's size check catches.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program in folder with LC_ALL=C and TZ=UTC; returns what it wrote to standard output.
std::string run(const std::vector<std::string>& arguments, const fs::path& folder) {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  const pid_t child = fork();
  // From here to _exit the code runs in the child. It leaves through _exit, not exit, so that
  // output buffers and exit handlers copied from the test process don't run a second time.
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    // The pointers refer to the strings in arguments, which stay alive until execvp replaces the
    // process; execvp takes non-const pointers but doesn't write through them.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While the parent holds its own copy of the write end open, read never reports end of file and
  // the loop below would hang after the child is done.
  close(out[1]);
  std::string text;
  char block[65536];
  // The pipe is drained before waitpid: a child with more output than the pipe holds blocks until
  // someone reads, so waiting first could deadlock.
  for (ssize_t got; (got = read(out[0], block, sizeof block)) > 0;) text.append(block, got);
  close(out[0]);
  int status = 0;
  // Reaps the child. Its status isn't looked at: grep exits with 1 when no line matches, and that
  // is an ordinary result here. A program that could not start shows up as missing output.
  waitpid(child, &status, 0);
  return text;
}

// Runs a recipe, a shell pipeline whose archive is "$1", with unzip's warnings dropped.
std::string recipe(const std::string& pipeline, const fs::path& archive) {
  // The second "bash" fills $0, so that the archive becomes $1. It goes by its bare name from its
  // own folder, which also keeps the scratch path out of unzip's "Archive:" line.
  return run({"bash", "-c", pipeline + " 2> /dev/null", "bash", archive.filename().string()},
             archive.parent_path());
}

const char* const k_media_recipe = R"(unzip -Z1 "$1" | grep -E -i "[.]ani$|[.]wav$")";
const char* const k_txt_recipe = R"(unzip -v "$1" | grep -i "[.]txt$")";
const char* const k_pal_recipe = R"(unzip -Z1 "$1" | grep -i "[.]pal$")";
// The awk part prints a line the first time it comes and drops later copies, keeping the order of
// first appearance.
const char* const k_dir1_recipe =
    R"(unzip -p "$1" "*.[aA][nN][iI]" | grep -a -i dir1 | awk '!seen[$0]++')";
const char* const k_pals_recipe =
    R"(unzip -p "$1" | strings | grep -i "[.]pal$" | awk '!seen[$0]++')";

// A string of every byte of a literal, NULs included.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
  // N counts the literal's closing NUL, which is left out. Passing the length keeps inner NULs,
  // where a string made from the bare pointer would end at the first one.
  return std::string(text, N - 1);
}

// The CRC-32 that ZIP uses, one bit at a time: start from all ones, feed each byte low bit first,
// invert at the end. For "x" it gives 8cdc1683, the value in the expected rows further down.
std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    // 0u minus the low bit is all ones for 1 and zero for 0, so the polynomial is mixed in just
    // when a one bit is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A member as the writer lays it out: its record and the bytes stored for it (whatever the
// record's method says).
struct Entry {
  // Its sizes go to the central directory as they stand and need not match the length of stored;
  // row_table gives huge sizes to members that hold no bytes.
  Member member;
  std::string stored;
};

// Appends the low bytes of value, lowest first, as ZIP stores numbers: 0x0021 in two bytes becomes
// 21 00. Higher bits that don't fit are dropped.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xffu);
}

// The inverse of put. Going from the highest byte down builds the value by shifts, and the cast to
// unsigned char keeps a byte from 0x80 up from being sign-extended over the others. The caller
// must make sure that at + bytes lies within the string.
std::uint64_t get(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(in[at + i]);
  return value;
}

// Writes an archive with exactly the given central directory fields; sizes from 2^32 - 1 on
// go to a Zip64 extra field.
void write_archive(const fs::path& path, std::vector<Entry> entries, const std::string& comment) {
  std::string out, central;
  for (Entry& entry : entries) {
    Member& m = entry.member;
    // Taken before the local header is appended, so it is the position where that header starts.
    // The entries are a copy, so the caller's records stay as they were.
    m.local_header_offset = out.size();
    put(out, 0x04034b50, 4), put(out, 20, 2), put(out, m.flags, 2), put(out, m.method, 2);
    put(out, m.dos_time, 2), put(out, m.dos_date, 2), put(out, m.crc32, 4);
    // The local header gives the length of the bytes really present for both sizes, whatever the
    // record says; the record's own sizes go into the central directory below.
    put(out, entry.stored.size(), 4), put(out, entry.stored.size(), 4);
    put(out, m.name.size(), 2), put(out, 0, 2);
    out += m.name + entry.stored;
    // One size that needs the extra field takes the other along: length 5 with packed size
    // 1000000000000 puts 0xffffffff into both 32-bit fields and both real sizes into the extra.
    const bool wide = m.uncompressed_size >= 0xffffffffu || m.compressed_size >= 0xffffffffu;
    std::string extra;
    // Header ID 1 and a data length of 16, then the uncompressed size before the compressed one,
    // the reverse of their order in the central record.
    if (wide)
      put(extra, 1, 2), put(extra, 16, 2), put(extra, m.uncompressed_size, 8),
          put(extra, m.compressed_size, 8);
    put(central, 0x02014b50, 4), put(central, m.version_made_by, 2), put(central, 20, 2);
    put(central, m.flags, 2), put(central, m.method, 2), put(central, m.dos_time, 2);
    put(central, m.dos_date, 2), put(central, m.crc32, 4);
    put(central, wide ? 0xffffffffu : m.compressed_size, 4);
    put(central, wide ? 0xffffffffu : m.uncompressed_size, 4);
    put(central, m.name.size(), 2), put(central, extra.size(), 2), put(central, 0, 2);
    put(central, 0, 2), put(central, 0, 2), put(central, m.external_attributes, 4);
    put(central, m.local_header_offset, 4);
    central += m.name + extra;
  }
  // Noted before the directory is appended, since the end record has to point at its first byte.
  const std::size_t central_offset = out.size();
  out += central;
  // The end record: its signature, two disk numbers as four zero bytes, then the entry count
  // twice. A count has 16 bits, so an archive written here must stay below 65536 entries.
  put(out, 0x06054b50, 4), put(out, 0, 4), put(out, entries.size(), 2), put(out, entries.size(), 2);
  put(out, central.size(), 4), put(out, central_offset, 4), put(out, comment.size(), 2);
  write_file(path, out + comment);
}

// A stored member holding content, written on a Unix host unless origin says otherwise.
Entry stored_entry(const std::string& name, const std::string& content, NameOrigin origin = {}) {
  Entry entry{Member{}, content};
  entry.member.name = name;
  entry.member.version_made_by = origin.version_made_by;
  entry.member.external_attributes = origin.external_attributes;
  entry.member.crc32 = crc32_of(content);
  entry.member.compressed_size = entry.member.uncompressed_size = content.size();
  // Day 1 of month 1 in year 1980 + 0, the lowest real DOS date: (0 << 9) | (1 << 5) | 1.
  entry.member.dos_date = 0x21;
  return entry;
}

// The members of an archive without an archive comment, as its central directory has them.
std::vector<Member> read_members(const fs::path& path) {
  const std::string zip = read_file(path);
  // An end record without a comment is 22 bytes long, so it starts exactly that far from the end
  // of the file. Anything shorter holds no archive.
  if (zip.size() < 22) return {};
  const std::size_t end = zip.size() - 22;
  std::vector<Member> members(get(zip, end + 10, 2));
  std::size_t at = get(zip, end + 16, 4);
  // Walks the central records, whose fixed part is 46 bytes. Sizes come from the 32-bit fields
  // alone, without any Zip64 extra, which does for the small files zipped here.
  for (Member& m : members) {
    m.version_made_by = get(zip, at + 4, 2), m.external_attributes = get(zip, at + 38, 4);
    m.flags = get(zip, at + 8, 2), m.method = get(zip, at + 10, 2);
    m.dos_time = get(zip, at + 12, 2), m.dos_date = get(zip, at + 14, 2);
    m.crc32 = get(zip, at + 16, 4), m.compressed_size = get(zip, at + 20, 4);
    m.uncompressed_size = get(zip, at + 24, 4), m.local_header_offset = get(zip, at + 42, 4);
    const std::size_t name_size = get(zip, at + 28, 2);
    m.name = zip.substr(at + 46, name_size);
    // The next record follows this one's name, extra field and comment, so all three lengths count
    // towards the step.
    at += 46 + name_size + get(zip, at + 30, 2) + get(zip, at + 32, 2);
  }
  return members;
}

// Zips the files (name, content) in their order with the real zip, at the given level.
void zip_files(const fs::path& archive,
               const std::vector<std::pair<std::string, std::string>>& files, const char* level) {
  const fs::path folder = archive.parent_path() / "files";
  // -nw turns off zip's own wildcard matching, so that "[odd] (1).ANI" is taken as a plain name,
  // and "--" ends the options. The names are relative because zip runs inside the folder that
  // holds the files.
  std::vector<std::string> command = {"zip", "-q", "-X", "-nw", level, archive.string(), "--"};
  for (const auto& [name, content] : files) {
    write_file(folder / name, content);
    command.push_back(name);
  }
  run(command, folder);
  // A second call on the same archive adds members to it; clearing the folder lets each call start
  // with its own files alone.
  fs::remove_all(folder);
}

// The listings that -k keeps of the archive at `path`, made as ztd-audit makes them.
Listings listings_of(const fs::path& path) {
  Archive archive;
  EXPECT_EQ(open_archive_file(path.string(), archive).error, ArchiveError::None);
  ArchivePass pass;
  const std::vector<bool> keep(archive.members.size(), false);
  const PassProblem problem =
      read_all_members(archive, keep, 1, {SIZE_MAX, SIZE_MAX, SIZE_MAX}, pass);
  EXPECT_FALSE(problem.failed()) << describe(problem.archive) << describe(problem.listing);
  // Both lists must come from the same members in the same order, because make_listings pairs them
  // by index.
  return make_listings(archive.members, list_members(archive.members), pass);
}

// The listings that come from the members' records alone.
Listings name_listings_of(const std::vector<Member>& members) {
  // The dir1 and pals texts come from the pass, so with an empty one they stay empty; callers can
  // compare just media, txt and pal.
  return make_listings(members, list_members(members), ArchivePass{});
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Every byte inside a run, and at the end of eight bytes of which strings could take only
// that one, then runs around strings' minimum length of 4.
std::string all_bytes() {
  std::string out;
  for (int c = 0; c < 256; ++c) {
    // Each byte gets two lines. A printable one, say 'k', gives the runs "abkx.pal" and "ky.pal";
    // \x01 cuts the first line into "ab", too short to count, and "x.pal", and leaves "y.pal" of
    // the second.
    const std::string byte(1, static_cast<char>(c));
    out += "ab" + byte + "x.pal\n" + std::string(7, '\x01') + byte + "y.pal\n";
  }
  // Expected runs are "a.pal", ".pal" with exactly four bytes, "abc", tab, ".pal" as one run since
  // strings counts a tab as printable, and "zzz.PAL". The literal is split after \x7f because the
  // hex escape would otherwise swallow the letters "abc".
  return out + "a.pal\x01.pal\x7f" + "abc\t.pal\x80zzz.PAL\r\n";
}

TEST(Listings, MatchTheRecipesOnArchivesMadeByZip) {
  ScratchFolder scratch;
  const fs::path archive = scratch.path / "my zoo [1].ztd";
  const std::string d = "animals/emb/";
  const std::vector<std::pair<std::string, std::string>> deflated = {
      {d + "idle walk.ani", "name = idle\r\ndir1 = emb\r\n" + repeated("frame 1 2 3\r\n", 50)},
      {d + "[odd] (1).ANI",
       bytes("\x01\0\0dir1\0=\0emb/x\0\n\xff\xfe\0\n") + std::string(300, '\0') + "DIR1 = emb\n"},
      {d + "-dash.wav", "RIFF\x04\0\0\0WAVE\n"},
      {d + "UPPER.WAV", "x\n"},
      {d + "cr.wav\r", "y\n"},
      {d + "line\nfeed.pal", "JASC-PAL\r\n0100\r\n"},
      {d + "caf\xe9.pal", "pal\n"},
      {d + "ctl\x01\x7f.pal", "pal\n"},
      {d + "notes.TXT", repeated("see emb/glow.pal and dir1 here\r\n", 40)},
      {d + "one.txt", "1"},
      {d + "empty.txt", ""},
      {d + "image", bytes("\x0c\0\0\0emb/glow.pal\x0b\0\0\0emb/old.PAL\xff\x01\x02"
                          "ab.pal\0") +
                        std::string(200, '\x07') + "\n"},
      {d + "emberoo.uca", "[Animations]\r\nidle = animals/emb/idle walk\r\n"},
      {d + "b.Ai", "x\n"},
      {d + "every byte", all_bytes()},
  };
  // zlast.ani has to stay the last .ani member: its final line lacks a line feed, and unzip -p
  // would glue the next one's content to it, while the listing keeps members apart. image2 names
  // emb/glow.pal again, which must be listed once.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {d + "image2", bytes("\x0c\0\0\0emb/glow.pal\x10\0\0\0emb/deep/new.pal\n")},
      {d + "walk.ani", "dir1 = emb\ndir1 = other\n"},
      {d + "zlast.ani", "x\ndir1 = last line"},
  };
  zip_files(archive, deflated, "-9");
  zip_files(archive, stored, "-0");
  std::vector<std::pair<std::string, std::string>> contents = deflated;
  contents.insert(contents.end(), stored.begin(), stored.end());
  const std::vector<Member> members = read_members(archive);
  ASSERT_EQ(members.size(), contents.size());
  // Makes sure that -9 really set the maximum kind in the flags, so the comparison covers more
  // than "Defl:N".
  ASSERT_NE(recipe(k_txt_recipe, archive).find("Defl:X"), std::string::npos);

  const Listings ours = listings_of(archive);
  EXPECT_EQ(ours.media, recipe(k_media_recipe, archive));
  EXPECT_EQ(ours.txt, recipe(k_txt_recipe, archive));
  EXPECT_EQ(ours.pal, recipe(k_pal_recipe, archive));
  EXPECT_EQ(ours.dir1, recipe(k_dir1_recipe, archive));
  EXPECT_EQ(ours.pals, recipe(k_pals_recipe, archive));
  // Two empty texts would also be equal; this shows that the pass found palette names at all.
  EXPECT_NE(ours.pals.find("emb/glow.pal\n"), std::string::npos);
  std::string configs;
  for (const Member& member : members)
    if (is_config_member(member.name)) configs += name_as_listed(member.name) + '\n';
  EXPECT_EQ(configs, recipe(R"(unzip -Z1 "$1" | grep -i -E '[.](uca|ai)$')", archive));
}

// Row fields worth a look: every method unzip names, the deflate kinds, the encryption
// header, DOS fields out of range, ratios far out on both sides, Zip64 sizes.
std::vector<Entry> row_table() {
  std::vector<Entry> rows;
  auto add = [&rows](std::uint16_t method, std::uint16_t flags, std::uint64_t length,
                     std::uint64_t packed, std::uint16_t date, std::uint16_t time) {
    Entry entry{Member{}, ""};
    // The row's number makes each name unique, and the suffix puts the member into the txt
    // listing.
    entry.member.name = "animals/r/" + std::to_string(rows.size()) + ".txt";
    entry.member.method = method, entry.member.flags = flags;
    entry.member.uncompressed_size = length, entry.member.compressed_size = packed;
    entry.member.dos_date = date, entry.member.dos_time = time;
    // The multiplier is odd, so different rows get different values modulo 2^32, and a row held
    // against the wrong line of unzip can't pass.
    entry.member.crc32 = static_cast<std::uint32_t>(0x9e3779b9u * (rows.size() + 1));
    rows.push_back(entry);
  };
  // Visits methods 0 to 20, then 57, 94, 131, 631 and 1131. The last is above 999 and so shows in
  // hex, "Unk046B". The flags cover the four deflate kinds, and with bit 0 set the packed size
  // drops from 500 to 488, moving the ratio from 50% to 51%. Date and time decode to day 30 of
  // month 2 and minute 60.
  for (int method = 0; method < 1200; method += method < 20 ? 1 : method < 100 ? 37 : 500)
    for (const std::uint16_t flags : {0, 1, 2, 4, 6, 8, 0x41, 0x800})
      add(method, flags, 1000, 500, 0x5a5e, 0x2f80);
  // 999 is the last method shown in decimal, "Unk:999"; 1000 becomes "Unk03E8" and 65535
  // "UnkFFFF".
  for (const std::uint16_t method : {97, 98, 99, 255, 999, 1000, 65535}) add(method, 0, 1, 1, 0, 0);
  for (const std::uint16_t date : {0x0000, 0x0021, 0xff9f, 0x03a0, 0x05ff, 0xffff})
    for (const std::uint16_t time : {0x0000, 0xbf7d, 0xc000, 0xffff}) add(8, 2, 10, 10, date, time);
  // With the encryption bit set 12 is taken off: 13 leaves 1 and 12 leaves 0, while 11 wraps round
  // to 2^64 - 1, a number of 20 digits that can't fit its column.
  for (const std::uint64_t packed : {0, 5, 11, 12, 13}) add(8, 1, 100, packed, 0x21, 0);
  // Pairs of length and packed size.
  const std::uint64_t most = ~std::uint64_t{0};
  // clang-format off
  const std::uint64_t pairs[] = {
      0, 0,   0, 5,   1, 0,   1, 3,   3, 1,   1000, 995,   1000, 996,   1000, 1004,   1000, 1005,
      1000, 1994,   1000, 1995,   1000, 2004,   1000, 2005,   1, 2,   3, 10,   1, 1000,
      2000000, 1,   2000001, 2000002,   4294967294, 0,   99999999, 99999999,   100000000, 5,
      12345678, 1,   17, 36507239,   18, 115964135,   29, 311385158,
      1000000000000, 5,   5, 1000000000000,   most, 1,   1, most,   1099511627776, 1099511627777};
  // clang-format on
  for (std::size_t i = 0; i < std::size(pairs); i += 2) add(8, 0, pairs[i], pairs[i + 1], 0x21, 0);
  // A fixed seed, and remainders in place of a library distribution, give the same rows on every
  // run and platform.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 2000; ++i) {
    auto pick = [&random](std::uint64_t bound) { return random() % bound; };
    // The bounds are drawn inclusively, hence the + 1 below. The largest, 0xfffffffe, is the last
    // size that write_archive keeps in a 32-bit field.
    const std::uint64_t bounds[] = {50, 5000, 5000000, 0xfffffffeu};
    const std::uint64_t length = pick(bounds[pick(4)] + 1);
    // About a third of the rows get a packed size from 20 below the length to 20 above it, where
    // the ratio is near zero and its sign and rounding matter. The min keeps the subtraction from
    // wrapping for lengths under 20.
    const std::uint64_t packed = pick(3) == 0
                                     ? length + pick(41) - std::min<std::uint64_t>(length, 20)
                                     : pick(bounds[pick(4)] + 1);
    add(pick(2) == 0 ? 8 : 0, 0, length, packed, 0x21, 0);
  }
  return rows;
}

std::vector<std::string> words_of(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(Listings, VerboseRowsAreUnzipsOrKeepTheirColumns) {
  ScratchFolder scratch;
  const std::vector<Entry> rows = row_table();
  write_archive(scratch.path / "rows.zip", rows, "");
  // sed drops the archive line, the column heads and the rule under them, and head the closing
  // rule and the totals. That leaves one line for each member because the archive has no comment.
  std::istringstream unzip_rows(
      recipe(R"(unzip -v "$1" | sed -e '1,3d' | head -n -2)", scratch.path / "rows.zip"));
  int same = 0, squeezed = 0;
  for (const Entry& row : rows) {
    std::string theirs, ours;
    // If unzip gave too few lines, theirs stays empty and the size check further down ends the
    // test.
    std::getline(unzip_rows, theirs);
    append_verbose_row(ours, row.member);
    ASSERT_EQ(ours.back(), '\n');
    ours.pop_back();
    // Our row is 31 columns of numbers, 27 of date, time and CRC-32, then the name. Equal length
    // therefore means that unzip's numbers also fitted into 31, and the rows must agree byte for
    // byte.
    if (theirs.size() == ours.size()) {
      EXPECT_EQ(ours, theirs);
      ++same;
      continue;
    }
    // unzip's numbers pushed its columns right: ours keep the date at 31 and the same text
    // from there on, and before it the numbers unzip shows, some perhaps left out.
    ++squeezed;
    ASSERT_GT(theirs.size(), ours.size()) << theirs;
    // Where unzip's date starts: a row one byte longer than ours has it at 32.
    const std::size_t cut = theirs.size() - ours.size() + 31;
    EXPECT_EQ(ours.substr(31), theirs.substr(cut)) << theirs;
    const std::vector<std::string> our_words = words_of(ours.substr(0, 31));
    std::vector<std::string> their_words = words_of(theirs.substr(0, cut));
    ASSERT_GE(our_words.size(), 1u) << ours;
    // append_numbers leaves fields out from the right, so our words must be the first of unzip's;
    // the rest are cut off before comparing. Splitting into words ignores the blanks that were
    // squeezed.
    their_words.resize(std::min(their_words.size(), our_words.size()));
    EXPECT_EQ(our_words, their_words) << theirs << "\n" << ours;
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(row.member.crc32));
    EXPECT_EQ(ours.substr(48, 8), crc);
    EXPECT_EQ(ours.substr(58), row.member.name);
  }
  // Guards against a table that exercises just one of the two branches.
  EXPECT_GT(same, 1000);
  EXPECT_GT(squeezed, 100);
}

TEST(Listings, NamesAreListedAndSelectedAsUnzipDoes) {
  ScratchFolder scratch;
  std::vector<std::string> names;
  // Starts at 1; names with a NUL inside are added separately below, with their length given.
  for (int c = 1; c < 256; ++c)
    names.push_back("n" + std::string(1, static_cast<char>(c)) + "n.pal");
  for (const char* name :
       {"a.ani", "A.ANI", "x/y/b.Ani", ".ani", "c.anii", "e.ani ", "/abs.aNi", "g\\h.ani",
        "\x01.ani", "ani", "x.ani/y", "x.an\xd5", "nul.ani", "t\x80\xd5.txt", "t\x01.TXT"})
    names.push_back(name);
  names.push_back(std::string("nul.ani\0tail", 12));
  names.push_back(std::string("nul\0.ani", 8));
  // With the suffix these are 4095, 4096 and 5004 bytes long.
  for (const std::size_t size : {4091, 4092, 5000})
    names.push_back(std::string(size, 'l') + ".ani");
  names.push_back(std::string(3000, '\x01') + ".ani");
  // In the ZIP format the high byte of the first number is the host system and the low byte the
  // version: 0x0b32 and 0x0b14 are both host 11, with versions 50 and 20. Every name is checked
  // under each origin.
  const NameOrigin origins[] = {
      {},          {0x0014, 0}, {0x0019, 0x81a40000u}, {0x0019, 0x20},
      {0x0628, 0}, {0x0b32, 0}, {0x0b14, 0},           {0x0028, 0x00010000u}};
  for (const NameOrigin origin : origins) {
    std::vector<Entry> entries;
    // Each member's content is its own index, so the output of unzip -p tells which members the
    // pattern picked, even among names that list alike.
    for (std::size_t i = 0; i < names.size(); ++i)
      entries.push_back(stored_entry(names[i], std::to_string(i) + "\n", origin));
    const fs::path archive = scratch.path / "names.zip";
    write_archive(archive, entries, "");
    std::string listed, selected;
    for (std::size_t i = 0; i < names.size(); ++i) {
      listed += name_as_listed(names[i], origin) + '\n';
      if (is_animation_member(names[i], origin)) selected += std::to_string(i) + '\n';
    }
    EXPECT_EQ(listed, recipe(R"(unzip -Z1 "$1")", archive)) << origin.version_made_by;
    // Column 59 of cut is offset 58, where the name starts. The fixed cut works because these
    // contents are a few bytes long and unzip's numbers stay within their columns.
    EXPECT_EQ(listed,
              recipe(R"(unzip -v "$1" | sed -e '1,3d' | head -n -2 | cut -c 59-)", archive));
    EXPECT_EQ(selected, recipe(R"(unzip -p "$1" "*.[aA][nN][iI]")", archive))
        << origin.version_made_by;
    std::vector<Member> members;
    for (const Entry& entry : entries) members.push_back(entry.member);
    const Listings ours = name_listings_of(members);
    EXPECT_EQ(ours.media, recipe(k_media_recipe, archive)) << origin.version_made_by;
    EXPECT_EQ(ours.pal, recipe(k_pal_recipe, archive)) << origin.version_made_by;
    EXPECT_EQ(ours.txt, recipe(k_txt_recipe, archive)) << origin.version_made_by;
  }
}

TEST(Listings, TxtListingHoldsMemberRowsOnlyWithTheirColumnsInPlace) {
  ScratchFolder scratch;
  // A 1-byte member deflated to 3 bytes: unzip's ratio of -200% pushes its CRC and name right.
  Entry tiny = stored_entry("animals/a/one.txt", bytes("\xab\0\0"));
  // The three stored bytes are a deflate stream of the single byte "x", so size and CRC-32 are
  // those of "x"; the unzip -p check at the end confirms it.
  tiny.member.method = 8;
  tiny.member.uncompressed_size = 1;
  tiny.member.crc32 = crc32_of("x");
  const std::vector<Entry> entries = {tiny, stored_entry("animals/a/ok.txt", "ok\n")};
  // The archive's name and its comment lines also end in "txt", so grep picks up unzip's lines for
  // them, and our listing must not have them.
  const fs::path archive = scratch.path / "zoo notes.txt";
  write_archive(archive, entries, "see readme.txt\r\nand more.TXT\n");
  EXPECT_EQ(recipe(k_txt_recipe, archive),
            "Archive:  zoo notes.txt\n"
            "see readme.txt\n"
            "and more.TXT\n"
            "       1  Defl:N        3 -200% 1980-01-01 00:00 8cdc1683  animals/a/one.txt\n"
            "       3  Stored        3   0% 1980-01-01 00:00 da160e7d  animals/a/ok.txt\n");
  const Listings ours = name_listings_of({entries[0].member, entries[1].member});
  // Length 1 against 3 gives -2000 tenths, shown as "-200%", and the numbers need 32 columns. The
  // gaps before "1" and before "3" can both give up 7 blanks; the right one wins the tie, so seven
  // blanks stay before the "3" instead of eight.
  EXPECT_EQ(ours.txt,
            "       1  Defl:N       3 -200% 1980-01-01 00:00 8cdc1683  animals/a/one.txt\n"
            "       3  Stored        3   0% 1980-01-01 00:00 da160e7d  animals/a/ok.txt\n");
  EXPECT_EQ(recipe(R"(unzip -p "$1" animals/a/one.txt)", archive), "x");
}

TEST(Listings, ContentOfOneMemberNeverRunsOnIntoTheNext) {
  ScratchFolder scratch;
  const fs::path archive = scratch.path / "glued.ztd";
  // Neighbours are cut so that joining them changes the result: "gl" and "ow.pal" make a longer
  // name, "xy" is too short for a run until "z.pal" follows, and the "x" of j.img spoils the
  // ending of "hid.pal".
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.ani", "x = 1"},  {"b.ani", "dir1 = b\n"},     {"c.ani", "dir1 = c"},
      {"d.ani", "d\n"},    {"e.img", "\x01pre emb/gl"}, {"f.img", "ow.pal\x01"},
      {"g.img", "\x01xy"}, {"h.img", "z.pal\x02"},      {"i.img", "\x01hid.pal"},
      {"j.img", "x\x01"}};
  zip_files(archive, files, "-0");
  const Listings ours = listings_of(archive);
  EXPECT_EQ(recipe(k_dir1_recipe, archive), "x = 1dir1 = b\ndir1 = cd\n");
  EXPECT_EQ(ours.dir1, "dir1 = b\ndir1 = c\n");
  EXPECT_EQ(recipe(k_pals_recipe, archive), "pre emb/glow.pal\nxyz.pal\n");
  // "hid.pal" is found here although the recipe misses it, since the run ends with its member.
  EXPECT_EQ(ours.pals, "ow.pal\nz.pal\nhid.pal\n");
}

} // namespace
} // namespace ztd_audit
