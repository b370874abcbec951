// Where the library looks for the runtime: VR_OVERRIDE, then the registry file in the user's
// configuration folder, read with care whatever sits at its path. Each case is asked with the
// trace off and on, and the trace must say why.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "answer/config_folder.h"
#include "answer/registry.h"
#include "case_name.h"
#include "discovery_fixture.h"
#include "words/config_folder_words.h"

namespace {

class DiscoveryTest : public DiscoveryFixture, public testing::Test {};

// --- VR_OVERRIDE

struct OverrideCase {
  const char* name;
  std::string override_value;           // {runtime} and {root} stand for the fixture's paths
  std::optional<std::string> expected;  // likewise
  std::string reason;                   // likewise
};

void PrintTo(const OverrideCase& row, std::ostream* out) { PrintCaseName(row, out); }

class OverrideTest : public DiscoveryFixture, public testing::TestWithParam<OverrideCase> {};

TEST_P(OverrideTest, TakesThePlaceOfTheRegistry) {
  // The registry names {root}/registered, a folder that exists, so a case that falls back to the
  // registry finds that folder and shows that it fell back rather than failing.
  std::filesystem::create_directories(root() / "registered");
  WriteRegistry(config_home(), RegistryNaming(Expand("{root}/registered")));
  // A regular file at {root}/file, for the case that names a file instead of a folder.
  WriteFile(root() / "file", "not a folder");
  // The platform folder that the PlatformFolderInBin case names: it exists, so it is used, and the
  // trace adds its hint about the runtime's own folder.
  std::filesystem::create_directories(runtime() / "bin/linux64");
  // These folders really exist, so the line-break cases are refused because of the break itself
  // and not because the folder is missing. The letter-case row's expected trace shows that
  // {root}/runtime exists, so "runtime\n" is that name with a final line feed.
  for (const char* name : {"two\nlines", "two\rlines", "runtime\n"}) {
    std::filesystem::create_directories(root() / name);
  }
  // Expand fills in the placeholders. The empty row still sets the variable, to "", which must be
  // told apart from leaving it unset.
  environment_.Set("VR_OVERRIDE", Expand(GetParam().override_value));
  // ExpandIfSet keeps nullopt as nullopt, so the rows that expect no runtime compare against an
  // empty optional.
  const std::optional<std::string> expected = ExpandIfSet(GetParam().expected);
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, expected);
  // Only a piece of the trace is checked. That lets a row end its reason early, before any text
  // that depends on the caller's buffer.
  ExpectContains(answer.trace, Expand(GetParam().reason));
}

