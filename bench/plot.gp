# SPDX-License-Identifier: BSD-2-Clause
# Nanoseconds per entry, and each variant's ratio to readdir, against the
# number of entries; called by bench/run with datafile, outfile and nvariants.
set terminal svg size 900,760 font "sans,12" background rgb "white"
set output outfile
header = system("head -n 1 " . datafile)
# Distinct colours, dash patterns and markers, so that no line hides another.
array colour[7] = ["#000000", "#d62728", "#8c564b", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e"]
array dash[7] = [1, 2, 4, 3, 4, 5, 1]
array marker[7] = [7, 5, 15, 9, 11, 13, 3]
set multiplot layout 2,1
set logscale x
set xrange [10:2e6]
set format x "10^{%L}"
set grid
# The legend beside the curves, never over them.
set key outside right top
set rmargin 24
set ylabel "nanoseconds per entry"
set yrange [0:*]
plot for [i=1:nvariants] datafile using 1:(column(i + 1)) with linespoints \
    lw 2 lc rgb colour[i] dt dash[i] pt marker[i] ps 0.8 title word(header, i + 2) noenhanced
set xlabel "entries in the directory (log scale)"
# Ratios on a log scale, every variant's on it, from below readdir to the
# slowest; 1 is readdir itself.
set ylabel "ratio to readdir (log scale)"
ymin = 1.0
ymax = 1.0
do for [i=1:nvariants] {
    stats datafile using (column(nvariants + i + 1)) nooutput
    ymin = STATS_min < ymin ? STATS_min : ymin
    ymax = STATS_max > ymax ? STATS_max : ymax
}
set logscale y
set yrange [ymin / 1.05 : ymax * 1.05]
set ytics (0.7, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 2, 3, 4, 6, 8)
set format y "%.2f"
plot for [i=1:nvariants] datafile using 1:(column(nvariants + i + 1)) with linespoints \
    lw 2 lc rgb colour[i] dt dash[i] pt marker[i] ps 0.8 title word(header, i + 2) noenhanced
unset multiplot
