// The Tcl-channel back end of the portable data streams: once installed,
// pdf_open_channel opens files as Tcl channels.
#ifndef VX_TCL_PDF_CHANNEL_H
#define VX_TCL_PDF_CHANNEL_H

// Installs the channel operations; call once the Tcl stubs are bound.
void vxP_install_pdf_channels();

#endif  // VX_TCL_PDF_CHANNEL_H
