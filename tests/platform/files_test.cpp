// Text files with CR LF line ends, every failure a run-time error with its
// classic code; the error line and exit status of the real program.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/search_log.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Checks text files, whole-file writes, the error exit and the search log by writing real files
// and comparing the bytes on disk. Slurp reads in binary, so CR LF pairs stay visible to the
// comparisons. FilesTest gives each test an empty directory and switches run-time errors to
// exceptions, which CodeOf turns into a code to compare. The death test uses no fixture, so there
// a run-time error really ends the child process, and the parent checks its status and error
// output.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThrowOnRunTimeError(true);
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir = fs::path(::testing::TempDir()) /
          ("orv_files_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run with the same process id may have left files here.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    ThrowOnRunTimeError(false);
    // This restores rights on the directory itself, not below it; a test that locks a subdirectory
    // has to unlock it before the removal.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  std::string P(const std::string& name) const { return (dir / name).string(); }

  // The run-time error code `op` fails with, or 0.
  template <typename Op>
  static int CodeOf(Op op) {
    // Works only while SetUp's throwing mode is on; otherwise the error would end the test
    // program. Other exceptions pass through and fail the test.
    try {
      op();
    } catch (const RunTimeFailure& f) {
      return f.code;
    }
    return 0;
  }
  fs::path dir;
};

TEST_F(FilesTest, LinesEndInCrLfAndAppendKeepsWhatWasThere) {
  TextFile f;
  CreateTextFile(f, P("p7.txt"));
  WriteLine(f, "Cerny : Novak");
  // Two WriteText calls and a bare WriteLine make one line: text adds no line end of its own.
  WriteText(f, "Rychlost ");
  WriteText(f, "pocitace : 12");
  WriteLine(f);
  CloseTextFile(f);
  AppendTextFile(f, P("p7.txt"));
  WriteLine(f, "");
  WriteLine(f, "4 3    0.00");
  CloseTextFile(f);
  EXPECT_EQ(Slurp(dir / "p7.txt"),
            "Cerny : Novak\r\nRychlost pocitace : 12\r\n\r\n4 3    0.00\r\n");

  // Reading gives the lines without their ends, LF-only lines too.
  std::ofstream(dir / "mixed.txt", std::ios::binary) << "a\r\nb\n\r\nlast";
  OpenTextFileForReading(f, P("mixed.txt"));
  std::string line;
  std::vector<std::string> lines;
  while (ReadLine(f, line)) lines.push_back(line);
  CloseTextFile(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "last"}));

  // Reading by character does no line-end handling: the CR that ReadLine dropped from "a" comes
  // back as the second character.
  OpenTextFileForReading(f, P("mixed.txt"));
  EXPECT_EQ(ReadChar(f), 'a');
  EXPECT_EQ(ReadChar(f), '\r');
  CloseTextFile(f);
}

TEST_F(FilesTest, CreateOverwrites) {
  std::ofstream(dir / "old.log") << "a much longer old content";
  TextFile f;
  CreateTextFile(f, P("old.log"));
  WriteLine(f, "new");
  CloseTextFile(f);
  EXPECT_EQ(Slurp(dir / "old.log"), "new\r\n");
}

