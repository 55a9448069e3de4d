#include "platform/search_log.h"

#include <cstdio>

namespace orv {

void CreateSearchLog(SearchLog& log, std::string_view firstLine) {
  if (!log.fileName.empty()) {
    CreateTextFile(log.file, log.fileName);
    WriteLine(log.file, firstLine);
    CloseTextFile(log.file);
  } else {
    log.captured.clear();
    LogText(log, firstLine);
    LogLineEnd(log);
  }
}

void OpenSearchLog(SearchLog& log) {
  if (!log.fileName.empty()) AppendTextFile(log.file, log.fileName);
}

void LogText(SearchLog& log, std::string_view text) {
  if (!log.fileName.empty()) {
    WriteText(log.file, text);
  } else {
    log.captured.append(text);
  }
  if (log.echoToStdout) std::fwrite(text.data(), 1, text.size(), stdout);
}

void LogLineEnd(SearchLog& log) {
  if (!log.fileName.empty()) {
    // Each finished line goes to the file at once: a search that is cut off
    // (a killed program, a full disk) leaves every line before the cut.
    WriteText(log.file, "\r\n");
    FlushTextFile(log.file);
  } else {
    log.captured.append("\r\n");
  }
  if (log.echoToStdout) std::fputc('\n', stdout);
}

void CloseSearchLog(SearchLog& log) {
  if (!log.fileName.empty()) CloseTextFile(log.file);
}

}  // namespace orv
