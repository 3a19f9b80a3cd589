// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// paired: the wall time of a program against another's, in paired, interleaved runs, so that
// whatever else the machine does weighs on both alike:
//   paired RUNS REFERENCE PROGRAM
// runs REFERENCE and PROGRAM in turn, RUNS times each, under an empty environment, their
// output to /dev/null, and prints the median wall time of each in microseconds, then the
// median of the pairs' ratios, PROGRAM's time to REFERENCE's, and their lower and upper
// quartiles, the spread. Fails, saying why, when a run cannot be started or fails.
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

namespace {

using microseconds = std::chrono::duration<double, std::micro>;

// The wall time of one run of <path>, or nothing where it could not start or failed.
std::optional<double> run(const std::string &path, const posix_spawn_file_actions_t &actions)
{
    std::string name = path;
    std::vector<char *> arguments{name.data(), nullptr};
    std::vector<char *> empty{nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, arguments.data(), empty.data()) != 0) {
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return microseconds(std::chrono::steady_clock::now() - start).count();
}

// The value below which the <fraction> of <values> lies, interpolated between neighbours.
double quantile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const double at = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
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
    std::printf("%.1f %.1f %.2f %.2f %.2f\n", quantile(reference_times, 0.5),
                quantile(program_times, 0.5), quantile(ratios, 0.5), quantile(ratios, 0.25),
                quantile(ratios, 0.75));
    return 0;
}
