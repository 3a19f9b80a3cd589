# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# credit: the amount owed at the end of each year, the principal and the interest on it apart.
#   gnuplot -e "out='credit.svg'; principal=1000; rate=20; years=3; repaid=1728" credit.gp
# The numbers of the report, in order (draw.cmake):
# values: principal years rate repaid _
load "common.gp"

owed(year) = principal * (1 + rate / 100.0) ** year
if (abs(owed(years) - repaid) > 1e-6) {
    print sprintf("credit.gp: %g ECU over %d years at %g %% is %g, not %g", \
        principal, years, rate, owed(years), repaid)
    exit status 1
}

set title sprintf("%g ECU borrowed at %g %% a year, compounded yearly", principal, rate)
set xlabel "end of year"
set ylabel "amount owed (ECU)"
set xrange [-0.6:years + 0.6]
set yrange [0:repaid * 1.18]
set xtics 1
set style fill solid 0.9 noborder
set boxwidth 0.6
set key top left reverse Left noautotitle

plot sample [year=0:years:1] '+' using (year):(owed(year)) with boxes \
         linecolor rgb orange title "interest", \
     [year=0:years:1] '+' using (year):(principal) with boxes \
         linecolor rgb blue title "principal", \
     [year=0:years:1] '+' using (year):(owed(year)):(sprintf("%g", owed(year))) \
         with labels offset 0,0.8 font ",13" notitle, \
     [year=years:years:1] '+' using (year):((principal + owed(year)) / 2): \
         (sprintf("%g ECU\ninterest", owed(year) - principal)) \
         with labels textcolor rgb "white" font ",12" notitle
