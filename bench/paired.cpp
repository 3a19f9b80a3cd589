// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// paired: the wall time of a program against another's, in paired, interleaved runs, so that
// whatever else the machine does weighs on both alike:
//   paired RUNS REFERENCE PROGRAM
// runs REFERENCE and PROGRAM in turn, RUNS times each, their output to /dev/null, and prints
// the median wall time of each in microseconds and the median of the pairs' ratios,
// PROGRAM's time to REFERENCE's. Fails, saying why, when a run cannot be started or fails.
// A tool of the benchmark's, on the build machine: unlike the programs, it uses the C++
// library.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX's, which no header declares.
// NOLINTNEXTLINE(readability-redundant-declaration,cppcoreguidelines-avoid-non-const-global-variables)
extern char **environ;

namespace {

using microseconds = std::chrono::duration<double, std::micro>;

// The wall time of one run of <path>, or nothing where it could not start or failed.
std::optional<double> run(const std::string &path, const posix_spawn_file_actions_t &actions)
{
    std::string name = path;
    std::vector<char *> arguments{name.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, arguments.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return microseconds(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const std::span arguments(argv, static_cast<std::size_t>(argc));
    const long runs = arguments.size() == 4 ? std::strtol(arguments[1], nullptr, 10) : 0;
    if (runs <= 0) {
        (void)std::fprintf(stderr, "usage: paired RUNS REFERENCE PROGRAM\n");
        return 2;
    }
    const std::string reference = arguments[2];
    const std::string program = arguments[3];
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    std::vector<double> reference_times;
    std::vector<double> program_times;
    std::vector<double> ratios;
    for (long i = 0; i < runs; ++i) {
        // Each pair in the other order from the last, so that neither always runs first.
        const bool reference_first = i % 2 == 0;
        const auto first = run(reference_first ? reference : program, actions);
        const auto second = run(reference_first ? program : reference, actions);
        if (!first || !second) {
            (void)std::fprintf(stderr, "paired: %s or %s could not be run, or failed\n",
                               reference.c_str(), program.c_str());
            return 1;
        }
        reference_times.push_back(reference_first ? *first : *second);
        program_times.push_back(reference_first ? *second : *first);
        ratios.push_back(program_times.back() / reference_times.back());
    }
    std::printf("%.1f %.1f %.2f\n", median(reference_times), median(program_times), median(ratios));
    return 0;
}
