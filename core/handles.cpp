/*
 * Drops unwritten plot buffer bytes so that fclose writes nothing out.
 */
#include "core/handles.h"

#include <stdio_ext.h>

VxBufferFile::Open::~Open() {
  __fpurge(file);
  fclose(file);
}
