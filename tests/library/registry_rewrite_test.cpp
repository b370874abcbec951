// A registry that another program rewrites while the library reads it. The library reads again
// while the file system shows a program at work on the file, so that a launcher that asks at
// that moment still gets the runtime; a registry that nobody touched lately is answered at once,
// unless it is empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "captured_standard_error.h"
#include "case_name.h"
#include "discovery_fixture.h"
#include "openvr_api.h"

namespace {

using namespace std::chrono_literals;

// The sanitizers check some memory by writing it to a pipe: with no descriptor free, they
// report faults that are not there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Works for a tenth of a millisecond without giving up the processor.
void Work() {
  const auto end = std::chrono::steady_clock::now() + 100us;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Writes contents over the file at path in place, as a program does that opens it for writing
// (which truncates it) and writes it in two parts, working a moment before each part.
void RewriteInPlace(const std::filesystem::path& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t half = contents.size() / 2;
  Work();
  EXPECT_EQ(::write(fd, contents.data(), half), static_cast<ssize_t>(half));
  Work();
  EXPECT_EQ(::write(fd, contents.data() + half, contents.size() - half),
            static_cast<ssize_t>(contents.size() - half));
  ::close(fd);
}

// Writes contents into a new file beside path, then puts it in path's place at once.
void ReplaceByRename(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path written = path.string() + ".new";
  WriteFile(written, contents);
  std::filesystem::rename(written, path);
}

// Writes contents into a new file beside path, removes the file at path, and after a moment
// without a registry, renames the new file into its place.
void RemoveThenRename(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path written = path.string() + ".new";
  WriteFile(written, contents);
  std::filesystem::remove(path);
  std::this_thread::sleep_for(5ms);
  std::filesystem::rename(written, path);
}

// The waits that trace lines announce ("... so it is read again within 16 ms ..."), in order.
std::vector<int> AnnouncedWaits(std::string_view trace) {
  static constexpr std::string_view kWait = "so it is read again within ";
  std::vector<int> waits;
  for (std::size_t at = trace.find(kWait); at != std::string_view::npos;
       at = trace.find(kWait, at + 1)) {
    const char* const digits = trace.data() + at + kWait.size();
    int wait = 0;
    if (std::from_chars(digits, trace.data() + trace.size(), wait).ec == std::errc()) {
      waits.push_back(wait);
    }
  }
  return waits;
}

int Sum(const std::vector<int>& numbers) {
  int sum = 0;
  for (const int number : numbers) {
    sum += number;
  }
  return sum;
}

// While it lives, the process has exactly two free file descriptors: as many as the library
// holds at once while it walks to the registry (a folder, and what is in it).
class TwoFreeDescriptors {
 public:
  TwoFreeDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lower = saved_;
    lower.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &lower);
    for (int fd = 0; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
      taken_.push_back(fd);
    }
    for (int free = 0; free < 2; ++free) {
      ::close(taken_.back());
      taken_.pop_back();
    }
  }
  ~TwoFreeDescriptors() {
    for (const int fd : taken_) {
      ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  TwoFreeDescriptors(const TwoFreeDescriptors&) = delete;
  TwoFreeDescriptors& operator=(const TwoFreeDescriptors&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> taken_;
};

// The runtime as VR_GetRuntimePath reports it in one call, or "" for none.
std::string AskOnce() {
  char buffer[4096] = "";
  return VR_GetRuntimePath(buffer, sizeof buffer, nullptr) ? buffer : "";
}

class RegistryRewriteTest : public DiscoveryFixture, public testing::Test {
 protected:
  RegistryRewriteTest() {
    std::filesystem::create_directories(first_runtime());
    std::filesystem::create_directories(second_runtime());
    WriteRegistry(config_home(), RegistryNaming(first_runtime()));
  }

  std::string first_runtime() const { return (root() / "runtime-a").string(); }
  std::string second_runtime() const { return (root() / "runtime-b").string(); }
  std::filesystem::path registry() const { return RegistryIn(config_home()); }

  // Puts contents in the registry's place (nothing, for nullopt), and gives the registry and its
  // folders the time of now moved by offset.
  void PutRegistry(const std::optional<std::string>& contents, std::chrono::seconds offset) {
    std::filesystem::remove(registry());
    if (contents) {
      WriteFile(registry(), *contents);
    }
    SetRegistryTimes(config_home(), offset);
  }

  // Asks once with the trace on, where no runtime is to be found; returns the trace.
  std::string AskForNoRuntime() {
    environment_.Set("OPENVR_API_DEBUG", "1");
    CapturedStandardError trace;
    EXPECT_EQ(AskOnce(), "");
    return trace.Take();
  }

  // Asks the library many times while rewrite(round) runs again and again on another thread;
  // counts each answer (an empty string for none). The library waits for a writer that stalls
  // for up to half a second: a run in which the machine held the writer itself up for longer
  // (seen under an emulator with both processors busy) tests the machine, and is made again, up
  // to three runs in all.
  std::map<std::string, int> AskWhileRewriting(const std::function<void(int round)>& rewrite) {
    for (int run = 1;; ++run) {
      std::atomic<bool> done = false;
      int rounds = 0;
      std::chrono::steady_clock::duration longest_rewrite{};
      std::thread writer([&] {
        while (!done) {
          const auto start = std::chrono::steady_clock::now();
          rewrite(rounds++);
          longest_rewrite = std::max(longest_rewrite, std::chrono::steady_clock::now() - start);
          std::this_thread::sleep_for(10ms);
        }
      });
      std::map<std::string, int> answers;
      for (int ask = 0; ask < 600; ++ask) {
        answers[AskOnce()]++;
        std::this_thread::sleep_for(2ms);
      }
      done = true;
      writer.join();
      if (longest_rewrite < 500ms || run == 3) {
        // Enough rewrites that many asks met one halfway.
        EXPECT_GT(rounds, 50);
        return answers;
      }
      std::cerr << "run " << run << ": the machine held a rewrite up for "
                << std::chrono::duration_cast<std::chrono::milliseconds>(longest_rewrite).count()
                << " ms, so the run is made again\n";
    }
  }
};

// --- Programs rewriting the registry, again and again, while it is asked for 600 times

struct WriterCase {
  const char* name;
  void (*write)(const std::filesystem::path& path, std::string_view contents);
};

void PrintTo(const WriterCase& row, std::ostream* out) { PrintCaseName(row, out); }

class RewritingWriterTest : public RegistryRewriteTest,
                            public testing::WithParamInterface<WriterCase> {};

// The writer writes the same registry each time: every ask gets its runtime.
TEST_P(RewritingWriterTest, NeverHidesTheRuntime) {
  const std::string contents = RegistryNaming(first_runtime());
  const auto answers = AskWhileRewriting([&](int) { GetParam().write(registry(), contents); });
  EXPECT_EQ(answers, (std::map<std::string, int>{{first_runtime(), 600}}));
}

INSTANTIATE_TEST_SUITE_P(Writers, RewritingWriterTest,
                         testing::Values(WriterCase{"RewrittenInPlace", RewriteInPlace},
                                         WriterCase{"ReplacedByRename", ReplaceByRename},
                                         WriterCase{"RemovedThenRenamedIntoPlace",
                                                    RemoveThenRename}),
                         CaseName());

// Two registries of the same length that name different runtimes: every answer is one of them.
TEST_F(RegistryRewriteTest, SwitchedBetweenTwoRuntimesInPlace) {
  const std::string first = RegistryNaming(first_runtime());
  const std::string second = RegistryNaming(second_runtime());
  const auto answers = AskWhileRewriting(
      [&](int round) { RewriteInPlace(registry(), round % 2 == 0 ? second : first); });
  int total = 0;
  for (const auto& [answer, count] : answers) {
    EXPECT_TRUE(answer == first_runtime() || answer == second_runtime())
        << "answered \"" << answer << "\" " << count << " times";
    total += count;
  }
  EXPECT_EQ(total, 600);
}

// --- A writer that stalls in the middle of its work

struct StallCase {
  const char* name;
  std::size_t written_before_the_stall;  // bytes of the registry, out of all of them
  bool times_still_old;    // the file system still shows old times, as it may while truncating
  const char* first_wait;  // how the first wait's trace line begins
  bool few_free_descriptors = false;  // the caller has only the walk's, one of which the folder
                                      // watch takes
};

void PrintTo(const StallCase& row, std::ostream* out) { PrintCaseName(row, out); }

class StalledWriterTest : public RegistryRewriteTest,
                          public testing::WithParamInterface<StallCase> {};

// The writer truncates the registry, writes part of it, and stalls until the library has
// announced more than 30 ms of waits; only then does it write the rest. The answer must be the
// runtime, whatever the clock says: the writer's pace follows the trace.
TEST_P(StalledWriterTest, IsWaitedFor) {
  if (GetParam().few_free_descriptors && kSanitized) {
    GTEST_SKIP() << "the sanitizers need descriptors of their own to check memory";
  }
  const std::string contents = RegistryNaming(first_runtime());
  const std::size_t before_stall = std::min(GetParam().written_before_the_stall, contents.size());
  const int fd = ::open(registry().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, contents.data(), before_stall), static_cast<ssize_t>(before_stall));
  if (GetParam().times_still_old) {
    MakeRegistryOld(config_home());
  }

  std::mutex finishing;
  int announced = 0;
  bool finished = false;
  const auto finish = [&] {
    const std::lock_guard lock(finishing);
    if (!finished) {
      finished = true;
      EXPECT_EQ(::write(fd, contents.data() + before_stall, contents.size() - before_stall),
                static_cast<ssize_t>(contents.size() - before_stall));
      ::close(fd);
    }
  };
  environment_.Set("OPENVR_API_DEBUG", "1");
  CapturedStandardError trace([&](std::string_view line) {
    for (const int wait : AnnouncedWaits(line)) {
      announced += wait;
    }
    if (announced > 30) {
      finish();
    }
  });
  std::optional<TwoFreeDescriptors> descriptors;
  if (GetParam().few_free_descriptors) {
    descriptors.emplace();
  }
  const std::string answer = AskOnce();
  descriptors.reset();
  const std::string traced = trace.Take();
  finish();

  EXPECT_EQ(answer, first_runtime()) << traced;
  ExpectContains(traced, "openvr_api: the registry file " + std::string(GetParam().first_wait));
  EXPECT_GT(Sum(AnnouncedWaits(traced)), 30) << traced;
  ExpectContains(traced, "openvr_api: the registry file settled after ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledWriterTest,
    testing::Values(StallCase{"Truncated", 0, false, "is empty, and it changed "},
                    // ext4 shows a file emptied by open(O_TRUNC) before it shows the new time.
                    StallCase{"TruncatedWithTheOldTimesStillShown", 0, true,
                              "is empty, so it is read again within 1 ms: a program may be "
                              "writing it\n"},
                    StallCase{"HalfWritten", 20, false, "is not valid JSON, and it changed "},
                    // No read while the watch holds one of the walk's descriptors is final.
                    StallCase{"EmptiedLongAgoWithTheWalksDescriptorsFree", 0, true,
                              "is empty, so it is read again within 1 ms: a program may be "
                              "writing it\n",
                              true}),
    CaseName());

// --- A registry that stays broken

const std::string kBrokenAtItsEnd = "the registry file is not valid JSON: line 1, column 17: ";

struct BrokenCase {
  const char* name;
  std::string contents;
  std::chrono::seconds offset;  // of the file's and its folder's times from now
  std::string first_wait;       // how the first wait's trace line begins
  std::string reason;           // the trace's line on the file after the wait
};

void PrintTo(const BrokenCase& row, std::ostream* out) { PrintCaseName(row, out); }

class StaysBrokenTest : public RegistryRewriteTest,
                        public testing::WithParamInterface<BrokenCase> {};

// Changed a moment ago, or with a time a little ahead of the clock, or empty, the file may be a
// program's work in progress: it is read again, until it has not changed for a while, within
// the bound.
TEST_P(StaysBrokenTest, IsRefusedWithinTheBound) {
  PutRegistry(GetParam().contents, GetParam().offset);
  const std::string traced = AskForNoRuntime();
  const std::vector<int> waits = AnnouncedWaits(traced);
  EXPECT_GE(waits.size(), 2U) << traced;
  EXPECT_LE(Sum(waits), 1000) << traced;
  ExpectContains(traced, "openvr_api: the registry file " + GetParam().first_wait);
  ExpectContains(traced, " ms in all\nopenvr_api: " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaysBrokenTest,
    testing::Values(BrokenCase{"BrokenJustNow", R"({ "runtime": [ ")", 0s,
                               "is not valid JSON, and it changed ", kBrokenAtItsEnd},
                    BrokenCase{"BrokenASecondAheadOfTheClock", R"({ "runtime": [ ")", 1s,
                               "is not valid JSON, and it has a modification time ",
                               kBrokenAtItsEnd},
                    // A program that rewrites the file in place empties it first.
                    BrokenCase{"EmptiedAnHourAgo", "", -3600s,
                               "is empty, so it is read again within 1 ms: a program may be "
                               "writing it\n",
                               "the registry file is empty: register the runtime again, or "
                               "delete the file\n"}),
    CaseName());

// --- A registry left as it is: answered at once, without reading it again

struct LeftAsItIsCase {
  const char* name;
  std::optional<std::string> contents;  // nullopt: the folder without a registry
  std::chrono::seconds offset;          // of the file's and its folders' times from now
  std::string reason;                   // how the trace's lines on the file begin
  bool without_its_folder = false;      // the registry's folder is missing too
  long lines = 5;                       // the trace's, none of them a wait's
};

void PrintTo(const LeftAsItIsCase& row, std::ostream* out) { PrintCaseName(row, out); }

class LeftAsItIsTest : public RegistryRewriteTest,
                       public testing::WithParamInterface<LeftAsItIsCase> {};

// Every step has one line, and none is a wait.
TEST_P(LeftAsItIsTest, IsAnsweredAtOnce) {
  if (GetParam().without_its_folder) {
    std::filesystem::remove_all(registry().parent_path());
  }
  PutRegistry(GetParam().contents, GetParam().offset);
  const std::string traced = AskForNoRuntime();
  ExpectContains(traced, Expand("openvr_api: VR_OVERRIDE is not set, so the registry is read\n"
                                "openvr_api: configuration folder: \"{root}/config\" (from "
                                "XDG_CONFIG_HOME)\n"
                                "openvr_api: registry file: \"{root}/config/openvr/"
                                "openvrpaths.vrpath\"\n"
                                "openvr_api: " +
                                GetParam().reason));
  EXPECT_TRUE(traced.ends_with("\nopenvr_api: no runtime found\n")) << traced;
  EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), GetParam().lines) << traced;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftAsItIsTest,
    testing::Values(
        LeftAsItIsCase{"BrokenAnHourAgo", R"({ "runtime": [ ")", -3600s, kBrokenAtItsEnd},
        LeftAsItIsCase{"RemovedAnHourAgo", std::nullopt, -3600s,
                       "the registry file does not exist: No such file or directory\n"},
        // A clock far behind the file system's must not make every ask wait.
        LeftAsItIsCase{"BrokenAnHourAheadOfTheClock", R"({ "runtime": [ ")", 3600s,
                       kBrokenAtItsEnd},
        // Programs that save their settings in the configuration folder change it
        // often: with no registry folder, nobody is writing a registry.
        LeftAsItIsCase{"NoRegistryFolderInAConfigurationFolderChangedJustNow", std::nullopt, 0s,
                       "the registry file does not exist: No such file or directory\n"
                       "openvr_api: the registry's folder \"{root}/config/openvr\" does not exist "
                       "either, so no runtime has registered for this user",
                       true, 6}),
    CaseName());

}  // namespace
