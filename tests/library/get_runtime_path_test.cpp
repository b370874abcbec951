// The contract of VR_GetRuntimePath towards its callers' buffers, and its trace.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "captured_standard_error.h"
#include "case_name.h"
#include "discovery_fixture.h"
#include "openvr_api.h"

namespace {

// Fills every buffer beforehand, so any byte the call writes shows up in the comparison.
constexpr char kUntouched = '\x7f';
// A value the call would not report for this path, so if it stays unchanged, the call did not
// write it.
constexpr uint32_t kSizeUntouched = 0xdeadbeef;

class GetRuntimePathTest : public DiscoveryFixture, public testing::Test {
 protected:
  // Every test starts with VR_OVERRIDE naming the runtime, so an answer needs no registry unless a
  // test removes the variable.
  GetRuntimePathTest() { environment_.Set("VR_OVERRIDE", runtime().string()); }

  // The path's length plus one byte for the NUL; a 20-byte path gives 21. It is cast to the API's
  // uint32_t.
  uint32_t size_with_nul() const { return static_cast<uint32_t>(runtime().string().size() + 1); }
};

struct BufferCase {
  const char* name;
  uint32_t (*buffer_size)(uint32_t size_with_nul);
  bool expect_copy;
};

void PrintTo(const BufferCase& row, std::ostream* out) { PrintCaseName(row, out); }

class BufferSizeTest : public GetRuntimePathTest, public testing::WithParamInterface<BufferCase> {};

TEST_P(BufferSizeTest, CopiesThePathOnlyWhenItFitsAndNeverTruncates) {
  const uint32_t buffer_size = GetParam().buffer_size(size_with_nul());
  // The buffer is 16 bytes longer than the path with its NUL, so any write past the stated size
  // would change a byte of kUntouched.
  std::string expected(size_with_nul() + 16, kUntouched);
  if (GetParam().expect_copy) {
    expected.replace(0, size_with_nul(), runtime().string() + '\0');
  } else {
    // Too small means an empty string: only byte 0 becomes NUL, and no partial path is left in the
    // buffer.
    expected[0] = '\0';
  }

  // The buffer and size results must not depend on the trace setting, so each row runs with the
  // trace off and on.
  for (const char* trace_setting : {"0", "1"}) {
    environment_.Set("OPENVR_API_DEBUG", trace_setting);
    std::string buffer(size_with_nul() + 16, kUntouched);
    uint32_t required_size = kSizeUntouched;
    CapturedStandardError trace;
    // True even when the buffer is too small: the result says a runtime was found, not that it was
    // copied.
    ASSERT_TRUE(VR_GetRuntimePath(buffer.data(), buffer_size, &required_size));
    const std::string traced = trace.Take();

    // The required size is reported in every row, whether or not the path was copied.
    EXPECT_EQ(required_size, size_with_nul());
    EXPECT_EQ(buffer, expected);
    if (*trace_setting == '0') {
      EXPECT_EQ(traced, "");
    } else if (GetParam().expect_copy) {
      // A caller that keeps the last byte free, as the tool does, refuses a path that fills it.
      ExpectContains(traced, "openvr_api: runtime found: \"" + runtime().string() + "\" (" +
                                 std::to_string(size_with_nul()) +
                                 " bytes with the NUL, for a buffer of " +
                                 std::to_string(buffer_size) +
                                 (buffer_size == size_with_nul()
                                      ? ": it fills the whole buffer, which a caller that keeps "
                                        "the last byte free, as vr-runtime-path does, takes for no "
                                        "path)\n"
                                      : ")\n"));
    } else {
      ExpectContains(traced, "openvr_api: runtime found: \"" + runtime().string() +
                                 "\", but the caller's buffer of " + std::to_string(buffer_size) +
                                 " bytes is too small for it: it needs " +
                                 std::to_string(size_with_nul()) +
                                 " bytes with the NUL, so an empty string was returned\n");
    }
  }
}

// For a 20-byte path, n is 21. Larger gives 31 and ExactFit gives 21, both copied. OneByteShort
// gives 20 and OneByte gives 1, and both return only an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferSizeTest,
    testing::Values(BufferCase{"Larger", [](uint32_t n) { return n + 10; }, true},
                    BufferCase{"ExactFit", [](uint32_t n) { return n; }, true},
                    BufferCase{"OneByteShort", [](uint32_t n) { return n - 1; }, false},
                    BufferCase{"OneByte", [](uint32_t) { return 1U; }, false}),
    CaseName());

