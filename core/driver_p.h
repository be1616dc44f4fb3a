// The driver-interface operations without their record in the plot buffer:
// what reaches the driver of a primitive, through the transforms and the
// device clip. For the interface's own parts (core/symbols.cpp), which
// record a whole call once and hand its pieces on with these.
#ifndef VX_CORE_DRIVER_P_H
#define VX_CORE_DRIVER_P_H

void vxP_line_to_driver(short* x, short* y);
void vxP_polyline_to_driver(short* x, short* y, int n);
// With the stream's fill pattern, as vxP_driver_fill fills.
void vxP_fill_to_driver(short* x, short* y, int n);

#endif  // VX_CORE_DRIVER_P_H
