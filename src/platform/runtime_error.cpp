#include "platform/runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace orv {
namespace {
void (*shutdownHook)() = nullptr;
bool throwOnError = false;
void (*endProgramHook)() = nullptr;
}  // namespace

std::string RunTimeErrorText(int code) {
  const char* what = "input/output error";
  switch (code) {
    case kFileNotFound: what = "file not found"; break;
    case kPathNotFound: what = "path not found"; break;
    case kAccessDenied: what = "file access denied"; break;
    case kDiskReadError: what = "disk read error"; break;
    case kDiskWriteError: what = "disk write error"; break;
    case kFileNotOpen: what = "file not open"; break;
    case kInvalidNumericFormat: what = "invalid numeric format"; break;
    default: break;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Runtime error %d: %s", code, what);
  return text;
}

void SetShutdownHook(void (*hook)()) { shutdownHook = hook; }

void RunShutdownHook() {
  if (shutdownHook) {
    auto hook = shutdownHook;
    shutdownHook = nullptr;
    hook();
  }
}

void SetEndProgramHook(void (*hook)()) { endProgramHook = hook; }

void EndProgram() {
  if (endProgramHook) endProgramHook();
  RunShutdownHook();
  std::exit(0);
}

void ThrowOnRunTimeError(bool enable) { throwOnError = enable; }

void RunTimeError(int code) {
  if (throwOnError) throw RunTimeFailure{code};
  RunShutdownHook();
  ConsoleFinishLine();
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", RunTimeErrorText(code).c_str());
  std::exit(code);
}

int RunTimeCodeFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    default: return writing ? kDiskWriteError : kDiskReadError;
  }
}

}  // namespace orv
