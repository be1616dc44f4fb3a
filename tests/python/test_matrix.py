"""numpy arrays into matrices and back, without a display: every element
type, layout and rank, through both ways in (the library reading the array
in place, and the bytes of a .npy file through vurdex::load -data), the
conversions and their errors, a 10-million-element transfer, and the
lifetimes of the matrices made."""

import threading
import tkinter
import unittest

import numpy

import vurdex

# Element type -> the matrix type vurdex::load chooses and its numpy type.
CHOICES = {
    "float32": ("float", numpy.float32), "float64": ("double", numpy.float64),
    "int8": ("int", numpy.int32), "uint8": ("int", numpy.int32), "int16": ("int", numpy.int32),
    "uint16": ("int", numpy.int32), "int32": ("int", numpy.int32),
    "uint32": ("double", numpy.float64), "int64": ("double", numpy.float64),
    "uint64": ("double", numpy.float64), "bool": ("int", numpy.int32),
}


def edge_values(dtype):
    """The values of a type worth checking: its ends, zero, signs, and for
    floats NaN, the infinities, -0 and the smallest subnormal."""
    dtype = numpy.dtype(dtype)
    if dtype == numpy.bool_:
        return numpy.array([True, False, True, True, False, False])
    if dtype.kind == "f":
        info = numpy.finfo(dtype)
        return numpy.array([0.0, -0.0, 1.0, -1.5, info.max, info.min, info.tiny,
                            info.smallest_subnormal, numpy.inf, -numpy.inf, numpy.nan,
                            numpy.pi, 1e-7, 123456.789], dtype)
    info = numpy.iinfo(dtype)
    return numpy.array([0, 1, info.max, info.min, info.max - 1, info.min + 1, 7, 100], dtype)


