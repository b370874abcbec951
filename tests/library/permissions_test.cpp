// The registry under file permissions, asked by a process of its own: a registry that another
// user may change is not trusted, whoever can change it would choose what launchers run; the
// runtime's folder may be shared; and a folder the user may not search is named. Run as root,
// each case runs as a user ID of the test's own, or as root where it says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "case_name.h"
#include "process.h"
#include "temporary_folder.h"
#include "text_expectations.h"

namespace {

// A user ID that no test process has: the registry's owner in most cases.
constexpr uid_t kTestUser = 4242;

class Layout;

struct PermissionCase {
  const char* name;
  std::function<void(Layout&)> arrange;
  std::optional<std::string> expected;   // the answer; {runtime} and the like as in Layout::Expand
  std::vector<std::string> parts;        // what the trace must say
  std::vector<std::string> absent = {};  // what it must not say
  bool as_root = false;                  // run as root rather than as the test user
  bool gives_files_away = false;         // needs root to give a file to another user
};

// A home folder, "{home}", with its configuration folder "{config}", the registry's folder
// "{openvr}" and the registry "{registry}" naming "{runtime}", all in "{root}"; "{user}" owns
// them and runs the program, "{other}" is another user.
class Layout {
 public:
  Layout() : user_(::geteuid() == 0 ? kTestUser : ::geteuid()) {
    std::filesystem::permissions(root(), std::filesystem::perms(0755));
    std::filesystem::create_directories(root() / "runtime");
    WriteFile(registry(), R"({ "runtime": [ ")" + runtime() + R"(" ], "version": 1 })");
    environment_ = {{"HOME", home()}, {"OPENVR_API_DEBUG", "1"}};
    for (const std::string& path : {home(), config(), openvr(), registry()}) {
      Chmod(path, path == registry() ? 0644 : 0755);
      Chown(path, user_);
    }
  }
  ~Layout() {
    // A folder made unsearchable must become searchable again to be removed.
    for (const std::string& folder : unsearchable_) {
      ::chmod(folder.c_str(), 0700);
    }
  }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  std::filesystem::path root() const { return folder_.path(); }
  std::string home() const { return (root() / "home").string(); }
  std::string config() const { return home() + "/.config"; }
  std::string openvr() const { return config() + "/openvr"; }
  std::string registry() const { return openvr() + "/openvrpaths.vrpath"; }
  std::string runtime() const { return (root() / "runtime").string(); }
  uid_t user() const { return user_; }
  uid_t other() const { return user_ + 1; }

  void Chmod(const std::string& path, unsigned mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    if ((mode & S_IXUSR) == 0 && std::filesystem::is_directory(path)) {
      unsearchable_.push_back(path);
    }
  }
  void Chown(const std::string& path, uid_t owner) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
    }
  }
  // Adds an ACL entry with setfacl, as "u:{other}:rw"; false where none can be set.
  bool Acl(const std::string& path, const std::string& entry) {
    const std::string command = "setfacl -m '" + Expand(entry) + "' '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }
  // Makes a folder in {root} that every user may write, as "{root}/shared".
  std::string SharedFolder() {
    const std::string shared = (root() / "shared").string();
    std::filesystem::create_directories(shared);
    Chmod(shared, 0777);
    return shared;
  }
  void Set(const std::string& name, const std::string& value) { environment_[name] = value; }
  const std::map<std::string, std::string>& environment() const { return environment_; }

  // Replaces the names in braces above by their values.
  std::string Expand(std::string text) const {
    return ReplacePlaceholders(std::move(text), {{"{root}", root().string()},
                                                 {"{home}", home()},
                                                 {"{config}", config()},
                                                 {"{openvr}", openvr()},
                                                 {"{registry}", registry()},
                                                 {"{runtime}", runtime()},
                                                 {"{user}", std::to_string(user())},
                                                 {"{other}", std::to_string(other())}});
  }

 private:
  TemporaryFolder folder_;
  uid_t user_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> unsearchable_;
};

