// An allocation-failure hook for the test shell: from `vxtest_alloc_limit
// bytes` on, every allocation of the library (and of the shell) of at least
// that many bytes fails, as it would in a process out of address space:
// operator new throws std::bad_alloc, malloc, calloc and realloc give null.
// Smaller ones, and Tcl's own, go on; 0 lifts the limit. The C allocations
// reach here through the linker's --wrap.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tcl/tcl_compat.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
}

namespace {

std::atomic<size_t> limit{0};

bool refused(size_t size) {
  size_t l = limit.load(std::memory_order_relaxed);
  return l > 0 && size >= l;
}

}  // namespace

extern "C" {
void* __wrap_malloc(size_t size) { return refused(size) ? nullptr : __real_malloc(size); }
void* __wrap_calloc(size_t count, size_t size) {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes) || refused(bytes)) return nullptr;
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size) {
  return refused(size) ? nullptr : __real_realloc(block, size);
}
}

void* operator new(size_t size) {
  if (refused(size)) throw std::bad_alloc();
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return refused(size) ? nullptr : malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

// vxtest_alloc_limit bytes
int vxtest_alloc_limit_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Tcl_WideInt bytes = 0;
  if (objc != 2 || Tcl_GetWideIntFromObj(interp, objv[1], &bytes) != TCL_OK || bytes < 0) {
    Tcl_SetResult(interp, const_cast<char*>("usage: vxtest_alloc_limit bytes"), TCL_STATIC);
    return TCL_ERROR;
  }
  limit = static_cast<size_t>(bytes);
  return TCL_OK;
}
