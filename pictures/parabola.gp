# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# parabola: y = ax^2 + bx + c, both roots marked as the report names them, and the vertex.
#   gnuplot -e "out='parabola.svg'; a=1; b=4; c=3; x1=-1; x2=-3" parabola.gp
# The numbers of the report, in order (draw.cmake):
# values: a b c _ x1 x2
load "common.gp"

y(x) = a * x**2 + b * x + c
vertex = -b / (2.0 * a)
left = (x1 < x2 ? x1 : x2) - 1.5
right = (x1 > x2 ? x1 : x2) + 1.5
set title sprintf("y = %gx² + %gx + %g", a, b, c)
set xlabel "x"
set ylabel "y"
set xrange [left:right]
set yrange [y(vertex) - 1.5:y(left) + 0.5]
set xzeroaxis linetype 1 linecolor rgb "#888888"
set samples 200

# Each root's label stands outside the curve, below the axis; the vertex's just below it.
set label 1 sprintf("x1 = %g", x1) at x1, 0 offset 1,-1 left textcolor rgb orange
set label 2 sprintf("x2 = %g", x2) at x2, 0 offset -1,-1 right textcolor rgb orange
set label 3 sprintf("vertex (%g, %g)", vertex, y(vertex)) at vertex, y(vertex) \
    offset 0,-1.2 center textcolor rgb "#444444"

plot y(x) linecolor rgb blue linewidth 3 notitle, \
     '+' using (x1):(0) every ::0::0 with points pointtype 7 pointsize 1.4 linecolor rgb orange notitle, \
     '+' using (x2):(0) every ::0::0 with points pointtype 7 pointsize 1.4 linecolor rgb orange notitle, \
     '+' using (vertex):(y(vertex)) every ::0::0 with points pointtype 6 pointsize 1.2 \
         linecolor rgb "#444444" notitle
