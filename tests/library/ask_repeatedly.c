/*
 * Asks openvr_api for the runtime path again and again for the given number of milliseconds,
 * then prints how many asks gave each answer, a line each: "answered <count> <path>" or
 * "unanswered <count>". Asks in one process follow each other fast, so that the tests can race
 * them against a user who renames what the library looks at (a set-user-ID copy's own user too).
 *   ask_repeatedly <milliseconds>
 * Exit status 0, or 2 for a wrong argument or too many different answers to count.
 */
#define _POSIX_C_SOURCE 200809L
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "openvr_api.h"

/* A race gives the user's runtime, the other user's, or none: a few more are room to spare. */
enum { kMostAnswers = 8, kLongestAnswer = 4096 };

struct Answer {
  bool answered;
  char path[kLongestAnswer];
  unsigned long count;
};

static struct Answer answers[kMostAnswers];
static int answer_count = 0;

static long long Milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Counts an answer; false when it is one more than the table holds. */
static bool Count(bool answered, const char* path) {
  for (int i = 0; i < answer_count; ++i) {
    if (answers[i].answered == answered && (!answered || strcmp(answers[i].path, path) == 0)) {
      ++answers[i].count;
      return true;
    }
  }
  if (answer_count == kMostAnswers) {
    return false;
  }
  struct Answer* const added = &answers[answer_count++];
  added->answered = answered;
  if (answered) {
    strcpy(added->path, path);
  }
  added->count = 1;
  return true;
}

int main(int argc, char** argv) {
  char* end = NULL;
  const long long duration = argc == 2 ? strtoll(argv[1], &end, 10) : 0;
  if (argc != 2 || *end != '\0' || duration <= 0) {
    fputs("usage: ask_repeatedly <milliseconds>\n", stderr);
    return 2;
  }
  static char path[kLongestAnswer];
  const long long until = Milliseconds() + duration;
  do {
    const bool answered = VR_GetRuntimePath(path, sizeof path, NULL);
    if (!Count(answered, path)) {
      fprintf(stderr, "more than %d different answers\n", kMostAnswers);
      return 2;
    }
  } while (Milliseconds() < until);
  for (int i = 0; i < answer_count; ++i) {
    if (answers[i].answered) {
      printf("answered %lu %s\n", answers[i].count, answers[i].path);
    } else {
      printf("unanswered %lu\n", answers[i].count);
    }
  }
  return fflush(stdout) == 0 ? 0 : 2;
}
