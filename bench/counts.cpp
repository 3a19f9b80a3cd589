// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// counts: what a run of a program costs that no load of the machine can change:
//   counts PROGRAM
// runs PROGRAM traced, under an empty environment, its output to /dev/null, and prints the
// system calls that it makes (its execve among them) and the page faults that it takes after
// its execve, up to its exit. Fails, saying why, when it cannot be run or traced, or fails.
// A tool of the benchmark's, built as the programs are (Linux, whose ptrace and /proc it
// reads), with the C library's own headers only.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The page faults, minor and major, that process <pid> has taken so far: fields 10 and 12 of
// /proc/<pid>/stat (proc(5)), after its name, which may hold spaces and ends at the last ')'.
// -1 where they cannot be read.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-*,*-avoid-c-arrays): the line is a C string
long faults(pid_t pid)
{
    char path[64];
    char line[1024];
    (void)snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    const ssize_t size = file < 0 ? -1 : read(file, line, sizeof line - 1);
    if (file >= 0) {
        (void)close(file);
    }
    if (size <= 0) {
        return -1;
    }
    line[size] = '\0';
    long total = 0;
    const char *space = strrchr(line, ')'); // then the space before each field from the 3rd
    for (int field = 3; space != nullptr && field <= 12; ++field) {
        space = strchr(space + 1, ' ');
        if (space != nullptr && (field == 10 || field == 12)) {
            char *end = nullptr;
            total += static_cast<long>(strtoul(space + 1, &end, 10));
            if (end == space + 1) {
                return -1;
            }
        }
    }
    return space == nullptr ? -1 : total;
}
// NOLINTEND(cppcoreguidelines-pro-bounds-*,*-avoid-c-arrays)

int fail(const char *program, const char *why)
{
    (void)fprintf(stderr, "counts: %s: %s\n", program, why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        (void)fprintf(stderr, "usage: counts PROGRAM\n");
        return 2;
    }
    char *program = argv[1]; // NOLINT(*-pointer-arithmetic): main's arguments are a C array
    const pid_t child = fork();
    if (child == 0) {
        char *arguments[] = {program, nullptr}; // NOLINT(*-avoid-c-arrays): execve's
        char *empty[] = {nullptr};              // NOLINT(*-avoid-c-arrays)
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        execve(program, static_cast<char **>(arguments), static_cast<char **>(empty));
        _exit(127);
    }
    int status = 0;
    // A traced process stops with SIGTRAP once its execve has succeeded.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        WSTOPSIG(status) != SIGTRAP) {
        return fail(program, "cannot be started and traced");
    }
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        return fail(program, "cannot be traced");
    }
    const long at_exec = faults(child);
    long calls = 1; // its execve
    long at_last_call = at_exec;
    bool entering = true;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 ||
            waitpid(child, &status, 0) != child) {
            return fail(program, "was lost while traced");
        }
        signal = 0;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            // Its last call is exit_group, whose entry comes after every fault of its run.
            if (entering) {
                ++calls;
                at_last_call = faults(child);
            }
            entering = !entering;
        } else {
            signal = WSTOPSIG(status); // a signal of its own, delivered as it would be
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail(program, "failed");
    }
    if (at_exec < 0 || at_last_call < 0) {
        return fail(program, "its page faults cannot be read in /proc");
    }
    printf("%ld %ld\n", calls, at_last_call - at_exec);
    return 0;
}