TEST_F(GetRuntimePathTest, SizeZeroOrNoBufferOnlyAsksForTheSize) {
  std::string buffer(8, kUntouched);
  uint32_t required_size = kSizeUntouched;
  environment_.Set("OPENVR_API_DEBUG", "1");
  CapturedStandardError trace;
  // Size 0: not even byte 0 may be written.
  ASSERT_TRUE(VR_GetRuntimePath(buffer.data(), 0, &required_size));
  EXPECT_EQ(buffer, std::string(8, kUntouched));
  EXPECT_EQ(required_size, size_with_nul());
  ExpectContains(trace.Take(), "; the caller asked only for the size, " +
                                   std::to_string(size_with_nul()) + " bytes with the NUL\n");

  required_size = kSizeUntouched;
  // A null buffer with a nonzero size also only reports the size.
  ASSERT_TRUE(VR_GetRuntimePath(nullptr, 4096, &required_size));
  EXPECT_EQ(required_size, size_with_nul());
}

TEST_F(GetRuntimePathTest, RequiredSizeMayBeOmitted) {
  std::string buffer(4096, kUntouched);
  ASSERT_TRUE(VR_GetRuntimePath(buffer.data(), 4096, nullptr));
  // c_str stops at the first NUL, so this checks the copied path and its terminator, not the
  // untouched tail.
  EXPECT_EQ(buffer.c_str(), runtime().string());
}

TEST_F(GetRuntimePathTest, FailureWritesNothing) {
  environment_.Set("VR_OVERRIDE", (root() / "missing").string());
  std::string buffer(4096, kUntouched);
  uint32_t required_size = kSizeUntouched;
  // On failure, neither the buffer nor the required size is touched.
  EXPECT_FALSE(VR_GetRuntimePath(buffer.data(), 4096, &required_size));
  EXPECT_EQ(buffer, std::string(4096, kUntouched));
  EXPECT_EQ(required_size, kSizeUntouched);
}

