/* Counts the entries of every function of a library compiled with -finstrument-functions, and writes them when the
   library is unloaded to the file named by ESTRAIER_CALL_COUNTS: one line per function, "<RVA in hex> <entries>".
   One thread's calls only (the index job and the bare loop each call the library from one thread). */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

extern IMAGE_DOS_HEADER __ImageBase;

#define SLOTS 65536 /* open addressing; a library of a few thousand functions fills a small part */
static void* functions[SLOTS];
static unsigned long long entries[SLOTS];

__attribute__((no_instrument_function)) void __cyg_profile_func_enter(void* function, void* caller) {
  size_t slot = ((size_t)function >> 4) & (SLOTS - 1);
  (void)caller;
  while (functions[slot] && functions[slot] != function) slot = (slot + 1) & (SLOTS - 1);
  functions[slot] = function;
  ++entries[slot];
}

__attribute__((no_instrument_function)) void __cyg_profile_func_exit(void* function, void* caller) {
  (void)function;
  (void)caller;
}

__attribute__((no_instrument_function, destructor)) static void write_counts(void) {
  const char* path = getenv("ESTRAIER_CALL_COUNTS");
  FILE* out = path ? fopen(path, "w") : NULL;
  if (!out) return;
  for (size_t slot = 0; slot < SLOTS; ++slot) {
    if (functions[slot])
      fprintf(out, "%llx %llu\n", (unsigned long long)((char*)functions[slot] - (char*)&__ImageBase), entries[slot]);
  }
  fclose(out);
}
