// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// counts: what a run of a program costs, counted so that no load of the machine can move it:
//   counts RUNS REFERENCE PROGRAM...
// runs REFERENCE and each PROGRAM in turn, RUNS rounds, each traced with every process that
// it forks, under an empty environment, its output to /dev/null, and prints a line for each,
// REFERENCE first:
//   calls   the system calls of its processes (its execve among them), in a first round whose
//           runs alone stop at each call, and whose time is not kept
//   faults  the page faults of its processes, after its execve, up to their exit: the fewest
//           of the rounds: each run asks the kernel for the same layout of its memory, and
//           the fewest stand where it lays it out at random all the same
//   waits   the times that its processes gave up their CPU, to sleep or to wait, from its
//           execve to their exit, each stop at its exit among them: the fewest of the rounds
//           after the first, as the kernel may make one wait for its memory
//   time    the CPU time of its processes from its execve to their exit, in microseconds,
//           which the kernel keeps for each process (/proc/PID/schedstat), and which time on
//           the CPU of another process does not add to: the median of the rounds after the
//           first
//   ratio   the median of the ratios of its time to REFERENCE's in the same round
// The runs of a round follow each other, each round in another order, so that whatever else
// the machine does weighs on each alike. Fails, saying why, when a program cannot be run or
// traced, or fails.
// A tool of the benchmark's, built as the programs are (Linux, whose ptrace and /proc it
// reads), with the C library's own headers only.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int most_runs = 1000;
constexpr int most_programs = 16;
constexpr int most_processes = 64; // of one run, traced at once
constexpr double nanoseconds_per_microsecond = 1000.0;

// NOLINTBEGIN(cppcoreguidelines-pro-bounds-*,*-avoid-c-arrays,*-pro-type-vararg): C strings
// /proc/<pid>/task/<pid>/<file>, the task's own, not its threads', in <line>, as much as its
// <size> holds; false where it cannot be read.
bool task_line(pid_t pid, const char *file, char *line, size_t size)
{
    char path[64];
    (void)snprintf(path, sizeof path, "/proc/%d/task/%d/%s", static_cast<int>(pid),
                   static_cast<int>(pid), file);
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    const ssize_t read_size = descriptor < 0 ? -1 : read(descriptor, line, size - 1);
    if (descriptor >= 0) {
        (void)close(descriptor);
    }
    if (read_size <= 0) {
        return false;
    }
    line[read_size] = '\0';
    return true;
}

// The page faults, minor and major, that process <pid> has taken so far: fields 10 and 12 of
// its stat (proc(5)), after its name, which may hold spaces and ends at the last ')'. -1
// where they cannot be read.
long faults(pid_t pid)
{
    char line[1024];
    if (!task_line(pid, "stat", line, sizeof line)) {
        return -1;
    }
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

// The nanoseconds that process <pid> has run on a CPU so far, the first field of its
// schedstat; -1 where it cannot be read.
long long cpu_time(pid_t pid)
{
    char line[256];
    if (!task_line(pid, "schedstat", line, sizeof line)) {
        return -1;
    }
    char *end = nullptr;
    const long long time = strtoll(line, &end, 10);
    return end == line ? -1 : time;
}

// The times that process <pid> has given up its CPU so far, to sleep or to wait, its status's
// voluntary_ctxt_switches (proc(5)); -1 where they cannot be read.
long waits(pid_t pid)
{
    char status[4096];
    if (!task_line(pid, "status", status, sizeof status)) {
        return -1;
    }
    const char name[] = "\nvoluntary_ctxt_switches:";
    const char *field = strstr(status, name);
    if (field == nullptr) {
        return -1;
    }
    char *end = nullptr;
    const long count = strtol(field + sizeof name - 1, &end, 10);
    return end == field + sizeof name - 1 ? -1 : count;
}
// NOLINTEND(cppcoreguidelines-pro-bounds-*,*-avoid-c-arrays,*-pro-type-vararg)

// What a process has cost so far; each -1 where it cannot be read.
struct Reading {
    long faults = 0;
    long waits = 0;
    long long time = 0;
};

Reading reading(pid_t pid)
{
    return {faults(pid), waits(pid), cpu_time(pid)};
}

// What a run cost, or its failure: a text that says why.
struct Cost {
    long calls = 0;
    Reading reading;
    const char *failure = nullptr;
};

// A traced process, with what it had cost when it was first seen.
struct Process {
    Reading first;
    pid_t pid = 0;
    bool entering = true; // its next stop at a system call is the call's entry
};

// A run of <program>, traced; with <each_call>, stopped at each system call, which it counts.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): one loop of ptrace's stops
Cost run(char *program, bool each_call)
{
    Cost cost;
    const pid_t child = fork();
    if (child == 0) {
        char *arguments[] = {program, nullptr}; // NOLINT(*-avoid-c-arrays): execve's
        char *empty[] = {nullptr};              // NOLINT(*-avoid-c-arrays)
        // The same layout of its memory in every run, where the kernel lets it: a random
        // one moves its faults by several. The fewest of the runs stand where it does not.
        (void)personality(ADDR_NO_RANDOMIZE);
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
        cost.failure = "cannot be started and traced";
        return cost;
    }
    // Every process that it forks is traced from its start, and each stops at its exit, where
    // its faults, its waits and its time are read.
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEFORK |
                         PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC |
                         PTRACE_O_TRACEEXIT;
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0) {
        cost.failure = "cannot be traced";
        return cost;
    }
    Process processes[most_processes]; // NOLINT(*-avoid-c-arrays): no C++ library here
    int traced = 1;
    int alive = 1;
    processes[0] = {reading(child), child, true};
    cost.calls = 1; // its execve
    pid_t stopped = child;
    int signal = 0;
    for (;;) {
        // Each request by its name: glibc's ptrace takes an enum, musl's an int.
        const long resumed = stopped == 0 ? 0
                             : each_call  ? ptrace(PTRACE_SYSCALL, stopped, nullptr, signal)
                                          : ptrace(PTRACE_CONT, stopped, nullptr, signal);
        if (resumed != 0 && errno != ESRCH) {
            cost.failure = "was lost while traced";
            return cost;
        }
        signal = 0;
        stopped = waitpid(-1, &status, __WALL);
        if (stopped < 0) {
            cost.failure = "was lost while traced";
            return cost;
        }
        Process *process = nullptr;
        // NOLINTBEGIN(*-pro-bounds-constant-array-index): below traced
        for (int i = 0; i < traced; ++i) {
            if (processes[i].pid == stopped) {
                process = &processes[i];
            }
        }
        // NOLINTEND(*-pro-bounds-constant-array-index)
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (stopped == child && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
                cost.failure = "failed";
            }
            if (process != nullptr && --alive == 0) {
                break;
            }
            stopped = 0; // gone: nothing to resume
            continue;
        }
        if (process == nullptr) {
            // A forked process, at its first stop, which may come before its parent's report
            // of the fork: a SIGSTOP that ptrace sent, not to be delivered.
            if (traced == most_processes) {
                cost.failure = "forks more processes than can be traced";
                return cost;
            }
            // NOLINTNEXTLINE(*-pro-bounds-constant-array-index): below most_processes
            processes[traced++] = {reading(stopped), stopped, true};
            ++alive;
            continue;
        }
        const int event = status >> 16; // NOLINT(*-magic-numbers): ptrace(2)'s event stops
        if (event == PTRACE_EVENT_EXIT) {
            const Reading at_exit = reading(stopped);
            const Reading &first = process->first;
            if (first.faults < 0 || first.waits < 0 || first.time < 0 || at_exit.faults < 0 ||
                at_exit.waits < 0 || at_exit.time < 0) {
                cost.failure = "its page faults, its waits or its time cannot be read in /proc";
                return cost;
            }
            cost.reading.faults += at_exit.faults - first.faults;
            cost.reading.waits += at_exit.waits - first.waits;
            cost.reading.time += at_exit.time - first.time;
        } else if (event != 0) {
            // a fork, a clone or an execve: the new process reports itself
        } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            if (process->entering) {
                ++cost.calls;
            }
            process->entering = !process->entering;
        } else {
            signal = WSTOPSIG(status); // a signal of its own, delivered as it would be
        }
    }
    return cost;
}

