"""The widget in a tkinter program under Xvfb: plots of numpy arrays of
every kind through the plotting layer and the plotting commands, the same
figure as from Tcl lists and matrices, saved to every file device and read
back; errors as exceptions with the library's message while the main loop
goes on; callbacks and matrices that do not pile up."""

import os
import tkinter
import unittest

import numpy

import support
import vurdex

SIZE = "89x60mm"
POINTS = (252.28, 170.08)


def tcl_list(values):
    """Numbers as the Tcl list a Tcl script would give."""
    return " ".join(repr(float(v)) for v in numpy.asarray(values).ravel())


class FrameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tkinter.Tk()
        cls.dir = support.scratch()
        rng = numpy.random.default_rng(7)
        t = numpy.linspace(0, 120, 2401)   # beyond the layer's list limit: a matrix
        cls.t64 = t
        cls.u64 = 40 * numpy.exp(-t / 35) * numpy.cos(2 * numpy.pi * t / 12) + rng.normal(0, .4, t.size)
        cls.t32 = t.astype(numpy.float32)[::40]
        cls.u32 = (30 * numpy.exp(-t / 35)).astype(numpy.float32)[::40]
        cls.tint = numpy.arange(0, 121, 10)                       # int64
        cls.uint = (numpy.arange(13) * 3 - 20).astype(numpy.int32)
        table = numpy.column_stack([t, -25 + t / 6, t * 0])       # a column of a 2-D array
        cls.tcol, cls.ucol = table[::2, 0], table[::2, 1]     # 1201 rows of a column

    @classmethod
    def tearDownClass(cls):
        cls.root.destroy()

    def frame(self, width=600, height=400):
        frame = vurdex.Frame(self.root, width=width, height=height)
        frame.pack()
        self.root.update()
        self.addCleanup(frame.destroy)
        return frame

    def path(self, name):
        return os.path.join(self.dir, name)

    def left(self):
        return self.root.tk.splitlist(self.root.tk.call("info", "commands", "::vurdex::py::*"))

    # ---- The plotting layer ----

    def layer_figure(self, frame, series):
        frame.plot(title="Damped oscillation", xlabel="t (ms)", ylabel="U (mV)", style="paper")
        for name, x, y, options in series:
            frame.series(name, x, y, **options)

    def test_layer_from_arrays_draws_what_lists_draw(self):
        options = [{"label": "float64"}, {"label": "float32", "symbol": "circle", "color": "#d55e00"},
                   {"label": "int", "line": "dashed", "color": "#009e73"},
                   {"label": "slice", "symbol": "square", "color": "#cc79a7"}]
        data = [(self.t64, self.u64), (self.t32, self.u32), (self.tint, self.uint),
                (self.tcol, self.ucol)]
        names = ["f64", "f32", "int", "slice"]
        arrays = self.frame()
        self.layer_figure(arrays, [(n, x, y, o) for n, (x, y), o in zip(names, data, options)])
        lists = self.frame()
        lists.plot(title="Damped oscillation", xlabel="t (ms)", ylabel="U (mV)", style="paper")
        for n, (x, y), o in zip(names, data, options):
            words = [w for k, v in o.items() for w in ("-" + k, v)]
            self.root.tk.call("vurdex::series", lists, n, "-x", tcl_list(x), "-y", tcl_list(y),
                              *words)
        info = arrays.plotinfo()
        self.assertEqual(info["series"], tuple(names))
        self.assertTrue(info["xrange"][0] <= 0 and 120 <= info["xrange"][1], info["xrange"])
        lows = min(float(y.min()) for _, y in data)
        highs = max(float(y.max()) for _, y in data)
        self.assertTrue(info["yrange"][0] <= lows < info["yrange"][0] + 10, info["yrange"])
        self.assertTrue(info["yrange"][1] - 10 < highs <= info["yrange"][1], info["yrange"])
        self.assertEqual(info, lists.plotinfo())
        # The same files, byte for byte, and good ones.
        for device in ("pdf", "png", "svg"):
            with self.subTest(device=device):
                a, b = self.path("arrays." + device), self.path("lists." + device)
                arrays.save(a, size=SIZE)
                lists.save(b, size=SIZE)
                self.assertEqual(support.contents(a), support.contents(b))
        pages, size = support.pdf_info(self.path("arrays.pdf"))
        self.assertEqual(pages, 1)
        self.assertAlmostEqual(size[0], POINTS[0], places=1)
        self.assertAlmostEqual(size[1], POINTS[1], places=1)
        text = support.pdf_text(self.path("arrays.pdf"))
        for words in ("Damped oscillation", "t (ms)", "U (mV)", "float32", "slice", "120"):
            self.assertIn(words, text)
        self.assertEqual(support.gs_errors(self.path("arrays.pdf")), "")
        pixels = support.png_pixels(self.path("arrays.png"))
        for colour in ("#d55e00", "#009e73", "#cc79a7", "#0072b2"):
            self.assertGreater(support.colour_count(pixels, colour), 8, colour)
        self.assertEqual(self.left(), ())

    def test_zoom_and_redraw(self):
        frame = self.frame()
        self.layer_figure(frame, [("u", self.t64, self.u64, {})])
        full = frame.zoom()
        self.assertEqual(frame.zoom(20, 40, -10, 10), (20.0, 40.0, -10.0, 10.0))
        info = frame.plotinfo()
        self.assertEqual(info["xrange"], (20.0, 40.0))
        self.assertEqual([v for v, _ in info["ticks"]["x"]][:1], [20.0])
        self.assertEqual(frame.zoom("reset"), full)
        self.assertTrue(full[0] <= 0 and 120 <= full[1], full)

    def test_error_bars_histogram_and_time_axis(self):
        frame = self.frame()
        frame.plot(xlabel="t", ylabel="n", style="paper")
        below, above = numpy.full(13, 1.0), numpy.linspace(1, 4, 13)
        frame.series("e", self.tint, self.uint, yerr=(below, above), symbol="circle")
        # The range holds the bars: -20 - 1 to 16 + 4, and then 16 + 12.
        low, high = frame.plotinfo()["yrange"]
        self.assertTrue(low <= -21 and 20 <= high < 28, (low, high))
        frame.series("e", self.tint, self.uint, yerr=(below, above * 3))
        low, high = frame.plotinfo()["yrange"]
        self.assertTrue(low <= -21 and 28 <= high, (low, high))
        frame.plot(xlabel="τ (s)", ylabel="density", style="paper")
        decay = numpy.random.default_rng(3).exponential(2.0, 20000)
        frame.histogram("h", decay, bins=40, density=True, fill="#9ecae1")
        self.assertEqual(frame.plotinfo()["series"], ("h",))
        day = 1.7e9 + numpy.arange(0, 86400, 60.0)
        frame.plot(xtime=True, timezone="UTC", ylabel="T (°C)")
        frame.series("T", day, 20 + 3 * numpy.sin(day / 86400 * 2 * numpy.pi))
        labels = [text for _, text in frame.plotinfo()["ticks"]["x"]]
        self.assertIn("12:00", labels)
        self.assertEqual(self.left(), ())

    # ---- Plotting commands ----

    def test_commands_take_arrays_of_any_type(self):
        frame = self.frame()
        x = numpy.arange(10)                                  # int64 where floats are read
        y = (x.astype(numpy.float32) ** 2)[::-1]              # reversed float32
        frame.cmd("vxenv", 0, 9, 0, 81, 0, 0)
        frame.cmd("vxline", 10, x, y)
        frame.cmd("vxpoin", 10, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9], y, 9)   # a list as a matrix
        frame.cmd("vxstyl", 1, numpy.array([1500.0]), numpy.array([1500]))  # ints where ints are
        frame.cmd("vxline", numpy.int64(5), x, y)                        # a numpy count
        tk = self.root.tk
        x0, x1, y0, y1 = frame.cmd("vxgspa")
        self.assertEqual((x0, x1, y0, y1),
                         tuple(float(v) for v in tk.splitlist(tk.call(frame, "cmd", "vxgspa"))))
        self.assertLess(x0, x1)
        self.assertEqual(frame.cmd("vxgver"), vurdex.__version__)
        frame.cmd("vxscol0", 1, "#336699")
        tk.call(frame, "cmd", "vxgcol0", 1, "r", "g", "b")
        self.assertEqual(frame.cmd("vxgcol0", 1, vurdex.OUT, vurdex.OUT, vurdex.OUT),
                         (0x33, 0x66, 0x99))
        self.assertEqual([int(tk.call("set", v)) for v in "rgb"], [0x33, 0x66, 0x99])
        self.assertEqual(self.left(), ())

    def test_contours_and_shades_from_grids(self):
        # A field over x in -3..3, y in -2..2, indexed z[y, x] as numpy has it;
        # the library's grids are indexed [x][y]: z.T.
        xg = numpy.linspace(-3, 3, 61)
        yg = numpy.linspace(-2, 2, 41)
        X, Y = numpy.meshgrid(xg, yg)
        z = numpy.exp(-((X - 1) ** 2 + Y ** 2)) - 0.8 * numpy.exp(-((X + 1.2) ** 2 + (Y - .4) ** 2))
        levels = numpy.linspace(-0.7, 0.9, 9)
        shades = numpy.linspace(z.min(), z.max(), 8)
        figures = {}
        for kind in ("arrays", "tcl"):
            frame = self.frame()
            frame.cmd("vxenv", -3, 3, -2, 2, 1, 0)
            if kind == "arrays":
                frame.cmd("vxshades", z.T, -3, 3, -2, 2, shades, 1, 0, 1, 1)
                frame.cmd("vxcont", z.T, levels, "vxtr1", xg, yg)
            else:
                rows = " ".join("{%s}" % tcl_list(row) for row in z.T)
                tk = self.root.tk
                tk.call("matrix", "-persist", "zt", "f", 61, 41, "=", rows)
                for name, values in (("lv", levels), ("sh", shades), ("xm", xg), ("ym", yg)):
                    tk.call("matrix", "-persist", name, "f", len(values), "=", tcl_list(values))
                tk.call(frame, "cmd", "vxshades", "zt", -3, 3, -2, 2, "sh", 1, 0, 1, 1)
                tk.call(frame, "cmd", "vxcont", "zt", "lv", "vxtr1", "xm", "ym")
                for name in ("zt", "lv", "sh", "xm", "ym"):
                    tk.call(name, "delete")
            figures[kind] = self.path("contour-%s.pdf" % kind)
            frame.save(figures[kind], size=SIZE)
        self.assertEqual(support.contents(figures["arrays"]), support.contents(figures["tcl"]))
        self.assertEqual(support.gs_errors(figures["arrays"]), "")
        # Drawn again from the layer's -draw callback, the grid as float32 in Fortran order.
        frame = self.frame()
        calls = []
        zf = numpy.asfortranarray(z.T, dtype=numpy.float32)

        def draw():
            calls.append(1)
            frame.cmd("vxshades", zf, -3, 3, -2, 2, shades, 1, 0, 1, 1)

        frame.plot(xrange=(-3, 3), yrange=(-2, 2), draw=draw, style="paper")
        frame.zoom(-1, 1, -1, 1)
        self.assertEqual(len(calls), 2)
        frame.save(self.path("shades.png"), size=SIZE)
        pixels = support.png_pixels(self.path("shades.png"))
        self.assertGreater(len(numpy.unique(pixels.reshape(-1, pixels.shape[2]), axis=0)), 8)
        self.assertEqual(self.left(), ())

    # ---- Files ----

    def test_save_to_every_file_device(self):
        frame = self.frame()
        self.layer_figure(frame, [("u", self.t64, self.u64, {"label": "U"})])
        png = self.path("render.png")
        checks = {
            "fig.pdf": lambda f: self.assertEqual(support.gs_errors(f), "") or
            self.assertEqual(support.pdf_info(f)[0], 1),
            "fig.ps": lambda f: self.assertEqual(support.gs_errors(f), ""),
            "fig.eps": lambda f: self.assertEqual(open(f, "rb").read(4), b"%!PS"),
            "fig.svg": lambda f: self.assertTrue(
                support.svg_check(f, png).tag.endswith("svg") and os.path.getsize(png) > 0),
            "fig.png": lambda f: self.assertEqual(support.png_pixels(f).shape[:2], (236, 350)),
            "fig.vxm": lambda f: self.assertIn(": ok, 1 page", support.run(
                os.path.join(os.environ["VX_TEST_BINARY_DIR"], "tools", "vxmread"), "check", f)),
        }
        for name, check in checks.items():
            with self.subTest(file=name):
                frame.save(self.path(name), size=SIZE)
                check(self.path(name))
        frame.save(self.path("fig.out"), device="ps")
        self.assertEqual(support.gs_errors(self.path("fig.out")), "")
        with self.assertRaisesRegex(ValueError, "no device for the file"):
            frame.save(self.path("fig.jpeg"))

    # ---- Errors ----

    def test_errors_carry_the_library_message(self):
        frame = self.frame()
        frame.cmd("vxenv", 0, 1, 0, 1, 0, 0)
        three = numpy.zeros(3)
        ints = frame.matrix([1, 2, 3], "int")
        cases = [
            (lambda: frame.cmd("vxline", 5, three, three),
             'vxline: n = 5 needs 5 elements of matrix "::vurdex::py::m'),
            (lambda: frame.cmd("vxline", 3, three),
             'wrong # args: should be "vxline n x y"'),
            (lambda: frame.cmd("vxfoo"), 'bad option "vxfoo" to "cmd": must be one of '),
            (lambda: frame.cmd("vxline", 3, ints, ints),
             'vxline: matrix "%s" holds int values, a float matrix is needed' % ints),
            (lambda: frame.cmd("vxstyl", 1, [1e12], [1]),
             "vurdex::load: -data: value 0 is beyond the range of an int matrix"),
            (lambda: frame.series("s", [1, 2], ["a", "b"]), "vurdex::series: "),
            (lambda: frame.plot(legend="middle"), "vurdex::plot: "),
            (lambda: frame.layer("nosuch"), 'invalid command name "vurdex::nosuch"'),
            (lambda: vurdex.nosuch(frame, "a", z=three), 'invalid command name "vurdex::nosuch"'),
            (lambda: frame.call("nosuch"), 'bad option "nosuch"'),
            (lambda: vurdex.Frame(self.root, width="wide"), 'bad screen distance "wide"'),
        ]
        for call, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(vurdex.Error) as caught:
                    call()
                self.assertTrue(str(caught.exception).startswith(message), str(caught.exception))
        ints.delete()
        self.assertEqual(self.left(), ())

    def test_the_main_loop_goes_on_after_an_error(self):
        frame = self.frame()
        reported, drawn = [], []
        self.root.report_callback_exception = lambda kind, value, tb: reported.append(value)
        self.addCleanup(lambda: self.root.__dict__.pop("report_callback_exception", None))

        def wrong():
            frame.cmd("vxline", 50, numpy.zeros(3), numpy.zeros(3))

        def right():
            self.layer_figure(frame, [("u", self.t64, self.u64, {})])
            drawn.append(frame.plotinfo()["series"])
            self.root.after(10, self.root.quit)

        button = tkinter.Button(self.root, text="draw", command=wrong)
        button.pack()
        self.addCleanup(button.destroy)
        self.root.after(10, button.invoke)
        self.root.after(20, wrong)
        self.root.after(60, right)
        self.root.after(5000, self.root.quit)  # a guard: never hang the suite
        self.root.mainloop()
        self.assertEqual(len(reported), 2)
        for value in reported:
            self.assertIsInstance(value, vurdex.Error)
            self.assertIn("vxline: n = 50 needs 50 elements", str(value))
        self.assertEqual(drawn, [("u",)])

    # ---- Lifetimes ----

    def test_callbacks_and_matrices_do_not_pile_up(self):
        frame = self.frame()
        commands = lambda: len(self.root.tk.splitlist(self.root.tk.call("info", "commands")))
        x = numpy.linspace(0, 1, 100)
        frame.plot(draw=lambda: None, xformat=lambda v: "%.0f %%" % (100 * v))
        frame.series("a", x, x)
        before = commands()
        for _ in range(10):
            frame.plot(draw=lambda: None, xformat=lambda v: "%.0f %%" % (100 * v))
            frame.series("a", x, x * x)
            frame.cmd("vxline", 100, x, x)
        self.assertEqual(commands(), before)
        self.assertIn("40 %", [text for _, text in frame.plotinfo()["ticks"]["x"]])
        # A failed plot keeps the plot it would have replaced, and its commands.
        with self.assertRaises(vurdex.Error):
            frame.plot(draw=lambda: None, legend="middle")
        self.assertEqual(commands(), before)
        frame.zoom("reset")
        self.assertEqual(self.left(), ())
        frame.destroy()
        self.assertLess(commands(), before)


if __name__ == "__main__":
    unittest.main()
