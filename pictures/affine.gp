# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# affine: the line y = ax + b around its root, the root marked.
#   gnuplot -e "out='affine.svg'; a=2; b=-1; root=0.5" affine.gp
# The numbers of the report, in order (draw.cmake):
# values: a b _ root
load "common.gp"

y(x) = a * x + b
set title sprintf("y = %gx %s %g crosses zero at x = %g", a, b < 0 ? "−" : "+", abs(b), root)
set xlabel "x"
set ylabel "y"
set xrange [root - 1.5:root + 1.5]
set yrange [y(root - 1.5) - 0.5:y(root + 1.5) + 0.5]
set xzeroaxis linetype 1 linecolor rgb "#888888"
set samples 2

plot y(x) linecolor rgb blue linewidth 3 notitle, \
     '+' using (root):(0) every ::0::0 with points pointtype 7 pointsize 1.4 linecolor rgb orange notitle, \
     '+' using (root):(0):(sprintf("x = %g", root)) every ::0::0 with labels \
         offset 3.5,-1 textcolor rgb orange notitle
