#include "core/hooks.h"

#include "core/messages.h"
#include "data/pdf.h"

static VxHooks installed = {};

void vxP_install_hooks(const VxHooks& hooks) {
  installed = hooks;
  // A fatal fault of the portable data ends the streams as any other does.
  pdf_set_fatal_handler(vxexit);
}

const VxHooks& vxP_hooks() { return installed; }
