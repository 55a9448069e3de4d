#include "platform/files.h"

#include <cerrno>

#include "platform/runtime_error.h"

namespace orv {
namespace {

void Open(TextFile& file, const std::string& name, const char* mode, bool writing) {
  errno = 0;
  file.name = name;
  file.handle = std::fopen(name.c_str(), mode);
  if (!file.handle) RunTimeError(RunTimeCodeFromErrno(errno, writing));
}

}  // namespace

void CreateTextFile(TextFile& file, const std::string& name) { Open(file, name, "wb", true); }
void AppendTextFile(TextFile& file, const std::string& name) { Open(file, name, "ab", true); }
void OpenTextFileForReading(TextFile& file, const std::string& name) {
  Open(file, name, "rb", false);
}

void WriteText(TextFile& file, std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size())
    RunTimeError(RunTimeCodeFromErrno(errno, true));
}

void WriteLine(TextFile& file, std::string_view text) {
  WriteText(file, text);
  WriteText(file, "\r\n");
}

bool ReadLine(TextFile& file, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  errno = 0;
  while ((c = std::fgetc(file.handle)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(file.handle)) RunTimeError(kDiskReadError);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

int ReadChar(TextFile& file) {
  int c = std::fgetc(file.handle);
  if (c == EOF && std::ferror(file.handle)) RunTimeError(kDiskReadError);
  return c == EOF ? -1 : c;
}

void CloseTextFile(TextFile& file) {
  if (!file.handle) return;
  errno = 0;
  int rc = std::fclose(file.handle);
  file.handle = nullptr;
  if (rc != 0) RunTimeError(RunTimeCodeFromErrno(errno, true));
}

bool FileCanBeOpened(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace orv
