"""The widget, batch streams, the plotting commands and the plotting layer."""

import os
import tkinter

import numpy

from ._matrix import Matrix
from ._session import (MATRIX_CODES, OUTPUT_CODES, Error, batch_root, guard,
                       session_of)


class _Out:
    """Stands for a word whose value a plotting command returns."""

    def __repr__(self):
        return "vurdex.OUT"


OUT = _Out()

# One-dimensional arrays of up to this many elements go to the plotting
# layer as Tcl lists, longer ones as matrices.
LIST_LIMIT = 1024

# A file's extension -> the file device that writes it.
DEVICES = {".pdf": "pdf", ".svg": "svg", ".png": "png", ".ps": "psc", ".eps": "psc",
           ".vxm": "vxmeta"}


def device_for(file, device):
    if device:
        return device
    extension = os.path.splitext(os.fspath(file))[1].lower()
    if extension not in DEVICES:
        raise ValueError("no device for the file %r: give device= (one of %s), or a name "
                         "ending in %s" % (os.fspath(file), ", ".join(sorted(set(DEVICES.values()))),
                                           ", ".join(sorted(DEVICES))))
    return DEVICES[extension]


def _number(text):
    """A word as int or float when it is a number, else as str."""
    text = str(text)
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def _value(tk, value, depth):
    """A Tcl value as Python: a number, a str, or a tuple of such for a list
    (nested depth deep)."""
    if isinstance(value, tuple):
        items = value
    else:
        text = str(value)
        items = tk.splitlist(text)
        if depth == 0 or (len(items) == 1 and str(items[0]) == text):
            return _number(text)
    return tuple(_value(tk, item, depth - 1) for item in items)


def _scalar(value):
    if isinstance(value, numpy.generic):
        value = value.item()
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    return value


