/*
 * Renames as another user racing a program that looks names up would, until the given number of
 * milliseconds has passed or SIGTERM or SIGINT stops it. It prints "ready" once it has renamed
 * there and back and is set to go on, and at the end how many renames it made in all; stopping,
 * it leaves both names where they began. Exit status 1 when a rename or the watch failed, 2 for
 * wrong arguments.
 *   swap_names exchange <milliseconds> <name> <other name> [<watched file>]
 *     puts each name in the other's place (renameat2 with RENAME_EXCHANGE), again and again
 *   swap_names move <milliseconds> <name> <other name> [<watched file>]
 *     renames the first name to the second and back, again and again
 * Without a watched file it renames as fast as it can. With one, it renames when that file is
 * opened and back when it is closed, as inotify tells: what the program that opened it looks at
 * next has changed, on a busy machine too, where a loop that waits for its turn seldom renames
 * at the right moment.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t stop = 0;

static void Stop(int signal_number) {
  (void)signal_number;
  stop = 1;
}

static long long Milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

struct Renames {
  bool exchange;
  const char* name;
  const char* other;
  unsigned long count;
};

/* The next rename: an exchange, or a move there (after an even number) or back (after an odd
 * one). False when it failed. */
static bool Rename(struct Renames* renames) {
  const bool there = renames->count % 2 == 0;
  const int result =
      renames->exchange
          ? renameat2(AT_FDCWD, renames->name, AT_FDCWD, renames->other, RENAME_EXCHANGE)
          : rename(there ? renames->name : renames->other, there ? renames->other : renames->name);
  if (result != 0) {
    fprintf(stderr, "swap_names: cannot rename %s and %s: %s\n", renames->name, renames->other,
            strerror(errno));
    return false;
  }
  ++renames->count;
  return true;
}

/* Renames as fast as it can until the time is up. */
static bool RenameInALoop(struct Renames* renames, long long until) {
  /* The clock is read once in a thousand renames: a rename takes a few microseconds. */
  while (!stop && (renames->count % 1000 != 0 || Milliseconds() < until)) {
    if (!Rename(renames)) {
      return false;
    }
  }
  return true;
}

/* Renames when the file that the inotify instance watches is opened, and back when it is closed,
 * until the time is up. */
static bool RenameWhenOpened(struct Renames* renames, long long until, int changes) {
  long long now;
  while (!stop && (now = Milliseconds()) < until) {
    struct pollfd ready = {.fd = changes, .events = POLLIN, .revents = 0};
    const long long left = until - now;
    if (poll(&ready, 1, left < 1000 ? (int)left : 1000) <= 0) {
      continue;
    }
    _Alignas(struct inotify_event) char events[4096];
    const ssize_t size = read(changes, events, sizeof events);
    for (ssize_t at = 0; at < size;) {
      const struct inotify_event* const event = (const struct inotify_event*)(events + at);
      const bool renamed = renames->count % 2 == 1;
      const bool opened = (event->mask & IN_OPEN) != 0;
      const bool closed = (event->mask & IN_CLOSE) != 0;
      if (((opened && !renamed) || (closed && renamed)) && !Rename(renames)) {
        return false;
      }
      at += (ssize_t)(sizeof *event + event->len);
    }
  }
  return true;
}

int main(int argc, char** argv) {
  char* end = NULL;
  const bool arguments = argc == 5 || argc == 6;
  const long long duration = arguments ? strtoll(argv[2], &end, 10) : 0;
  const bool exchange = arguments && strcmp(argv[1], "exchange") == 0;
  if (!arguments || (!exchange && strcmp(argv[1], "move") != 0) || *end != '\0' || duration <= 0) {
    fputs("usage: swap_names exchange|move <milliseconds> <name> <other name> [<watched file>]\n",
          stderr);
    return 2;
  }
  /* Without SA_RESTART, the signal also ends a wait for the watched file. */
  struct sigaction on_stop;
  memset(&on_stop, 0, sizeof on_stop);
  on_stop.sa_handler = Stop;
  sigaction(SIGTERM, &on_stop, NULL);
  sigaction(SIGINT, &on_stop, NULL);

  /* There and back first: whoever started it learns that the renames work before it is ready. */
  struct Renames renames = {.exchange = exchange, .name = argv[3], .other = argv[4], .count = 0};
  if (!Rename(&renames) || !Rename(&renames)) {
    return 1;
  }
  const char* const watched = argc == 6 ? argv[5] : NULL;
  const int changes = watched != NULL ? inotify_init1(IN_CLOEXEC) : -1;
  if (watched != NULL &&
      (changes < 0 || inotify_add_watch(changes, watched, IN_OPEN | IN_CLOSE) < 0)) {
    fprintf(stderr, "swap_names: cannot watch %s: %s\n", watched, strerror(errno));
    return 1;
  }
  puts("ready");
  fflush(stdout);

  const long long until = Milliseconds() + duration;
  bool renamed =
      watched != NULL ? RenameWhenOpened(&renames, until, changes) : RenameInALoop(&renames, until);
  const unsigned long count = renames.count;
  if (renamed && count % 2 == 1) {
    renamed = Rename(&renames);
  }
  printf("%lu\n", count);
  return renamed ? 0 : 1;
}
