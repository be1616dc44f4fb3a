"""What the Python examples share (examples/example.tcl does the same for
the Tcl ones): a window with the plot, or in batch its files.

Each example hands example.show a function that draws on a vurdex target.
With a display that is a vurdex.Frame in a window (drag a box with button 1
to zoom, button 3 for a menu) until the window is closed. With
VX_EXAMPLES_BATCH=1 it is a batch stream for each of name.png, name.pdf and
name.ps in $VX_EXAMPLES_OUT (default: the current directory), written
without a display; one line is printed per file."""

import os
import tkinter

import vurdex


def batch():
    return os.environ.get("VX_EXAMPLES_BATCH", "") not in ("", "0")


def show(name, title, draw, size="89x60mm"):
    if batch():
        out = os.environ.get("VX_EXAMPLES_OUT", os.getcwd())
        os.makedirs(out, exist_ok=True)
        for device, extension in (("png", "png"), ("pdf", "pdf"), ("psc", "ps")):
            path = os.path.join(out, name + "." + extension)
            with vurdex.Stream(path, device=device, size=size) as figure:
                draw(figure)
            print(path)
        return
    root = tkinter.Tk()
    root.title(title)
    frame = vurdex.Frame(root, width=720, height=486)
    frame.pack(fill="both", expand=True)
    root.update()
    draw(frame)
    root.tk.call("vurdex::interact", frame)
    print("%s: drag a box to zoom, r to reset, button 3 to save; close the window to go on" % name)
    root.mainloop()
