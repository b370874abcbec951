/*
 * Phrases the wait for a registry file that a program may be writing. Each pass says why the file
 * looked unsettled, how recently it or its folder changed, and when it is read again. The end line
 * says how the wait stopped. Every duration is printed as whole milliseconds through Count.
 */
#include "words/registry_wait_words.h"

#include <cstdint>
#include <string_view>

#include "trace/text.h"

namespace openvr_api {
namespace {

using std::chrono::milliseconds;

// Gives the tick count of a millisecond duration as an unsigned integer, so Words prints a plain
// number.
std::uint64_t Count(milliseconds duration) { return static_cast<std::uint64_t>(duration.count()); }

std::string_view UnsettledInWords(Unsettled unsettled) {
  switch (unsettled) {
    case Unsettled::kEmpty:
      return "is empty";
    case Unsettled::kChangedWhileRead:
      return "changed while it was read";
    case Unsettled::kNotJson:
      return "is not valid JSON";
    case Unsettled::kMissing:
      return "does not exist";
    case Unsettled::kInUse:
      return "is in use by another program";
    case Unsettled::kMayBeDeleted:
      return "cannot be opened: access is denied";
    // kNoDescriptor, and any value outside the enumeration, fall through to the sentence after the
    // switch.
    case Unsettled::kNoDescriptor:
      break;
  }
  return "cannot be opened while no file descriptor is free";
}

// ", and it changed 40 ms ago", or how far ahead of the clock its time is.
std::string RecentChangeInWords(const RecentChange& change) {
  const std::string_view what = change.of == RecentChange::Of::kFile ? "it" : "its folder";
  // A modification time in the future gives a negative age. It is negated and rounded up, so an
  // age of -0.4 ms reads as 1 ms ahead rather than 0.
  if (change.age < change.age.zero()) {
    return Words(", and ", what, " has a modification time ",
                 Count(std::chrono::ceil<milliseconds>(-change.age)), " ms ahead of the clock");
  }
  // A past change rounds down: an age of 40.9 ms reads as "changed 40 ms ago".
  return Words(", and ", what, " changed ", Count(std::chrono::floor<milliseconds>(change.age)),
               " ms ago");
}

}  // namespace

std::string WaitPassInWords(const WaitPass& pass) {
  // The change clause is left out when the pass recorded no change, and the hint about a writer
  // appears only on the first pass.
  return Words("the registry file ", UnsettledInWords(pass.unsettled),
               pass.change ? RecentChangeInWords(*pass.change) : "",
               ", so it is read again within ", Count(pass.pause), " ms",
               pass.first ? ": a program may be writing it" : "");
}

std::string WaitEndInWords(const WaitEnd& end) {
  switch (end.how) {
    case WaitEnd::How::kSettled:
      return Words("the registry file settled after ", Count(end.elapsed), " ms of waiting");
    case WaitEnd::How::kFinal:
      return Words("the wait for the registry file ends after ", Count(end.elapsed), " ms in all");
    case WaitEnd::How::kStalled:
      return Words("the registry file did not change for ", Count(kLongestStall),
                   " ms, so the wait ends after ", Count(end.elapsed), " ms in all");
    case WaitEnd::How::kLimit:
      break;
  }
  return Words("the wait for the registry file ends at its limit, after ", Count(end.elapsed),
               " ms in all");
}

}  // namespace openvr_api
