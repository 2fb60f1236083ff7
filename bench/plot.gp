# Nanoseconds per entry against the number of entries; called by bench/run.
set terminal svg size 760,460 font "sans,12" background rgb "white"
set output outfile
set logscale x
set xrange [10:2e6]
set format x "10^{%L}"
set xlabel "entries in the directory (log scale)"
set ylabel "nanoseconds per entry"
set yrange [0:*]
set key top right
set grid
stats datafile using 1 nooutput
columns = STATS_columns
header = system("head -n 1 " . datafile)
plot for [i=2:columns] datafile using 1:i with linespoints lw 2 pt 7 title word(header, i + 1) noenhanced
