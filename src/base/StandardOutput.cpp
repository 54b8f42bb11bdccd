/*
 * Registers an exit handler that closes standard output. When anything written there was lost, it
 * reports why on standard error and ends the process with a failure status.
 */
#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdio_ext.h>
#include <unistd.h>

namespace {

const char* g_program = "";

void checkStandardOutput() {
    const bool pending = __fpending(stdout) != 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    // errno is cleared so that a close failing without setting it is reported as EIO.
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int error = errno;
    // A descriptor closed by the caller is no loss when nothing was ever printed.
    if (failedBefore || (closeFailed && (pending || error != EBADF))) {
        std::fprintf(stderr, "%s: could not write to standard output: %s\n", g_program,
                     std::strerror(error != 0 ? error : EIO));
        // _exit ends the process at once, with no further exit handlers or stdio flushing, from
        // inside this handler.
        _exit(EXIT_FAILURE);
    }
}

} // namespace

void failAtExitWhenOutputIsLost(const char* program) {
    // The pointer is kept, not copied, so the name must stay valid until exit.
    g_program = program;
    std::atexit(checkStandardOutput);
}
