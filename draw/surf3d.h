// Shaded surfaces: a grid surface painted from the back of the 3-D box to
// the front as filled triangles, coloured by height or by their angle to a
// light source, with contour lines on the base and on the surface, the
// mesh over it and closed sides.
#ifndef VX_DRAW_SURF3D_H
#define VX_DRAW_SURF3D_H

// Bits of opt of vxsurf3d; other bits have no effect.
enum {
  VX_SURF_MAG_COLOR = 4,   // colour by height (otherwise by the light)
  VX_SURF_TOP_CONT = 16,   // contour lines on the surface
  VX_SURF_BASE_CONT = 32,  // contour lines on the base of the box
  VX_SURF_SIDES = 64,      // the front sides down to the base
  VX_SURF_MESH = 128,      // the mesh lines over the surface
  // The light comes from the direction of the light source point, in the
  // box's own coordinates (x, y and z as long as the box's sides), so that
  // the shape shows whatever the data's units; with VX_SURF_MAG_COLOR the
  // height's colour is darkened by the light.
  VX_SURF_BOX_LIGHT = 256,
};

struct VxPoint3 {
  float x, y, z;
};

// Places the current stream's light source (3-D world coordinates); at
// first (0, 0, 0).
void vxlightsource(float x, float y, float z);

// The shaded surface over x[nx], y[ny] (strictly increasing) and z (nx row
// pointers of ny values); clevel holds nlevel contour levels (may be null).
void vxsurf3d(const float* x, const float* y, float** z, int nx, int ny, int opt,
              const float* clevel, int nlevel);

// Colours one triangle (by its mean height, or by its angle to the light
// source, or both with VX_SURF_BOX_LIGHT; shading holds those bits of
// vxsurf3d's opt), clips it to the 3-D box and fills it.
void vxP_shade_triangle(const VxPoint3& p0, const VxPoint3& p1, const VxPoint3& p2,
                        int shading);

#endif  // VX_DRAW_SURF3D_H
