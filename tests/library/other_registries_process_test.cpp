// Other registries in processes of their own: inside a Flatpak sandbox as bubblewrap makes one
// (a root of its own, /usr read-only, /.flatpak-info, and the user's registry folder bound onto
// the sandbox's own where the application may see it); root started through sudo by a user of
// a password database that only the sandbox sees, and so through pkexec and doas; and, with the
// trace off, no look at any of them, nor at the databases for the names of those who may change
// the registry, as strace shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emulator.h"
#include "process.h"
#include "temporary_folder.h"
#include "text_expectations.h"

namespace {

std::string FileContents(const std::string& path) {
  std::ostringstream contents;
  contents << std::ifstream(path).rdbuf();
  return contents.str();
}

// Skips the test where bubblewrap cannot make a sandbox (bwrap is this machine's own: it starts
// without the build's emulator).
#define SKIP_WITHOUT_BUBBLEWRAP()                                                           \
  if (RunProcess("bwrap", {.arguments = {"--ro-bind", "/", "/", "true"},                    \
                           .emulator = std::vector<std::string>{}})                         \
          .exit_status != 0) {                                                              \
    GTEST_SKIP() << "bubblewrap (bwrap) is not installed, or may not make namespaces here"; \
  }

class OtherRegistriesProcessTest : public testing::Test {
 protected:
  OtherRegistriesProcessTest() {
    std::filesystem::permissions(root(), std::filesystem::perms(0755));
    std::filesystem::create_directories(runtime());
    std::filesystem::create_directories(application_config());
    WriteFile(home() + "/.config/openvr/openvrpaths.vrpath",
              R"({ "runtime": [ ")" + runtime() + R"(" ] })");
  }

  std::string root() const { return folder_.path().string(); }
  std::string home() const { return root() + "/home"; }
  std::string runtime() const { return root() + "/runtime"; }
  std::string application_folder() const { return home() + "/.var/app/org.example.Launcher"; }
  std::string application_config() const { return application_folder() + "/config"; }

  // print_runtime_path, traced, in a Flatpak sandbox whose /.flatpak-info grants filesystems.
  ProcessResult RunInFlatpak(const std::string& filesystems, std::vector<std::string> binds) {
    WriteFile(root() + "/flatpak-info",
              "[Application]\nname=org.example.Launcher\n"
              "runtime=runtime/org.example.Platform/x86_64/1\n\n"
              "[Context]\nshared=network;ipc;\nfilesystems=" +
                  filesystems + "\n");
    // The build's emulator, if any, from a folder that the sandbox sees.
    const std::string emulator_folder = root() + "/emulator";
    std::filesystem::create_directories(emulator_folder);
    std::vector<std::string> wrapper = {"bwrap",
                                        "--ro-bind",
                                        emulator_folder,
                                        emulator_folder,
                                        "--ro-bind",
                                        "/usr",
                                        "/usr",
                                        "--symlink",
                                        "usr/lib",
                                        "/lib",
                                        "--symlink",
                                        "usr/lib64",
                                        "/lib64",
                                        "--symlink",
                                        "usr/bin",
                                        "/bin",
                                        "--proc",
                                        "/proc",
                                        "--dev",
                                        "/dev",
                                        "--ro-bind",
                                        BINARY_DIR,
                                        BINARY_DIR,
                                        "--ro-bind",
                                        root() + "/flatpak-info",
                                        "/.flatpak-info",
                                        "--bind",
                                        application_folder(),
                                        application_folder()};
    wrapper.insert(wrapper.end(), binds.begin(), binds.end());
    return RunProcess(PRINT_RUNTIME_PATH,
                      {.wrapper = wrapper,
                       .emulator = ReachableEmulator(emulator_folder),
                       .environment = {{"HOME", home()},
                                       {"XDG_CONFIG_HOME", application_config()},
                                       {"OPENVR_API_DEBUG", "1"}}});
  }

