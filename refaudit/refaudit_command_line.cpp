/*
 * Turns the program's arguments into the run's settings and derives the animal's internal name
 * from the config path. The usage flag starts out true and is cleared only once there are enough
 * arguments, so the file pointers may be read only when it is false.
 */
#include "refaudit/refaudit_command_line.h"

#include "common/ascii.h"
#include "common/utf8_files.h"

#include <cstring>

namespace refaudit {

Arguments read_command_line(int argc, const char* const* argv) {
  Arguments arguments;
  // argc includes the program name, so 5 means exactly four files.
  if (argc < 5) return arguments;
  arguments.usage = false;
  int first = 1;
  // With argc at 5 a leading "-c" has to be the first file name, or only three files would remain.
  // Arguments after the fourth file are ignored.
  if (argc > 5 && std::strcmp(argv[1], "-c") == 0) {
    arguments.compact = true;
    first = 2;
  }
  arguments.media_listing = argv[first];
  arguments.txt_listing = argv[first + 1];
  arguments.tintaudit_output = argv[first + 2];
  arguments.config_file = argv[first + 3];
  return arguments;
}

void print_usage(common::Output& out, std::string_view program_name) {
  write_text(out, "\nUsage:\n ");
  write_text(out, program_name);
  write_text(out, " [-c] {unzip list file} {txt list file} {tintaudit file} {uca/ai file}\n"
                  "\n"
                  "This program compares the list of ani and wav file names in a ztd\n"
                  "and a list of txt file names in a ztd with the list of file names\n"
                  "that are in a uca or ai file. This also shows messages that were saved\n"
                  "while running the tintaudit program.\n"
                  "\n"
                  "Adding \"-c\" will skip showing individual Warning and Efficiency messages,\n"
                  "but instead will show how many Warning and Efficiency messages there were,\n"
                  "when there was at least 1.\n"
                  "\n"
                  "The list of ani and wav file names in a ztd should be made by:\n"
                  "unzip -Z1 {ztd name}|egrep -i \"[.]ani$|[.]wav$\" >{unzip list file}\n"
                  "\n"
                  "The list of txt file names in a ztd should be made by:\n"
                  "unzip -v {ztd name}|grep -i \"[.]txt$\" >{txt list file}\n"
                  "\n");
}

InternalName derive_internal_name(std::string_view config_path) {
  const std::string_view base = common::base_name(config_path);
  InternalName name;
  // Both length tests come before base is indexed. "Elephants2.ai" stops at eight characters as
  // "elephant", and ".uca" stops at once and gives an empty name.
  while (name.length < 8 && name.length < base.size() && base[name.length] != '.') {
    name.text[name.length] = common::to_lower_ascii(base[name.length]);
    ++name.length;
  }
  return name;
}

} // namespace refaudit
