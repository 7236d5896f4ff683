// make_archive: writes zip archives from a plan, for the archive reader's tests and benchmark:
//   make_archive bomb KIND OUT.zip     KIND: uca, uca-line, ani, ani-zeros, zeros, overlap, ...
//   make_archive realistic OUT.zip [--seed S] [--animal NAME] [--small | --medium | --large]
// A bomb is one huge member that deflates to a few MB, beside a handful of ordinary members of
// the animal lion; the overlap bomb lists one huge member under many names instead, all at its
// one local header. The realistic archive is one animal's archive of about 7,500 members and
// 150 MB; --small makes the same layout with a few dozen small members, --medium with about 300
// members and 5 MB (one of the many small mods of a folder), --large the same members with
// images and sounds ten times larger (about 1.4 GB). --animal names the animal (redpanda by
// default), and the few members of other animals after it too, so that archives made with
// other names share no path.
// Each member's content is generated in blocks while it is deflated (raw deflate, zip's default
// level) or stored and its CRC-32 computed; only the short heads and tails of the plan are kept
// whole. A body of zeros or of one repeated pattern is deflated one chunk of about 1 MiB at a
// time and that chunk's compressed bytes are replayed, which makes a 3 GiB bomb in well under a
// second. The local header goes out with the sizes known up front and is patched in place once
// the CRC and compressed size are known, so OUT must be a regular file. Members and the archive
// stay below 4 GiB; only a count of 65,535 members or more takes ZIP64's end record. The same plan
// and seed always give the same bytes.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace make_archive {

constexpr std::size_t k_block_size = 1 << 20;
// 0xFFFFFFFF in a size or offset field means "see the zip64 record": stay below it.
constexpr std::uint64_t k_zip32_limit = 0xFFFFFFFFu;
constexpr std::size_t k_max_members = 0xFFFF;
// Every member is dated 2024-06-01 12:00:00, so that the same plan gives the same bytes.
constexpr std::uint16_t k_dos_time = 12 << 11;
constexpr std::uint16_t k_dos_date = (44 << 9) | (6 << 5) | 1;
constexpr std::uint64_t k_gib = 1ull << 30;

// What went wrong in a stage; empty when nothing did.
using Problem = std::string;

// A deterministic 64-bit generator (splitmix64): the same numbers on every platform.
struct Random {
  std::uint64_t state;
};

// The next 64 random bits.
std::uint64_t next_bits(Random& random) {
  std::uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A random number in [0, bound).
std::uint32_t below(Random& random, std::uint32_t bound) {
  return static_cast<std::uint32_t>(((next_bits(random) >> 32) * bound) >> 32);
}

// A random number in [low, high].
std::uint32_t between(Random& random, std::uint32_t low, std::uint32_t high) {
  return low + below(random, high - low + 1);
}

// ---------------------------------------------------------------------------------------------
// Plans: what each member holds.

enum class Body {
  None,
  Zeros,   // zero bytes
  Repeat,  // `pattern` over and over, cut at body_size
  Image,   // palette-image pixel rows: runs, repeated rows, noise
  Sound,   // 16-bit samples of a noisy random walk
  Palette, // 256 colours of four bytes
  Dir1,    // `line_size`-byte lines "dir1 = " + the line's number in 8 digits, then 'x's
};

// One member: `head`, then body_size bytes of `body`, then `tail`. A name ending in '/' is a
// folder entry and holds nothing.
struct MemberPlan {
  std::string name;
  bool deflate = true;
  std::string head;
  Body body = Body::None;
  std::uint64_t body_size = 0;
  std::string pattern;
  std::uint64_t seed = 0;
  std::string tail;
  std::size_t line_size = 0; // Dir1: each line, its line feed included
  // More central entries for the same local header and data, named `name` and a number.
  std::size_t directory_copies = 0;
};

// The member's size, known before any of it is generated.
std::uint64_t member_size(const MemberPlan& plan) {
  return plan.head.size() + plan.body_size + plan.tail.size();
}

// ---------------------------------------------------------------------------------------------
// Content: a member's bytes in order, a block at a time.

// Where a member's generation stands.
struct ContentSource {
  const MemberPlan* plan = nullptr;
  std::uint64_t position = 0; // bytes produced so far
  Random random{0};
  std::vector<unsigned char> staged; // generated body bytes not yet handed out
  std::size_t staged_used = 0;
  std::vector<unsigned char> row; // Image: the last pixel row
  int level = 0;                  // Sound: the random walk's position
};

// Starts the generation of `plan` from its first byte.
void start_content(ContentSource& source, const MemberPlan& plan) {
  source.plan = &plan;
  source.position = 0;
  source.random = {plan.seed * 0x2545F4914F6CDD1Dull + 1};
  source.staged.clear();
  source.staged_used = 0;
  source.row.clear();
  source.level = 0;
  if (plan.body == Body::Image) source.row.assign(between(source.random, 48, 160), 0);
}

// Palette images are mostly runs of one index, rows that repeat the row above whole or with a
// few pixels changed, and some noise; that mix deflates about 3:1, as real ones do.
void stage_image_row(ContentSource& source) {
  Random& random = source.random;
  std::vector<unsigned char>& row = source.row;
  const std::uint32_t kind = below(random, 100);
  if (kind < 25) {
    // the row above again
  } else if (kind < 50) {
    for (std::uint32_t changes = between(random, 1, 6); changes > 0; --changes)
      row[below(random, row.size())] = static_cast<unsigned char>(next_bits(random));
  } else {
    const unsigned char shade = static_cast<unsigned char>(next_bits(random));
    for (std::size_t x = 0; x < row.size();) {
      const std::size_t run = std::min<std::size_t>(between(random, 1, 14), row.size() - x);
      const std::uint32_t choice = below(random, 10);
      for (std::size_t i = 0; i < run; ++i) {
        if (choice < 2)
          row[x + i] = 0; // background
        else if (choice < 5)
          row[x + i] = static_cast<unsigned char>(next_bits(random));
        else
          row[x + i] = static_cast<unsigned char>(shade + choice * 3);
      }
      x += run;
    }
  }
  source.staged.assign(row.begin(), row.end());
}

// Recorded sound: the low byte of each sample is noise, so it deflates poorly.
void stage_sound_samples(ContentSource& source) {
  source.staged.resize(8192);
  for (std::size_t i = 0; i < source.staged.size(); i += 2) {
    source.level += static_cast<int>(below(source.random, 1025)) - 512;
    source.level -= source.level / 64;
    int sample = source.level + static_cast<int>(below(source.random, 2049)) - 1024;
    sample = std::max(-32768, std::min(32767, sample));
    const auto bits = static_cast<std::uint16_t>(sample);
    source.staged[i] = static_cast<unsigned char>(bits);
    source.staged[i + 1] = static_cast<unsigned char>(bits >> 8);
  }
}

// A gradient between two colours with some noise, as an animal's palette is.
void stage_palette_colours(ContentSource& source) {
  Random& random = source.random;
  source.staged.resize(1024);
  unsigned char from[3], to[3];
  for (int c = 0; c < 3; ++c) {
    from[c] = static_cast<unsigned char>(next_bits(random));
    to[c] = static_cast<unsigned char>(next_bits(random));
  }
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int value = from[c] + (to[c] - from[c]) * i / 255 + static_cast<int>(below(random, 9));
      source.staged[i * 4 + c] = static_cast<unsigned char>(std::min(255, value));
    }
    source.staged[i * 4 + 3] = 0;
  }
}