  TemporaryFolder folder_;
};

TEST_F(OtherRegistriesProcessTest, FlatpakWithoutTheUsersRegistry) {
  SKIP_WITHOUT_BUBBLEWRAP();
  const ProcessResult result = RunInFlatpak("xdg-download;!home;", {});
  EXPECT_EQ(result.exit_status, 1);
  ExpectContains(result.standard_error,
                 "openvr_api: configuration folder: \"" + application_config() +
                     "\" (from XDG_CONFIG_HOME): the sandbox's own, of the Flatpak application "
                     "org.example.Launcher\n");
  ExpectContains(result.standard_error,
                 "openvr_api: inside the Flatpak sandbox of org.example.Launcher, the user's "
                 "registry outside it is not visible: flatpak override --user "
                 "--filesystem=xdg-config/openvr:ro org.example.Launcher makes it visible");
}

// Flatpak binds the user's registry folder onto the sandbox's own, read-only; the runtime's
// folder is another matter.
TEST_F(OtherRegistriesProcessTest, FlatpakWithTheUsersRegistryButNotTheRuntime) {
  SKIP_WITHOUT_BUBBLEWRAP();
  const std::vector<std::string> registry = {"--ro-bind", home() + "/.config/openvr",
                                             application_config() + "/openvr"};
  const ProcessResult result = RunInFlatpak("xdg-config/openvr:ro;", registry);
  EXPECT_EQ(result.exit_status, 1);
  ExpectContains(result.standard_error,
                 "openvr_api: inside the Flatpak sandbox of org.example.Launcher, the runtime "
                 "folder \"" +
                     runtime() + "\" is not visible: flatpak override --user --filesystem=" +
                     runtime() + ":ro org.example.Launcher makes it visible\n");

  std::vector<std::string> both = registry;
  both.insert(both.end(), {"--ro-bind", runtime(), runtime()});
  const ProcessResult visible = RunInFlatpak("xdg-config/openvr:ro;", both);
  EXPECT_EQ(visible.standard_output, runtime() + "\n") << visible.standard_error;
}

// A drive's own folder under /mnt, where the system mounts it, stays there while the drive is
// away: left empty, it says that the drive may not be mounted; holding anything, that the runtime
// moved. The folder is made in a mount namespace of bubblewrap's, on a /mnt of its own.
TEST_F(OtherRegistriesProcessTest, AnEmptyDriveFolderMayBeADriveNotMounted) {
  SKIP_WITHOUT_BUBBLEWRAP();
  WriteFile(root() + "/drive/openvr/openvrpaths.vrpath",
            R"({ "runtime": [ "/mnt/card/vr/runtime" ] })");
  const struct {
    std::vector<std::string> drive_folder;
    std::string advice;
  } cases[] = {
      {{"--dir", "/mnt/card"}, "; the drive may not be mounted: mount it, or register the runtime"},
      {{"--dir", "/mnt/card/games"}, "; the runtime may have moved or been uninstalled"},
  };
  for (const auto& [drive_folder, advice] : cases) {
    std::vector<std::string> wrapper = {"bwrap", "--dev-bind", "/", "/", "--tmpfs", "/mnt"};
    wrapper.insert(wrapper.end(), drive_folder.begin(), drive_folder.end());
    const ProcessResult result =
        RunProcess(PRINT_RUNTIME_PATH, {.wrapper = wrapper,
                                        .environment = {
                                            {"HOME", home()},
                                            {"XDG_CONFIG_HOME", root() + "/drive"},
                                            {"OPENVR_API_DEBUG", "1"},
                                        }});
    EXPECT_EQ(result.exit_status, 1);
    ExpectContains(
        result.standard_error,
        "No such file or directory: \"/mnt/card\" exists, but not \"/mnt/card/vr\"" + advice);
  }
}

// A registry that spells the home folders' parent as /home where only /var/home exists, as inside
// some sandboxes on image-based systems, whose /home is a link to /var/home, and the other way
// round; made in a mount namespace of bubblewrap's, with a /home and a /var of its own. The
// answer is the same with the trace off.
TEST_F(OtherRegistriesProcessTest, AHomeFolderSpeltTheOtherWay) {
  SKIP_WITHOUT_BUBBLEWRAP();
  if (!std::filesystem::is_directory("/home") || !std::filesystem::is_directory("/var") ||
      root().starts_with("/home/") || root().starts_with("/var/")) {
    GTEST_SKIP() << "this machine has no /home or /var to hide, or the test's folder is there";
  }
  const struct {
    std::string registered, existing, advice;
  } cases[] = {
      {"/home/user/vr/runtime", "/var/home/user/vr/runtime",
       "No such file or directory: \"/home\" exists, but not \"/home/user\"; the same path below "
       "/var/home, \"/var/home/user/vr/runtime\", exists: where /home is a link to /var/home, as "
       "on image-based systems, both name the same folders, but here only that one exists: "
       "register that path, or name it with VR_OVERRIDE=<folder>\n"},
      {"/var/home/user/vr/runtime", "/home/user/vr/runtime",
       "No such file or directory: \"/var\" exists, but not \"/var/home\"; the same path below "
       "/home, \"/home/user/vr/runtime\", exists: "},
  };
  for (const auto& [registered, existing, advice] : cases) {
    WriteFile(root() + "/spelt/openvr/openvrpaths.vrpath",
              R"({ "runtime": [ ")" + registered + R"(" ] })");
    // The program runs from a copy in the test's folder: the build tree may lie below /home or
    // /var, which the sandbox hides.
    const std::string program =
        CopyOfTheProgram(root() + "/bin", PRINT_RUNTIME_PATH, OPENVR_API_LIBRARY_FILE);
    ProcessOptions options{.wrapper = {"bwrap", "--dev-bind", "/", "/", "--tmpfs", "/home",
                                       "--tmpfs", "/var", "--dir", existing},
                           .emulator = ReachableEmulator(root() + "/bin"),
                           .environment = {{"HOME", home()},
                                           {"XDG_CONFIG_HOME", root() + "/spelt"},
                                           {"LD_LIBRARY_PATH", root() + "/bin"}}};
    const ProcessResult silent = RunProcess(program, options);
    options.environment["OPENVR_API_DEBUG"] = "1";
    const ProcessResult traced = RunProcess(program, options);
    EXPECT_EQ(traced.exit_status, 1);
    EXPECT_EQ(silent.exit_status, traced.exit_status);
    EXPECT_EQ(silent.standard_output, traced.standard_output);
    ExpectContains(traced.standard_error, "openvr_api: the runtime path \"" + registered +
                                              "\" is not an existing directory: " + advice);
  }
}

// Root's own registry is read, as sudo, pkexec and doas set HOME to root's; the user who ran the
// command is found in the password database, here one that only the sandbox sees.
TEST_F(OtherRegistriesProcessTest, StartedThroughSudoPkexecOrDoas) {
  SKIP_WITHOUT_BUBBLEWRAP();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "the program must run as root";
  }
  // Root's home folder is the test's too, so that root's own registry is read.
  WriteFile(root() + "/passwd", "root:x:0:0:root:" + root() + "/root-home:/bin/sh\n" +
                                    "vr-test:x:4242:4242:test user:" + home() + ":/bin/sh\n");
  std::filesystem::create_directories(root() + "/root-home");
  struct Command {
    std::string variable, value, name, override_words;
  };
  for (const Command& command : {Command{"SUDO_UID", "4242", "sudo", "sudo VR_OVERRIDE"},
                                 Command{"PKEXEC_UID", "4242", "pkexec", "pkexec env VR_OVERRIDE"},
                                 Command{"DOAS_USER", "vr-test", "doas", "doas env VR_OVERRIDE"}}) {
    const ProcessResult result = RunProcess(
        PRINT_RUNTIME_PATH, {.wrapper = {"bwrap", "--bind", "/", "/", "--dev-bind", "/dev", "/dev",
                                         "--ro-bind", root() + "/passwd", "/etc/passwd"},
                             .environment = {{"HOME", root() + "/root-home"},
                                             {command.variable, command.value},
                                             {"OPENVR_API_DEBUG", "1"}}});
    EXPECT_EQ(result.exit_status, 1);
    ExpectContains(result.standard_error,
                   "openvr_api: the program runs as root, so root's registry was read; the "
                   "registry of vr-test (user 4242), who ran " +
                       command.name + ", is \"" + home() +
                       "/.config/openvr/openvrpaths.vrpath\", which names the runtime \"" +
                       runtime() +
                       "\" (an existing folder, as seen from here): run the program as that user, "
                       "or name the runtime with " +
                       command.override_words + "=<folder>\n");
  }
}

