/*
 * Asks openvr_api for the runtime path once, between two access() calls of paths that do not
 * exist, which mark where the library's system calls begin and end in a log of them (strace):
 *   access("/openvr-api-ask-begins", F_OK), then access("/openvr-api-ask-ends", F_OK).
 * Prints the path with a newline: exit status 0, or 1 when there is none, 2 when the line cannot
 * be written.
 */
#define _POSIX_C_SOURCE 200809L
#include <stdbool.h>
#include <stdio.h>
#include <unistd.h>

#include "openvr_api.h"

int main(void) {
  static char buffer[65536];
  (void)access("/openvr-api-ask-begins", F_OK);
  const bool answered = VR_GetRuntimePath(buffer, sizeof buffer, NULL);
  (void)access("/openvr-api-ask-ends", F_OK);
  if (!answered) {
    return 1;
  }
  if (puts(buffer) < 0 || fflush(stdout) != 0) {
    return 2;
  }
  return 0;
}
