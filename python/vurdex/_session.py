"""What the package keeps for one Tcl interpreter: the packages loaded into
it, the argument codes of the plotting commands, the names it hands out and
the matrices let go in another thread."""

import itertools
import os
import threading
import tkinter

from . import _config


class Error(tkinter.TclError):
    """A failure the library reports, with the library's message.

    A subclass of tkinter.TclError, so that code catching that goes on
    working."""


class _Guard:
    """Turns a tkinter.TclError raised inside it into an Error."""

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if isinstance(value, tkinter.TclError) and not isinstance(value, Error):
            raise Error(str(value)) from None
        return False


guard = _Guard()

# Matrix, stream and variable names are unique in the process: the library
# keeps one matrix table for every interpreter of the process.
_serial = itertools.count(1)

# Codes of the words that are matrices, and of those that return values.
MATRIX_CODES = {"F": "float", "I": "int", "I?": "int", "I-1": "int"}
OUTPUT_CODES = {"o%f": float, "io%f": float, "o%d": int, "o%c": str, "ot": str}

_batch_root = None


def batch_root():
    """The interpreter without Tk that batch streams share by default."""
    global _batch_root
    if _batch_root is None:
        _batch_root = tkinter.Tcl()
    return _batch_root


def session_of(where):
    """The session of the interpreter behind a widget, a tkinter.Tk or Tcl()."""
    root = where._root()
    session = root.__dict__.get("_vurdex_session")
    if session is None:
        session = Session(root)
        root._vurdex_session = session
    return session


class Session:
    def __init__(self, root):
        self.root = root
        self.tk = root.tk
        # Tcl runs its calls in the thread that made the interpreter; the
        # library's memory fill may only be called there.
        self.thread = threading.get_ident()
        self.released = []  # names of matrices let go in another thread
        self.memory_fill = True  # False: arrays go as bytes through vurdex::load -data
        self._fill = None
        self._codes = {}
        self._packages = set()

    def name(self, kind):
        return "::vurdex::py::%s%d" % (kind, next(_serial))

    def call(self, *words):
        with guard:
            return self.tk.call(*words)

    def require(self, package):
        """Loads Vurdexter or Vurdexter::batch into the interpreter."""
        if package in self._packages:
            return
        with guard:
            parent = _config.tcl_package_parent()
            if parent and "TCLLIBPATH" not in os.environ:
                path = self.tk.splitlist(self.tk.call("set", "::auto_path"))
                if parent not in path:
                    self.tk.call("set", "::auto_path", (parent,) + tuple(path))
            self.tk.call("package", "require", package, _config.VERSION)
            self.tk.call("namespace", "eval", "::vurdex::py", "")
        self._packages.add(package)

    def codes(self, command):
        """The argument codes of a plotting command's words as a tuple, "own"
        for a command that reads its words itself, None for one the table
        does not hold (the widget's colour-map commands)."""
        if command not in self._codes:
            try:
                text = self.tk.call("::vurdex::CommandWords", command)
            except tkinter.TclError:
                self._codes[command] = None
            else:
                text = str(text)
                self._codes[command] = "own" if text == "own" else tuple(self.tk.splitlist(text))
        return self._codes[command]

    def in_thread(self):
        return threading.get_ident() == self.thread

    def release(self, name):
        """Deletes a matrix now, or at the next call when in another thread."""
        if not self.in_thread():
            self.released.append(name)
            return
        try:
            self.tk.call(name, "delete")
        except tkinter.TclError:
            pass  # deleted by a script, or the interpreter is gone

    def flush(self):
        while self.released and self.in_thread():
            self.release(self.released.pop())

    def fill_function(self):
        """The library's Vurdex_MatrixFromMemory, or None when it can't be
        reached (through ctypes, from the library the interpreter loaded)."""
        if self._fill is None:
            self._fill = False
            try:
                import ctypes

                loaded = self.tk.splitlist(self.tk.call("info", "loaded"))
                paths = [str(self.tk.splitlist(entry)[0]) for entry in loaded
                         if str(self.tk.splitlist(entry)[1]) in ("Vurdexter", "Vurdexterbatch")]
                for path in paths:
                    try:
                        # The library is loaded already: this is its handle.
                        # PyDLL keeps the interpreter lock during the call.
                        function = ctypes.PyDLL(path).Vurdex_MatrixFromMemory
                    except (OSError, AttributeError):
                        continue
                    sizes = ctypes.POINTER(ctypes.c_longlong)
                    function.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p,
                                         ctypes.c_char_p, ctypes.c_int, sizes, sizes,
                                         ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
                    function.restype = ctypes.c_int
                    self._fill = function
                    break
            except (ImportError, tkinter.TclError):
                pass
        return self._fill or None