TEST_F(FilesTest, WholeFileWritesReplaceOrLeaveNothing) {
  std::ofstream(dir / "chunk.txt") << "a much longer old content";
  EXPECT_TRUE(WriteFileWhole(P("chunk.txt"), "new\n"));
  EXPECT_EQ(Slurp(dir / "chunk.txt"), "new\n");
  EXPECT_TRUE(WriteFileWhole(P("empty.txt"), ""));
  EXPECT_TRUE(fs::exists(dir / "empty.txt"));
  EXPECT_FALSE(WriteFileWhole(P("missing/chunk.txt"), "x"));
  // The rename fails (a directory is no file to replace): the temporary goes.
  EXPECT_FALSE(WriteFileWhole(P("."), "x"));
  // The temporary of the failed rename would lie in this directory, since the target was the
  // directory itself.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// A pipe (as /dev/null or /dev/stdout, a device) is written in place: the
// reader gets the text and the pipe is still there, no plain file in its place.
TEST_F(FilesTest, WholeFileWritesGoIntoAPipeInPlace) {
  const std::string pipe = P("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Without a writer, a blocking open for reading would wait forever. With the reader already
  // open, the writer's open need not wait either.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteFileWhole(pipe, "lines\n"));
  // The zero fill ends the string for EXPECT_STREQ, as read adds no terminator after its 6 bytes.
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 6);
  EXPECT_STREQ(got, "lines\n");
  close(reader);
  struct stat info;
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_FALSE(fs::exists(dir / "pipe.part"));
}

TEST_F(FilesTest, FileCanBeOpenedOnlyWhenItExists) {
  EXPECT_FALSE(FileCanBeOpened(P("p1.txt")));
  std::ofstream(dir / "p1.txt") << "";
  EXPECT_TRUE(FileCanBeOpened(P("p1.txt")));
  EXPECT_FALSE(FileCanBeOpened(P("missing/p1.txt")));
}

TEST_F(FilesTest, FailuresNameTheirClassicCodes) {
  std::ofstream(dir / "plain") << "x";
  fs::create_directory(dir / "sub");
  TextFile f;
  // The operations share f by reference, so each failure must leave its handle null for the next
  // case to start from a closed file.
  struct Case {
    const char* what;
    int code;
    std::function<void()> op;
  } cases[] = {
      {"read a missing file", 2, [&] { OpenTextFileForReading(f, P("none.txt")); }},
      {"read in a missing directory", 3, [&] { OpenTextFileForReading(f, P("no/p1.txt")); }},
      {"create in a missing directory", 3, [&] { CreateTextFile(f, P("no/p1.txt")); }},
      {"append in a missing directory", 3, [&] { AppendTextFile(f, P("no/p1.log")); }},
      {"create under a plain file", 3, [&] { CreateTextFile(f, P("plain/p1.txt")); }},
      {"create over a directory", 5, [&] { CreateTextFile(f, P("sub")); }},
      {"read a directory", 5, [&] { OpenTextFileForReading(f, P("sub")); }},
      {"write to a file not open", 103,
       [&] {
         TextFile closed;
         WriteLine(closed, "x");
       }},
      {"read from a file not open", 103,
       [&] {
         TextFile closed;
         std::string l;
         ReadLine(closed, l);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf(c.op), c.code) << c.what;
    EXPECT_EQ(f.handle, nullptr) << c.what;
  }
}

TEST_F(FilesTest, FullDiskIsAWriteError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TextFile f;
  CreateTextFile(f, "/dev/full");
  EXPECT_EQ(CodeOf([&] {
              // Written text may sit in a buffer before the device refuses it, so the error can
              // come at a later line or at the close. The loop's roughly 350,000 bytes and the
              // close are therefore tested as one operation.
              for (int i = 0; i < 10000; ++i) WriteLine(f, "Ma byt sehrana partie         : x");
              CloseTextFile(f);
            }),
            101);
  // A failed write can leave the handle open; plain fclose releases it without raising another
  // run-time error.
  if (f.handle) std::fclose(f.handle);
}

TEST_F(FilesTest, UnwritableDirectoryIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  fs::create_directory(dir / "ro");
  std::ofstream(dir / "ro" / "p2.txt") << "kept";
  // Read and execute let the existing file be reached but no entry be added, so p3.txt fails on
  // the directory and p2.txt on its own mode.
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(dir / "ro" / "p2.txt", fs::perms::owner_read);
  TextFile f;
  EXPECT_EQ(CodeOf([&] { CreateTextFile(f, P("ro/p3.txt")); }), 5);
  EXPECT_EQ(CodeOf([&] { AppendTextFile(f, P("ro/p2.txt")); }), 5);
  // Needed before TearDown, which could not delete p2.txt from a directory without write
  // permission.
  fs::permissions(dir / "ro", fs::perms::owner_all);
  EXPECT_EQ(Slurp(dir / "ro" / "p2.txt"), "kept");
}

TEST(RunTimeErrorDeathTest, PrintsOneLineRunsTheHookAndExitsWithTheCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTimeError(106), ::testing::ExitedWithCode(106),
              "^Runtime error 106: invalid numeric format\n$");
  // The hook is set inside the death statement, so it exists in the child alone. The pattern also
  // fixes the order: hook first, then the error line.
  EXPECT_EXIT(
      {
        SetShutdownHook([] { std::fprintf(stderr, "window closed\n"); });
        RunTimeError(3);
      },
      ::testing::ExitedWithCode(3), "window closed\nRuntime error 3: path not found");
  // A file written and closed before the error stays on disk whole.
  const std::string path = ::testing::TempDir() + "orv_kept_before_error.txt";
  EXPECT_EXIT(
      {
        TextFile f;
        CreateTextFile(f, path);
        WriteLine(f, "kept");
        CloseTextFile(f);
        TextFile g;
        OpenTextFileForReading(g, path + ".missing");
      },
      ::testing::ExitedWithCode(2), "Runtime error 2: file not found");
  EXPECT_EQ(Slurp(path), "kept\r\n");
  fs::remove(path);
}

TEST(RunTimeCodeTest, ErrnoMapping) {
  // A missing directory also gives ENOENT on opening, yet the cases above expect 3 for it, so
  // errno alone does not separate 2 from 3.
  EXPECT_EQ(RunTimeCodeFromErrno(ENOENT, false), 2);
  EXPECT_EQ(RunTimeCodeFromErrno(ENOTDIR, true), 3);
  EXPECT_EQ(RunTimeCodeFromErrno(EACCES, true), 5);
  EXPECT_EQ(RunTimeCodeFromErrno(EROFS, true), 5);
  EXPECT_EQ(RunTimeCodeFromErrno(ENOSPC, true), 101);
  EXPECT_EQ(RunTimeCodeFromErrno(EIO, false), 100);
}

TEST_F(FilesTest, SearchLogToAFileAndToAString) {
  SearchLog log;
  log.fileName = P("p4.log");
  CreateSearchLog(log, "ORVEX");
  OpenSearchLog(log);
  LogText(log, "Hloubka ");
  LogText(log, "3");
  LogLineEnd(log);
  CloseSearchLog(log);
  EXPECT_EQ(Slurp(dir / "p4.log"), "ORVEX\r\nHloubka 3\r\n");

  // With no file name set, the same calls collect the text in captured, with the same CR LF ends.
  SearchLog captured;
  CreateSearchLog(captured, "ORVAN");
  OpenSearchLog(captured);
  LogText(captured, "x");
  LogLineEnd(captured);
  CloseSearchLog(captured);
  EXPECT_EQ(captured.captured, "ORVAN\r\nx\r\n");
}

// A search-log line is in the file as soon as it ends, while the log is still
// open (a killed program keeps it); a full disk fails at that line's end.
TEST_F(FilesTest, SearchLogLinesReachTheFileAtTheirEnd) {
  SearchLog log;
  log.fileName = P("p5.log");
  CreateSearchLog(log, "ORVEX");
  OpenSearchLog(log);
  LogText(log, "1.uroven");
  LogLineEnd(log);
  // This unfinished line must not show in the file yet; the comparison below expects the completed
  // lines only.
  LogText(log, "2.uro");
  EXPECT_EQ(Slurp(dir / "p5.log"), "ORVEX\r\n1.uroven\r\n");
  CloseSearchLog(log);

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  SearchLog full;
  full.fileName = "/dev/full";
  OpenSearchLog(full);
  // Kept outside CodeOf: a failure already at this call would throw and fail the test, which pins
  // the error to the line's end.
  LogText(full, "1.uroven");
  EXPECT_EQ(CodeOf([&] { LogLineEnd(full); }), 101);
  if (full.file.handle) std::fclose(full.file.handle);
}

}  // namespace
}  // namespace orv
