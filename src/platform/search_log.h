#pragma once
// The search log as the engines and the move chooser write it: opened for
// appending, written in pieces, closed again. In the program it is the round's
// ".log" file; the analysis tool and tests send it to a string and/or stdout.

#include <string>
#include <string_view>

#include "platform/files.h"

namespace orv {

struct SearchLog {
  std::string fileName;  // empty: no file, text goes to `captured`
  bool echoToStdout = false;
  std::string captured;  // everything written while fileName is empty (CR LF line ends)
  TextFile file;
};

// Creates the file (overwriting) and writes its first line, then closes it.
void CreateSearchLog(SearchLog& log, std::string_view firstLine);
void OpenSearchLog(SearchLog& log);
void LogText(SearchLog& log, std::string_view text);
void LogLineEnd(SearchLog& log);
void CloseSearchLog(SearchLog& log);

}  // namespace orv
