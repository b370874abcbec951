/*
 * Walks the password database as a host program may (setpwent, getpwent) and asks openvr_api for
 * the runtime path after its first entry. Prints the first entry's name, the answer (or
 * "unanswered") and the name of the entry that getpwent gives after the ask, a line each: a
 * library that used the process's cursor of the database makes that the first entry again.
 * Exit status 0, or 2 when the database has fewer than two entries or a line cannot be written.
 */
#define _DEFAULT_SOURCE
#include <pwd.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>

#include "openvr_api.h"

int main(void) {
  static char first[4096];
  static char path[65536];
  setpwent();
  const struct passwd* entry = getpwent();
  if (entry == NULL || strlen(entry->pw_name) >= sizeof first) {
    return 2;
  }
  strcpy(first, entry->pw_name);
  const bool answered = VR_GetRuntimePath(path, sizeof path, NULL);
  entry = getpwent();
  if (entry == NULL) {
    return 2;
  }
  const int written = printf("%s\n%s\n%s\n", first, answered ? path : "unanswered", entry->pw_name);
  endpwent();
  return written > 0 && fflush(stdout) == 0 ? 0 : 2;
}
