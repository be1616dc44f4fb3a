# From Python: an absorption band measured at 61 wavelengths with its
# uncertainties, and the Lorentzian fitted to it, all numpy arrays handed
# to the plotting layer (vurdex.Frame in a window, a batch stream for the
# files): a figure of one journal column.
import numpy

import example

# The band: peak 5.2 x 10^3 M^-1 cm^-1 at 532 nm, half width 18 nm; the
# readings scatter by 2 % and 0.05 around it.
wavelength = numpy.linspace(470, 600, 61)
rng = numpy.random.default_rng(532)


def lorentzian(x, height, centre, width):
    return height / (1 + ((x - centre) / width) ** 2)


model_x = numpy.linspace(470, 600, 400)
truth = lorentzian(wavelength, 5.2, 532, 18)
error = 0.02 * truth + 0.05
measured = truth + rng.normal(0, 1, wavelength.size) * error
# A fit on a grid of centres and widths: the least squares of each, best kept.
grid = [(numpy.sum(((measured - lorentzian(wavelength, 1, c, w) *
                     numpy.sum(measured * lorentzian(wavelength, 1, c, w)) /
                     numpy.sum(lorentzian(wavelength, 1, c, w) ** 2)) / error) ** 2), c, w)
        for c in numpy.arange(525, 540, 0.1) for w in numpy.arange(14, 22, 0.05)]
_, centre, width = min(grid)
shape = lorentzian(wavelength, 1, centre, width)
height = numpy.sum(measured * shape) / numpy.sum(shape ** 2)


def draw(target):
    target.plot(xlabel="#gl (nm)", ylabel="#ge (10#u3#d M#u-1#d cm#u-1#d)", style="paper")
    target.series("data", wavelength, measured, yerr=error, symbol="filled-circle",
                  line="none", label="measured")
    target.series("fit", model_x, lorentzian(model_x, height, centre, width), color="#d55e00",
                  label="Lorentzian, #gl#d0#u = %.1f nm" % centre)


example.show("spectrum", "An absorption band from numpy arrays", draw)
