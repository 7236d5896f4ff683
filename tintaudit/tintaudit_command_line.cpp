/*
 * Writes the usage text, with the shell commands that make the three input files, into the
 * caller's buffer; nothing here flushes it, so the caller has to, as main does by ending the run.
 */
#include "tintaudit/tintaudit_command_line.h"

namespace tintaudit {

void print_usage(common::Output& out, std::string_view program_name) {
  write_text(out, "\nUsage:\n ");
  // The name is written as given. It may be empty, as main passes "" when argv holds no program
  // name, and the line then begins with the file arguments.
  write_text(out, program_name);
  write_text(out, " {unzip pal list file} {dir1 file} {pals file}\n"
                  "\n"
                  "This program compares the list of pal file names in a ztd with the list\n"
                  "of dir1 settings from the ani files in the ztd and with the list of pal\n"
                  "file names from the ZT image files in the ztd.\n"
                  "\n"
                  "The list of pal file names in a ztd should be made by:\n"
                  "unzip -Z1 {ztd name}|grep -i \"[.]pal$\" >{unzip pal list file}\n"
                  "\n"
                  "The list of dir1 settings from the ani files in the ztd should be made by:\n"
                  "unzip -p {ztd name} \"*.[aA][nN][iI]\"|grep -i dir1|linesift -fu >{dir1 file}\n"
                  "\n"
                  "The list of pal file names from the ZT image files should be made by:\n"
                  "unzip -p {ztd name}|strings|grep -i \"[.]pal$\"|linesift -fu >{pals file}\n"
                  "\n");
}

} // namespace tintaudit