// Fills `out` with the next `count` body bytes, `offset` being the first one's place in the body.
void produce_body(ContentSource& source, unsigned char* out, std::size_t count,
                  std::uint64_t offset) {
  const MemberPlan& plan = *source.plan;
  if (plan.body == Body::Zeros) {
    std::memset(out, 0, count);
    return;
  }
  if (plan.body == Body::Repeat) {
    const std::string& pattern = plan.pattern;
    std::size_t phase = offset % pattern.size();
    for (std::size_t done = 0; done < count;) {
      const std::size_t piece = std::min(count - done, pattern.size() - phase);
      std::memcpy(out + done, pattern.data() + phase, piece);
      done += piece;
      phase = 0;
    }
    return;
  }
  if (plan.body == Body::Dir1) {
    for (std::size_t done = 0; done < count;) {
      const std::uint64_t at = offset + done;
      const std::uint64_t line = at / plan.line_size;
      const std::size_t column = static_cast<std::size_t>(at % plan.line_size);
      if (column >= 15 && column + 1 < plan.line_size) {
        const std::size_t run = std::min(count - done, plan.line_size - 1 - column);
        std::memset(out + done, 'x', run);
        done += run;
        continue;
      }
      char c = '\n';
      if (column < 7) {
        c = "dir1 = "[column];
      } else if (column < 15) {
        std::uint64_t digits = line;
        for (std::size_t i = column; i < 14; ++i) digits /= 10;
        c = static_cast<char>('0' + digits % 10);
      }
      out[done++] = static_cast<unsigned char>(c);
    }
    return;
  }
  for (std::size_t done = 0; done < count;) {
    if (source.staged_used == source.staged.size()) {
      if (plan.body == Body::Image)
        stage_image_row(source);
      else if (plan.body == Body::Sound)
        stage_sound_samples(source);
      else
        stage_palette_colours(source);
      source.staged_used = 0;
    }
    const std::size_t piece = std::min(count - done, source.staged.size() - source.staged_used);
    std::memcpy(out + done, source.staged.data() + source.staged_used, piece);
    source.staged_used += piece;
    done += piece;
  }
}

// Fills `out` with up to `room` of the member's next bytes; returns how many, 0 at its end.
std::size_t produce_content(ContentSource& source, unsigned char* out, std::size_t room) {
  const MemberPlan& plan = *source.plan;
  const std::uint64_t head_end = plan.head.size();
  const std::uint64_t body_end = head_end + plan.body_size;
  const std::uint64_t end = body_end + plan.tail.size();
  std::size_t done = 0;
  while (done < room && source.position < end) {
    const std::uint64_t at = source.position;
    std::size_t piece;
    if (at < head_end) {
      piece = static_cast<std::size_t>(std::min<std::uint64_t>(room - done, head_end - at));
      std::memcpy(out + done, plan.head.data() + at, piece);
    } else if (at < body_end) {
      piece = static_cast<std::size_t>(std::min<std::uint64_t>(room - done, body_end - at));
      produce_body(source, out + done, piece, at - head_end);
    } else {
      piece = static_cast<std::size_t>(std::min<std::uint64_t>(room - done, end - at));
      std::memcpy(out + done, plan.tail.data() + (at - body_end), piece);
    }
    done += piece;
    source.position += piece;
  }
  return done;
}