class _Plotting:
    """What a widget and a batch stream share: the plotting commands and the
    plotting layer on them. _vx_session and _vx_target (the Tcl command of
    the widget or stream) are set by the class."""

    _vx_callbacks = None

    # ---- Plotting commands ----

    def cmd(self, name, *args):
        """Runs the plotting command name with its words, as `.p cmd` does.

        numpy arrays (and for words that are matrices, lists) become
        matrices for the call; Matrix objects and matrix names go as they
        are. vurdex.OUT stands for a returned value: the call then returns
        those values. A command that returns values called without words
        returns them too (x0, x1, y0, y1 = frame.cmd("vxgspa"))."""
        session = self._vx_session
        session.flush()
        codes = session.codes(name)
        known = codes if isinstance(codes, tuple) else ()
        words, temporaries, outputs = [], [], []
        try:
            for k, arg in enumerate(args):
                code = known[k] if k < len(known) else None
                if arg is OUT:
                    variable = session.name("v")
                    outputs.append((variable, code))
                    words.append(variable)
                elif code in MATRIX_CODES:
                    words.append(self._matrix_word(arg, MATRIX_CODES[code], temporaries))
                elif isinstance(arg, numpy.ndarray):
                    # Commands that read their own words take float matrices.
                    kind = None if arg.dtype.kind == "f" else "double"
                    words.append(self._matrix_word(arg, kind, temporaries))
                else:
                    words.append(_scalar(arg))
            result = session.call(self._vx_target, "cmd", name, *words)
            if outputs:
                values = []
                for variable, code in outputs:
                    with guard:
                        text = session.tk.call("set", variable)
                        session.tk.call("unset", variable)
                    values.append(OUTPUT_CODES.get(code, _number)(text))
                return values[0] if len(values) == 1 else tuple(values)
            returned = [c for c in known if c in OUTPUT_CODES]
            if not args and returned:
                if len(returned) == 1 and OUTPUT_CODES[returned[0]] is str:
                    return str(result)
                values = [OUTPUT_CODES[c](w) for c, w in
                          zip(returned, session.tk.splitlist(result))]
                return values[0] if len(values) == 1 else tuple(values)
            return result
        finally:
            for m in temporaries:
                m.delete()

    def _matrix_word(self, arg, kind, temporaries):
        if isinstance(arg, (Matrix, str)):
            return str(arg)
        m = Matrix(self, arg, kind)
        temporaries.append(m)
        return m.name

    def matrix(self, data, type=None):
        """A Matrix of this widget's or stream's interpreter holding data."""
        return Matrix(self, data, type)

    # ---- The plotting layer ----

    def layer(self, command, *args, **options):
        """Runs vurdex::command on this widget or stream with the words args
        and the options (xlabel="t (s)" is -xlabel "t (s)"; a trailing _ is
        dropped, None leaves an option out). numpy arrays of more than
        LIST_LIMIT elements, and of two or three dimensions, become
        matrices for the call (the layer keeps what it needs), shorter
        ones lists; a tuple or list holding arrays a list of them; a Python function becomes a command
        the layer calls (-draw, -xformat), its numeric words as numbers."""
        return self._layer(command, args, options)

    def _layer(self, command, args, options, new_plot=False):
        session = self._vx_session
        session.flush()
        temporaries, registered = [], []
        key = (command, str(args[0]) if args else "")
        words = [self._vx_target]
        try:
            words += [self._layer_word(a, temporaries, registered, key + ("",)) for a in args]
            for option, value in options.items():
                if value is None:
                    continue
                option = option.rstrip("_")
                words += ["-" + option,
                          self._layer_word(value, temporaries, registered, key + (option,))]
            result = session.call("vurdex::" + command, *words)
        except BaseException:
            for _, name in registered:
                self._vx_unregister(name)
            raise
        finally:
            for m in temporaries:
                m.delete()
        # The layer holds the new commands now; those they replace (all of
        # them for a new plot) are let go.
        if self._vx_callbacks is None:
            self._vx_callbacks = {}
        if new_plot:
            self._forget_callbacks()
        for k, name in registered:
            old = self._vx_callbacks.pop(k, None)
            if old:
                self._vx_unregister(old)
            self._vx_callbacks[k] = name
        return result

    def _layer_word(self, value, temporaries, registered, key):
        if isinstance(value, Matrix):
            return value.name
        if isinstance(value, numpy.ndarray):
            # Options that take data take a matrix or a list; those that
            # take a few numbers (-levels, -bins, -xticks) a list only.
            if value.ndim <= 1 and value.size <= LIST_LIMIT:
                return tuple(numpy.asarray(value, dtype=float).ravel().tolist())
            m = Matrix(self, value)
            temporaries.append(m)
            return m.name
        if isinstance(value, (tuple, list)) and any(isinstance(v, numpy.ndarray) for v in value):
            return tuple(self._layer_word(v, temporaries, registered, key) for v in value)
        if callable(value):
            def call(*words):
                return value(*(_number(w) for w in words))
            name = self._vx_register(call)
            registered.append((key, name))
            return name
        return _scalar(value)

    def _forget_callbacks(self):
        for name in (self._vx_callbacks or {}).values():
            self._vx_unregister(name)
        self._vx_callbacks = {}

    def plot(self, **options):
        """vurdex::plot: starts a new plot (title=, xlabel=, ylabel=, style=, log=, ...)."""
        return self._layer("plot", (), options, new_plot=True)

    def series(self, name, x=None, y=None, **options):
        """vurdex::series: adds or changes the series name; series(name, y)
        takes 0, 1, 2, ... as x."""
        if y is None and x is not None:
            x, y = None, x
        return self.layer("series", name, x=x, y=y, **options)

    def histogram(self, name, data=None, **options):
        """vurdex::histogram: a histogram of the values data (bins=, density=, fill=, ...)."""
        return self.layer("histogram", name, data=data, **options)

    def colorbar(self, **options):
        """vurdex::colorbar (min=, max=, levels=, label=, side=)."""
        return self.layer("colorbar", **options)

    def colormap(self, name):
        """vurdex::colormap: colour map 1 from a named map (viridis, ...)."""
        return self.layer("colormap", name)

    def zoom(self, *ranges):
        """vurdex::zoom: shows xmin, xmax, ymin, ymax, or "reset"; returns the
        ranges shown."""
        return tuple(float(v) for v in self._vx_session.tk.splitlist(self.layer("zoom", *ranges)))

    def plotinfo(self):
        """vurdex::plotinfo as a dict: numbers as floats, lists as tuples,
        "ticks" as {axis: ((value, text), ...)}."""
        tk = self._vx_session.tk
        words = tk.splitlist(self.layer("plotinfo"))
        info = {}
        for key, value in zip(words[::2], words[1::2]):
            key = str(key)
            if key == "ticks":
                axes = tk.splitlist(value)
                info[key] = {str(axis): tuple(zip(map(_number, pairs[::2]), map(str, pairs[1::2])))
                             for axis, pairs in
                             ((a, tk.splitlist(p)) for a, p in zip(axes[::2], axes[1::2]))}
            else:
                info[key] = _value(tk, value, 2)
        return info


