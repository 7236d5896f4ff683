// Files written whole or not at all, in a fresh folder per test: links and taken names at the
// final and the temporary names, a write that the system refuses part-way, and the signals that
// end the process in the middle of a file.
#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

using namespace common;
namespace fs = std::filesystem;

// Each test gets a root of its own, with the written files one level down in `folder`. Link
// targets stay outside that folder, so what `names` returns is what the writer left there, plus
// whatever the test put there itself.
class AtomicFileTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and it then
    // holds the real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root + "/out";
    fs::create_directory(folder);
  }
  void TearDown() override { fs::remove_all(root); }

  // The names in the written folder.
  std::set<std::string> names() const {
    std::set<std::string> found;
    // The iterator also returns names that begin with a dot, so a leftover temporary shows up in
    // the set.
    for (const auto& entry : fs::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  }

  std::string root;   // holds `folder` and the files that links point to
  std::string folder; // where the files are written
};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Write errors are not checked between the pieces: the first one is kept in `file.error`, later
// pieces are then skipped, and the commit reports it and removes the temporary.
bool write_whole(const std::string& path, std::initializer_list<std::string_view> pieces,
                 std::string& problem) {
  AtomicFile file;
  if (!open_atomic_file(file, path, problem)) return false;
  for (std::string_view piece : pieces) write_atomic_file(file, piece);
  return commit_atomic_file(file, problem);
}

TEST_F(AtomicFileTest, TheFinalNameIsReplacedAndALinkThereIsNotFollowed) {
  const struct {
    const char* name;
    const char* link_to; // a link at the final name pointing here, or null
    bool old_file;       // a file at the final name
  } rows[] = {
      {"nothing there", nullptr, false},
      {"an older file", nullptr, true},
      {"a link to a file", "victim", false},
      {"a link to nothing", "made-through-the-link", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder + "/media.lst";
    put(root + "/victim", "mine\n");
    if (row.old_file) put(path, "old\n");
    if (row.link_to != nullptr) fs::create_symlink(root + "/" + row.link_to, path);
    std::string problem;
    // The empty piece must end without a system call, because a write of zero bytes counts as an
    // I/O error.
    EXPECT_TRUE(write_whole(path, {"one\n", "", "two\n"}, problem)) << problem;
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read(path), "one\ntwo\n");
    EXPECT_EQ(read(root + "/victim"), "mine\n");
    EXPECT_FALSE(fs::exists(root + "/made-through-the-link"));
    EXPECT_EQ(names(), std::set<std::string>{"media.lst"});
    // Clears the name for the next row; create_symlink would throw on one that exists.
    fs::remove(path);
  }
}

TEST_F(AtomicFileTest, ATakenTemporaryNameIsPassedOverAndNotFollowed) {
  const std::string path = folder + "/media.lst";
  put(root + "/victim", "mine\n");
  // The temporary names hold the process id, so the test can work out in advance which ones the
  // writer will try. Attempts 0 and 1 are taken here, which leaves attempt 2 for the writer.
  fs::create_symlink(root + "/victim", temporary_name(path, 0));
  put(temporary_name(path, 1), "someone's\n");
  std::string problem;
  EXPECT_TRUE(write_whole(path, {"listing\n"}, problem)) << problem;
  EXPECT_EQ(read(path), "listing\n");
  EXPECT_EQ(read(root + "/victim"), "mine\n");
  EXPECT_TRUE(fs::is_symlink(temporary_name(path, 0)));
  EXPECT_EQ(read(temporary_name(path, 1)), "someone's\n");
  // The link, the other file and media.lst: the temporary of attempt 2 was renamed away.
  EXPECT_EQ(names().size(), 3u);
}

