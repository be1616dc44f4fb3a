// Driver-interface transforms: device map, orientation, plot window and
// device window, applied to device coordinates before they reach a driver.
#ifndef VX_CORE_TRANSFORM_H
#define VX_CORE_TRANSFORM_H

void vxsdiplt(float xmin, float ymin, float xmax, float ymax);
void vxgdiplt(float* xmin, float* ymin, float* xmax, float* ymax);
void vxsdiplz(float xmin, float ymin, float xmax, float ymax);
void vxsdidev(float mar, float aspect, float jx, float jy);
void vxgdidev(float* mar, float* aspect, float* jx, float* jy);
void vxsdiori(float rot);
void vxgdiori(float* rot);
void vxsori(int ori);
void vxsdimap(int dimxmin, int dimxmax, int dimymin, int dimymax, float dimxpmm,
              float dimypmm);
void vxgdimap(int* dimxmin, int* dimxmax, int* dimymin, int* dimymax,
              float* dimxpmm, float* dimypmm);
void vxdid2pc(float* xmin, float* ymin, float* xmax, float* ymax);
void vxdip2dc(float* xmin, float* ymin, float* xmax, float* ymax);

// Recomputes every transform that is on (nothing while level is 0).
void vxP_calc_di();
// Transforms n points in place and returns the clip box to use.
void vxP_di_filter(int* x, int* y, int n, int* clip_xmin, int* clip_xmax,
                   int* clip_ymin, int* clip_ymax);
void vxP_di_filter16(short* x, short* y, int n, int* clip_xmin, int* clip_xmax,
                     int* clip_ymin, int* clip_ymax);

#endif  // VX_CORE_TRANSFORM_H
