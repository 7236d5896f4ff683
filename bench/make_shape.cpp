// make_shape: writes the inputs of one cell of the shape matrix (shape_matrix.sh) into a folder:
//   make_shape refaudit|tintaudit FOLDER N DUPLICATE_PERCENT MISSING_PERCENT short|long
// refaudit's are media, txt, saved and lion.uca; tintaudit's pal, dir1 and pals. The same
// arguments always give the same files. Exits 0 when they are written, 1 when a file could not
// be, 2 on a usage error.
#include "bench/workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace make_shape {

constexpr int k_exit_failure = 1;
constexpr int k_exit_usage = 2;

// The number in `text`, if it is one no greater than `most`.
bool read_number(const char* text, unsigned long long most, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return *text >= '0' && *text <= '9' && *end == '\0' && value <= most;
}

} // namespace make_shape

int main(int argc, char** argv) {
  using namespace make_shape;
  unsigned long long n = 0, duplicates = 0, missing = 0;
  const bool refaudit = argc == 7 && std::strcmp(argv[1], "refaudit") == 0;
  const bool tintaudit = argc == 7 && std::strcmp(argv[1], "tintaudit") == 0;
  const bool long_names = argc == 7 && std::strcmp(argv[6], "long") == 0;
  if ((!refaudit && !tintaudit) || !read_number(argv[3], 100000000, n) ||
      !read_number(argv[4], 100, duplicates) || !read_number(argv[5], 100, missing) ||
      (!long_names && std::strcmp(argv[6], "short") != 0)) {
    std::fprintf(stderr, "usage: make_shape refaudit|tintaudit FOLDER N DUPLICATE_PERCENT "
                         "MISSING_PERCENT short|long\n");
    return k_exit_usage;
  }
  workload::Shape shape;
  shape.duplicate_percent = static_cast<unsigned>(duplicates);
  shape.missing_percent = static_cast<unsigned>(missing);
  shape.long_names = long_names;
  const bool written = refaudit ? workload::write_refaudit_shape(argv[2], n, 1, shape)
                                : workload::write_tintaudit_shape(argv[2], n, 2, shape);
  if (!written) {
    std::fprintf(stderr, "make_shape: cannot write the inputs into %s\n", argv[2]);
    return k_exit_failure;
  }
  return 0;
}