// The value below which half of <values> lie, of <count> values; sorts them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): qsort's comparison
int compare(const void *left, const void *right)
{
    const double a = *static_cast<const double *>(left);
    const double b = *static_cast<const double *>(right);
    return a < b ? -1 : a > b ? 1 : 0;
}
double median(double *values, int count)
{
    qsort(values, static_cast<size_t>(count), sizeof *values, compare);
    // NOLINTNEXTLINE(*-pointer-arithmetic): a C array
    return (values[(count - 1) / 2] + values[count / 2]) / 2;
}

} // namespace

// NOLINTBEGIN(*-pointer-arithmetic,*-pro-bounds-constant-array-index,*-avoid-c-arrays)
int main(int argc, char **argv)
{
    const long given = argc >= 3 ? strtol(argv[1], nullptr, 10) : 0;
    const int programs = argc - 2;
    if (given <= 0 || given > most_runs || programs > most_programs) {
        (void)fprintf(stderr, "usage: counts RUNS REFERENCE PROGRAM...\n");
        return 2;
    }
    const int runs = static_cast<int>(given);
    static long calls[most_programs];
    static long fewest[most_programs];
    static long fewest_waits[most_programs];
    static double times[most_programs][most_runs];
    static double ratios[most_programs][most_runs];
    // Round 0 counts the calls.
    for (int round = 0; round <= runs; ++round) {
        double round_times[most_programs];
        // Each round starts from another program, so that none always runs first.
        for (int turn = 0; turn < programs; ++turn) {
            const int p = (round + turn) % programs;
            char *program = argv[2 + p];
            const Cost cost = run(program, round == 0);
            if (cost.failure != nullptr) {
                (void)fprintf(stderr, "counts: %s: %s\n", program, cost.failure);
                return 1;
            }
            if (round == 0) {
                calls[p] = cost.calls;
            }
            if (round == 0 || cost.reading.faults < fewest[p]) {
                fewest[p] = cost.reading.faults;
            }
            if (round == 1 || (round > 1 && cost.reading.waits < fewest_waits[p])) {
                fewest_waits[p] = cost.reading.waits;
            }
            round_times[p] = static_cast<double>(cost.reading.time);
        }
        for (int p = 0; p < programs && round > 0; ++p) {
            times[p][round - 1] = round_times[p] / nanoseconds_per_microsecond;
            ratios[p][round - 1] = round_times[p] / round_times[0];
        }
    }
    for (int p = 0; p < programs; ++p) {
        printf("%ld %ld %ld %.1f %.3f\n", calls[p], fewest[p], fewest_waits[p],
               median(static_cast<double *>(times[p]), runs),
               median(static_cast<double *>(ratios[p]), runs));
    }
    return 0;
}
// NOLINTEND(*-pointer-arithmetic,*-pro-bounds-constant-array-index,*-avoid-c-arrays)
