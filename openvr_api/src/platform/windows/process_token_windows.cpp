#include "platform/windows/process_token_windows.h"

#include <utility>

#include "platform/windows/unique_handle_windows.h"

namespace openvr_api::platform {
namespace {

// A class of the token's information, in a buffer of the size the token asks for.
std::optional<std::vector<std::byte>> TokenInformation(HANDLE token,
                                                       TOKEN_INFORMATION_CLASS information) {
  std::vector<std::byte> buffer;
  DWORD size = 0;
  // The size asked for first; then the information, whose size cannot change meanwhile for the
  // user, and grows only when a group is added to a token that another thread changes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::GetTokenInformation(token, information, buffer.data(), static_cast<DWORD>(buffer.size()),
                              &size)) {
      return buffer;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      return std::nullopt;
    }
    buffer.resize(size);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcessToken> ProcessToken::Read(SystemError& error) {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
    error = SystemError{::GetLastError()};
    return std::nullopt;
  }
  const UniqueHandle token = OwnHandle(raw_token);
  std::optional<std::vector<std::byte>> user = TokenInformation(token.get(), TokenUser);
  std::optional<std::vector<std::byte>> groups =
      user ? TokenInformation(token.get(), TokenGroups) : std::nullopt;
  if (!groups) {
    error = SystemError{::GetLastError()};
    return std::nullopt;
  }
  ProcessToken read;
  read.user_ = std::move(*user);
  read.groups_ = std::move(*groups);
  return read;
}

Accounts ProcessToken::accounts() const {
  const auto* const groups = reinterpret_cast<const TOKEN_GROUPS*>(groups_.data());
  return {.user = reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid,
          .token_groups = {groups->Groups, groups->GroupCount}};
}

}  // namespace openvr_api::platform
