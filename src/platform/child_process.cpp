#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orv {
namespace {

// The longest line handed out in one piece.
constexpr size_t kMaxChildLine = 65536;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Takes one line out of `pending` when it holds a complete one.
bool TakeLine(std::string& pending, std::string& line) {
  const size_t end = pending.find('\n');
  if (end == std::string::npos) return false;
  line.assign(pending, 0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pending.erase(0, end + 1);
  return true;
}

}  // namespace

bool SplitCommandLine(std::string_view text, std::vector<std::string>& words, std::string& why) {
  words.clear();
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"' && i + 1 < text.size()) {
        word += text[++i];
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == '\\' && i + 1 < text.size()) {
      word += text[++i];
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote != 0) {
    why = std::string("unclosed ") + quote + " quote";
    return false;
  }
  if (inWord) words.push_back(word);
  if (words.empty()) {
    why = "empty command";
    return false;
  }
  return true;
}

bool ProgramExists(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(':', start);
    // An empty entry is the current directory.
    std::string candidate = end == start ? std::string(".") : dirs.substr(start, end - start);
    candidate += '/';
    candidate += program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

bool StartChild(const std::vector<std::string>& argv, ChildProcess& child, std::string& why) {
  if (argv.empty()) {
    why = "empty command";
    return false;
  }
  // A write to a child that has ended must come back as an error, not end us.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], report[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return false;
  }
  // The exec's errno comes back through `report`, closed on a successful exec.
  if (pipe2(report, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    why = std::strerror(errno);
    for (int fd : {in[0], in[1], out[0], out[1], report[0], report[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // A group of its own: whatever the child starts in turn is stopped with it.
    setpgid(0, 0);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    std::signal(SIGPIPE, SIG_DFL);
    execvp(args[0], args.data());
    const int error = errno;
    [[maybe_unused]] ssize_t n = write(report[1], &error, sizeof error);
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so that the group exists before StopChild can run
  close(in[0]);
  close(out[1]);
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  child = ChildProcess{};
  child.pid = pid;
  child.toChild = in[1];
  child.fromChild = out[0];
  if (n == static_cast<ssize_t>(sizeof error)) {
    why = argv[0] + ": " + std::strerror(error);
    StopChild(child, 0);
    return false;
  }
  return true;
}

bool WriteToChild(ChildProcess& child, std::string_view text) {
  if (child.toChild < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(child.toChild, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

ChildRead ReadChildLine(ChildProcess& child, Seconds timeout, std::string& line) {
  const Seconds start = RealSeconds();
  for (;;) {
    if (TakeLine(child.pending, line)) return ChildRead::kLine;
    // A line without end is cut into pieces rather than held in full.
    if (child.pending.size() >= kMaxChildLine) {
      line.assign(child.pending, 0, kMaxChildLine);
      child.pending.erase(0, kMaxChildLine);
      return ChildRead::kLine;
    }
    if (child.closed || child.fromChild < 0) {
      // A last line without its line end still counts.
      if (!child.pending.empty()) {
        line.swap(child.pending);
        child.pending.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return ChildRead::kLine;
      }
      return ChildRead::kClosed;
    }
    const Seconds left = timeout - (RealSeconds() - start);
    if (left <= 0) return ChildRead::kTimeout;
    pollfd p{child.fromChild, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left * 1000.0) + 1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      child.closed = true;
      continue;
    }
    if (ready == 0) continue;
    char buffer[4096];
    const ssize_t n = read(child.fromChild, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      child.closed = true;
      continue;
    }
    child.pending.append(buffer, static_cast<size_t>(n));
  }
}

void StopChild(ChildProcess& child, Seconds grace) {
  CloseFd(child.toChild);
  if (child.pid > 0) {
    const Seconds start = RealSeconds();
    // Waits for the child's end without collecting it: an ended child not yet
    // collected keeps its number, so the group's number names no stranger.
    for (;;) {
      siginfo_t info{};
      const int r = waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT);
      if ((r == 0 && info.si_pid == child.pid) || (r < 0 && errno != EINTR)) break;
      if (RealSeconds() - start >= grace) break;
      usleep(5000);
    }
    // The whole group goes: the child if it is still there, and anything it
    // started that outlived it (a wrapper's engine).
    kill(-child.pid, SIGKILL);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.pid = -1;
  }
  CloseFd(child.fromChild);
  child.closed = true;
}

}  // namespace orv
