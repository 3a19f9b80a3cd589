# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Compresses IN into OUT as distributions compress what they ship: gzip -9n, the best
# compression and no file name or time stamp, so that the same input gives the same bytes.
#   cmake -D GZIP=<gzip> -D IN=<file> -D OUT=<file.gz> -P gzip.cmake

cmake_minimum_required(VERSION 3.25)

get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${GZIP}" -9nc "${IN}" OUTPUT_FILE "${OUT}" COMMAND_ERROR_IS_FATAL ANY)