// The files the program looked at, as strace logs them; it must end with exit_status.
std::string FilesLookedAt(const std::string& log, std::map<std::string, std::string> env,
                          int exit_status = 1) {
  // LeakSanitizer does not run under ptrace.
  if (const char* options = std::getenv("ASAN_OPTIONS"); options != nullptr) {
    env["ASAN_OPTIONS"] = std::string(options) + ":detect_leaks=0";
  }
  const ProcessResult result =
      RunProcess(PRINT_RUNTIME_PATH,
                 {.wrapper = {"strace", "-f", "-qq", "-e", "trace=%file,readlink", "-o", log},
                  .environment = env});
  EXPECT_EQ(result.exit_status, exit_status);
  return FileContents(log);
}

// Skips the test where strace cannot show what the program looks at.
#define SKIP_WITHOUT_STRACE()                                                               \
  if (!kEmulator.empty() || RunProcess("strace", {.arguments = {"-V"}}).exit_status != 0) { \
    GTEST_SKIP() << "strace is not installed, or would trace the emulator";                 \
  }

// With the trace off none of the parts is looked at; with it on, each of them is. Returns what
// was looked at with the trace off.
std::string ExpectLookedAtOnlyWhenTraced(const std::string& log,
                                         std::map<std::string, std::string> env, int exit_status,
                                         const std::vector<std::string>& parts) {
  const std::string silent = FilesLookedAt(log + ".silent", env, exit_status);
  env["OPENVR_API_DEBUG"] = "1";
  const std::string traced = FilesLookedAt(log + ".traced", env, exit_status);
  for (const std::string& part : parts) {
    EXPECT_EQ(silent.find(part), std::string::npos) << part << " looked at:\n" << silent;
    EXPECT_NE(traced.find(part), std::string::npos) << part << " not looked at:\n" << traced;
  }
  return silent;
}