// Asks from several threads at once; true when every answer was the runtime's path.
bool AskFromThreads(const std::string& runtime_path) {
  // Eight threads ask 50 times each. Each thread writes only its own string, so the strings need
  // no lock.
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  for (std::string& answer : answers) {
    threads.emplace_back([&answer] {
      for (int i = 0; i < 50; ++i) {
        char buffer[4096] = {};
        uint32_t required_size = 0;
        // A failed ask, or an answer that differs from this thread's previous answer, marks the
        // thread "inconsistent".
        if (!VR_GetRuntimePath(buffer, sizeof buffer, &required_size) ||
            (!answer.empty() && answer != buffer)) {
          answer = "inconsistent";
          return;
        }
        answer = buffer;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const std::string& answer : answers) {
    if (answer != runtime_path) {
      return false;
    }
  }
  return true;
}

TEST_F(GetRuntimePathTest, CallsFromSeveralThreadsAgree) {
  environment_.Unset("VR_OVERRIDE");
  // The threads read the registry file at the same time, rather than taking the override.
  WriteRegistry(config_home(), RegistryNaming(runtime().string()));
  EXPECT_TRUE(AskFromThreads(runtime().string()));
}

std::set<std::string> Lines(const std::string& text) {
  // A set drops repeats and order, so a whole run is compared by its distinct lines.
  std::set<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.insert(line);
  }
  return lines;
}

// Each line is written at once: lines of threads that trace at the same time never mix.
TEST_F(GetRuntimePathTest, TracedLinesOfSeveralThreadsStayWhole) {
  environment_.Unset("VR_OVERRIDE");
  WriteRegistry(config_home(), RegistryNaming(runtime().string()));
  environment_.Set("OPENVR_API_DEBUG", "1");
  CapturedStandardError one_call;
  char buffer[4096];
  ASSERT_TRUE(VR_GetRuntimePath(buffer, sizeof buffer, nullptr));
  // One call's lines serve as the reference for the concurrent run.
  const std::set<std::string> expected_lines = Lines(one_call.Take());

  CapturedStandardError concurrent;
  EXPECT_TRUE(AskFromThreads(runtime().string()));
  const std::string traced = concurrent.Take();
  // A torn or interleaved line would be a new line that the reference lacks. Counts and order are
  // not compared.
  EXPECT_EQ(Lines(traced), expected_lines);
  // The output ends with a newline, so the last line is also whole.
  EXPECT_TRUE(traced.ends_with('\n'));
}

// A thread that asks once its cancellation has been requested, with cancellation in state.
struct CancelledAsk {
  int state;  // PTHREAD_CANCEL_ENABLE or PTHREAD_CANCEL_DISABLE
  // Atomic, because the main thread sets it while the asking thread spins on it.
  std::atomic<bool> cancel_requested{false};
  bool returned = false;
  bool answered = false;
  // -1 until the thread records the cancel state it found after the call.
  int state_after = -1;
};

// Spinning is no cancellation point: the request is still pending when the ask begins. After the
// ask, the thread enables cancellation and ends at pthread_testcancel.
void* AskWhileCancelRequested(void* argument) {
  CancelledAsk& ask = *static_cast<CancelledAsk*>(argument);
  // Sets the state under test before the request arrives.
  pthread_setcancelstate(ask.state, nullptr);
  while (!ask.cancel_requested.load()) {
  }
  char buffer[4096];
  ask.answered = VR_GetRuntimePath(buffer, sizeof buffer, nullptr);
  ask.returned = true;
  // Enabling also records the previous state, which shows whether the call left the thread's state
  // as it found it.
  pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &ask.state_after);
  pthread_testcancel();
  return nullptr;
}

// A host that cancels a thread while it asks: the library's reads, waits and trace are
// cancellation points, where the thread must not be cancelled, as the call would then end the
// process rather than return. The request acts once the call is back, at the host's own
// cancellation point, and the thread's cancel state is what it was.
TEST_F(GetRuntimePathTest, ACancelledThreadEndsOnlyAfterTheCallReturns) {
  environment_.Unset("VR_OVERRIDE");
  WriteRegistry(config_home(), RegistryNaming(runtime().string()));
  for (const char* trace_setting : {"0", "1"}) {
    environment_.Set("OPENVR_API_DEBUG", trace_setting);
    for (const int state : {PTHREAD_CANCEL_ENABLE, PTHREAD_CANCEL_DISABLE}) {
      SCOPED_TRACE(testing::Message() << "trace " << trace_setting << ", cancellation "
                                      << (state == PTHREAD_CANCEL_ENABLE ? "enabled" : "disabled"));
      CancelledAsk ask{.state = state};
      CapturedStandardError trace;
      pthread_t thread;
      ASSERT_EQ(pthread_create(&thread, nullptr, AskWhileCancelRequested, &ask), 0);
      // The request is made before the thread is released, so it is already pending when the ask
      // starts.
      ASSERT_EQ(pthread_cancel(thread), 0);
      ask.cancel_requested.store(true);
      void* result = nullptr;
      ASSERT_EQ(pthread_join(thread, &result), 0);
      // The trace is taken and dropped: only how the thread ended matters here.
      trace.Take();

      // PTHREAD_CANCELED shows that the request acted, at pthread_testcancel after the call, in
      // both states.
      EXPECT_EQ(result, PTHREAD_CANCELED);
      EXPECT_TRUE(ask.returned);
      EXPECT_TRUE(ask.answered);
      EXPECT_EQ(ask.state_after, state);
    }
  }
}

bool SigpipePending() {
  sigset_t pending;
  // Lists the signals pending for the thread or the process.
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

// A write of the trace to a socket that takes nothing raises SIGPIPE; the library takes back
// that one and no other: one that the caller holds back and has pending stays pending.
TEST_F(GetRuntimePathTest, TakesBackOnlyTheSigpipeItsTraceRaised) {
  environment_.Set("OPENVR_API_DEBUG", "1");
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous_mask;
  // Blocked, so a raised SIGPIPE stays pending instead of ending the process.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask), 0);
  for (const bool pending_before : {false, true}) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // With the peer's reading side shut down, writes to ends[0] fail with EPIPE and raise SIGPIPE.
    shutdown(ends[1], SHUT_RD);
    if (pending_before) {
      // The caller's own SIGPIPE, pending before the call, which must still be pending afterwards.
      pthread_kill(pthread_self(), SIGPIPE);
    }
    const int saved_standard_error = dup(STDERR_FILENO);
    // Standard error now goes to the socket, so the trace's writes raise SIGPIPE.
    dup2(ends[0], STDERR_FILENO);
    char buffer[4096];
    const bool found = VR_GetRuntimePath(buffer, sizeof buffer, nullptr);
    dup2(saved_standard_error, STDERR_FILENO);
    close(saved_standard_error);
    close(ends[0]);
    close(ends[1]);

    EXPECT_TRUE(found);
    EXPECT_EQ(SigpipePending(), pending_before) << "pending before: " << pending_before;
    const timespec no_wait{};
    // A zero timeout drains every pending SIGPIPE, so the next pass starts with none.
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) == SIGPIPE) {
    }
  }
  // Restores the mask the test found.
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
}

