// A registry that another program rewrites while the library reads it. The library reads again
// when it catches the file empty, half-written or changing, so that a launcher that asks at
// that moment still gets a runtime; a file that stays broken fails after a bounded number of
// reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "discovery_fixture.h"
#include "openvr_api.h"

namespace {

using namespace std::chrono_literals;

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

class RegistryRewriteTest : public DiscoveryFixture, public testing::Test {
 protected:
  RegistryRewriteTest() {
    std::filesystem::create_directories(first_runtime());
    std::filesystem::create_directories(second_runtime());
    WriteRegistry(config_home(), RegistryNaming(first_runtime()));
  }

  std::string first_runtime() const { return (root() / "runtime-a").string(); }
  std::string second_runtime() const { return (root() / "runtime-b").string(); }
  std::filesystem::path registry() const { return config_home() / "openvr" / "openvrpaths.vrpath"; }

  // Asks the library many times while rewrite(round) runs again and again on another thread;
  // counts each answer (an empty string for none).
  std::map<std::string, int> AskWhileRewriting(const std::function<void(int round)>& rewrite) {
    std::atomic<bool> done = false;
    int rounds = 0;
    std::thread writer([&] {
      while (!done) {
        rewrite(rounds++);
        std::this_thread::sleep_for(10ms);
      }
    });
    std::map<std::string, int> answers;
    for (int ask = 0; ask < 600; ++ask) {
      char buffer[4096] = "";
      answers[VR_GetRuntimePath(buffer, sizeof buffer, nullptr) ? buffer : ""]++;
      std::this_thread::sleep_for(2ms);
    }
    done = true;
    writer.join();
    // Enough rewrites that many asks met one halfway.
    EXPECT_GT(rounds, 50);
    return answers;
  }
};

TEST_F(RegistryRewriteTest, RewrittenInPlace) {
  const std::string contents = RegistryNaming(first_runtime());
  const auto answers = AskWhileRewriting([&](int) { RewriteInPlace(registry(), contents); });
  EXPECT_EQ(answers, (std::map<std::string, int>{{first_runtime(), 600}}));
}

TEST_F(RegistryRewriteTest, ReplacedByRename) {
  const std::string contents = RegistryNaming(first_runtime());
  const auto answers = AskWhileRewriting([&](int) { ReplaceByRename(registry(), contents); });
  EXPECT_EQ(answers, (std::map<std::string, int>{{first_runtime(), 600}}));
}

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

// A file that stays broken is read five times, the waits between the reads doubling from 2 ms
// to 16 ms (30 ms in all), and then fails.
TEST_F(RegistryRewriteTest, BrokenFileIsReadAgainABoundedNumberOfTimes) {
  WriteRegistry(config_home(), R"({ "runtime": [ ")");
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, std::nullopt);
  std::string expected_reads;
  for (const char* wait : {"2", "4", "8", "16"}) {
    expected_reads += "openvr_api: the registry file is not valid JSON, so it is read again in " +
                      std::string(wait) + " ms: a program may be writing it\n";
  }
  ExpectContains(answer.trace, expected_reads +
                                   "openvr_api: the registry file is not valid JSON: line 1, "
                                   "column 17: syntax error while parsing value");
}

}  // namespace