TEST_F(OtherRegistriesProcessTest, TraceOffLooksAtNoOtherRegistry) {
  SKIP_WITHOUT_STRACE();
  std::filesystem::create_directories(home() + "/snap/example-launcher/current/.config/openvr");
  const std::map<std::string, std::string> environment = {
      {"HOME", home()}, {"XDG_CONFIG_HOME", root() + "/nothing"}, {"SUDO_UID", "4242"}};
  const std::string silent = ExpectLookedAtOnlyWhenTraced(
      root() + "/strace.log", environment, 1,
      {"/.var/app/org.example.Launcher/config/openvr",
       "/.var/app/org.example.Launcher/.config/openvr", "/snap", ".flatpak-info",
       home() + "/.openvr", home() + "/.config/openvr/openvrpaths.vrpath"});
  EXPECT_EQ(silent.find("/etc/passwd"), std::string::npos) << "looked at:\n" << silent;
  // Nothing registered anywhere: whether the registry is a broken link, and whether the
  // configuration folder exists.
  std::filesystem::create_directories(root() + "/bare");
  ExpectLookedAtOnlyWhenTraced(
      root() + "/bare.log", {{"HOME", root() + "/bare"}, {"XDG_CONFIG_HOME", root() + "/nothing"}},
      1, {"readlinkat(AT_FDCWD, \"" + root() + "/nothing/openvr/", root() + "/nothing\""});
}

