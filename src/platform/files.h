#pragma once
// Text files in the current directory. Lines end in CR LF. Every operation is
// checked; a failure ends the program with a run-time error naming its code.

#include <cstdio>
#include <string>
#include <string_view>

namespace orv {

struct TextFile {
  std::FILE* handle = nullptr;
  std::string name;
};

void CreateTextFile(TextFile& file, const std::string& name);  // overwrite
void AppendTextFile(TextFile& file, const std::string& name);
void OpenTextFileForReading(TextFile& file, const std::string& name);
void WriteText(TextFile& file, std::string_view text);
void WriteLine(TextFile& file, std::string_view text = {});  // text + CR LF
// Reads one line without its line end; false at the end of the file.
bool ReadLine(TextFile& file, std::string& line);
// ReadLine that stops once the line holds more than `maxLength` characters
// (kTooLong; the rest of the line is left unread), so a huge line costs no
// memory.
enum class LineRead { kLine, kEnd, kTooLong };
LineRead ReadBoundedLine(TextFile& file, std::string& line, size_t maxLength);
// Reads one character; -1 at the end of the file.
int ReadChar(TextFile& file);
// Hands what was written so far to the system, so that a killed program
// leaves every finished line on disk.
void FlushTextFile(TextFile& file);
void CloseTextFile(TextFile& file);

// Writes `text` to `path` whole or not at all: into `path` + ".part", flushed
// to the disk, then renamed over `path`, so that a run killed midway leaves
// either the old file or the new one. Unlike the text files above it reports
// a failure (false, nothing left behind) instead of ending the program. A
// path that names a device or a pipe is written in place.
bool WriteFileWhole(const std::string& path, std::string_view text);

// True when `name` is an ordinary file (not a directory, device or pipe).
bool IsPlainFile(const std::string& name);
// True when a file of that name can be opened for reading (closed at once).
bool FileCanBeOpened(const std::string& name);

}  // namespace orv
