#pragma once

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body` in a forked child, where file size limits, ignored signals and dropped privileges stay out
// of the test runner, and gives its exit code: 98 when it threw, 128 + the signal when one ended it. The
// child never returns into the runner, and one that hangs is ended after a minute (142), so that a
// reader that waits for ever fails its test instead of stalling the suite.
inline int inChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        int code = 98;
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
