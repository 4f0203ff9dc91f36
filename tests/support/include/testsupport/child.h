// InChild: runs work in a forked child and hands back the text it returned, or "failed: ..."
// when the child ended without one. A measurement made so starts in a fresh process, as the
// program does, with no heap or cache warmed by another size's run. Fork before the process
// makes its application object: the child makes its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace valdo::testsupport {

inline std::string InChild(const std::function<std::string()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return "failed: no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "failed: no child";
  if (pid == 0) {
    close(fds[0]);
    const std::string text = work();
    const bool whole = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fds[1]);
    // Nothing of the parent's (its sandbox, its static objects) is the child's to end.
    std::_Exit(whole ? 0 : 3);
  }
  close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text.empty() ? "failed: ended with status " + std::to_string(status) : text;
}

}  // namespace valdo::testsupport
