#pragma once

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/// Runs body in a child process, so that a hang, a deadly signal or memory
/// running out ends only the child, and returns the child's exit code, or
/// minus the number of the signal that ended it. The child is stopped after
/// timeoutSeconds and may take at most extraMemoryBytes beyond what it starts
/// with. Only plain code belongs in body: no windows, no event loop.
inline int runInChild(const std::function<int()>& body, unsigned timeoutSeconds = 20,
                      rlim_t extraMemoryBytes = rlim_t{512} << 20) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(timeoutSeconds);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        struct rlimit memory {};
        memory.rlim_cur = memory.rlim_max =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
            extraMemoryBytes;
        ::setrlimit(RLIMIT_AS, &memory);
        int code = 0;
        try {
            code = body();
        } catch (...) {
            code = 255;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1000;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}
