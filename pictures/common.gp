# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# What every picture shares: an SVG of README width on its own white background, so that it
# reads the same in a light or a dark theme, and the two colours of the pictures.
set terminal svg size 640,400 dynamic enhanced font "sans,14" background rgb "white"
set output out
set encoding utf8
blue = "#1f4e9c"
orange = "#c8500a"
set border 3 linecolor rgb "#444444"
set tics nomirror
set grid linecolor rgb "#dddddd"
set key off
