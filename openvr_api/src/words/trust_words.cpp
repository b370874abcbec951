/*
 * Builds the trace's text for an Exposure by joining a subject phrase, the platform's
 * WhoMayChangeInWords clause and its RemedyInWords advice. Refusals and warnings share InWords and
 * differ only in the warning flag, which changes the subject and the joiner before the remedy.
 */
#include "words/trust_words.h"

#include <string_view>

#include "trace/text.h"
#include "words/exposure_words.h"

namespace openvr_api {
namespace {

using platform::Exposure;

// "it", "the folder "..." on its path", "the registry file" for a warning, ...
std::string Subject(const Exposure& exposure, bool warning) {
  // A warning's line stands alone, so it names the registry file; a refusal follows "the registry
  // file is not trusted: ", so "it" suffices.
  const std::string_view way = warning ? " on the registry file's path" : " on its path";
  switch (exposure.place) {
    case Exposure::Place::kRegistry:
      return warning ? "the registry file" : "it";
    case Exposure::Place::kFolder:
      return Words("the folder ", Quoted{exposure.path}, way);
    case Exposure::Place::kLinkTarget:
      return Words("the file ", Quoted{exposure.path}, " that a link on its path leads to");
    case Exposure::Place::kLink:
      break;
  }
  // kLink, and any value outside the listed places, ends here, so a phrase is always returned.
  return Words("the link ", Quoted{exposure.path}, way);
}

// A refusal's or a warning's words: who may change what, and what mends it.
std::string InWords(const Exposure& exposure, bool warning, platform::PartyNamer name_of) {
  // The warning's joiner ends in "if it is not, " so that the remedy finishes that sentence.
  return Words(Subject(exposure, warning), " ", WhoMayChangeInWords(exposure, name_of),
               warning ? "; the registry is read all the same, as that may be an account of the "
                         "same person: if it is not, "
                       : ": ",
               RemedyInWords(exposure, name_of));
}

}  // namespace

std::string ExposureInWords(const Exposure& exposure, platform::PartyNamer name_of) {
  return InWords(exposure, false, name_of);
}

std::string WarningInWords(const Exposure& exposure, platform::PartyNamer name_of) {
  return InWords(exposure, true, name_of);
}

}  // namespace openvr_api
