// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// The benchmark's baseline: a process that starts and ends, and nothing else.

int main()
{
    return 0;
}
