"""numpy arrays as the library's matrices."""

import ctypes

import numpy

from ._session import Error, guard, session_of

# numpy's kind and size -> the element type names of vurdex::load.
_TYPE_NAMES = {
    ("i", 1): "int8", ("u", 1): "uint8", ("i", 2): "int16", ("u", 2): "uint16",
    ("i", 4): "int32", ("u", 4): "uint32", ("i", 8): "int64", ("u", 8): "uint64",
    ("f", 4): "float32", ("f", 8): "float64",
}

# The matrix type vurdex::load chooses for each element type: the one that
# holds every value exactly, or for 64-bit integers the nearest.
_MATRIX_TYPES = {
    "float32": "float", "float64": "double", "uint32": "double", "int64": "double",
    "uint64": "double", "int8": "int", "uint8": "int", "int16": "int", "uint16": "int",
    "int32": "int",
}

_DTYPES = {"float": numpy.float32, "double": numpy.float64, "int": numpy.int32}


def as_array(data):
    """data as a numpy array of 1 to 3 dimensions of a type vurdex::load
    reads, in the host's byte order; no copy where none is needed."""
    a = numpy.asarray(data)
    if a.dtype == numpy.bool_:
        a = a.view(numpy.uint8)
    if a.dtype.kind == "f" and a.itemsize not in (4, 8):
        a = a.astype(numpy.float64)  # float16, long double
    if (a.dtype.kind, a.itemsize) not in _TYPE_NAMES:
        raise TypeError("a matrix holds numbers, not %s" % a.dtype)
    if a.ndim == 0:
        a = a.reshape(1)
    if not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    if any(s < 0 for s in a.strides):
        a = numpy.ascontiguousarray(a)
    return a


def _npy_bytes(a):
    """The array as the bytes of a .npy file: a header and the elements in
    C order, or in Fortran order when the array is laid out so."""
    fortran = a.flags.f_contiguous and not a.flags.c_contiguous
    if not fortran:
        a = numpy.ascontiguousarray(a)
    header = "{'descr': %r, 'fortran_order': %s, 'shape': %r, }" % (
        a.dtype.str, fortran, tuple(a.shape))
    # Magic, version 1.0, header length; the header padded to 64 bytes.
    total = 10 + len(header) + 1
    header += " " * (-total % 64) + "\n"
    prefix = b"\x93NUMPY\x01\x00" + len(header).to_bytes(2, "little") + header.encode("latin1")
    elements = (a.T if fortran else a).reshape(-1).view(numpy.uint8)
    return b"".join((prefix, elements.data))


def fill(session, name, data, matrix_type=None):
    """Makes the persistent matrix name from data (anything numpy.asarray
    takes) as matrix_type ("float", "double", "int"), or in the type
    vurdex::load chooses for its elements; returns the matrix's shape and type.

    In the interpreter's thread the library reads the array in place
    (one copy); elsewhere the array goes as the bytes of a .npy file through
    vurdex::load -data."""
    a = as_array(data)
    type_name = _TYPE_NAMES[(a.dtype.kind, a.itemsize)]
    chosen = matrix_type or _MATRIX_TYPES[type_name]
    function = session.fill_function() if session.memory_fill and session.in_thread() else None
    if function and a.ndim <= 3:
        sizes = ctypes.c_longlong * a.ndim
        message = ctypes.create_string_buffer(1024)
        status = function(session.tk.interpaddr(), name.encode(), type_name.encode(),
                          (matrix_type or "").encode(), a.ndim, sizes(*a.shape),
                          sizes(*a.strides), a.ctypes.data, message, len(message))
        if status != 0:
            raise Error(message.value.decode("utf-8", "replace"))
    else:
        words = ["vurdex::load", "-data", _npy_bytes(a), "-format", "npy", "-matrix", name,
                 "-persist"]
        if matrix_type:
            words += ["-as", matrix_type]
        session.call(*words)
    return tuple(a.shape), chosen


class Matrix:
    """A matrix of the library holding a copy of an array.

    Matrix(where, data, type=None): where is a vurdex.Frame, a vurdex.Stream
    or any tkinter widget of the interpreter; data anything numpy.asarray
    takes (1 to 3 dimensions); type "float", "double" or "int" (default: the
    type that holds the elements exactly). The matrix is deleted with this
    object, or by delete(). str() of it is its name, so it goes wherever a
    matrix name does: frame.cmd("vxline", n, m, y), a -draw script."""

    def __init__(self, where, data, type=None):
        session = where._vx_session if hasattr(where, "_vx_session") else session_of(where)
        self._session = session
        self._name = None
        session.flush()
        name = session.name("m")
        self.shape, self.type = fill(session, name, data, type)
        self._name = name

    @property
    def name(self):
        if self._name is None:
            raise Error("the matrix has been deleted")
        return self._name

    def __str__(self):
        return self.name

    def __repr__(self):
        return "<vurdex.Matrix %s %s %s>" % (self._name, self.type, "x".join(map(str, self.shape)))

    def __len__(self):
        return self.shape[0]

    def numpy(self):
        """The elements as a new numpy array of the matrix's shape and type."""
        with guard:
            data = self._session.tk.call("vurdex::bytes", self.name)
        return numpy.frombuffer(data, dtype=_DTYPES[self.type]).reshape(self.shape).copy()

    def delete(self):
        """Deletes the matrix now (again: nothing)."""
        name, self._name = self._name, None
        if name is not None:
            self._session.release(name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.delete()
        return False

    def __del__(self):
        try:
            self.delete()
        except Exception:
            pass  # at interpreter shutdown
