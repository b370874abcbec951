// A trace that runs out of memory: the library asks with each of its allocations failing in turn,
// and the trace must lose the answer no more often than the answer's own allocations do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "captured_standard_error.h"
#include "case_name.h"
#include "discovery_fixture.h"
#include "openvr_api.h"

namespace {

// While counting, this thread's allocations are counted, and the one with this number fails; the
// threads of the test framework and of the capture of standard error allocate freely.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t allocation_to_fail = 0;

void* Allocate(std::size_t size) {
  if (counting && ++allocations == allocation_to_fail) {
    throw std::bad_alloc();
  }
  if (void* const memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

namespace {

struct AllocationCase {
  const char* name;
  std::string registry;               // {runtime} and {root} stand for the fixture's paths
  const char* config_home = nullptr;  // XDG_CONFIG_HOME, when not the fixture's
};

void PrintTo(const AllocationCase& row, std::ostream* out) { PrintCaseName(row, out); }

// How often asking lost the answer, one allocation failing at a time.
struct Losses {
  std::size_t allocations = 0;  // that asking makes when none fails
  std::size_t lost = 0;         // of them, those whose failure lost the answer
};

class TraceAllocationTest : public DiscoveryFixture, public testing::TestWithParam<AllocationCase> {
 protected:
  // Asks once for each allocation the library makes, that one failing, with the trace off ("0")
  // or on ("1"). The answer when none fails must be the runtime.
  Losses AskWithEachAllocationFailing(const char* trace_setting) {
    environment_.Set("OPENVR_API_DEBUG", trace_setting);
    CapturedStandardError trace;
    // A first call makes what the library keeps for later calls, if anything.
    Ask(0);
    Losses losses;
    for (std::size_t fail = 1;; ++fail) {
      const bool answered = Ask(fail);
      if (allocations < fail) {
        EXPECT_TRUE(answered) << "no allocation failed, yet the runtime was not found";
        losses.allocations = allocations;
        break;
      }
      losses.lost += answered ? 0 : 1;
    }
    trace.Take();
    return losses;
  }

 private:
  // Whether the library found the runtime, with allocation number fail failing (0: none).
  bool Ask(std::size_t fail) {
    char buffer[4096] = "";
    allocations = 0;
    allocation_to_fail = fail;
    counting = true;
    const bool found = VR_GetRuntimePath(buffer, sizeof buffer, nullptr);
    counting = false;
    return found && buffer == runtime().string();
  }
};

// Each allocation of the answer's own loses it, and the trace's allocations only cost lines.
TEST_P(TraceAllocationTest, LosesTheAnswerOnlyWhereTheAnswersOwnAllocationsFail) {
  std::filesystem::create_directories(root() / "second");
  WriteRegistry(config_home(), Expand(GetParam().registry));
  WriteRegistry(home() / ".config", Expand(GetParam().registry));
  if (GetParam().config_home != nullptr) {
    environment_.Set("XDG_CONFIG_HOME", GetParam().config_home);
  }
  const Losses untraced = AskWithEachAllocationFailing("0");
  const Losses traced = AskWithEachAllocationFailing("1");
  EXPECT_GT(untraced.lost, 0U) << "no allocation of the answer's was made to fail";
  EXPECT_GT(traced.allocations, untraced.allocations) << "the trace allocated nothing";
  EXPECT_EQ(traced.lost, untraced.lost)
      << "the trace lost the answer when one of its own allocations failed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceAllocationTest,
    testing::Values(AllocationCase{"OneRuntime", R"({"runtime": ["{runtime}"]})"},
                    AllocationCase{
                        "LaterEntries",
                        R"({"runtime": ["{runtime}", "{root}/second", "{root}/missing", 1]})"},
                    // The trace's words for the value passed over, which the answer does not need.
                    AllocationCase{"QuotedConfigHome", R"({"runtime": ["{runtime}"]})",
                                   "\"/home/user/.config\""}),
    CaseName());

}  // namespace
