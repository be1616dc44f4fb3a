# The benchmark's files: CSV files of 1 million and 10 million rows of two
# columns (time, signal), and 100 million float32 values as raw bytes.
import sys
import numpy as np

d = sys.argv[1]
for rows, name in ((1_000_000, "1m.csv"), (10_000_000, "10m.csv")):
    t = np.arange(rows) * 1e-3
    y = np.sin(t * 7.0) * 2.5 + 0.001 * (np.arange(rows) % 97)
    with open(f"{d}/{name}", "w") as f:
        f.write("t,y\n")
        # Formatted in blocks: np.savetxt of 10 million rows is slow.
        for s in range(0, rows, 1_000_000):
            block = np.column_stack((t[s:s + 1_000_000], y[s:s + 1_000_000]))
            f.write("\n".join("%.6f,%.9g" % (a, b) for a, b in block.tolist()))
            f.write("\n")
np.arange(100_000_000, dtype="<f4").tofile(f"{d}/100m.f32")