// The system refuses bytes past a file size limit, as a full disk does: the first write that
// crosses it is short, the next fails.
TEST_F(AtomicFileTest, AFailedWriteLeavesNoTemporaryAndTheFinalNameAsItWas) {
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "an older file" : "nothing there");
    const std::string path = folder + "/big.lst";
    if (old_file) put(path, "old\n");
    const std::set<std::string> before = names();
    rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // With pieces of 600 bytes, the first fits, the second is cut short after 400, and the retry
    // for its other 200 fails. The third is never tried. Only the soft limit is lowered, so it can
    // be raised again.
    limit.rlim_cur = 1000;
    // By default this signal would end the process at the limit; ignored, it lets the write fail
    // with an error instead.
    auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string problem;
    const std::string piece(600, 'x');
    const bool written = write_whole(path, {piece, piece, piece}, problem);
    // The limit holds for the whole process, so it is lifted before the checks below can print
    // anything to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(problem, "cannot write " + path + ": File too large");
    EXPECT_EQ(names(), before);
    EXPECT_EQ(read(path), old_file ? "old\n" : "");
    fs::remove(path);
  }
}

TEST_F(AtomicFileTest, AFileThatCannotBeMadeNamesThePathAndTheReason) {
  const std::string path = folder + "/none/media.lst";
  AtomicFile file;
  std::string problem;
  EXPECT_FALSE(open_atomic_file(file, path, problem));
  EXPECT_EQ(problem, "cannot write " + path + ": No such file or directory");
  // No descriptor was opened, so the commit stops at its first check and replaces `problem`, which
  // is why the message is compared before this call.
  EXPECT_FALSE(commit_atomic_file(file, problem));
  EXPECT_EQ(names(), std::set<std::string>{});
}

TEST_F(AtomicFileTest, AbandonRemovesTheTemporary) {
  const std::string path = folder + "/media.lst";
  put(path, "old\n");
  AtomicFile file;
  std::string problem;
  ASSERT_TRUE(open_atomic_file(file, path, problem)) << problem;
  write_atomic_file(file, "half");
  abandon_atomic_file(file);
  EXPECT_EQ(read(path), "old\n");
  EXPECT_EQ(names(), std::set<std::string>{"media.lst"});
}

// In a child process: a file written whole, two more in the middle, then the signal: each
// signal whose default ends the process, a reader gone (SIGPIPE) and a file size limit
// (SIGXFSZ) among them.
TEST_F(AtomicFileTest, ASignalRemovesTheOpenTemporariesAndEndsTheProcessByIt) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGABRT, SIGVTALRM, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(number);
    const auto interrupted = [&] {
      remove_temporaries_on_signals();
      std::string problem;
      if (!write_whole(folder + "/media.lst", {"whole\n"}, problem)) std::exit(1);
      AtomicFile first, second;
      if (!open_atomic_file(first, folder + "/txt.lst", problem) ||
          !open_atomic_file(second, folder + "/pal.lst", problem))
        std::exit(1);
      write_atomic_file(first, "half");
      std::raise(number);
      std::exit(2);
    };
    EXPECT_EXIT(interrupted(), testing::KilledBySignal(number), "");
    EXPECT_EQ(names(), std::set<std::string>{"media.lst"});
    EXPECT_EQ(read(folder + "/media.lst"), "whole\n");
    fs::remove(folder + "/media.lst");
  }
}

TEST_F(AtomicFileTest, ASignalThatWasIgnoredStaysIgnored) {
  const auto ignored = [&] {
    // This has to come first: the installer looks at the current action and skips a signal that is
    // ignored.
    std::signal(SIGTERM, SIG_IGN);
    remove_temporaries_on_signals();
    AtomicFile file;
    std::string problem;
    if (!open_atomic_file(file, folder + "/media.lst", problem)) std::exit(1);
    write_atomic_file(file, "whole\n");
    std::raise(SIGTERM);
    std::exit(commit_atomic_file(file, problem) ? 0 : 1);
  };
  EXPECT_EXIT(ignored(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read(folder + "/media.lst"), "whole\n");
}

} // namespace