// Several rows stop where the rest of a line would vary. ExistingFolder ends at "(" because the
// byte counts follow there. In ControlCharactersAreEscaped the tab becomes \t, the quote becomes
// \", the backslash becomes \\, and the bytes 0x1b, 0x7f and 0xff become \x1b, \x7f and \xff, so
// the trace stays one line that can be printed. WindowsPathIsNamed doubles each backslash of the
// value for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideTest,
    testing::Values(
        OverrideCase{"ExistingFolder", "{runtime}", "{runtime}",
                     "openvr_api: VR_OVERRIDE is set to \"{runtime}\"; it is used and the "
                     "registry is not read\nopenvr_api: runtime found: \"{runtime}\" ("},
        OverrideCase{"EmptyMeansUnset", "", "{root}/registered",
                     "openvr_api: VR_OVERRIDE is set but empty, so it is ignored and the registry "
                     "is read\n"},
        OverrideCase{"RelativeIsNoRuntime", "runtime", std::nullopt,
                     "the runtime path \"runtime\" is not an absolute path, so it is refused"},
        OverrideCase{"HomeFolderTildeIsNotExpanded", "~/runtime", std::nullopt,
                     "the runtime path \"~/runtime\" is not an absolute path, so it is refused: ~ "
                     "is not expanded here: write the home folder's full path\n"},
        OverrideCase{"VariableIsNotExpanded", "$HOME/runtime", std::nullopt,
                     "the runtime path \"$HOME/runtime\" is not an absolute path, so it is "
                     "refused: $HOME is not expanded, as nothing expands environment variables "
                     "in VR_OVERRIDE: write the folder itself\n"},
        // As cmd's set VR_OVERRIDE="C:\vr\runtime" leaves them.
        OverrideCase{"QuotesArePartOfTheValue", "\"{runtime}\"", std::nullopt,
                     "is not an absolute path, so it is refused: it is wrapped in quotes, which "
                     "are part of the value: remove them (in cmd, set "
                     "\"VR_OVERRIDE=C:\\vr\\runtime\" keeps no quotes)\n"},
        OverrideCase{"WindowsPathIsNamed", "C:\\vr\\runtime", std::nullopt,
                     "the runtime path \"C:\\\\vr\\\\runtime\" is not an absolute path, so it "
                     "is refused: it is a Windows path, which this system cannot use"},
        OverrideCase{"MissingFolderIsNoRuntime", "{root}/missing", std::nullopt,
                     "the runtime path \"{root}/missing\" is not an existing directory: No such "
                     "file or directory: \"{root}\" exists, but not \"{root}/missing\"; "
                     "VR_OVERRIDE must name the runtime's folder: correct it, or unset it so that "
                     "the registry is read\nopenvr_api: no runtime found\n"},
        OverrideCase{"MissingFolderInOtherLetterCase", "{root}/Runtime/bin", std::nullopt,
                     "the runtime path \"{root}/Runtime/bin\" is not an existing directory: No "
                     "such file or directory: \"{root}\" exists, but not \"{root}/Runtime\"; "
                     "\"{root}/runtime\" exists, whose name differs only in letter case, which "
                     "Linux tells apart: correct the letter case in VR_OVERRIDE\n"},
        // The folder of the client library, say: used, with a word on the folder that holds bin.
        OverrideCase{"PlatformFolderInBin", "{runtime}/bin/linux64", "{runtime}/bin/linux64",
                     "openvr_api: if \"{runtime}/bin/linux64\" is a platform folder in the "
                     "runtime's bin folder, it is two levels too deep: VR_OVERRIDE must name the "
                     "runtime's own folder, the one that holds bin, \"{runtime}\"\nopenvr_api: "
                     "runtime found: \"{runtime}/bin/linux64\" ("},
        OverrideCase{"RegularFileIsNoRuntime", "{root}/file", std::nullopt,
                     "the runtime path \"{root}/file\" is a regular file, not a directory"},
        OverrideCase{"ControlCharactersAreEscaped", "{root}/a\tb\x1b[31m\"\\\x7f\xff", std::nullopt,
                     "the runtime path \"{root}/a\\tb\\x1b[31m\\\"\\\\\\x7f\\xff\" is not an "
                     "existing directory"},
        // Folders of these names exist: the answer must still be one line.
        OverrideCase{"LineFeedIsRefused", "{root}/two\nlines", std::nullopt,
                     "the runtime path \"{root}/two\\nlines\" holds a line break at byte "},
        OverrideCase{"FinalLineFeedIsRefused", "{runtime}\n", std::nullopt,
                     "the runtime path \"{runtime}\\n\" holds a line break at byte "},
        OverrideCase{"CarriageReturnIsRefused", "{root}/two\rlines", std::nullopt,
                     "the runtime path \"{root}/two\\rlines\" holds a line break at byte "}),
    CaseName());

// No registry is written here, so an override that names an existing folder must succeed even when
// no registry file exists.
TEST_F(DiscoveryTest, OverrideNeedsNoRegistry) {
  environment_.Set("VR_OVERRIDE", runtime().string());
  EXPECT_EQ(Ask().path, runtime().string());
}

// --- The configuration folder

TEST_F(DiscoveryTest, NoRegistryIsNoRuntime) {
  // With nothing set up, neither the registry file nor its configuration folder exists.
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, std::nullopt);
  // Compared whole, not by piece. The lines must keep this order: the override, the folder and
  // where it came from, the file, why it failed, a hint, and the verdict. Any added, dropped or
  // reordered line fails this test.
  EXPECT_EQ(answer.trace, Expand("openvr_api: VR_OVERRIDE is not set, so the registry is read\n"
                                 "openvr_api: configuration folder: \"{root}/config\" (from "
                                 "XDG_CONFIG_HOME)\n"
                                 "openvr_api: registry file: \"{root}/config/openvr/"
                                 "openvrpaths.vrpath\"\n"
                                 "openvr_api: the registry file does not exist: No such file or "
                                 "directory\n"
                                 "openvr_api: the configuration folder \"{root}/config\" does "
                                 "not exist either, so no runtime has registered for this user: "
                                 "starting the runtime once registers it, and meanwhile "
                                 "VR_OVERRIDE=<folder> names one\n"
                                 "openvr_api: no runtime found\n"));
}

// Both registries exist and name different existing folders. The answer therefore shows which one
// was read, and it must be the one under XDG_CONFIG_HOME.
TEST_F(DiscoveryTest, ConfigHomeTakesPrecedenceOverHome) {
  std::filesystem::create_directories(root() / "other");
  WriteRegistry(config_home(), RegistryNaming(runtime().string()));
  WriteRegistry(home() / ".config", RegistryNaming((root() / "other").string()));
  EXPECT_EQ(Ask().path, runtime().string());
}