// The trace names the user and the group that access ACL entries let change the registry and its
// folder: with it off, neither database is read for their names (the rule itself needs neither
// for such entries).
TEST_F(OtherRegistriesProcessTest, TraceOffLooksUpNoName) {
  SKIP_WITHOUT_STRACE();
  const std::string folder = home() + "/.config/openvr";
  for (const auto& [path, entry] :
       {std::pair{folder + "/openvrpaths.vrpath", "u:4242:rw"}, std::pair{folder, "g:4242:rwx"}}) {
    if (RunProcess("setfacl",
                   {.arguments = {"-m", entry, path}, .emulator = std::vector<std::string>{}})
            .exit_status != 0) {
      GTEST_SKIP() << "setfacl cannot set an ACL here (not installed, or no ACLs on this file "
                      "system)";
    }
  }
  ExpectLookedAtOnlyWhenTraced(root() + "/names.log", {{"HOME", home()}}, 1,
                               {"/etc/passwd", "/etc/group"});
}

// A runtime in a Flatpak application's version that an update removed, a registry that names a
// runtime, which sandboxed launchers' registries are compared with on the trace, and runtime
// paths that do not exist.
TEST_F(OtherRegistriesProcessTest, TraceOffLooksAtNoOtherRuntime) {
  SKIP_WITHOUT_STRACE();
  const std::string deployment = root() + "/flatpak/app/org.example.Launcher/x86_64/stable/";
  std::filesystem::create_directories(deployment + "active/files/vr/runtime");
  WriteFile(root() + "/removed/openvr/openvrpaths.vrpath",
            R"({ "runtime": [ ")" + deployment + R"(0123abcd/files/vr/runtime" ] })");
  ExpectLookedAtOnlyWhenTraced(root() + "/removed.log",
                               {{"HOME", home()}, {"XDG_CONFIG_HOME", root() + "/removed"}}, 1,
                               {"/stable/active/files/vr/runtime"});
  ExpectLookedAtOnlyWhenTraced(root() + "/found.log", {{"HOME", home()}}, 0,
                               {"/.var/app/org.example.Launcher/.config/openvr", ".flatpak-info"});
  // Where a missing runtime path gives out, and whether a container's view of this machine is
  // there.
  WriteFile(root() + "/missing/openvr/openvrpaths.vrpath",
            R"({ "runtime": [ ")" + root() + R"(/gone/vr/runtime" ] })");
  ExpectLookedAtOnlyWhenTraced(root() + "/missing.log",
                               {{"HOME", home()}, {"XDG_CONFIG_HOME", root() + "/missing"}}, 1,
                               {"\"" + root() + "/gone\""});
  WriteFile(root() + "/container/openvr/openvrpaths.vrpath",
            R"({ "runtime": [ "/run/host)" + runtime() + R"(" ] })");
  ExpectLookedAtOnlyWhenTraced(root() + "/container.log",
                               {{"HOME", home()}, {"XDG_CONFIG_HOME", root() + "/container"}}, 1,
                               {"\"/run/host\""});
  // The names in the deepest existing folder, for the first missing part in other letter case;
  // the same path under /var/home, for one under /home.
  std::filesystem::create_directories(root() + "/launcher/LauncherApps/common/runtime");
  WriteFile(root() + "/case/openvr/openvrpaths.vrpath",
            R"({ "runtime": [ ")" + root() + R"(/launcher/launcherapps/common/runtime" ] })");
  ExpectLookedAtOnlyWhenTraced(root() + "/case.log",
                               {{"HOME", home()}, {"XDG_CONFIG_HOME", root() + "/case"}}, 1,
                               {"openat(AT_FDCWD, \"" + root() + "/launcher\""});
  const std::string in_home = "/home/" + folder_.path().filename().string() + "/vr/runtime";
  WriteFile(root() + "/home-path/openvr/openvrpaths.vrpath",
            R"({ "runtime": [ ")" + in_home + R"(" ] })");
  ExpectLookedAtOnlyWhenTraced(root() + "/home-path.log",
                               {{"HOME", home()}, {"XDG_CONFIG_HOME", root() + "/home-path"}}, 1,
                               {"\"/var" + in_home + "\""});
}

}  // namespace
