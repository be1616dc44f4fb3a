"""Figures from Python without a display: batch streams in an interpreter
without Tk, with the plotting layer and the plotting commands, read back as
PDF, PNG and SVG; their errors."""

import os
import tkinter
import unittest

import numpy

import support
import vurdex


class BatchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        assert not os.environ.get("DISPLAY"), "these tests run without a display"
        cls.dir = support.scratch()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_layer_figure_to_pdf(self):
        t = numpy.linspace(0, 120, 241)
        u = 40 * numpy.exp(-t / 35) * numpy.cos(2 * numpy.pi * t / 12)
        file = self.path("batch.pdf")
        with vurdex.Stream(file, size="89x60mm") as fig:
            self.assertEqual(fig.cget("device"), "pdf")
            vurdex.plot(fig, title="Damped oscillation", xlabel="t (ms)", ylabel="U (mV)",
                        style="paper", grid=True)
            vurdex.series(fig, "u", t, u, label="U(t)")
            fig.series("envelope", t, (40 * numpy.exp(-t / 35)).astype(numpy.float32),
                       line="dashed", color="firebrick", label="envelope")
            self.assertEqual(fig.plotinfo()["series"], ("u", "envelope"))
        self.assertIsNone(fig.name)
        pages, size = support.pdf_info(file)
        self.assertEqual(pages, 1)
        self.assertAlmostEqual(size[0], 252.28, places=1)
        text = support.pdf_text(file)
        for words in ("Damped oscillation", "t (ms)", "U (mV)", "envelope"):
            self.assertIn(words, text)
        self.assertEqual(support.gs_errors(file), "")

    def test_png_at_the_resolution_asked_for(self):
        file = self.path("dpi.png")
        with vurdex.Stream(file, size="89x60mm", dpi=300) as fig:
            self.assertEqual(fig.size(), (1051, 709))
            fig.plot(xlabel="x", ylabel="y", style="paper")
            fig.series("a", numpy.arange(5.0), numpy.arange(5.0) ** 2)
        with open(file, "rb") as f:
            header = f.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(int.from_bytes(header[16:20], "big"), 1051)
        self.assertEqual(int.from_bytes(header[20:24], "big"), 709)

    def test_draw_callback_runs_when_the_stream_draws(self):
        # The layer draws a batch stream's plot when it closes: the callback
        # then still reaches the stream.
        x = numpy.linspace(0, 2, 41)
        y = numpy.linspace(0, 1, 21)
        z = numpy.add.outer(x * 10, y * 5)                  # indexed [x][y]
        levels = numpy.linspace(0, 25, 6)
        calls = []
        file = self.path("shades.png")
        with vurdex.Stream(file) as fig:
            def fill():
                calls.append(fig.cmd("vxgdev"))
                fig.cmd("vxshades", z, 0, 2, 0, 1, levels, 1, 0, 1, 1)

            fig.plot(xrange=(0, 2), yrange=(0, 1), style="paper", draw=fill)
            self.assertEqual(calls, [])
        self.assertEqual(calls, ["png"])
        pixels = support.png_pixels(file)
        # The five bands fill the frame, each in a colour of its own.
        _, counts = numpy.unique(pixels.reshape(-1, pixels.shape[2]), axis=0, return_counts=True)
        self.assertGreaterEqual(int((counts > 10000).sum()), 6)  # the page and five bands

    def test_pages_and_devices(self):
        x = numpy.arange(50)
        for name in ("two.pdf", "two.png", "two.svg", "two.ps"):
            with self.subTest(file=name):
                file = self.path(name)
                fig = vurdex.Stream(file, size="3.5x2.4in")
                fig.cmd("vxenv", 0, 49, 0, 2500, 0, 0)
                fig.cmd("vxline", 50, x, x * x)
                fig.cmd("vxadv", 0)
                fig.cmd("vxenv", 0, 1, 0, 1, 0, 0)
                width, height = fig.size()
                fig.close()
                fig.close()  # again: nothing
                if name.endswith(".pdf"):
                    self.assertEqual(support.pdf_info(file)[0], 2)
                elif name.endswith(".png"):
                    self.assertEqual(support.png_pixels(file).shape[:2], (height, width))
                    self.assertTrue(os.path.exists(file + ".2"))
                elif name.endswith(".svg"):
                    support.svg_check(file, self.path("svg.png"))
                else:
                    self.assertEqual(support.gs_errors(file), "")

    def test_errors(self):
        cases = [
            (lambda: vurdex.Stream(self.path("x.pdf"), device="tkwin"),
             'bad device "tkwin": must be vxmeta, ps, psc, null, pdf, svg or png'),
            (lambda: vurdex.Stream(device="pdf"), "vxstream: device pdf needs -file"),
            (lambda: vurdex.Stream("/nonexistent/dir/x.pdf"),
             "Error -- cannot open file /nonexistent/dir/x.pdf for writing: No such file or directory"),
            (lambda: vurdex.Stream(self.path("y.pdf"), size="89"), 'bad size "89": '),
        ]
        for call, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(vurdex.Error) as caught:
                    call()
                self.assertTrue(str(caught.exception).startswith(message), str(caught.exception))
        fig = vurdex.Stream(self.path("z.pdf"))
        with self.assertRaises(vurdex.Error) as caught:
            fig.cmd("vxline", 2, [0, 1])
        self.assertEqual(str(caught.exception), 'wrong # args: should be "vxline n x y"')
        fig.cmd("vxend1")
        with self.assertRaises(vurdex.Error) as caught:
            fig.cmd("vxenv", 0, 1, 0, 1, 0, 0)
        self.assertEqual(str(caught.exception), "%s: the stream has ended" % fig.name.split("::")[-1])
        fig.close()
        with self.assertRaisesRegex(ValueError, "no device for the file"):
            vurdex.Stream(self.path("fig.tiff"))

    def test_streams_share_an_interpreter_and_go_with_their_objects(self):
        interp = vurdex.Stream(device="null")._vx_session.tk
        commands = lambda: interp.splitlist(interp.call("info", "commands", "::vurdex::py::*"))
        file = self.path("dropped.pdf")
        fig = vurdex.Stream(file)
        fig.cmd("vxenv", 0, 1, 0, 1, 0, 0)
        self.assertIn(fig.name, commands())
        del fig  # the stream is finished as its command goes
        self.assertEqual(commands(), ())
        self.assertEqual(support.pdf_info(file)[0], 1)
        # An interpreter of one's own: the matrices made for it are its own.
        mine = tkinter.Tcl()
        with vurdex.Stream(self.path("own.pdf"), master=mine) as fig:
            fig.cmd("vxenv", 0, 1, 0, 1, 0, 0)
            fig.cmd("vxline", 3, [0, 0.5, 1], numpy.array([1.0, 0.0, 1.0]))
            self.assertIsNot(fig._vx_session.tk, interp)
        self.assertEqual(mine.tk.call("info", "commands", "::vurdex::py::*"), "")
        self.assertEqual(support.pdf_info(self.path("own.pdf"))[0], 1)


if __name__ == "__main__":
    unittest.main()