struct ConfigHomeCase {
  const char* name;
  std::optional<std::string> value;  // nullopt: unset
  // The trace line without its "openvr_api: " prefix and final newline, which the test adds
  // itself.
  std::string reason;
};

// gtest finds this overload by argument-dependent lookup, so a failing row is printed by its case
// name.
void PrintTo(const ConfigHomeCase& row, std::ostream* out) { PrintCaseName(row, out); }

class UnusableConfigHomeTest : public DiscoveryFixture,
                               public testing::TestWithParam<ConfigHomeCase> {};

TEST_P(UnusableConfigHomeTest, FallsBackToTheHomeFolder) {
  // A registry exists only under HOME/.config, so finding the runtime proves that the search fell
  // back to HOME.
  WriteRegistry(home() / ".config", RegistryNaming(runtime().string()));
  if (GetParam().value) {
    environment_.Set("XDG_CONFIG_HOME", *GetParam().value);
  } else {
    environment_.Unset("XDG_CONFIG_HOME");
  }
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, runtime().string());
  // Two lines are checked: the reason XDG_CONFIG_HOME was passed over, and the folder that was
  // used instead.
  ExpectContains(answer.trace, "openvr_api: " + GetParam().reason + "\n");
  ExpectContains(answer.trace, "openvr_api: configuration folder: \"" + home().string() +
                                   "/.config\" (from HOME)\n");
}

// The quoted row echoes the value with its own quotes escaped, since the trace quotes each value
// it names.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableConfigHomeTest,
    testing::Values(
        ConfigHomeCase{"Unset", std::nullopt, "XDG_CONFIG_HOME is not set"},
        ConfigHomeCase{"Empty", "", "XDG_CONFIG_HOME is set but empty, so it is ignored"},
        ConfigHomeCase{"Relative", "relative/config",
                       "XDG_CONFIG_HOME is \"relative/config\", not an absolute path, so it is "
                       "ignored"},
        // As a file of variables that keeps quotes leaves them.
        ConfigHomeCase{"WrappedInQuotes", "\"/home/user/.config\"",
                       "XDG_CONFIG_HOME is \"\\\"/home/user/.config\\\"\", not an absolute path, "
                       "so it is ignored: it is wrapped in quotes, which are part of the value: "
                       "remove them"}),
    CaseName());

// A folder written with a separator at its end gets no second one on the way to the registry.
TEST_F(DiscoveryTest, NoDoubledSeparator) {
  // A trailing "/" on XDG_CONFIG_HOME must still give "config/openvr/...", not
  // "config//openvr/...".
  environment_.Set("XDG_CONFIG_HOME", config_home().string() + "/");
  ExpectContains(
      Ask().trace,
      Expand("openvr_api: registry file: \"{root}/config/openvr/openvrpaths.vrpath\"\n"));
  // XDG_CONFIG_HOME is removed so that HOME, now also ending in "/", decides the folder.
  environment_.Unset("XDG_CONFIG_HOME");
  environment_.Set("HOME", home().string() + "/");
  ExpectContains(Ask().trace,
                 Expand("openvr_api: configuration folder: \"{home}/.config\" (from HOME)\n"));
}

// The configuration folder of a registry's path, as the trace's hints cut it off, for any path.
struct ConfigFolderOfCase {
  const char* name;
  std::string registry_path;
  // Keeps the separator at its end, e.g. "/home/user/.config/". It is nullopt when the path does
  // not end in the registry's own part.
  std::optional<std::string> config_folder;
};

void PrintTo(const ConfigFolderOfCase& row, std::ostream* out) { PrintCaseName(row, out); }

// Needs no fixture: the test only passes in a string and compares the result.
class ConfigFolderOfTest : public testing::TestWithParam<ConfigFolderOfCase> {};

TEST_P(ConfigFolderOfTest, IsTheFolderRegistryPathPutTheRegistryIn) {
  EXPECT_EQ(openvr_api::ConfigFolderOf(GetParam().registry_path), GetParam().config_folder);
}

