// The device table and the choice of a stream's device.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/driver.h"
#include "core/messages.h"

// Registration functions of the built-in devices, in registration order.
static const VxDeviceRegistrar registrars[] = {
    vxP_dispatch_init_vxmeta, vxP_dispatch_init_ps,    vxP_dispatch_init_psc,
    vxP_dispatch_init_null,   vxP_dispatch_init_tkwin, vxP_dispatch_init_pdf,
    vxP_dispatch_init_svg,    vxP_dispatch_init_png,
};
static constexpr int VX_NUM_DEVICES = sizeof registrars / sizeof registrars[0];

static VxDispatchTable device_entries[VX_NUM_DEVICES];
static VxDispatchTable* device_table[VX_NUM_DEVICES];
static int device_count = 0;
static VxDeviceRegistrar tkwin_registrar = nullptr;

void vxP_set_tkwin_registrar(VxDeviceRegistrar registrar) { tkwin_registrar = registrar; }

// The Tk window driver is part of the package, not of the core. Without it
// the row keeps its names and has no operations.
void vxP_dispatch_init_tkwin(VxDispatchTable* pdt) {
  if (tkwin_registrar) {
    tkwin_registrar(pdt);
    return;
  }
  *pdt = VxDispatchTable{"Vurdex Tk plotter", "tkwin", DEVICE_INTERACTIVE, 45,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

void vxP_build_device_table() {
  if (device_count > 0) return;
  for (int i = 0; i < VX_NUM_DEVICES; i++) {
    registrars[i](&device_entries[i]);
    device_table[i] = &device_entries[i];
  }
  std::stable_sort(device_table, device_table + VX_NUM_DEVICES,
                   [](const VxDispatchTable* a, const VxDispatchTable* b) {
                     return a->sequence < b->sequence;
                   });
  device_count = VX_NUM_DEVICES;
}

int vxP_device_count() {
  vxP_build_device_table();
  return device_count;
}

VxDispatchTable* vxP_device(int index) {
  vxP_build_device_table();
  if (index < 0 || index >= device_count) return nullptr;
  return device_table[index];
}

// A row whose driver is not part of this program can not be chosen.
static bool selectable(int index) { return device_table[index]->init != nullptr; }

// The first selectable device whose name begins with text, or -1.
static int find_device(const char* text) {
  size_t len = strlen(text);
  for (int i = 0; i < device_count; i++)
    if (selectable(i) && strncmp(device_table[i]->device_name, text, len) == 0) return i;
  return -1;
}

// Asks on standard output until the answer names a device; returns its
// 1-based number.
static int prompt_for_device() {
  for (int pass = 1;; pass++) {
    fputs("\nPlotting Options:\n", stdout);
    for (int i = 0; i < device_count; i++)
      fprintf(stdout, " <%2d> %-10s %s\n", i + 1, device_table[i]->device_name,
              device_table[i]->menu_text);
    if (vxsc->stream_number == 0)
      fputs("\nEnter device number or keyword: ", stdout);
    else
      fprintf(stdout, "\nEnter device number or keyword (stream %d): ", vxsc->stream_number);
    fflush(stdout);

    char answer[80] = "";
    if (!fgets(answer, sizeof answer, stdin)) answer[0] = '\0';
    size_t len = strlen(answer);
    if (len > 0 && answer[len - 1] == '\n') answer[len - 1] = '\0';

    int choice = 0;
    int found = find_device(answer);
    if (found >= 0) {
      choice = found + 1;
    } else {
      choice = atoi(answer);
      if (choice < 1) {
        fprintf(stdout, "\nInvalid device: %s", answer);
        choice = 0;
      } else if (choice > device_count || !selectable(choice - 1)) {
        choice = 0;
      }
    }
    if (pass == 12) vxexit("vxSelectDev: Too many tries.");
    if (choice >= 1 && choice <= device_count) return choice;
  }
}

void vxSelectDev() {
  vxP_build_device_table();
  if (vxsc->device_name[0] != '\0' && strcmp(vxsc->device_name, "?") != 0) {
    int found = find_device(vxsc->device_name);
    if (found >= 0) {
      vxsc->device_number = found + 1;
      return;
    }
    fprintf(stderr, "Requested device %s not available\n", vxsc->device_name);
  }
  int choice = device_count == 1 ? 1 : prompt_for_device();
  vxsc->device_number = choice;
  strncpy(vxsc->device_name, device_table[choice - 1]->device_name,
          sizeof vxsc->device_name - 1);
  vxsc->device_name[sizeof vxsc->device_name - 1] = '\0';
}

void vxgdevlst(const char** menus, const char** names, int* n, int kind) {
  vxP_build_device_table();
  int count = 0;
  for (int i = 0; i < device_count; i++) {
    if (kind >= 0 && device_table[i]->kind != kind) continue;
    menus[count] = device_table[i]->menu_text;
    names[count] = device_table[i]->device_name;
    count++;
    if (count + 1 >= *n) {
      vxwarn("vxgdevlst:  too many devices");
      break;
    }
  }
  menus[count] = nullptr;
  names[count] = nullptr;
  *n = count;
}

void vxgFileDevs(const char** menus, const char** names, int* n) {
  vxgdevlst(menus, names, n, DEVICE_FILE);
}
