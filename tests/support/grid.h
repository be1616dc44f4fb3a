// A grid of values held by value, with the row pointers the contour, shade
// and 3-D routines read, and coordinates spread evenly over 0..1.
#ifndef VX_TESTS_SUPPORT_GRID_H
#define VX_TESTS_SUPPORT_GRID_H

#include <cstddef>
#include <functional>
#include <vector>

struct Grid {
  int nx, ny;
  std::vector<float> x, y, v;
  std::vector<float*> rows;

  // Values f(i, j) of the grid indices.
  Grid(int nx_, int ny_, const std::function<double(int, int)>& f) : nx(nx_), ny(ny_) {
    for (int i = 0; i < nx; i++) x.push_back(coordinate(i, nx));
    for (int j = 0; j < ny; j++) y.push_back(coordinate(j, ny));
    v.resize(static_cast<size_t>(nx) * ny);
    for (int i = 0; i < nx; i++)
      for (int j = 0; j < ny; j++) v[index(i, j)] = static_cast<float>(f(i, j));
    for (int i = 0; i < nx; i++) rows.push_back(&v[index(i, 0)]);
  }
  // A copy's rows would point into the original; a move keeps the buffers.
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;
  Grid(Grid&&) = default;
  Grid& operator=(Grid&&) = default;

  // Values f(x, y) of the coordinates.
  static Grid at_points(int nx, int ny, const std::function<double(double, double)>& f) {
    return Grid(nx, ny, [&](int i, int j) { return f(coordinate(i, nx), coordinate(j, ny)); });
  }

  float** data() { return rows.data(); }
  float** z() { return rows.data(); }
  double at(int i, int j) const { return v[index(i, j)]; }

 private:
  static float coordinate(int k, int n) { return n > 1 ? static_cast<float>(k) / (n - 1) : 0.5f; }
  size_t index(int i, int j) const { return static_cast<size_t>(i) * ny + j; }
};

#endif  // VX_TESTS_SUPPORT_GRID_H
