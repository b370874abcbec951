// The registry under file permissions, asked by a process of its own: a registry that another
// user may change is not trusted, whoever can change it would choose what launchers run; the
// runtime's folder may be shared; and a folder the user may not search is named. Run as root,
// each case runs as a user ID of the test's own, or as root where it says so, a copy of the
// program that this user can reach wherever the build tree lies; some run in a user namespace,
// with password and group databases of their own, on an NTFS image mounted through FUSE, or on a
// file system that keeps no ACLs, mounted in a mount namespace of their own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "case_name.h"
#include "process.h"
#include "registry_file.h"
#include "temporary_folder.h"
#include "text_expectations.h"

namespace {

// A user ID that no test process has: the registry's owner in most cases.
constexpr uid_t kTestUser = 4242;

class Layout;

// Where the program runs: as it is, or in a user namespace of its own, started as the test user
// by unshare -r (which shows that user as root) or by bubblewrap (which keeps the user's ID).
enum class UserNamespace { kNone, kUnshareAsRoot, kBubblewrap };

struct PermissionCase {
  const char* name;
  std::function<void(Layout&)> arrange;
  std::optional<std::string> expected;   // the answer; {runtime} and the like as in Layout::Expand
  std::vector<std::string> parts;        // what the trace must say
  std::vector<std::string> absent = {};  // what it must not say
  bool as_root = false;                  // run as root rather than as the test user
  bool gives_files_away = false;         // needs root to give a file to another user
  UserNamespace user_namespace = UserNamespace::kNone;
  bool without_reading_any_file = false;  // as root, without the capabilities to read any file
};

void PrintTo(const PermissionCase& row, std::ostream* out) { PrintCaseName(row, out); }

// A home folder, "{home}", with its configuration folder "{config}", the registry's folder
// "{openvr}" and the registry "{registry}" naming "{runtime}", all in "{root}"; "{user}" owns
// them and runs the program, "{other}" is another user, "{group}" a group that is neither's ID.
// "{user:other}", "{group:other}", "{group:100}" and "{user:65534}" are those users and groups as
// the trace names them: by the name that the databases the program sees give them, if any.
class Layout {
 public:
  Layout() : user_(::geteuid() == 0 ? kTestUser : ::geteuid()) {
    std::filesystem::permissions(root(), std::filesystem::perms(0755));
    std::filesystem::create_directories(root() / "runtime");
    WriteFile(registry(), RegistryNaming(runtime()));
    environment_ = {{"HOME", home()}, {"OPENVR_API_DEBUG", "1"}};
    for (const std::string& path : {home(), config(), openvr(), registry()}) {
      Chmod(path, path == registry() ? 0644 : 0755);
      Chown(path, user_);
    }
  }
  ~Layout() {
    for (const std::string& mount : mounts_) {
      ::umount2(mount.c_str(), MNT_DETACH);
    }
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
  gid_t group() const { return user_ + 1000; }

  void Chmod(const std::string& path, unsigned mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    if ((mode & S_IXUSR) == 0 && std::filesystem::is_directory(path)) {
      unsearchable_.push_back(path);
    }
  }
  void Chown(const std::string& path, uid_t owner) { Chown(path, owner, owner); }
  void Chown(const std::string& path, uid_t owner, gid_t group) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
    }
  }
  // Gives the registry and the folders up to the home folder this mode's bits and this group, as
  // a umask of 002 leaves them: 0664 and 0775.
  void GroupMayWriteAll(gid_t group) {
    for (const std::string& path : {home(), config(), openvr(), registry()}) {
      Chmod(path, path == registry() ? 0664 : 0775);
      Chown(path, user_, group);
    }
  }
  // Sets a file's or link's times, as a store of packages does: seconds since 1970.
  void SetTimes(const std::string& path, time_t seconds) {
    const timespec times[2] = {{.tv_sec = seconds, .tv_nsec = 0},
                               {.tv_sec = seconds, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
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

  // Makes the program see password and group databases of its own, the system's with these
  // lines added (placeholders replaced), bound onto /etc/passwd and /etc/group in a mount
  // namespace of its own.
  void Databases(const std::string& users, const std::string& groups) {
    for (const auto& [name, lines] : {std::pair{"passwd", users}, std::pair{"group", groups}}) {
      std::ifstream system(std::string("/etc/") + name);
      std::ostringstream contents;
      contents << system.rdbuf() << Expand(lines) << "\n";
      WriteFile(root() / name, contents.str());
    }
    own_databases_ = true;
  }
  bool has_own_databases() const { return own_databases_; }

  // Makes the program see a ramfs, a file system that keeps no ACLs, at {root}/drive, holding a
  // copy of what {root}/staging holds, modes and owners too: mounted in a mount namespace of its
  // own, which WrapperOrSkip makes. Returns {root}/staging.
  std::string OnRamfs() {
    std::filesystem::create_directories(drive());
    std::filesystem::create_directories(staging());
    Chmod(staging(), 0755);
    on_ramfs_ = true;
    return staging();
  }
  bool on_ramfs() const { return on_ramfs_; }
  std::string drive() const { return (root() / "drive").string(); }
  std::string staging() const { return (root() / "staging").string(); }

  // Mounts an NTFS image through FUSE at path, its files owned by owner and its modes made with
  // umask, as mount options do; false where it cannot be made or mounted.
  bool MountNtfs(const std::string& path, uid_t owner, const std::string& umask) {
    const std::string image = (root() / "ntfs.img").string();
    std::filesystem::create_directories(path);
    const std::string command = "truncate -s 8M '" + image + "' && mkntfs -q -Q -F '" + image +
                                "' >/dev/null 2>&1 && ntfs-3g -o umask=" + umask +
                                ",uid=" + std::to_string(owner) + ",gid=" + std::to_string(owner) +
                                " '" + image + "' '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      return false;
    }
    mounts_.push_back(path);
    return true;
  }

  // "user "name" (id)" or "group "name" (id)", as the databases that the program sees name that
  // user or group (the layout's own, or the system's); "user id" where they name none.
  std::string PartyNamed(const std::string& kind, unsigned long id) const {
    std::optional<std::string> name;
    if (own_databases_) {
      std::ifstream database(root() / (kind == "user" ? "passwd" : "group"));
      for (std::string line; !name && std::getline(database, line);) {
        std::istringstream fields(line);  // name:password:ID:...
        std::string entry;
        std::string password;
        std::string entry_id;
        if (std::getline(fields, entry, ':') && std::getline(fields, password, ':') &&
            std::getline(fields, entry_id, ':') && entry_id == std::to_string(id)) {
          name = entry;
        }
      }
    } else if (kind == "user") {
      if (const passwd* const user = ::getpwuid(static_cast<uid_t>(id))) {
        name = user->pw_name;
      }
    } else if (const struct group* const entry = ::getgrgid(static_cast<gid_t>(id))) {
      name = entry->gr_name;
    }
    return name && !name->empty() ? kind + " \"" + *name + "\" (" + std::to_string(id) + ")"
                                  : kind + " " + std::to_string(id);
  }

  // Replaces the names in braces above by their values.
  std::string Expand(std::string text) const {
    return ReplacePlaceholders(std::move(text), {{"{root}", root().string()},
                                                 {"{home}", home()},
                                                 {"{config}", config()},
                                                 {"{openvr}", openvr()},
                                                 {"{registry}", registry()},
                                                 {"{runtime}", runtime()},
                                                 {"{user}", std::to_string(user())},
                                                 {"{other}", std::to_string(other())},
                                                 {"{group}", std::to_string(group())},
                                                 {"{user:other}", PartyNamed("user", other())},
                                                 {"{group:other}", PartyNamed("group", other())},
                                                 {"{group:100}", PartyNamed("group", 100)},
                                                 {"{user:65534}", PartyNamed("user", 65534)}});
  }

 private:
  TemporaryFolder folder_;
  uid_t user_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> unsearchable_;
  std::vector<std::string> mounts_;
  bool own_databases_ = false;
  bool on_ramfs_ = false;
};

// Whether a command of this machine's own succeeds (started without the build's emulator), run as
// the test user where the test runs as root if it says so.
bool Works(std::vector<std::string> command, bool as_test_user = true) {
  if (::geteuid() == 0 && as_test_user) {
    const std::string id = std::to_string(kTestUser);
    command.insert(command.begin(),
                   {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  const std::string program = command.front();
  command.erase(command.begin());
  return RunProcess(program, {.arguments = command, .emulator = std::vector<std::string>{}})
             .exit_status == 0;
}

// Sets wrapper to the command that starts the case's program: in a mount namespace with the
// layout's databases, if it has its own; as the test user, or as root with the rights it asks
// for; in the user namespace it asks for. Skips the test where one of them cannot be had.
void WrapperOrSkip(const Layout& layout, const PermissionCase& the_case,
                   std::vector<std::string>& wrapper) {
  wrapper.clear();
  if (layout.has_own_databases()) {
    if (!Works({"unshare", "--mount", "true"}, /*as_test_user=*/false)) {
      GTEST_SKIP() << "no mount namespace may be made here, for databases of the case's own";
    }
    wrapper = {"unshare",
               "--mount",
               "--propagation",
               "private",
               "sh",
               "-c",
               R"(mount --bind "$1" /etc/passwd && mount --bind "$2" /etc/group && shift 2 && )"
               R"(exec "$@")",
               "sh",
               (layout.root() / "passwd").string(),
               (layout.root() / "group").string()};
  }
  if (layout.on_ramfs()) {
    if (::geteuid() != 0 || !Works({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                    R"(mount -t ramfs none "$1")", "sh", layout.drive()},
                                   /*as_test_user=*/false)) {
      GTEST_SKIP() << "no ramfs may be mounted here (needs root, and a mount namespace)";
    }
    wrapper.insert(wrapper.end(),
                   {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                    R"(mount -t ramfs none "$1" && cp -a "$2/." "$1/" && shift 2 && exec "$@")",
                    "sh", layout.drive(), layout.staging()});
  }
  if (::geteuid() == 0 && !the_case.as_root) {
    const std::string id = std::to_string(layout.user());
    wrapper.insert(wrapper.end(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  if (the_case.without_reading_any_file) {
    wrapper.insert(wrapper.end(), {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                                   "--bounding-set=-dac_override,-dac_read_search"});
  }
  if (the_case.user_namespace == UserNamespace::kUnshareAsRoot) {
    if (!Works({"unshare", "-r", "true"})) {
      GTEST_SKIP() << "the test user may not make a user namespace here (unshare -r)";
    }
    wrapper.insert(wrapper.end(), {"unshare", "-r"});
  } else if (the_case.user_namespace == UserNamespace::kBubblewrap) {
    const std::vector<std::string> bubblewrap = {"bwrap", "--unshare-user", "--bind", "/",
                                                 "/",     "--dev-bind",     "/dev",   "/dev"};
    std::vector<std::string> check = bubblewrap;
    check.push_back("true");
    if (!Works(check)) {
      GTEST_SKIP() << "bubblewrap (bwrap) is not installed, or the test user may not make a user "
                      "namespace with it here";
    }
    wrapper.insert(wrapper.end(), bubblewrap.begin(), bubblewrap.end());
  }
}

// Runs a copy of program that every user can reach, started by wrapper, with the layout's
// environment, which turns the trace on unless traced is false.
ProcessResult RunInLayout(const Layout& layout, const std::filesystem::path& program,
                          const std::vector<std::string>& wrapper, bool traced = true) {
  std::map<std::string, std::string> environment = layout.environment();
  environment["LD_LIBRARY_PATH"] = (layout.root() / "bin").string();
  if (!traced) {
    environment.erase("OPENVR_API_DEBUG");
  }
  return RunProcess(CopyOfTheProgram(layout.root() / "bin", program, OPENVR_API_LIBRARY_FILE),
                    {.wrapper = wrapper,
                     .emulator = ReachableEmulator(layout.root() / "bin"),
                     .environment = environment});
}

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
  WrapperOrSkip(layout, the_case, wrapper);
  if (IsSkipped()) {
    return;
  }
  const ProcessResult result = RunInLayout(layout, PRINT_RUNTIME_PATH, wrapper);
  const std::optional<std::string> expected =
      the_case.expected ? std::optional(layout.Expand(*the_case.expected)) : std::nullopt;
  EXPECT_EQ(result.exit_status, expected ? 0 : 1) << result.standard_error;
  EXPECT_EQ(result.standard_output, expected ? *expected + "\n" : "");
  for (const std::string& part : the_case.parts) {
    ExpectContains(result.standard_error, layout.Expand(part));
  }
  for (const std::string& words : the_case.absent) {
    ExpectLacks(result.standard_error, layout.Expand(words));
  }
  // What the trace looks up for its words (names in the databases, say) changes no answer.
  const ProcessResult untraced = RunInLayout(layout, PRINT_RUNTIME_PATH, wrapper, false);
  EXPECT_EQ(untraced.exit_status, result.exit_status) << untraced.standard_error;
  EXPECT_EQ(untraced.standard_output, result.standard_output);
}

// Sets an ACL entry, or skips the case where the file system keeps none.
void AclOrSkip(Layout& layout, const std::string& path, const std::string& entry) {
  if (!layout.Acl(path, entry)) {
    GTEST_SKIP() << "setfacl cannot set an ACL on " << path
                 << " (not installed, or no ACLs on this file system)";
  }
}

// Puts a registry naming the runtime on an NTFS image mounted at {root}/drive, its files owned by
// owner and its modes made with umask, and points XDG_CONFIG_HOME there; or skips the case where
// no such image can be mounted.
void RegistryOnNtfsOrSkip(Layout& layout, uid_t owner, const std::string& umask) {
  const std::string drive = (layout.root() / "drive").string();
  if (::geteuid() != 0 || !layout.MountNtfs(drive, owner, umask)) {
    GTEST_SKIP() << "an NTFS image cannot be mounted here: needs root, mkntfs and ntfs-3g "
                    "(package ntfs-3g) and FUSE";
  }
  WriteFile(drive + "/config/openvr/openvrpaths.vrpath", RegistryNaming(layout.runtime()));
  layout.Set("XDG_CONFIG_HOME", drive + "/config");
}

// Puts a registry naming the runtime in {root}/drive/config/openvr, on a ramfs (Layout::OnRamfs),
// the file with file_mode and its two folders with folder_mode, all the user's, and points
// XDG_CONFIG_HOME there.
void RegistryOnRamfs(Layout& layout, unsigned file_mode, unsigned folder_mode) {
  const std::string config = layout.OnRamfs() + "/config";
  const std::string registry = config + "/openvr/openvrpaths.vrpath";
  WriteFile(registry, RegistryNaming(layout.runtime()));
  for (const std::string& path : {config, config + "/openvr", registry}) {
    layout.Chmod(path, path == registry ? file_mode : folder_mode);
    layout.Chown(path, layout.user());
  }
  layout.Set("XDG_CONFIG_HOME", layout.drive() + "/config");
}

// Why the running user's primary group is not a group of its own alone, as the databases list
// their users and groups; "" when it is.
std::string WhyTheRunningUsersGroupIsShared() {
  const passwd* const user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_gid != ::getegid()) {
    return "the group it runs with is not its primary group in the password database";
  }
  const std::string name = user->pw_name;
  std::string why;
  ::setgrent();
  while (const group* const entry = ::getgrent()) {
    for (char* const* member = entry->gr_mem; entry->gr_gid == ::getegid() && *member != nullptr;
         ++member) {
      if (why.empty() && name != *member) {
        why = std::string("user ") + *member + " belongs to it";
      }
    }
  }
  ::endgrent();
  ::setpwent();
  while (const passwd* const entry = ::getpwent()) {
    if (why.empty() && entry->pw_gid == ::getegid() && entry->pw_uid != ::geteuid()) {
      why = std::string("it is also the primary group of user ") + entry->pw_name;
    }
  }
  ::endpwent();
  return why;
}

// Gives the user a private group, its primary, with no other member: as root, in databases of the
// case's own; run as another user, that user's own group, and where that is shared (nogroup is
// also _apt's primary group on Debian, say) the case is skipped.
void PrivateGroupOrSkip(Layout& layout) {
  if (::geteuid() == 0) {
    layout.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh", "vr-test:x:{user}:");
  } else if (const std::string why = WhyTheRunningUsersGroupIsShared(); !why.empty()) {
    GTEST_SKIP() << "the case needs a private group, and the primary group of the user who runs "
                    "the test is not one ("
                 << why << "): run it as root, or as a user with a group of its own";
  }
}

// count members, "member-1" on, as a group entry lists them.
std::string ManyMembers(int count) {
  std::string members;
  for (int i = 1; i <= count; ++i) {
    members += (i == 1 ? "member-" : ",member-") + std::to_string(i);
  }
  return members;
}

const std::string kNotTrusted = "openvr_api: the registry file is not trusted: ";

INSTANTIATE_TEST_SUITE_P(
    Trust, PermissionsTest,
    testing::Values(
        PermissionCase{"UsersOwnFiles", [](Layout&) {}, "{runtime}", {"runtime found"}},
        // As a umask of 002 leaves them, in the user's own group.
        PermissionCase{"GroupMayWrite",
                       [](Layout& l) {
                         PrivateGroupOrSkip(l);
                         l.Chmod(l.registry(), 0664);
                         for (const std::string& folder : {l.openvr(), l.config(), l.home()}) {
                           l.Chmod(folder, 0775);
                         }
                       },
                       "{runtime}",
                       {"runtime found"}},
        // No database knows the user, whose primary group is then the one it runs with.
        PermissionCase{"GroupMayWriteForAUserWithoutAnEntry",
                       [](Layout& l) { l.GroupMayWriteAll(l.user()); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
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
        // Likewise for a group that other users belong to, as "users" (100) is.
        PermissionCase{"StickyFolderASharedGroupMayWrite",
                       [](Layout& l) {
                         l.Chown(l.config(), l.user(), 100);
                         l.Chmod(l.config(), 01775);
                       },
                       "{runtime}",
                       {"runtime found"},
                       {"may be changed by group"},
                       false,
                       true},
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
                       {kNotTrusted + "it has an access ACL that lets {user:other} change it: "
                                      "setfacl -b \"{registry}\" mends that\n"}},
        PermissionCase{"AclLetsAnotherUserRead",
                       [](Layout& l) { AclOrSkip(l, l.registry(), "u:{other}:r"); },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{"AclLetsAGroupWriteTheFolder",
                       [](Layout& l) { AclOrSkip(l, l.openvr(), "g:{other}:rwx"); },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{openvr}\" on its path has an access ACL that "
                                      "lets {group:other} change it: setfacl -b \"{openvr}\""}},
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
        // The password database names the owner: by name, with the ID beside it; chown keeps the
        // ID, which it takes whatever the databases hold.
        PermissionCase{"FileOfAnotherUserWithAName",
                       [](Layout& l) {
                         l.Databases(
                             "vr-test:x:{user}:{user}:test user:{home}:/bin/sh\n"
                             "somebody-else:x:{other}:{other}::/nonexistent:/bin/sh",
                             "vr-test:x:{user}:");
                         l.Chown(l.registry(), l.other());
                       },
                       std::nullopt,
                       {kNotTrusted + "it is owned by user \"somebody-else\" ({other}), not by "
                                      "this user ({user}) or root: run the program as its owner, "
                                      "or, if it is this user's, chown {user} \"{registry}\" "
                                      "mends that\n"},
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
        // Every folder the path passes through as written counts, not only where its links
        // lead: whoever may write the folder that holds a link may point it elsewhere.
        PermissionCase{"LinkInAFolderOthersMayWrite",
                       [](Layout& l) {
                         const std::string system = (l.root() / "system").string();
                         WriteFile(system + "/openvrpaths.vrpath", RegistryNaming(l.runtime()));
                         std::filesystem::remove(l.registry());
                         std::filesystem::create_symlink(system + "/openvrpaths.vrpath",
                                                         l.registry());
                         l.Chmod(l.openvr(), 0777);
                       },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{openvr}\" on its path may be changed by any "
                                      "user (mode 0777): chmod o-w \"{openvr}\" mends that\n"}},
        PermissionCase{"ConfigurationFolderALinkInAHomeOthersMayWrite",
                       [](Layout& l) {
                         const std::string elsewhere = (l.root() / "elsewhere").string();
                         std::filesystem::create_directories(elsewhere);
                         std::filesystem::rename(l.config(), elsewhere + "/config");
                         std::filesystem::create_directory_symlink(elsewhere + "/config",
                                                                   l.config());
                         l.Chmod(l.home(), 0777);
                       },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{home}\" on its path may be changed by any "
                                      "user (mode 0777)"}},
        // A home-manager layout on NixOS: the registry a link into the store, whose folder is
        // sticky and its group's to write.
        PermissionCase{"LinkIntoANixStore",
                       [](Layout& l) {
                         const std::string store = (l.root() / "nix" / "store").string();
                         const std::string package = store + "/0123456789abcdfg-openvrpaths";
                         const std::string file = package + "/openvrpaths.vrpath";
                         std::filesystem::create_directories(package);
                         std::filesystem::rename(l.registry(), file);
                         std::filesystem::create_symlink(file, l.registry());
                         l.Chown(file, 0);
                         l.Chmod(file, 0444);
                         l.Chown(package, 0);
                         l.Chmod(package, 0555);
                         l.Chown(store, 0, 30000);  // nixbld
                         l.Chmod(store, 01775);
                         for (const std::string& path : {file, package, l.registry()}) {
                           l.SetTimes(path, 1);
                         }
                       },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
        // Each file and folder that others may change is named, so that one run shows them all.
        PermissionCase{"EveryOneThatOthersMayChangeIsNamed",
                       [](Layout& l) {
                         l.Chmod(l.registry(), 0666);
                         l.Chmod(l.openvr(), 0777);
                         l.Chmod(l.home(), 0757);
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by any user (mode 0666)",
                        kNotTrusted + "the folder \"{openvr}\" on its path may be changed by any "
                                      "user (mode 0777)",
                        kNotTrusted + "the folder \"{home}\" on its path may be changed by any "
                                      "user (mode 0757)"}},
        // setfacl -d -m u:<user>:rx on a home folder with a umask of 002: every new file has an
        // access ACL, in which the owning group's entry is the group's write as without one.
        PermissionCase{"DefaultAclOnAHomeWithAPrivateGroup",
                       [](Layout& l) {
                         PrivateGroupOrSkip(l);
                         std::filesystem::remove_all(l.config());
                         l.Chmod(l.home(), 0775);
                         AclOrSkip(l, l.home(), "d:u:{other}:rx");
                         WriteFile(l.registry(), RegistryNaming(l.runtime()));
                         for (const std::string& path : {l.config(), l.openvr(), l.registry()}) {
                           l.Chown(path, l.user());
                         }
                       },
                       "{runtime}",
                       {"runtime found"}},
        PermissionCase{
            "DefaultAclOnAHomeWithASharedGroup",
            [](Layout& l) {
              std::filesystem::remove_all(l.config());
              l.Chmod(l.home(), 0775);
              l.Chown(l.home(), l.user(), 100);
              AclOrSkip(l, l.home(), "d:u:{other}:rx");
              WriteFile(l.registry(), RegistryNaming(l.runtime()));
              for (const std::string& path : {l.config(), l.openvr(), l.registry()}) {
                l.Chown(path, l.user(), 100);
              }
            },
            std::nullopt,
            {kNotTrusted + "it may be changed by {group:100} (mode 0664), which is not the "
                           "private group of its owner: chmod g-w \"{registry}\"",
             kNotTrusted + "the folder \"{openvr}\" on its path may be changed by "
                           "{group:100}",
             kNotTrusted + "the folder \"{config}\" on its path may be changed by "
                           "{group:100}",
             kNotTrusted + "the folder \"{home}\" on its path may be changed by "
                           "{group:100}"},
            {},
            false,
            true},
        // A file system that shows this system no ACL, as an NFS or SMB share may not though
        // its server keeps one: a mode that lets a group write may let others too, through an
        // entry that the group bits stand for (ramfs here, which keeps none).
        PermissionCase{"GroupMayWriteOnAFileSystemThatShowsNoAcl",
                       [](Layout& l) {
                         PrivateGroupOrSkip(l);
                         RegistryOnRamfs(l, 0664, 0775);
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), and its file system shows this system no access "
                                      "ACL, though a share's server may keep one that lets "
                                      "others change it: chmod g-w "
                                      "\"{root}/drive/config/openvr/openvrpaths.vrpath\" mends "
                                      "that\n",
                        kNotTrusted + "the folder \"{root}/drive/config\" on its path may be "
                                      "changed by group \"vr-test\" ({user}) (mode 0775), and its "
                                      "file system shows this system no access ACL"},
                       {},
                       false,
                       true},
        // Where the mode lets no group write, no ACL is looked for.
        PermissionCase{"UsersOwnFilesOnAFileSystemThatShowsNoAcl",
                       [](Layout& l) { RegistryOnRamfs(l, 0644, 0755); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
        // Modes that come from the mount: chmod cannot mend them.
        PermissionCase{
            "NtfsMountedForEveryoneToWrite",
            [](Layout& l) { RegistryOnNtfsOrSkip(l, l.user(), "000"); },
            std::nullopt,
            {kNotTrusted + "it may be changed by any user (mode 0777): on this FUSE file "
                           "system the modes come from how it is mounted (its umask, "
                           "fmask and dmask options), which chmod does not change: "
                           "mount it with options that leave the group and others no "
                           "write, or keep the registry on a Linux file system\n",
             kNotTrusted + "the folder \"{root}/drive\" on its path may be changed "
                           "by any user (mode 0777): on this FUSE file system"},
            {"chmod o-w"}},
        // The owner comes from the mount too: chown cannot mend it.
        PermissionCase{"NtfsMountedForAnotherUser",
                       [](Layout& l) { RegistryOnNtfsOrSkip(l, l.other(), "022"); },
                       std::nullopt,
                       {kNotTrusted + "it is owned by user {other}, not by this user ({user}) or "
                                      "root: on this FUSE file system the owner comes from how it "
                                      "is mounted (its uid option), which chown does not change: "
                                      "mount it with this user's, or keep the registry on a Linux "
                                      "file system\n"},
                       {"mends that"}},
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
                       true},
        PermissionCase{"RootStartedThroughPkexecByTheOwner",
                       [](Layout& l) { l.Set("PKEXEC_UID", std::to_string(l.user())); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       true},
        // doas names the user.
        PermissionCase{"RootStartedThroughDoasByTheOwner",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh", "");
                         l.Set("DOAS_USER", "vr-test");
                       },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       true},
        PermissionCase{
            "RootStartedThroughDoasWhileThePasswordDatabaseIsUnreadable",
            [](Layout& l) {
              l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh", "");
              l.Set("DOAS_USER", "vr-test");
              l.Chmod((l.root() / "passwd").string(), 0);
            },
            std::nullopt,
            {kNotTrusted + "it is owned by user {user}, not by this user (0) or root, and whether "
                           "that user ran doas is unknown, as /etc/passwd could not be read "
                           "(Permission denied): name the runtime with VR_OVERRIDE=<folder> "
                           "meanwhile\n"},
            {},
            true,
            false,
            UserNamespace::kNone,
            true},
        // su -m keeps the user's HOME and says nothing of the user (su without - sets the
        // target user's HOME).
        PermissionCase{"RootWithTheHomeFolderOfAnotherUser",
                       [](Layout&) {},
                       std::nullopt,
                       {kNotTrusted + "it is owned by user {user}, not by this user (0) or root: "
                                      "this process runs as root with the home folder of user "
                                      "{user}, as su -m leaves it: run the program as that user, "
                                      "or name the runtime with VR_OVERRIDE=<folder>\n"},
                       {"chown"},
                       true},
        PermissionCase{"RootWithTheHomeFolderOfAnotherUserWithAName",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:");
                       },
                       std::nullopt,
                       {kNotTrusted + "it is owned by user \"vr-test\" ({user}), not by this "
                                      "user (0) or root: this process runs as root with the home "
                                      "folder of user \"vr-test\" ({user}), as su -m leaves it: "
                                      "run the program as that user, or name the runtime with "
                                      "VR_OVERRIDE=<folder>\n"},
                       {"chown"},
                       true}),
    CaseName());

// Whether a group that may write is private: the password and group databases, as the system
// reads them, and what a look-up that fails leaves unknown.
INSTANTIATE_TEST_SUITE_P(
    SharedGroups, PermissionsTest,
    testing::Values(
        // A group that other users belong to, as "users" (100) is.
        PermissionCase{
            "SharedGroupMayWrite",
            [](Layout& l) { l.GroupMayWriteAll(100); },
            std::nullopt,
            {kNotTrusted + "it may be changed by {group:100} (mode 0664), which is not the "
                           "private group of its owner: chmod g-w \"{registry}\" mends "
                           "that\n",
             kNotTrusted + "the folder \"{home}\" on its path may be changed by "
                           "{group:100} (mode 0775), which is not the private group of its "
                           "owner: chmod g-w \"{home}\" mends that\n"},
            {},
            false,
            true},
        // The group database names the group, as ls -l does.
        PermissionCase{"SharedGroupWithANameMayWrite",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:\nvr-shared:x:{group}:vr-test,somebody");
                         l.GroupMayWriteAll(l.group());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-shared\" ({group}) (mode "
                                      "0664), which is not the private group of its owner: chmod "
                                      "g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The group database names the group after its only member, whose primary group it is.
        PermissionCase{"PrivateGroupOfAnotherIdMayWrite",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{group}:test user:{home}:/bin/sh",
                                     "vr-test:x:{group}:");
                         l.GroupMayWriteAll(l.group());
                       },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
        PermissionCase{"GroupNamedAfterTheUserWithAnotherMember",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{group}:test user:{home}:/bin/sh",
                                     "vr-test:x:{group}:vr-test,somebody-else");
                         l.GroupMayWriteAll(l.group());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({group}) (mode "
                                      "0664), to which user \"somebody-else\" belongs besides "
                                      "its owner: chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The user's own group, whose ID is the user's, is no longer private once another user
        // belongs to it (usermod -aG) or has it as his primary group: he may change the registry.
        PermissionCase{"OwnGroupWithAnotherMember",
                       [](Layout& l) {
                         l.Databases(
                             "vr-test:x:{user}:{user}:test user:{home}:/bin/sh\n"
                             "somebody-else:x:{other}:{other}::/nonexistent:/bin/sh",
                             "vr-test:x:{user}:somebody-else");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"somebody-else\" belongs besides "
                                      "its owner: chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        PermissionCase{"OwnGroupThatIsAnotherUsersPrimaryGroup",
                       [](Layout& l) {
                         l.Databases(
                             "vr-test:x:{user}:{user}:test user:{home}:/bin/sh\n"
                             "somebody-else:x:{other}:{user}::/nonexistent:/bin/sh",
                             "vr-test:x:{user}:");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), which is also the primary group of user "
                                      "\"somebody-else\": chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        PermissionCase{"OwnGroupThatIsThePrimaryGroupOfAnAccountListedBefore",
                       [](Layout& l) {
                         l.Databases(
                             "somebody-else:x:{other}:{user}::/nonexistent:/bin/sh\n"
                             "vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                             "vr-test:x:{user}:");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), which is also the primary group of user "
                                      "\"somebody-else\": chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // groupadd -o: a second entry with the group's ID, which a look-up by ID never gives.
        PermissionCase{"OwnGroupWithAnotherMemberInASecondEntry",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:\nshared:x:{user}:somebody-else");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"somebody-else\" belongs besides "
                                      "its owner: chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The files as the C library reads them: white space before a line and before a member
        // does not count.
        PermissionCase{"OwnGroupWithAnotherMemberAfterWhiteSpace",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "  vr-test:x:{user}:vr-test, somebody-else");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"somebody-else\" belongs besides "
                                      "its owner: chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // A member "removed" by commenting the line out: initgroups, which gives a login its
        // groups, reads every line of /etc/group, comments included, though no look-up does.
        PermissionCase{"OwnGroupWithAnotherMemberInAComment",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:\n#vr-test:x:{user}:commented-out");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"commented-out\" belongs besides "
                                      "its owner, listed in a comment of /etc/group, which still "
                                      "gives that user the group at login: chmod g-w "
                                      "\"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // Names that begin with + or -, which look-ups by key pass over, and an ID read as the
        // C library reads it (white space, a sign); initgroups reads them all.
        PermissionCase{"OwnGroupWithAnotherMemberInAnEntryForOtherSources",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:\n+shared:x: +{user}:somebody-else");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"somebody-else\" belongs besides "
                                      "its owner: chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The C library takes each line for a string: it ends at a NUL.
        PermissionCase{"OwnGroupThatIsThePrimaryGroupOfAnAccountWhoseLineHasANul",
                       [](Layout& l) {
                         l.Databases(std::string("somebody-else:x:{other}:{user}") + '\0' +
                                         "rest:/:/bin/sh\n"
                                         "vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), which is also the primary group of user "
                                      "\"somebody-else\": chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The C library's readers by key read the last bytes of a line twice where they skipped
        // as many blanks before it and no newline ends it (a NUL here): "42" so read is 4242.
        PermissionCase{"OwnGroupThatIsThePrimaryGroupOfAnAccountWhoseLineEndIsReadTwice",
                       [](Layout& l) {
                         static_assert(kTestUser == 4242, "the line below reads 42 as 4242");
                         l.Databases(std::string("vr-test:x:{user}:{user}:test user:{home}:/bin/sh"
                                                 "\n  somebody-else:x:{other}:42") +
                                         '\0',
                                     "vr-test:x:{user}:");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), which is also the primary group of user "
                                      "\"somebody-else\": chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The owner's name in the list is the owner's only if a login by that name finds the
        // owner: here an earlier account of that name.
        PermissionCase{"OwnGroupListingTheOwnersNameThatAnEarlierAccountHas",
                       [](Layout& l) {
                         l.Databases(
                             "vr-test:x:{other}:{other}::/nonexistent:/bin/sh\n"
                             "vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                             "vr-test:x:{user}:vr-test");
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"vr-test\" belongs besides its "
                                      "owner: chmod g-w \"{registry}\" mends that\n"},
                       {},
                       false,
                       true},
        // The owner's own name in the list is the owner.
        PermissionCase{"OwnGroupListingItsOwner",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:vr-test");
                         l.GroupMayWriteAll(l.user());
                       },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true},
        // An entry larger than a megabyte, which a buffer with that limit never holds.
        PermissionCase{"OwnGroupWithAHundredAndFiftyThousandMembers",
                       [](Layout& l) {
                         l.Databases("vr-test:x:{user}:{user}:test user:{home}:/bin/sh",
                                     "vr-test:x:{user}:" + ManyMembers(150000));
                         l.GroupMayWriteAll(l.user());
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), to which user \"member-1\" belongs besides its "
                                      "owner"},
                       {},
                       false,
                       true},
        // A database that cannot be read tells nothing of who shares the group: the registry is
        // refused until it can be.
        PermissionCase{"GroupDatabaseUnreadable",
                       [](Layout& l) {
                         PrivateGroupOrSkip(l);
                         l.GroupMayWriteAll(l.user());
                         l.Chmod((l.root() / "group").string(), 0);
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group {user} (mode 0664), and whether "
                                      "that is its owner's private group is unknown, as /etc/group "
                                      "could not be read (Permission denied): name the runtime "
                                      "with VR_OVERRIDE=<folder> meanwhile\n"},
                       {},
                       false,
                       true},
        PermissionCase{"PasswordDatabaseUnreadable",
                       [](Layout& l) {
                         PrivateGroupOrSkip(l);
                         l.GroupMayWriteAll(l.user());
                         l.Chmod((l.root() / "passwd").string(), 0);
                       },
                       std::nullopt,
                       {kNotTrusted + "it may be changed by group \"vr-test\" ({user}) (mode "
                                      "0664), and whether that is its owner's private group is "
                                      "unknown, as /etc/passwd could not be read (Permission "
                                      "denied): name the runtime with VR_OVERRIDE=<folder> "
                                      "meanwhile\n"},
                       {},
                       false,
                       true}),
    CaseName());

// In a user namespace every user it does not map shows as user 65534, root included: only above
// the configuration folder does that owner pass.
INSTANTIATE_TEST_SUITE_P(
    UserNamespace, PermissionsTest,
    testing::Values(
        PermissionCase{"UsersOwnFiles",
                       [](Layout&) {},
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       false,
                       UserNamespace::kUnshareAsRoot},
        // The home folder and every folder above it are root's, shown as user 65534.
        PermissionCase{"HomeFolderOfRoot",
                       [](Layout& l) { l.Chown(l.home(), 0); },
                       "{runtime}",
                       {"runtime found"},
                       {},
                       false,
                       true,
                       UserNamespace::kUnshareAsRoot},
        PermissionCase{"FileOfAnotherUser",
                       [](Layout& l) { l.Chown(l.registry(), l.other()); },
                       std::nullopt,
                       {kNotTrusted + "it is owned by {user:65534}, not by this user (0) or "
                                      "root; a user namespace shows so root and every user it "
                                      "does not map, so its owner may be hidden by one: run the "
                                      "program outside the user namespace, or name the runtime "
                                      "with VR_OVERRIDE=<folder>\n"},
                       {},
                       false,
                       true,
                       UserNamespace::kUnshareAsRoot},
        PermissionCase{"RegistryFolderOfAnotherUser",
                       [](Layout& l) { l.Chown(l.openvr(), l.other()); },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{openvr}\" on its path is owned by "
                                      "{user:65534}, not by this user (0) or root"},
                       {},
                       false,
                       true,
                       UserNamespace::kUnshareAsRoot},
        PermissionCase{"ConfigurationFolderOfAnotherUserInBubblewrap",
                       [](Layout& l) { l.Chown(l.config(), l.other()); },
                       std::nullopt,
                       {kNotTrusted + "the folder \"{config}\" on its path is owned by "
                                      "{user:65534}, not by this user ({user}) or root"},
                       {},
                       false,
                       true,
                       UserNamespace::kBubblewrap},
        // The store's files are root's, which the namespace hides.
        PermissionCase{"LinkIntoANixStore",
                       [](Layout& l) {
                         const std::string package =
                             (l.root() / "nix" / "store" / "0123456789abcdfg-openvrpaths").string();
                         std::filesystem::create_directories(package);
                         std::filesystem::rename(l.registry(), package + "/openvrpaths.vrpath");
                         std::filesystem::create_symlink(package + "/openvrpaths.vrpath",
                                                         l.registry());
                         l.Chown(package + "/openvrpaths.vrpath", 0);
                       },
                       std::nullopt,
                       {kNotTrusted + "the file \"{root}/nix/store/0123456789abcdfg-openvrpaths/"
                                      "openvrpaths.vrpath\" that a link on its path leads to is "
                                      "owned by {user:65534}"},
                       {},
                       false,
                       true,
                       UserNamespace::kUnshareAsRoot}),
    CaseName());

// A host program that walks the password database and asks in the middle gets the next entry after
// the ask, not the first again: the library's look-ups, made here as a group may write the
// registry, leave the process's cursor alone.
TEST(HostProgramTest, ItsWalkOfThePasswordDatabaseGoesOnAfterTheAsk) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give the test user databases of its own";
  }
  Layout layout;
  PrivateGroupOrSkip(layout);
  layout.GroupMayWriteAll(layout.user());
  std::vector<std::string> wrapper;
  const PermissionCase as_the_test_user{"AsTheTestUser", [](Layout&) {}, std::nullopt, {}};
  WrapperOrSkip(layout, as_the_test_user, wrapper);
  if (HasFailure() || IsSkipped()) {
    return;
  }
  // The names of the first two entries of the database that the program walks.
  std::vector<std::string> names;
  std::ifstream passwd(layout.root() / "passwd");
  for (std::string line; names.size() < 2 && std::getline(passwd, line);) {
    if (!line.empty() && line.front() != '#') {
      names.push_back(line.substr(0, line.find(':')));
    }
  }
  ASSERT_EQ(names.size(), 2u);
  const ProcessResult result = RunInLayout(layout, ENUMERATE_AROUND_ASK, wrapper);
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(result.standard_output, names[0] + "\n" + layout.runtime() + "\n" + names[1] + "\n");
}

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