class Frame(_Plotting, tkinter.Widget):
    """The plotting widget (vxframe) in a tkinter program.

    Frame(master, **options) takes the widget's options (width=, height=,
    bg=, ...); it loads the package Vurdexter into master's interpreter."""

    def __init__(self, master=None, cnf={}, **kw):
        if master is None:
            master = tkinter._get_default_root("create a vurdex.Frame")
        self._vx_session = session_of(master)
        self._vx_session.require("Vurdexter")
        with guard:
            tkinter.Widget.__init__(self, master, "vxframe", cnf, kw)
        self._vx_target = self._w

    def _vx_register(self, function):
        return self.register(function)

    def _vx_unregister(self, name):
        self.deletecommand(name)

    def call(self, *words):
        """A sub-command of the widget: frame.call("save", "as", "pdf", "f.pdf")."""
        return self._vx_session.call(self._w, *map(_scalar, words))

    def save(self, file, device=None, size=None, tight=None):
        """Writes the plot to file on the device its extension names (.pdf,
        .svg, .png, .ps, .vxm) or device=; size="89x60mm", tight=True as
        for `save as`."""
        words = ["save", "as", device_for(file, device), os.fspath(file)]
        if size is not None:
            words += ["-size", size]
        if tight is not None:
            words += ["-tight", int(bool(tight))]
        self.call(*words)
        self.call("save", "close")

    def destroy(self):
        self._forget_callbacks()
        tkinter.Widget.destroy(self)


class Stream(_Plotting):
    """A batch stream (vxstream) writing straight into a file, without Tk
    and without a display.

    Stream(file, device=None, size=None, tight=None, dpi=None, master=None):
    the device from the file's extension unless given; dpi a png's
    resolution (an 89x60mm figure at 300 dpi is 1051 x 709); master a tkinter
    widget or interpreter whose interpreter the stream is made in (by
    default the program's tkinter.Tk, or without one an interpreter
    without Tk that all streams share). close() finishes the file; a with
    block closes it."""

    def __init__(self, file=None, device=None, size=None, tight=None, dpi=None, master=None):
        if master is None:
            # The interpreter of the program's Tk, when it has one: the
            # widget and the streams then share matrices.
            master = getattr(tkinter, "_default_root", None) or batch_root()
        root = master._root()
        self._vx_session = session_of(root)
        self._vx_session.require("Vurdexter::batch")
        self._vx_target = None
        name = self._vx_session.name("s")
        words = ["vxstream", name, "-device", device_for(file, device) if file else device]
        if file is not None:
            words += ["-file", os.fspath(file)]
        if size is not None:
            words += ["-size", size]
        if tight is not None:
            words += ["-tight", int(bool(tight))]
        if dpi is not None:
            words += ["-dpi", dpi]
        self._vx_session.call(*words)
        self._vx_target = name

    @property
    def name(self):
        return self._vx_target

    def _vx_register(self, function):
        return self._vx_session.root.register(function)

    def _vx_unregister(self, name):
        self._vx_session.root.deletecommand(name)

    def size(self):
        """The page in pixels, (width, height)."""
        return tuple(int(v) for v in self._vx_session.tk.splitlist(
            self._vx_session.call(self._vx_target, "size")))

    def cget(self, option):
        return self._vx_session.call(self._vx_target, "cget", "-" + option.lstrip("-"))

    def close(self):
        """Draws what the layer holds back and finishes the file."""
        if self._vx_target is None:
            return
        # The layer draws its plot now: its callbacks still reach the stream.
        try:
            self._vx_session.call(self._vx_target, "close")
        finally:
            self._vx_target = None
            self._forget_callbacks()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        # A stream whose command goes is finished too.
        try:
            if self._vx_target is not None and self._vx_session.in_thread():
                self._vx_session.tk.call("rename", self._vx_target, "")
        except Exception:
            pass


def plot(where, **options):
    """vurdex::plot on a Frame or Stream."""
    return where.plot(**options)


def series(where, name, x=None, y=None, **options):
    """vurdex::series on a Frame or Stream."""
    return where.series(name, x, y, **options)


def histogram(where, name, data=None, **options):
    """vurdex::histogram on a Frame or Stream."""
    return where.histogram(name, data, **options)


def zoom(where, *ranges):
    return where.zoom(*ranges)


def plotinfo(where):
    return where.plotinfo()
