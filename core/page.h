// Subpages, viewports, world windows, default sizes, line styles and fill
// patterns.
#ifndef VX_CORE_PAGE_H
#define VX_CORE_PAGE_H

void vxssub(int nx, int ny);
void vxadv(int page);
void vxeop();
void vxbop();
void vxgspa(float* xmin, float* xmax, float* ymin, float* ymax);
void vxvpor(float xmin, float xmax, float ymin, float ymax);
void vxsvpa(float xmin, float xmax, float ymin, float ymax);
void vxvsta();
void vxvpas(float xmin, float xmax, float ymin, float ymax, float aspect);
void vxvasp(float aspect);
void vxwind(float xmin, float xmax, float ymin, float ymax);
void vxschr(float def, float scale);
void vxssym(float def, float scale);
void vxsmaj(float def, float scale);
void vxsmin(float def, float scale);
// Dash style of nms mark/space pairs in micrometres; 0 elements: solid.
void vxstyl(int nms, const int* mark, const int* space);
void vxlsty(int lin);
void vxpat(int nlin, const int* inc, const int* del);
void vxpsty(int patt);

// Resets subpages and the default character, symbol and tick sizes.
void vxP_set_default_sizes();
// Computes the box of the current subpage and sets the clip box to it.
void vxP_set_subpage();

#endif  // VX_CORE_PAGE_H