// The registry's own part must follow a separator. So "/openvr/openvrpaths.vrpath" gives "/",
// while ".../myopenvr/openvrpaths.vrpath" and a bare "openvrpaths.vrpath" give nullopt, as does
// any other file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFolderOfTest,
    testing::Values(
        ConfigFolderOfCase{"MadeByRegistryPath", "/home/user/.config/openvr/openvrpaths.vrpath",
                           "/home/user/.config/"},
        ConfigFolderOfCase{"RootFolder", "/openvr/openvrpaths.vrpath", "/"},
        // Paths that RegistryPath does not make: none.
        ConfigFolderOfCase{"Empty", "", std::nullopt},
        ConfigFolderOfCase{"ShorterThanTheRegistrysOwnPart", "openvrpaths.vrpath", std::nullopt},
        ConfigFolderOfCase{"FolderOfALongerName", "/home/user/myopenvr/openvrpaths.vrpath",
                           std::nullopt},
        ConfigFolderOfCase{"AnotherFile", "/home/user/.config/openvr/openvrpaths.json",
                           std::nullopt}),
    CaseName());

// Reuses ConfigHomeCase, but its value goes to HOME, and its reason is about HOME.
class UnusableHomeTest : public DiscoveryFixture, public testing::TestWithParam<ConfigHomeCase> {};

// Only the folder's name is compared: the real home folder is never read.
TEST_P(UnusableHomeTest, FallsBackToThePasswordDatabase) {
  // The entry for the real user id, the same source the fallback is expected to use.
  const passwd* const user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  // The expected folder is built by the same rule: the entry's home folder with "/.config"
  // appended.
  const std::string expected = std::string(user->pw_dir) + "/.config";
  // XDG_CONFIG_HOME is removed so that HOME, and then the password database, are the only sources
  // left.
  environment_.Unset("XDG_CONFIG_HOME");
  if (GetParam().value) {
    environment_.Set("HOME", *GetParam().value);
  } else {
    environment_.Unset("HOME");
  }
  // Called directly rather than through Ask, so the test compares only the folder's name and its
  // source.
  const openvr_api::ConfigFolder folder = openvr_api::UserConfigFolder();
  ASSERT_TRUE(folder.path);
  EXPECT_EQ(*folder.path, expected);
  EXPECT_EQ(openvr_api::ConfigFolderSourceInWords(folder),
            "the home folder in the password database");
  // The trace's lines on the variables passed over.
  std::string trace;
  // Rebuilds the trace's lines from PassedOver, with the same prefix and newline, so the rows can
  // use the same reason format as the XDG rows.
  for (const openvr_api::PassedOverVariable& variable : folder.PassedOver()) {
    trace += "openvr_api: " + openvr_api::PassedOverInWords(variable) + "\n";
  }
  ExpectContains(trace, "openvr_api: " + GetParam().reason + "\n");
}

// Unset, empty and relative values of HOME must all pass over to the password database.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableHomeTest,
    testing::Values(ConfigHomeCase{"Unset", std::nullopt, "HOME is not set"},
                    ConfigHomeCase{"Empty", "", "HOME is set but empty, so it is ignored"},
                    ConfigHomeCase{"Relative", "relative/home",
                                   "HOME is \"relative/home\", not an absolute path, so it is "
                                   "ignored"}),
    CaseName());

// --- What sits at the registry's path

TEST_F(DiscoveryTest, RegistryThroughSymbolicLinkIsRead) {
  // The real file lies elsewhere. Only a symbolic link sits at the registry's path, and it must be
  // followed.
  WriteFile(root() / "elsewhere.vrpath", RegistryNaming(runtime().string()));
  std::filesystem::create_directories(config_home() / "openvr");
  std::filesystem::create_symlink(root() / "elsewhere.vrpath",
                                  config_home() / "openvr" / "openvrpaths.vrpath");
  EXPECT_EQ(Ask().path, runtime().string());
}

void BindSocket(const std::filesystem::path& path) {
  // Zeroed, so sun_path holds no stray bytes beside the copied name.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less than the field's size, so strcpy has room for the terminating NUL.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  // Binding creates a socket file at the path. Closing the descriptor afterwards leaves that file
  // in place for the test to find.
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(socket);
}

struct RegistryKindCase {
  const char* name;
  // Builds whatever the case needs at the registry's path. root is there for cases that point
  // outside the registry's folder.
  void (*create)(const std::filesystem::path& registry, const std::filesystem::path& root);
  // The text that follows "the registry file " in the trace.
  std::string reason;
};

void PrintTo(const RegistryKindCase& row, std::ostream* out) { PrintCaseName(row, out); }

class RegistryKindTest : public DiscoveryFixture,
                         public testing::TestWithParam<RegistryKindCase> {};