def same(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and numpy.array_equal(a, b, equal_nan=True)


class MatrixTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tkinter.Tcl()
        cls.stream = vurdex.Stream(device="null", master=cls.root)
        cls.session = cls.stream._vx_session

    @classmethod
    def tearDownClass(cls):
        cls.stream.close()

    def setUp(self):
        self.session.memory_fill = True

    def paths(self):
        """Runs the body once for each way in."""
        for memory in (True, False):
            self.session.memory_fill = memory
            yield "memory" if memory else "bytes"

    def left(self):
        return self.root.tk.splitlist(self.root.tk.call("info", "commands", "::vurdex::py::m*"))

    def test_every_type_element_by_element(self):
        for path in self.paths():
            for name, (matrix_type, dtype) in CHOICES.items():
                with self.subTest(path=path, type=name):
                    values = edge_values(name)
                    m = self.stream.matrix(values)
                    self.assertEqual(m.type, matrix_type)
                    self.assertTrue(same(m.numpy(), values.astype(dtype)), (m.numpy(), values))
                    # The library's own reading of the elements, one by one.
                    text = self.root.tk.call(m.name, "*")
                    shown = numpy.array([float(v) for v in self.root.tk.splitlist(text)])
                    self.assertTrue(same(shown.astype(dtype), values.astype(dtype)), text)
                    m.delete()
        self.assertEqual(self.left(), ())

    def test_layouts_and_ranks(self):
        base = numpy.arange(2 * 3 * 4 * 5, dtype=numpy.float64).reshape(6, 4, 5) * 0.5 - 7
        cases = {
            "1-D": base.ravel(),
            "1-D, every third": base.ravel()[::3],
            "1-D, reversed": base.ravel()[::-1],
            "2-D": base.reshape(24, 5),
            "2-D, Fortran order": numpy.asfortranarray(base.reshape(24, 5)),
            "2-D, transposed": base.reshape(24, 5).T,
            "2-D, a column": base.reshape(24, 5)[:, 2],
            "2-D, every second row and column": base.reshape(24, 5)[::2, ::2],
            "3-D": base,
            "3-D, Fortran order": numpy.asfortranarray(base),
            "3-D, sliced": base[1:5, ::2, 1:],
            "big-endian": base.astype(">f8"),
            "big-endian int16, strided": (base * 4).astype(">i2")[::2],
            "float32 from a slice": base.astype(numpy.float32)[:, 1, :],
            "0-D": numpy.float64(2.5),
            "a list": [1.5, 2.5, -3.0],
            "nested lists": [[1, 2, 3], [4, 5, 6]],
        }
        for path in self.paths():
            for case, data in cases.items():
                with self.subTest(path=path, case=case):
                    a = numpy.asarray(data)
                    want = (a.reshape(1) if a.ndim == 0 else a)
                    want = want.astype(CHOICES[want.dtype.newbyteorder("=").name][1])
                    m = self.stream.matrix(data)
                    self.assertEqual(m.shape, want.shape)
                    self.assertEqual(tuple(int(v) for v in self.root.tk.splitlist(
                        self.root.tk.call(m.name, "info"))), want.shape)
                    self.assertTrue(same(m.numpy(), want))
                    m.delete()

    def test_chosen_matrix_type(self):
        cases = [
            # data, type, expected elements
            (numpy.array([1.9, -1.9, 2.0, 1e9]), "int", numpy.array([1, -1, 2, 1000000000], numpy.int32)),
            (numpy.array([0.1, 1e300, -1e300]), "float",
             numpy.array([0.1, numpy.inf, -numpy.inf], numpy.float32)),
            (numpy.array([1, 2, 3], numpy.int8), "double", numpy.array([1.0, 2.0, 3.0])),
            (numpy.array([2 ** 53 + 1], numpy.int64), "double", numpy.array([2.0 ** 53])),
            (numpy.array([True, False]), "float", numpy.array([1, 0], numpy.float32)),
        ]
        for path in self.paths():
            for data, matrix_type, want in cases:
                with self.subTest(path=path, data=data, type=matrix_type):
                    m = self.stream.matrix(data, matrix_type)
                    self.assertEqual(m.type, matrix_type)
                    self.assertTrue(same(m.numpy(), want), m.numpy())
                    m.delete()

    def test_refused_arrays_name_the_fault(self):
        cases = [
            # data, type, message (the same on both ways in)
            (numpy.array([1.0, numpy.nan]), "int",
             "vurdex::load: -data: value 1 can't be held by an int matrix"),
            (numpy.array([0, 0, 3e9]), "int",
             "vurdex::load: -data: value 2 is beyond the range of an int matrix"),
            (numpy.array([5, 2 ** 40], numpy.int64), "int",
             "vurdex::load: -data: value 1 is beyond the range of an int matrix"),
            (numpy.zeros(0), None, "vurdex::load: -data holds no data"),
            (numpy.zeros((2, 0)), None, "vurdex::load: -data holds no data"),
            (numpy.zeros((2, 2, 2, 2)), None,
             "vurdex::load: -data holds an array of 4 dimensions, a matrix has at most 3"),
            (numpy.zeros(3), "complex",
             'bad matrix type "complex": must be float, double, or int'),
        ]
        for path in self.paths():
            for data, matrix_type, message in cases:
                with self.subTest(path=path, message=message):
                    with self.assertRaises(vurdex.Error) as caught:
                        self.stream.matrix(data, matrix_type)
                    self.assertEqual(str(caught.exception), message)
                    self.assertIsInstance(caught.exception, tkinter.TclError)
        for data in (numpy.array(["a", "b"]), numpy.array([1 + 2j]), numpy.array([None])):
            with self.subTest(data=data), self.assertRaises(TypeError):
                self.stream.matrix(data)
        self.assertEqual(self.left(), ())

    def test_ten_million_elements(self):
        x = numpy.random.default_rng(29).standard_normal(10_000_000)
        for path in self.paths():
            with self.subTest(path=path):
                for data, dtype in ((x, numpy.float64), (x.astype(numpy.float32), numpy.float32),
                                    ((x * 1e6).astype(numpy.int32), numpy.int32)):
                    m = self.stream.matrix(data)
                    self.assertEqual(str(self.root.tk.call(m.name, "info")), "10000000")
                    back = m.numpy()
                    self.assertTrue(same(back, data.astype(dtype)))
                    # The library's own view: its largest element.
                    shown = float(self.root.tk.call(m.name, "max"))
                    self.assertAlmostEqual(shown / float(data.max()), 1.0, places=5)
                    m.delete()

    def test_lifetimes(self):
        m = self.stream.matrix([1, 2, 3])
        name = m.name
        self.assertIn(name, self.left())
        del m
        self.assertNotIn(name, self.left())
        # One let go in another thread is deleted by the next call here.
        m = self.stream.matrix([1, 2, 3])
        name = m.name
        worker = threading.Thread(target=m.delete)
        worker.start()
        worker.join()
        self.assertIn(name, self.left())
        self.stream.cmd("vxgver")
        self.assertNotIn(name, self.left())
        # A with block deletes at its end; a deleted matrix is no name.
        with self.stream.matrix([4.0]) as m:
            self.assertEqual(float(self.root.tk.call(m.name, 0)), 4.0)
        with self.assertRaises(vurdex.Error):
            str(m)
        m.delete()
        # A matrix deleted by a script leaves its object harmless.
        m = self.stream.matrix([1.0])
        self.root.tk.call(m.name, "delete")
        m.delete()
        # Calls with arrays leave no matrix behind, failed or not.
        x = numpy.linspace(0, 1, 50)
        self.stream.cmd("vxenv", 0, 1, 0, 1, 0, 0)
        for _ in range(20):
            self.stream.cmd("vxline", 50, x, x ** 2)
            with self.assertRaises(vurdex.Error):
                self.stream.cmd("vxline", 60, x, x)
        self.assertEqual(self.left(), ())


if __name__ == "__main__":
    unittest.main()