struct TraceSettingCase {
  const char* name;
  std::optional<std::string> value;  // nullopt: unset
  bool traced;
};

void PrintTo(const TraceSettingCase& row, std::ostream* out) { PrintCaseName(row, out); }

class TraceSettingTest : public GetRuntimePathTest,
                         public testing::WithParamInterface<TraceSettingCase> {};

TEST_P(TraceSettingTest, TracesOnlyWhenAskedTo) {
  if (GetParam().value) {
    environment_.Set("OPENVR_API_DEBUG", *GetParam().value);
  } else {
    environment_.Unset("OPENVR_API_DEBUG");
  }
  CapturedStandardError trace;
  char buffer[4096];
  ASSERT_TRUE(VR_GetRuntimePath(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(trace.Take().empty(), !GetParam().traced);
}

// Only unset, empty and "0" stay quiet. "00" traces, so the value is compared as text, not read as
// a number.
INSTANTIATE_TEST_SUITE_P(Cases, TraceSettingTest,
                         testing::Values(TraceSettingCase{"Unset", std::nullopt, false},
                                         TraceSettingCase{"Empty", "", false},
                                         TraceSettingCase{"Zero", "0", false},
                                         TraceSettingCase{"One", "1", true},
                                         TraceSettingCase{"Word", "yes", true},
                                         TraceSettingCase{"DoubleZero", "00", true}),
                         CaseName());

// A line longer than one write to a pipe takes at once is cut short, at a character's end.
TEST_F(GetRuntimePathTest, OverlongTraceLinesAreCut) {
  // "/" plus 3000 copies of a two-byte sequence makes a 6001-byte value, long enough to force a
  // cut.
  std::string long_value = "/";
  for (int i = 0; i < 3000; ++i) {
    long_value += "\xc3\xbc";
  }
  environment_.Set("VR_OVERRIDE", long_value);
  environment_.Set("OPENVR_API_DEBUG", "1");
  CapturedStandardError trace;
  // The value is refused, so the call fails. The null buffer with size 0 asks only for the size.
  EXPECT_FALSE(VR_GetRuntimePath(nullptr, 0, nullptr));
  const std::string traced = trace.Take();
  for (const std::string& line : Lines(traced)) {
    EXPECT_LE(line.size(), 4000U);
    // Lines over 1000 bytes are the cut ones. Each must end with a whole copy of the two-byte
    // sequence, then " [...]".
    if (line.size() > 1000) {
      EXPECT_EQ(line.substr(line.size() - 8), "\xc3\xbc [...]");
    }
  }
  ExpectContains(traced, "openvr_api: no runtime found\n");
}

}  // namespace
