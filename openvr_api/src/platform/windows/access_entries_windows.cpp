#include "platform/windows/access_entries_windows.h"

#include <cstddef>
#include <cstring>

namespace openvr_api::platform {
namespace {

// Where an entry's fields are: the header and the mask, then for a plain or callback entry the
// SID; for an object entry its flags, the object types that they say are present, then the SID.
constexpr std::size_t kMaskAt = sizeof(ACE_HEADER);
constexpr std::size_t kPlainSidAt = kMaskAt + sizeof(ACCESS_MASK);
constexpr std::size_t kObjectFlagsAt = kPlainSidAt;
constexpr std::size_t kObjectTypesAt = kObjectFlagsAt + sizeof(DWORD);

// What an entry's type means to the rule.
struct EntryType {
  bool counts;
  bool allows;
  bool object;
};

EntryType TypeOf(BYTE type) {
  switch (type) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      return {.counts = true, .allows = true, .object = false};
    case ACCESS_DENIED_ACE_TYPE:
      return {.counts = true, .allows = false, .object = false};
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
      return {.counts = true, .allows = true, .object = true};
    case ACCESS_DENIED_OBJECT_ACE_TYPE:
      return {.counts = true, .allows = false, .object = true};
    default:  // conditional denies, audits, labels, and what is unknown
      return {.counts = false, .allows = false, .object = false};
  }
}

ACCESS_MASK FileRights(ACCESS_MASK mask) {
  GENERIC_MAPPING file_rights{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                              FILE_ALL_ACCESS};
  ::MapGenericMask(&mask, &file_rights);
  return mask;
}

}  // namespace

AccessEntry EntryAt(PACL dacl, DWORD index) {
  constexpr AccessEntry kMalformed{.kind = AccessEntry::Kind::kMalformed};
  void* raw = nullptr;
  if (!::GetAce(dacl, index, &raw)) {
    return kMalformed;
  }
  // Where the entry begins in the list, which GetAce need not check the entry ends in.
  const auto* const bytes = static_cast<const std::byte*>(raw);
  const auto at = static_cast<std::size_t>(bytes - reinterpret_cast<const std::byte*>(dacl));
  ACE_HEADER header{};
  if (at + sizeof header > dacl->AclSize) {
    return kMalformed;
  }
  std::memcpy(&header, bytes, sizeof header);
  if (at + header.AceSize > dacl->AclSize) {
    return kMalformed;
  }
  const EntryType type = TypeOf(header.AceType);
  if (!type.counts) {
    return {.kind = AccessEntry::Kind::kNeither};
  }
  std::size_t sid_at = kPlainSidAt;
  if (type.object) {
    DWORD object_flags = 0;
    if (header.AceSize < kObjectTypesAt) {
      return kMalformed;
    }
    std::memcpy(&object_flags, bytes + kObjectFlagsAt, sizeof object_flags);
    if ((object_flags & ACE_OBJECT_TYPE_PRESENT) != 0) {
      return {.kind = AccessEntry::Kind::kNeither};
    }
    sid_at = kObjectTypesAt +
             ((object_flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) != 0 ? sizeof(GUID) : 0);
  }
  // A SID is at least its revision, its count and its authority.
  constexpr std::size_t kShortestSid = 8;
  const PSID sid = const_cast<std::byte*>(bytes + sid_at);
  if (sid_at + kShortestSid > header.AceSize || !::IsValidSid(sid) ||
      sid_at + ::GetLengthSid(sid) > header.AceSize) {
    return kMalformed;
  }
  ACCESS_MASK mask = 0;
  std::memcpy(&mask, bytes + kMaskAt, sizeof mask);
  return {.kind = type.allows ? AccessEntry::Kind::kAllows : AccessEntry::Kind::kDenies,
          .rights = FileRights(mask),
          .sid = sid,
          .flags = header.AceFlags};
}

std::optional<PACL> DaclOf(PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) {
    return std::nullopt;
  }
  return present ? dacl : nullptr;
}

}  // namespace openvr_api::platform
