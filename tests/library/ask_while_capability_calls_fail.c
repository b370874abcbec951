/*
 * A set-user-ID-root host program that has lowered CAP_DAC_OVERRIDE from its effective
 * capabilities and keeps it permitted, asking openvr_api for the runtime path while a seccomp
 * filter makes capget or capset fail with EPERM (or neither, with "none"). Its user and group IDs
 * and its effective capabilities, as /proc/self/status shows them, must be after the ask as they
 * were before it. Prints "answered <path>" or "unanswered", then, if they changed, the lines
 * before and after.
 *   ask_while_capability_calls_fail capget|capset|none
 * Exit status 0 when they are the same, 1 when they changed, 2 for a wrong argument or a step
 * that failed, 3 when no seccomp filter can be installed here.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "openvr_api.h"

enum { kStateSize = 1024 };

/* The lines of /proc/self/status that the ask must leave as they were, into state; false when
 * they cannot be read. */
static bool ReadState(char state[kStateSize]) {
  FILE* const status = fopen("/proc/self/status", "r");
  if (status == NULL) {
    return false;
  }
  state[0] = '\0';
  char line[256];
  while (fgets(line, sizeof line, status) != NULL) {
    if (strncmp(line, "Uid:", 4) == 0 || strncmp(line, "Gid:", 4) == 0 ||
        strncmp(line, "CapEff:", 7) == 0 || strncmp(line, "CapPrm:", 7) == 0) {
      strncat(state, line, kStateSize - strlen(state) - 1);
    }
  }
  fclose(status);
  return state[0] != '\0';
}

/* Lowers CAP_DAC_OVERRIDE from this thread's effective capabilities, keeping it permitted. */
static bool LowerDacOverride(void) {
  struct __user_cap_header_struct header = {.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
  struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
  if (syscall(SYS_capget, &header, data) != 0) {
    return false;
  }
  if ((data[0].permitted & (1u << CAP_DAC_OVERRIDE)) == 0) {
    return false;
  }
  data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
  return syscall(SYS_capset, &header, data) == 0;
}

/* Makes the system call numbered call fail with EPERM from now on: this machine's numbers only,
 * which are the calls this program makes. */
static bool MakeFail(long call) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (unsigned)call, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {.len = sizeof filter / sizeof filter[0], .filter = filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

int main(int argc, char** argv) {
  const char* const failing = argc == 2 ? argv[1] : "";
  const bool none = strcmp(failing, "none") == 0;
  const long call = strcmp(failing, "capget") == 0   ? SYS_capget
                    : strcmp(failing, "capset") == 0 ? SYS_capset
                                                     : -1;
  if (call < 0 && !none) {
    fputs("usage: ask_while_capability_calls_fail capget|capset|none\n", stderr);
    return 2;
  }
  if (!LowerDacOverride()) {
    fputs("CAP_DAC_OVERRIDE is not permitted, or cannot be lowered\n", stderr);
    return 2;
  }
  if (!none && !MakeFail(call)) {
    perror("no seccomp filter can be installed");
    return 3;
  }
  static char before[kStateSize];
  static char after[kStateSize];
  static char path[65536];
  if (!ReadState(before)) {
    fputs("/proc/self/status cannot be read\n", stderr);
    return 2;
  }
  const bool answered = VR_GetRuntimePath(path, sizeof path, NULL);
  if (!ReadState(after)) {
    fputs("/proc/self/status cannot be read\n", stderr);
    return 2;
  }
  if (answered) {
    printf("answered %s\n", path);
  } else {
    puts("unanswered");
  }
  const bool same = strcmp(before, after) == 0;
  if (!same) {
    printf("before:\n%safter:\n%s", before, after);
  }
  return fflush(stdout) != 0 ? 2 : same ? 0 : 1;
}
