"""Vurdexter from Python: the plotting widget in tkinter programs, the
plotting layer, figures written without a display, and numpy arrays handed
to the library's matrices at memory speed.

    import tkinter, numpy, vurdex
    root = tkinter.Tk()
    frame = vurdex.Frame(root, width=640, height=480)
    frame.pack()
    t = numpy.linspace(0, 10, 1000)
    frame.plot(xlabel="t (s)", ylabel="U (mV)", style="paper")
    frame.series("u", t, numpy.exp(-t / 3) * numpy.cos(5 * t))
    frame.save("fig.pdf", size="89x60mm")

docs/python.md describes it all."""

from . import _config
from ._matrix import Matrix
from ._plotting import (DEVICES, OUT, Frame, Stream, histogram, plot, plotinfo, series,
                        zoom)
from ._session import Error

__version__ = _config.VERSION
__all__ = ["Error", "Frame", "Matrix", "OUT", "Stream", "colorbar", "colormap", "histogram",
           "layer", "plot", "plotinfo", "series", "zoom"]


def layer(where, command, *args, **options):
    """vurdex::command on a Frame or Stream: layer(frame, "contour", "t", z=grid)."""
    return where.layer(command, *args, **options)


def colorbar(where, **options):
    """vurdex::colorbar on a Frame or Stream."""
    return where.colorbar(**options)


def colormap(where, name):
    """vurdex::colormap on a Frame or Stream."""
    return where.colormap(name)


def __getattr__(name):
    # Any other command of the plotting layer: vurdex.contour(frame, ...)
    # runs vurdex::contour, so that new layer commands need nothing here.
    if name.startswith("_") or not name.islower():
        raise AttributeError("module 'vurdex' has no attribute %r" % name)

    def function(where, *args, **options):
        return where.layer(name, *args, **options)

    function.__name__ = name
    function.__doc__ = "vurdex::%s on a Frame or Stream." % name
    return function
