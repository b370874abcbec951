#include "words/later_entries.h"

#include <optional>
#include <string>
#include <string_view>

#include "answer/runtime_folder.h"
#include "trace/text.h"
#include "words/registry_words.h"
#include "words/runtime_folder_words.h"

namespace openvr_api {
namespace {

// " more runtime, which is" or " more runtimes, which are", after their number.
std::string_view MoreRuntimes(std::size_t more) {
  return more == 1 ? " more runtime, which is" : " more runtimes, which are";
}

// "the registry file lists 2 more runtimes, which are not used: entry 2 "/opt/vr", entry 3
// (a number)", and how many more there are than the text keeps.
std::string UnusedEntriesInWords(const RegistryText& text) {
  const std::size_t more = text.entry_count - 1;
  std::string words = Words("the registry file lists ", more, MoreRuntimes(more), " not used: ");
  for (std::size_t i = 1; i < text.entries.size(); ++i) {
    const RuntimeEntry& entry = text.entries[i];
    Append(words, Words(i == 1 ? "entry " : ", entry ", i + 1));
    if (entry.kind == JsonKind::kString) {
      Append(words, " ");
      Append(words, Quoted{entry.path});
    } else {
      Append(words, Words(" (", JsonKindInWords(entry.kind), ")"));
    }
  }
  if (const std::size_t unnamed = text.entry_count - text.entries.size(); unnamed > 0) {
    Append(words, Words(" and ", unnamed, " more"));
  }
  return words;
}

// Each entry after the first when the first is not used, with whether it could be in its place.
void TraceEntriesInsteadOfTheFirst(const RegistryText& text, const Trace& trace) {
  const std::size_t more = text.entry_count - 1;
  trace.Line("the registry file lists ", more, MoreRuntimes(more),
             " never used in place of the first");
  bool advised = false;
  for (std::size_t i = 1; i < text.entries.size(); ++i) {
    const RuntimeEntry& entry = text.entries[i];
    if (entry.kind != JsonKind::kString) {
      trace.Line("entry ", i + 1, " is ", JsonKindInWords(entry.kind), ", not a path");
    } else if (const std::optional<RuntimeFolderRefusal> refusal =
                   WhyNotARuntimeFolder(entry.path)) {
      trace.Line([&] {
        return Words("entry ", i + 1, " ", Quoted{entry.path}, " ",
                     RuntimeFolderRefusalInWords(entry.path, *refusal, PathSource::kLaterEntry));
      });
    } else {
      trace.Line("entry ", i + 1, " ", Quoted{entry.path},
                 advised ? " exists too"
                         : " exists: remove the entries before it, or register that runtime again");
      advised = true;
    }
  }
  if (const std::size_t unnamed = text.entry_count - text.entries.size(); unnamed > 0) {
    trace.Line(unnamed, unnamed == 1 ? " more entry is" : " more entries are", " not looked at");
  }
}

}  // namespace

void TraceLaterEntries(const RegistryText& text, bool first_used, const Trace& trace) {
  if (text.entry_count <= 1) {
    return;
  }
  if (first_used) {
    trace.Line([&] { return UnusedEntriesInWords(text); });
    return;
  }
  trace.Aside([&] { TraceEntriesInsteadOfTheFirst(text, trace); });
}

}  // namespace openvr_api