class PermissionsTest : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionsTest, DecideWhatIsReadAndTheTraceSaysWhy) {
  const PermissionCase& the_case = GetParam();
  if (::geteuid() != 0 && (the_case.as_root || the_case.gives_files_away)) {
    GTEST_SKIP() << "only root can give a file to another user or run the program as root";
  }
  Layout layout;
  the_case.arrange(layout);
  if (HasFailure() || IsSkipped()) {
    return;
  }
  std::vector<std::string> wrapper;
  if (::geteuid() == 0 && !the_case.as_root) {
    const std::string id = std::to_string(layout.user());
    wrapper = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  const ProcessResult result =
      RunProcess(PRINT_RUNTIME_PATH, {.wrapper = wrapper, .environment = layout.environment()});
  const std::optional<std::string> expected =
      the_case.expected ? std::optional(layout.Expand(*the_case.expected)) : std::nullopt;
  EXPECT_EQ(result.exit_status, expected ? 0 : 1) << result.standard_error;
  EXPECT_EQ(result.standard_output, expected ? *expected + "\n" : "");
  for (const std::string& part : the_case.parts) {
    ExpectContains(result.standard_error, layout.Expand(part));
  }
  for (const std::string& words : the_case.absent) {
    ExpectLacks(result.standard_error, words);
  }
}

// Sets an ACL entry, or skips the case where the file system keeps none.
void AclOrSkip(Layout& layout, const std::string& path, const std::string& entry) {
  if (!layout.Acl(path, entry)) {
    GTEST_SKIP() << "setfacl cannot set an ACL on " << path
                 << " (not installed, or no ACLs on this file system)";
  }
}

const std::string kNotTrusted = "openvr_api: the registry file is not trusted: ";

INSTANTIATE_TEST_SUITE_P(
    Trust, PermissionsTest,
    testing::Values(
        PermissionCase{"UsersOwnFiles", [](Layout&) {}, "{runtime}", {"runtime found"}},
        // As a umask of 002 leaves them, in the user's own group.
        PermissionCase{"GroupMayWrite",
                       [](Layout& l) {
                         l.Chmod(l.registry(), 0664);
                         for (const std::string& folder : {l.openvr(), l.config(), l.home()}) {
                           l.Chmod(folder, 0775);
                         }
                       },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{"FileOthersMayWrite",
                       [](Layout& l) { l.Chmod(l.registry(), 0666); },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by any user (mode 0666): chmod o-w "
                                      "\"{registry}\" mends that\n"}},
        PermissionCase{"RegistryFolderOthersMayWrite",
                       [](Layout& l) { l.Chmod(l.openvr(), 0777); },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{openvr}\" on its path may be changed by any "
                                      "user (mode 0777): chmod o-w \"{openvr}\" mends that\n"}},
        PermissionCase{"HomeFolderOthersMayWrite",
                       [](Layout& l) { l.Chmod(l.home(), 0757); },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{home}\" on its path may be changed by any "
                                      "user (mode 0757)"}},
        // Only a file's owner removes or renames it in a folder with the sticky bit.
        PermissionCase{"StickyFolderOthersMayWrite",
                       [](Layout& l) { l.Chmod(l.config(), 01777); },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{"AboveTheHomeFolderNotLookedAt",
                       [](Layout& l) { l.Chmod(l.root().string(), 0777); },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{"OutsideTheHomeFolderUpToTheRoot",
                       [](Layout& l) {
                         l.Set("XDG_CONFIG_HOME", l.config());
                         l.Set("HOME", l.SharedFolder());
                         l.Chmod(l.root().string(), 0777);
                       },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{root}\" on its path may be changed by any "
                                      "user (mode 0777)"}},
        PermissionCase{"AclLetsAnotherUserWrite",
                       [](Layout& l) { AclOrSkip(l, l.registry(), "u:{other}:rw"); },
                       std::nullopt,
                       {kNotTrusted + "it has an access ACL that lets user {other} change it: "
                                      "setfacl -b \"{registry}\" mends that\n"}},
        PermissionCase{"AclLetsAnotherUserRead",
                       [](Layout& l) { AclOrSkip(l, l.registry(), "u:{other}:r"); },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{"AclLetsAGroupWriteTheFolder",
                       [](Layout& l) { AclOrSkip(l, l.openvr(), "g:{other}:rwx"); },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{openvr}\" on its path has an access ACL that "
                                      "lets group {other} change it: setfacl -b \"{openvr}\""}},
        PermissionCase{"AclMaskTakesWriteAway",
                       [](Layout& l) { AclOrSkip(l, l.registry(), "u:{other}:rw,m::r"); },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{"FileOfAnotherUser",
                       [](Layout& l) { l.Chown(l.registry(), l.other()); },
                       std::nullopt,
                       {kNotTrusted + "it is owned by user {other}, not by this user ({user}) or "
                                      "root: run the program as its owner, or, if it is this "
                                      "user's, chown {user} \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        PermissionCase{"FolderOfRoot",
                       [](Layout& l) { l.Chown(l.config(), 0); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
        // As a user namespace shows root's folders.
        PermissionCase{"FolderOfTheOverflowUser",
                       [](Layout& l) { l.Chown(l.home(), 65534); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
        PermissionCase{"LinkToAFileInAFolderOthersMayWrite",
                       [](Layout& l) {
                         const std::string target = l.SharedFolder() + "/registry.vrpath";
                         std::filesystem::rename(l.registry(), target);
                         std::filesystem::create_symlink(target, l.registry());
                       },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{root}/shared\" on its path may be changed by "
                                      "any user"}},
        PermissionCase{"LinkToAFolderOthersMayWrite",
                       [](Layout& l) {
                         const std::string target = l.SharedFolder() + "/openvr";
                         std::filesystem::rename(l.openvr(), target);
                         std::filesystem::create_directory_symlink(target, l.openvr());
                       },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{root}/shared\" on its path may be changed by "
                                      "any user"}},
        // A runtime on a drive mounted for every user to write.
        PermissionCase{"RuntimeFolderOthersMayWrite",
                       [](Layout& l) { l.Chmod(l.runtime(), 0777); },
                       "{runtime}",
                       {"openvr_api: the runtime folder may be changed by any user; it is used all "
                        "the same"}},
        PermissionCase{"OverriddenRuntimeFolderOthersMayWrite",
                       [](Layout& l) {
                         l.Chmod(l.runtime(), 0777);
                         l.Set("VR_OVERRIDE", l.runtime());
                       },
                       "{runtime}",
                       {"runtime found"},
                       {"any user"}},
        // Whoever ran sudo could run anything as root already.
        PermissionCase{"RootStartedThroughSudoByTheOwner",
                       [](Layout& l) { l.Set("SUDO_UID", std::to_string(l.user())); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       true},
        PermissionCase{"RootStartedThroughSudoByAnotherUser",
                       [](Layout& l) { l.Set("SUDO_UID", std::to_string(l.other())); },
                       std::nullopt,
                       {kNotTrusted + "it is owned by user {user}, not by this user (0) or root"},
                       {},
                       true},
        PermissionCase{"RootWithoutSudo",
                       [](Layout&) {},
                       std::nullopt,
                       {kNotTrusted + "it is owned by user {user}, not by this user (0) or root"},
                       {},
                       true}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Search, PermissionsTest,
    testing::Values(
        PermissionCase{"RegistryInAFolderThisUserMayNotSearch",
                       [](Layout& l) { l.Chmod(l.config(), 0600); },
                       std::nullopt,
                       {"openvr_api: the registry file cannot be read: Permission denied: this "
                        "user may not search the folder \"{config}\" (no x permission)\n"}},
        PermissionCase{"RuntimeInAFolderThisUserMayNotSearch",
                       [](Layout& l) {
                         std::filesystem::create_directories(l.root() / "locked" / "runtime");
                         WriteFile(l.registry(), R"({"runtime": [")" + l.root().string() +
                                                     R"(/locked/runtime"]})");
                         l.Chmod((l.root() / "locked").string(), 0600);
                       },
                       std::nullopt,
                       {"openvr_api: the runtime path \"{root}/locked/runtime\" is not an "
                        "existing directory: Permission denied: this user may not search the "
                        "folder \"{root}/locked\" (no x permission)\n"}}),
    CaseName());

}  // namespace
