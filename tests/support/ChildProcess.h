#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

/// In a child of runInChild: runs body under a file-size limit of bytes, as
/// on a disk that takes no more, and lifts the limit again before returning
/// body's result. Only what body writes meets the limit: standard error may
/// be a log file already longer than the limit, and a message the child
/// prints about its outcome would otherwise be cut off or, by the limit's
/// signal, end the child.
template <class Body> auto underFileSizeLimit(rlim_t bytes, Body&& body) {
    struct Lift {
        struct rlimit saved {};
        ~Lift() { ::setrlimit(RLIMIT_FSIZE, &saved); }
    } lift;
    ::getrlimit(RLIMIT_FSIZE, &lift.saved);
    struct rlimit small = lift.saved;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    return body();
}

/// In a child of runInChild: goes on as the unprivileged user "nobody" when
/// running as root, for whom permissions hold as for any user. False when
/// the change failed.
inline bool dropRootInChild() {
    if (::geteuid() != 0) {
        return true;
    }
    constexpr uid_t kNobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() == kNobody;
}

/// In a child of runInChild: the process is killed (SIGSYS) the moment it
/// asks to rename a file, as a power cut or a kill would end it between
/// writing a file and putting it in place. False when the kernel refused.
inline bool killAtRenameInChild() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
