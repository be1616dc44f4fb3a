// The choice of a stream's device from the device table, and the lists
// of its devices.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <cstring>

#include "core/driver.h"
#include "core/hooks.h"
#include "core/messages.h"

// The table belongs to the drivers, which hand it over through the hook
// table; it is built there on first use. Threads that start streams at once
// take it once: the count is published after the table.
static std::mutex device_table_lock;
static VxDispatchTable* const* device_table = nullptr;
static std::atomic<int> device_count{0};

void vxP_build_device_table() {
  if (device_count.load(std::memory_order_acquire) > 0) return;
  auto devices = vxP_hooks().devices;
  if (!devices) return;
  std::lock_guard<std::mutex> hold(device_table_lock);
  if (device_count.load(std::memory_order_relaxed) > 0) return;
  int count = 0;
  VxDispatchTable* const* table = devices(&count);
  device_table = table;
  device_count.store(table ? count : 0, std::memory_order_release);
}

int vxP_device_count() {
  vxP_build_device_table();
  return device_count.load(std::memory_order_acquire);
}

VxDispatchTable* vxP_device(int index) {
  if (index < 0 || index >= vxP_device_count()) return nullptr;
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