// None of these may be read, and none may block: a FIFO without a writer or an endless
// device would hang a reader that simply opened and read them.
TEST_P(RegistryKindTest, IsNoRuntimeAndDoesNotBlock) {
  const std::filesystem::path registry = config_home() / "openvr" / "openvrpaths.vrpath";
  // The openvr folder is created before each case. FolderIsAFile then replaces it with a file.
  std::filesystem::create_directories(registry.parent_path());
  // The case puts something at the registry's path.
  GetParam().create(registry, root());
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, std::nullopt);
  // The reason is expanded because the dangling-link row names {root}/missing.
  ExpectContains(answer.trace, Expand("openvr_api: the registry file " + GetParam().reason + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryKindTest,
    testing::Values(RegistryKindCase{"Folder",
                                     [](const auto& registry, const auto&) {
                                       // A directory at the file's path.
                                       std::filesystem::create_directory(registry);
                                     },
                                     "is a directory, not a regular file"},
                    RegistryKindCase{"Fifo",
                                     [](const auto& registry, const auto&) {
                                       // A FIFO with no writer, created with owner-only access.
                                       ASSERT_EQ(::mkfifo(registry.c_str(), 0600), 0);
                                     },
                                     "is a named pipe, not a regular file"},
                    RegistryKindCase{"EndlessDevice",
                                     [](const auto& registry, const auto&) {
                                       // Reached through a symbolic link, so the check must look
                                       // at the target's kind, not the link's.
                                       std::filesystem::create_symlink("/dev/zero", registry);
                                     },
                                     "is a character device, not a regular file"},
                    RegistryKindCase{
                        "Socket", [](const auto& registry, const auto&) { BindSocket(registry); },
                        "is a socket, not a regular file"},
                    // A regular file whose every read fails.
                    RegistryKindCase{"ReadError",
                                     [](const auto& registry, const auto&) {
                                       // A symbolic link to the process's memory file; the case's
                                       // comment says every read of it fails.
                                       std::filesystem::create_symlink("/proc/self/mem", registry);
                                     },
                                     "cannot be read: Input/output error"},
                    RegistryKindCase{"DanglingLink",
                                     [](const auto& registry, const auto& root) {
                                       // The link's target never exists, and the trace must name
                                       // that target.
                                       std::filesystem::create_symlink(root / "missing", registry);
                                     },
                                     "is a symbolic link to \"{root}/missing\", which does not "
                                     "exist: No such file or directory"},
                    RegistryKindCase{"FolderIsAFile",
                                     [](const auto& registry, const auto&) {
                                       // The folder is empty, so remove succeeds. Replacing it
                                       // with a file makes any path through it fail with "Not a
                                       // directory".
                                       std::filesystem::remove(registry.parent_path());
                                       WriteFile(registry.parent_path(), "not a folder");
                                     },
                                     "does not exist: Not a directory"}),
    CaseName());

TEST_F(DiscoveryTest, UnreadableRegistryIsNoRuntime) {
  // The superuser ignores mode bits, so the open would succeed and the test would prove nothing.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "file permissions do not restrict the superuser";
  }
  const std::filesystem::path registry = config_home() / "openvr" / "openvrpaths.vrpath";
  WriteFile(registry, RegistryNaming(runtime().string()));
  // No permission bits at all, so opening the file for reading fails with EACCES.
  std::filesystem::permissions(registry, std::filesystem::perms::none);
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, std::nullopt);
  ExpectContains(answer.trace, "the registry file cannot be read: Permission denied\n");
}

// A valid registry padded with spaces to the given size.
std::string PaddedRegistry(const std::string& runtime_path, std::size_t size) {
  // Padding with spaces keeps the naming intact: the largest-size test still finds the runtime
  // through it.
  std::string contents = RegistryNaming(runtime_path);
  contents.resize(size, ' ');
  return contents;
}

TEST_F(DiscoveryTest, RegistryOfTheLargestSizeIsRead) {
  // Exactly at the limit, which the next test's trace gives as 1048576 bytes: such a file is still
  // read.
  WriteRegistry(config_home(), PaddedRegistry(runtime().string(), openvr_api::kMaxRegistrySize));
  EXPECT_EQ(Ask().path, runtime().string());
}

TEST_F(DiscoveryTest, LargerRegistryIsNotRead) {
  // One byte over the limit, 1048577 bytes: the trace must report the size and the limit, and
  // nothing is read.
  WriteRegistry(config_home(),
                PaddedRegistry(runtime().string(), openvr_api::kMaxRegistrySize + 1));
  const Answer answer = Ask();
  EXPECT_EQ(answer.path, std::nullopt);
  ExpectContains(answer.trace,
                 "the registry file holds 1048577 bytes, more than the limit of 1048576 (1 MiB), "
                 "so it is not read\n");
}

}  // namespace