// ---------------------------------------------------------------------------------------------
// The zip writer.

// A written member, as its central directory record gives it.
struct CentralEntry {
  std::string name;
  std::uint16_t method;
  std::uint32_t crc;
  std::uint32_t compressed_size;
  std::uint32_t size;
  std::uint32_t local_header_offset;
  bool folder;
};

// An archive being written.
struct ZipWriter {
  int fd = -1;
  std::string path;
  std::vector<unsigned char> pending; // bytes not yet written to the file
  std::uint64_t length = 0;           // bytes of the archive so far, pending ones included
  std::vector<CentralEntry> entries;
  z_stream deflater{};
  bool deflater_ready = false;
  std::vector<unsigned char> in_block, out_block;
  ContentSource source;
};

// Appends the low 16 bits of `value`, little-endian.
void put_u16(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

// Appends `value`, little-endian.
void put_u64(std::vector<unsigned char>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16);
}

// Queues bytes at the archive's end.
void append_bytes(ZipWriter& zip, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  zip.pending.insert(zip.pending.end(), bytes, bytes + count);
  zip.length += count;
}

// The problem of a failed write, from errno.
Problem write_failure(const ZipWriter& zip) {
  return zip.path + ": cannot write: " + std::strerror(errno);
}

// Writes every queued byte to the file.
Problem flush_pending(ZipWriter& zip) {
  std::size_t done = 0;
  while (done < zip.pending.size()) {
    const ssize_t wrote = write(zip.fd, zip.pending.data() + done, zip.pending.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return write_failure(zip);
    done += static_cast<std::size_t>(wrote);
  }
  zip.pending.clear();
  return {};
}

// Writes the queued bytes once they fill a block.
Problem flush_when_full(ZipWriter& zip) {
  return zip.pending.size() >= k_block_size ? flush_pending(zip) : Problem{};
}

// Creates OUT (truncating it) and readies the deflater at zip's default level.
Problem open_archive(ZipWriter& zip, const std::string& path) {
  zip.path = path;
  zip.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (zip.fd < 0) return path + ": cannot create: " + std::strerror(errno);
  if (deflateInit2(&zip.deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return "zlib: cannot start a deflate stream";
  zip.deflater_ready = true;
  zip.in_block.resize(k_block_size);
  zip.out_block.resize(k_block_size);
  zip.pending.reserve(2 * k_block_size);
  return {};
}

// Releases the deflater and the file, whatever state they are in.
void close_archive(ZipWriter& zip) {
  if (zip.deflater_ready) deflateEnd(&zip.deflater);
  zip.deflater_ready = false;
  if (zip.fd >= 0) close(zip.fd);
  zip.fd = -1;
}

// Runs the deflater over `count` bytes of in_block (none at the end, with Z_FINISH) and queues
// what comes out; a copy of it also goes to `copy` when there is one.
Problem deflate_block(ZipWriter& zip, std::size_t count, int flush,
                      std::vector<unsigned char>* copy = nullptr) {
  z_stream& z = zip.deflater;
  z.next_in = zip.in_block.data();
  z.avail_in = static_cast<uInt>(count);
  for (;;) {
    z.next_out = zip.out_block.data();
    z.avail_out = static_cast<uInt>(zip.out_block.size());
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) return "zlib: deflate failed";
    const std::size_t made = zip.out_block.size() - z.avail_out;
    append_bytes(zip, zip.out_block.data(), made);
    if (copy) copy->insert(copy->end(), zip.out_block.begin(), zip.out_block.begin() + made);
    if (Problem problem = flush_when_full(zip); !problem.empty()) return problem;
    if (flush == Z_FINISH ? result == Z_STREAM_END : z.avail_out != 0) return {};
  }
}

// The length of the chunk that a body of zeros or of a repeated pattern is replayed in: whole
// patterns, about one block; 0 when the body is not such a body or too short to gain.
std::size_t periodic_chunk(const MemberPlan& plan) {
  std::size_t period = 0;
  if (plan.body == Body::Zeros) period = 1;
  if (plan.body == Body::Repeat) period = plan.pattern.size();
  if (period == 0 || period > k_block_size) return 0;
  const std::size_t chunk = k_block_size / period * period;
  return plan.body_size >= 4 * chunk ? chunk : 0;
}

// Deflates the head and the whole chunks of a periodic body without deflating every chunk:
// the head and one chunk each end at a full flush, which leaves the output byte-aligned and
// the next data unable to refer back, so the chunk's compressed bytes stand for it wherever
// they are repeated. CRCs of later chunks are combined, not computed. Leaves the rest of the
// body and the tail to the ordinary stream.
Problem replay_periodic_body(ZipWriter& zip, std::size_t chunk, uLong& crc) {
  ContentSource& source = zip.source;
  const MemberPlan& plan = *source.plan;
  for (bool head_done = false; !head_done;) {
    const std::size_t room = static_cast<std::size_t>(
        std::min<std::uint64_t>(zip.in_block.size(), plan.head.size() - source.position));
    const std::size_t got = produce_content(source, zip.in_block.data(), room);
    crc = crc32(crc, zip.in_block.data(), static_cast<uInt>(got));
    head_done = source.position == plan.head.size();
    if (Problem problem = deflate_block(zip, got, head_done ? Z_FULL_FLUSH : Z_NO_FLUSH);
        !problem.empty())
      return problem;
  }
  produce_body(source, zip.in_block.data(), chunk, 0);
  const uLong chunk_crc = crc32(0, zip.in_block.data(), static_cast<uInt>(chunk));
  std::vector<unsigned char> compressed;
  if (Problem problem = deflate_block(zip, chunk, Z_FULL_FLUSH, &compressed); !problem.empty())
    return problem;
  const std::uint64_t chunks = plan.body_size / chunk;
  crc = crc32_combine(crc, chunk_crc, static_cast<z_off_t>(chunk));
  for (std::uint64_t i = 1; i < chunks; ++i) {
    append_bytes(zip, compressed.data(), compressed.size());
    if (Problem problem = flush_when_full(zip); !problem.empty()) return problem;
    crc = crc32_combine(crc, chunk_crc, static_cast<z_off_t>(chunk));
  }
  source.position = plan.head.size() + chunks * chunk;
  return {};
}

// Writes the member's local header and data, then patches the CRC and compressed size into the
// header.
Problem add_member(ZipWriter& zip, const MemberPlan& plan) {
  const std::uint64_t size = member_size(plan);
  if (plan.directory_copies >= k_max_members) return "more than 65535 copies";
  if (size >= k_zip32_limit) return plan.name + ": 4 GiB or more";
  if (zip.length >= k_zip32_limit) return "the archive reached 4 GiB";
  if (plan.name.empty() || plan.name.size() > 0xFFFF) return "a member name of a bad length";
  const bool folder = plan.name.back() == '/';
  if (folder && size != 0) return plan.name + ": a folder with content";
  // An empty member is stored, as zip stores it.
  const bool deflated = plan.deflate && size != 0;
  CentralEntry entry{plan.name,
                     static_cast<std::uint16_t>(deflated ? 8 : 0),
                     0,
                     0,
                     static_cast<std::uint32_t>(size),
                     static_cast<std::uint32_t>(zip.length),
                     folder};

  std::vector<unsigned char> header;
  put_u32(header, 0x04034b50);
  put_u16(header, 20);
  put_u16(header, 0);
  put_u16(header, entry.method);
  put_u16(header, k_dos_time);
  put_u16(header, k_dos_date);
  put_u32(header, 0);                         // CRC-32, patched below
  put_u32(header, deflated ? 0 : entry.size); // compressed size, patched below
  put_u32(header, entry.size);
  put_u16(header, static_cast<std::uint32_t>(plan.name.size()));
  put_u16(header, 0);
  append_bytes(zip, header.data(), header.size());
  append_bytes(zip, plan.name.data(), plan.name.size());
  const std::uint64_t data_start = zip.length;

  uLong crc = crc32(0, nullptr, 0);
  start_content(zip.source, plan);
  if (deflated && deflateReset(&zip.deflater) != Z_OK) return "zlib: cannot reset deflate";
  if (const std::size_t chunk = periodic_chunk(plan); deflated && chunk != 0)
    if (Problem problem = replay_periodic_body(zip, chunk, crc); !problem.empty()) return problem;
  for (;;) {
    const std::size_t got = produce_content(zip.source, zip.in_block.data(), zip.in_block.size());
    if (got == 0) break;
    crc = crc32(crc, zip.in_block.data(), static_cast<uInt>(got));
    Problem problem;
    if (deflated) {
      problem = deflate_block(zip, got, Z_NO_FLUSH);
    } else {
      append_bytes(zip, zip.in_block.data(), got);
      problem = flush_when_full(zip);
    }
    if (!problem.empty()) return problem;
  }
  if (deflated)
    if (Problem problem = deflate_block(zip, 0, Z_FINISH); !problem.empty()) return problem;

  const std::uint64_t compressed = zip.length - data_start;
  if (compressed >= k_zip32_limit) return plan.name + ": deflates to 4 GiB or more";
  entry.crc = static_cast<std::uint32_t>(crc);
  entry.compressed_size = static_cast<std::uint32_t>(compressed);
  if (Problem problem = flush_pending(zip); !problem.empty()) return problem;
  std::vector<unsigned char> patch;
  put_u32(patch, entry.crc);
  put_u32(patch, entry.compressed_size);
  if (pwrite(zip.fd, patch.data(), patch.size(), entry.local_header_offset + 14) !=
      static_cast<ssize_t>(patch.size()))
    return zip.path +
           ": cannot patch a local header (not a regular file?): " + std::strerror(errno);
  zip.entries.push_back(std::move(entry));
  const CentralEntry shared = zip.entries.back();
  for (std::size_t copy = 1; copy <= plan.directory_copies; ++copy) {
    zip.entries.push_back(shared);
    zip.entries.back().name += std::to_string(copy);
  }
  return {};
}

// Writes the central directory and the end record, and closes the file.
Problem finish_archive(ZipWriter& zip) {
  const std::uint64_t directory_start = zip.length;
  std::vector<unsigned char> record;
  for (const CentralEntry& entry : zip.entries) {
    record.clear();
    put_u32(record, 0x02014b50);
    put_u16(record, (3 << 8) | 20); // made on Unix, zip 2.0
    put_u16(record, 20);
    put_u16(record, 0);
    put_u16(record, entry.method);
    put_u16(record, k_dos_time);
    put_u16(record, k_dos_date);
    put_u32(record, entry.crc);
    put_u32(record, entry.compressed_size);
    put_u32(record, entry.size);
    put_u16(record, static_cast<std::uint32_t>(entry.name.size()));
    put_u16(record, 0); // extra field
    put_u16(record, 0); // comment
    put_u16(record, 0); // disk
    put_u16(record, 0); // internal attributes
    put_u32(record, entry.folder ? (040755u << 16) | 0x10 : 0100644u << 16);
    put_u32(record, entry.local_header_offset);
    append_bytes(zip, record.data(), record.size());
    append_bytes(zip, entry.name.data(), entry.name.size());
    if (Problem problem = flush_when_full(zip); !problem.empty()) return problem;
  }
  const std::uint64_t directory_size = zip.length - directory_start;
  if (zip.length >= k_zip32_limit) return "the archive reached 4 GiB";
  // More entries than the end record counts: a ZIP64 end record and its locator count them.
  const bool zip64 = zip.entries.size() >= k_max_members;
  if (zip64) {
    const std::uint64_t zip64_start = zip.length;
    record.clear();
    put_u32(record, 0x06064b50);
    put_u64(record, 44); // the record's size after this field
    put_u16(record, (3 << 8) | 45);
    put_u16(record, 45);
    put_u32(record, 0);
    put_u32(record, 0);
    put_u64(record, zip.entries.size());
    put_u64(record, zip.entries.size());
    put_u64(record, directory_size);
    put_u64(record, directory_start);
    put_u32(record, 0x07064b50);
    put_u32(record, 0);
    put_u64(record, zip64_start);
    put_u32(record, 1);
    append_bytes(zip, record.data(), record.size());
  }
  const std::uint32_t counted = zip64 ? 0xFFFF : static_cast<std::uint32_t>(zip.entries.size());
  record.clear();
  put_u32(record, 0x06054b50);
  put_u16(record, 0);
  put_u16(record, 0);
  put_u16(record, counted);
  put_u16(record, counted);
  put_u32(record, static_cast<std::uint32_t>(directory_size));
  put_u32(record, static_cast<std::uint32_t>(directory_start));
  put_u16(record, 0);
  append_bytes(zip, record.data(), record.size());
  if (Problem problem = flush_pending(zip); !problem.empty()) return problem;
  const int fd = zip.fd;
  zip.fd = -1;
  if (close(fd) != 0) return write_failure(zip);
  return {};
}

// Writes every member of `plan` into OUT, in order.
Problem write_archive(const std::string& path, const std::vector<MemberPlan>& plan) {
  ZipWriter zip;
  Problem problem = open_archive(zip, path);
  for (std::size_t i = 0; problem.empty() && i < plan.size(); ++i)
    problem = add_member(zip, plan[i]);
  if (problem.empty()) problem = finish_archive(zip);
  close_archive(zip);
  return problem;
}

// ---------------------------------------------------------------------------------------------
// Member contents shared by both plans.

// `value` as 4 bytes, little-endian.
std::string little_endian_u32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// A member holding `text`.
MemberPlan text_member(std::string name, std::string text) {
  MemberPlan plan;
  plan.name = std::move(name);
  plan.head = std::move(text);
  return plan;
}

// A folder entry; `name` ends in '/'.
MemberPlan folder_member(std::string name) {
  MemberPlan plan;
  plan.name = std::move(name);
  plan.deflate = false;
  return plan;
}

// An image names its palette first: the path's length as 4 bytes little-endian, the path, then
// the frame count, whose first byte ends the path for a reader of printable strings.
MemberPlan image_member(std::string name, const std::string& palette, std::uint64_t pixel_bytes,
                        std::uint64_t seed) {
  MemberPlan plan;
  plan.name = std::move(name);
  plan.head = little_endian_u32(static_cast<std::uint32_t>(palette.size())) + palette +
              little_endian_u32(static_cast<std::uint32_t>(1 + seed % 12));
  plan.body = Body::Image;
  plan.body_size = pixel_bytes;
  plan.seed = seed;
  return plan;
}

// A palette: its colour count, then 256 colours.
MemberPlan palette_member(std::string name, std::uint64_t seed) {
  MemberPlan plan;
  plan.name = std::move(name);
  plan.head = little_endian_u32(256);
  plan.body = Body::Palette;
  plan.body_size = 1024;
  plan.seed = seed;
  return plan;
}

// A canonical RIFF header, then the samples.
MemberPlan sound_member(std::string name, std::uint32_t sample_bytes, std::uint64_t seed) {
  MemberPlan plan;
  plan.name = std::move(name);
  sample_bytes &= ~1u;
  plan.head = "RIFF" + little_endian_u32(36 + sample_bytes) + "WAVEfmt " + little_endian_u32(16) +
              std::string("\x01\x00\x01\x00", 4) + little_endian_u32(22050) +
              little_endian_u32(44100) + std::string("\x02\x00\x10\x00", 4) + "data" +
              little_endian_u32(sample_bytes);
  plan.body = Body::Sound;
  plan.body_size = sample_bytes;
  plan.seed = seed;
  return plan;
}

// An animation's settings; the random draws are taken one by one, in a fixed order.
std::string animation_text(const std::string& dir1, const std::string& folder,
                           const std::string& animation, Random& random) {
  std::string text = "[animation]\ndir0 = animals\ndir1 = " + dir1 + "\ndir2 = " + folder +
                     "\ndir3 = " + animation + "\nanimation = " + animation + "\n\n[info]\n";
  const struct {
    const char* key;
    int low, high;
  } settings[] = {{"frames", 4, 24}, {"speed", 40, 200}, {"x0", -90, -10},
                  {"y0", -120, -10}, {"x1", 10, 90},     {"y1", 0, 20}};
  for (const auto& setting : settings) {
    const int value =
        setting.low +
        static_cast<int>(below(random, static_cast<std::uint32_t>(setting.high - setting.low + 1)));
    text += std::string(setting.key) + " = " + std::to_string(value) + "\n";
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Bombs.

// A kind of bomb the command line offers.
struct BombKind {
  const char* name;
  const char* description;
};

constexpr BombKind k_bomb_kinds[] = {
    {"uca", "lion.uca of 3 GiB: a [Sounds] header, then `x = y` lines"},
    {"uca-line", "lion.uca of 3 GiB: a [Sounds] header, then one line with no end"},
    {"ani", "an .ani member of 3 GiB: its dir1 line, then `x = y` lines"},
    {"ani-zeros", "an .ani member of 1.5 GiB of zero bytes, then `dir1 = lion`"},
    {"zeros", "an image member of 1 GiB of zero bytes"},
    {"overlap", "an image member of 1 GiB of zero bytes under 1,000 central entries"},
    {"configs", "100 configs of lion, each of which finds 100,000 sounds unused"},
    {"configs-small", "20 configs of lion, each of which finds 50,000 sounds unused"},
    {"dir1-values", "an .ani member of 1000 MiB: 16,000 distinct dir1 values of 64 KiB, none a "
                    "palette folder"},
};

// Configs of one animal and sounds that none of them names: ten million findings in an archive
// of 12 MB, or one million in 6 MB.
std::vector<MemberPlan> plan_many_findings(int configs, int sounds) {
  std::vector<MemberPlan> plan;
  for (int i = 0; i < configs; ++i)
    plan.push_back(text_member("configs/" + std::to_string(i) + "/lion.uca", "[Sounds]\n"));
  for (int i = 0; i < sounds; ++i) {
    MemberPlan sound = text_member("animals/lion/s" + std::to_string(i) + ".wav", "x");
    sound.deflate = false;
    plan.push_back(std::move(sound));
  }
  return plan;
}

// The huge member, and the ordinary members of lion around it: a config naming one animation,
// its .ani, its palette and an image naming the palette. The huge member takes the place of the
// ordinary one of the same name.
std::vector<MemberPlan> plan_bomb(const std::string& kind) {
  const std::string config = "lion.uca", animation = "animals/lion/m/walk/walk.ani",
                    palette = "animals/lion/m/walk/walk.pal", image = "animals/lion/m/walk/walk/N";
  MemberPlan bomb;
  if (kind == "uca" || kind == "uca-line") {
    bomb.name = config;
    bomb.head = "[Sounds]\n";
    bomb.body = Body::Repeat;
    bomb.pattern = kind == "uca" ? "x = y\n" : "y";
    if (kind == "uca-line") bomb.head += "x = ";
    bomb.body_size = 3 * k_gib - bomb.head.size();
  } else if (kind == "ani") {
    bomb.name = animation;
    bomb.head = "[animation]\ndir1 = lion\n";
    bomb.body = Body::Repeat;
    bomb.pattern = "x = y\n";
    bomb.body_size = 3 * k_gib - bomb.head.size();
  } else if (kind == "ani-zeros") {
    bomb.name = animation;
    bomb.body = Body::Zeros;
    bomb.body_size = 3 * k_gib / 2;
    bomb.tail = "dir1 = lion\n";
  } else if (kind == "dir1-values") {
    bomb.name = animation;
    bomb.head = "[animation]\ndir1 = lion\n";
    bomb.body = Body::Dir1;
    bomb.line_size = 7 + (64 << 10) + 1;
    bomb.body_size = 16000 * std::uint64_t{bomb.line_size};
  } else if (kind == "configs" || kind == "configs-small") {
    return kind == "configs" ? plan_many_findings(100, 100000) : plan_many_findings(20, 50000);
  } else if (kind == "zeros" || kind == "overlap") {
    bomb.name = image;
    bomb.body = Body::Zeros;
    bomb.body_size = k_gib;
    if (kind == "overlap") bomb.directory_copies = 999;
  } else {
    return {};
  }
  Random random{7};
  std::vector<MemberPlan> plan;
  plan.push_back(text_member(config, "[AnimPath]\nm = animals/lion/m\n\n[m/Animations]\n"
                                     "walk = walk\n\n[Sounds]\nroar = roar\n"));
  plan.push_back(text_member(animation, animation_text("lion", "m", "walk", random)));
  plan.push_back(palette_member(palette, 1));
  plan.push_back(image_member(image, palette, 4096, 2));
  plan.push_back(image_member("animals/lion/m/walk/walk/S", palette, 4096, 3));
  for (MemberPlan& member : plan)
    if (member.name == bomb.name) member = bomb;
  return plan;
}

// ---------------------------------------------------------------------------------------------
// The realistic archive.

// How many members of each kind the realistic plan makes, and how big.
struct Scale {
  int animations_per_folder;
  int sounds;
  std::uint32_t image_min, image_max; // pixel bytes
  std::uint32_t sound_min, sound_max; // sample bytes
};

constexpr Scale k_full_scale{260, 120, 8 << 10, 112 << 10, 96 << 10, 800 << 10};
constexpr Scale k_small_scale{2, 4, 1 << 10, 4 << 10, 2 << 10, 8 << 10};
constexpr Scale k_medium_scale{10, 10, 4 << 10, 24 << 10, 48 << 10, 160 << 10};
constexpr Scale k_large_scale{260, 120, 80 << 10, 1120 << 10, 960 << 10, 8000 << 10};

constexpr const char* k_animal = "redpanda";
constexpr const char* k_folders[] = {"m", "f", "y"};
constexpr const char* k_motions[] = {"walk",   "run",  "idle", "eat",     "drink", "sleep", "swim",
                                     "climb",  "jump", "sit",  "stand",   "roar",  "groom", "play",
                                     "fight",  "die",  "wake", "yawn",    "sniff", "dig",   "stalk",
                                     "pounce", "rest", "turn", "scratch", "beg"};
constexpr const char* k_variants[] = {"",    "2",    "3",    "l",    "r", "in",
                                      "out", "fast", "slow", "loop", "a", "b"};
constexpr const char* k_sound_kinds[] = {"call",   "growl", "snarl", "purr",   "chuff", "hiss",
                                         "squeak", "eat",   "drink", "splash", "step",  "whine"};
constexpr const char* k_all_directions[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

// The name of animation `index` of a folder: motions first, then their variants.
std::string animation_name(int index) {
  const int motions = sizeof k_motions / sizeof *k_motions;
  return std::string(k_motions[index % motions]) + k_variants[index / motions];
}

// The faults are spread by position, so that the small archive has one of each as well:
//   every 5th animation has 5 directions in place of 8;
//   every 53rd names its folder's shared palette, leaving its own unused;
//   every 151st names a palette that the archive lacks;
//   every 127th has a dir1 naming a folder that does not exist;
//   every 37th is not named by the config.
// Sounds: every 11th is not named, every 13th is named by its full path, every 40th is stored.
std::vector<MemberPlan> plan_realistic(std::uint64_t seed, const Scale& scale,
                                       const std::string& animal) {
  const std::string root = "animals/" + animal + "/";
  Random random{seed};
  std::vector<MemberPlan> plan;
  std::string anim_sections, sound_section, anim_path;

  plan.push_back(folder_member("animals/"));
  plan.push_back(folder_member(root));
  const std::string readme = "Red panda\nA small climber of the mountain forests.\n"
                             "Made for the zoo by the animal team.\n";
  plan.push_back(text_member(root + animal + ".txt",
                             "[Info]\nname = Red panda\nfamily = Ailuridae\nbiome = forest\n"));
  plan.push_back(text_member(root + "readme.txt", readme));
  plan.push_back(text_member(root + "credits.txt", readme));
  plan.push_back(text_member(root + "notes.txt", "Palettes redone for the young.\n"));
  plan.push_back(palette_member(root + "old.pal", next_bits(random)));

  for (int k = 0; k < scale.sounds; ++k) {
    const int kinds = sizeof k_sound_kinds / sizeof *k_sound_kinds;
    const std::string sound =
        std::string(k_sound_kinds[k % kinds]) + (k < kinds ? "" : std::to_string(k / kinds + 1));
    const std::uint32_t sample_bytes = between(random, scale.sound_min, scale.sound_max);
    MemberPlan member = sound_member(root + sound + ".wav", sample_bytes, next_bits(random));
    // Samples that deflate would barely shrink are often stored.
    if (k % 40 == 7) member.deflate = false;
    plan.push_back(std::move(member));
    if (k % 11 == 3) continue;
    sound_section += sound + " = " + (k % 13 == 6 ? root + sound + ".wav" : sound) + "\n";
  }
  sound_section += "thunder = thunder\nsqueal = squeal2\n";

  int count = 0;
  for (const char* folder_name : k_folders) {
    const std::string folder = folder_name;
    const std::string folder_path = root + folder + "/";
    const std::string shared_palette = folder_path + folder + ".pal";
    anim_path += folder + " = " + root + folder + "\n";
    anim_sections += "\n[" + folder + "/Animations]\n";
    plan.push_back(folder_member(folder_path));
    plan.push_back(palette_member(shared_palette, next_bits(random)));
    for (int a = 0; a < scale.animations_per_folder; ++a, ++count) {
      const std::string name = animation_name(a);
      const std::string base = folder_path + name + "/" + name;
      const std::string own_palette = base + ".pal";
      const std::string dir1 = count % 127 == 2 ? "redpamda" : animal;
      plan.push_back(text_member(base + ".ani", animation_text(dir1, folder, name, random)));
      plan.push_back(palette_member(own_palette, next_bits(random)));
      const std::string named_palette = count % 151 == 4  ? base + "_old.pal"
                                        : count % 53 == 1 ? shared_palette
                                                          : own_palette;
      const int directions = count % 5 == 0 ? 5 : 8;
      for (int d = 0; d < directions; ++d) {
        const std::uint32_t pixel_bytes = between(random, scale.image_min, scale.image_max);
        plan.push_back(image_member(base + "/" + k_all_directions[d], named_palette, pixel_bytes,
                                    next_bits(random)));
      }
      if (count % 37 != 5) anim_sections += name + " = " + name + "\n";
    }
    anim_sections += "hop = hop\nwade" + folder + " = wade" + folder + "\n";
  }

  // A few members of other animals.
  // Named after the archive's own animal when it is not the usual one, so that archives of
  // several animals share no path.
  const std::string others_of = animal == k_animal ? "" : "_" + animal;
  for (const char* other_name : {"tiger", "okapi"}) {
    const std::string other = other_name + others_of;
    const std::string base = "animals/" + other + "/m/walk/walk";
    plan.push_back(text_member(base + ".ani", animation_text(other, "m", "walk", random)));
    plan.push_back(palette_member(base + ".pal", next_bits(random)));
    for (const char* direction : {"N", "S"}) {
      const std::uint32_t pixel_bytes = between(random, scale.image_min, scale.image_max);
      plan.push_back(
          image_member(base + "/" + direction, base + ".pal", pixel_bytes, next_bits(random)));
    }
    const std::uint32_t sample_bytes = between(random, scale.sound_min, scale.sound_max);
    plan.push_back(sound_member("animals/" + other + "/call.wav", sample_bytes, next_bits(random)));
    plan.push_back(text_member("animals/" + other + "/readme.txt", readme));
  }

  const std::string config = "; " + animal +
                             ": generated for the archive benchmark\n"
                             "[General]\ncGeneralInfoFileName = " +
                             root + animal +
                             ".txt\n"
                             "\n[AnimPath]\n" +
                             anim_path + anim_sections + "\n[Sounds]\n" + sound_section;
  plan.insert(plan.begin(), text_member(animal + ".uca", config));
  return plan;
}

// ---------------------------------------------------------------------------------------------
// The command line.

// What the command line asks for.
struct Request {
  std::string command; // "bomb" or "realistic"
  std::string kind;    // of bomb
  std::string out;
  std::uint64_t seed = 1;
  const Scale* scale = &k_full_scale;
  std::string animal = k_animal;
};

constexpr int k_exit_failure = 1;
constexpr int k_exit_usage = 2;

const char* const k_usage = "usage: make_archive bomb KIND OUT.zip\n"
                            "       make_archive realistic OUT.zip [--seed S] [--animal NAME] "
                            "[--small | --medium | --large]\n";

// Reads the command line into `request`.
Problem read_command_line(int argc, char** argv, Request& request) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "bomb") {
    request.command = args[0];
    request.kind = args[1];
    request.out = args[2];
    for (const BombKind& kind : k_bomb_kinds)
      if (request.kind == kind.name) return {};
    return "no bomb kind " + request.kind;
  }
  if (args.size() >= 2 && args[0] == "realistic") {
    request.command = args[0];
    request.out = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--small") {
        request.scale = &k_small_scale;
      } else if (args[i] == "--animal") {
        if (i + 1 == args.size() || args[i + 1].empty()) return "--animal needs a name";
        request.animal = args[++i];
      } else if (args[i] == "--medium") {
        request.scale = &k_medium_scale;
      } else if (args[i] == "--large") {
        request.scale = &k_large_scale;
      } else if (args[i] == "--seed") {
        char* end = nullptr;
        if (i + 1 == args.size()) return "--seed needs a number";
        const std::string& digits = args[++i];
        request.seed = std::strtoull(digits.c_str(), &end, 10);
        if (digits.empty() || digits[0] < '0' || digits[0] > '9' || *end != '\0')
          return "--seed needs a number";
      } else {
        return "unknown option " + args[i];
      }
    }
    return {};
  }
  return "bad arguments";
}

} // namespace make_archive

int main(int argc, char** argv) {
  using namespace make_archive;
  Request request;
  if (Problem problem = read_command_line(argc, argv, request); !problem.empty()) {
    std::fprintf(stderr, "make_archive: %s\n%s  KIND:\n", problem.c_str(), k_usage);
    for (const BombKind& kind : k_bomb_kinds)
      std::fprintf(stderr, "    %-10s %s\n", kind.name, kind.description);
    return k_exit_usage;
  }
  const std::vector<MemberPlan> plan =
      request.command == "bomb" ? plan_bomb(request.kind)
                                : plan_realistic(request.seed, *request.scale, request.animal);
  if (Problem problem = write_archive(request.out, plan); !problem.empty()) {
    std::fprintf(stderr, "make_archive: %s\n", problem.c_str());
    return k_exit_failure;
  }
  return 0;
}
