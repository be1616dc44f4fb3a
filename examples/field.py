# From Python: a 2-D numpy grid of a temperature field filled in bands with
# vxshades from the plot's draw function, its contour lines with vxcont, and
# the colour bar of the same levels beside the plot. The grid is indexed
# [y, x] as numpy has it; the library's grids are [x][y], so z.T goes in.
import numpy

import example

x = numpy.linspace(0, 2, 121)            # m
y = numpy.linspace(0, 1, 61)             # m
X, Y = numpy.meshgrid(x, y)
z = (20 + 14 * numpy.exp(-((X - 0.6) ** 2 + (Y - 0.55) ** 2) / 0.06)
     - 9 * numpy.exp(-((X - 1.45) ** 2 + (Y - 0.35) ** 2) / 0.1))
levels = numpy.arange(10, 36, 2.5)


def draw(target):
    def fill():
        target.cmd("vxshades", z.T, 0, 2, 0, 1, levels, 1, 0, 1, 1)
        target.cmd("vxcol0", 15)
        target.cmd("vxcont", z.T, levels, "vxtr1", x, y)

    target.plot(xlabel="x (m)", ylabel="y (m)", style="paper", colormap="viridis",
                xrange=(0, 2), yrange=(0, 1), draw=fill)
    target.colorbar(levels=levels, label="T (\u00b0C)")


example.show("field", "A numpy grid in shades and contours", draw)
