// When the registry read names no runtime, the trace names the registries the user may have
// meant: those of sandboxed applications under the home folder, a snap's own inside one, one
// where registries were kept before, the home folder's when XDG_CONFIG_HOME points elsewhere,
// and, for root started through sudo, the registry of the user who ran sudo; a runtime that a
// Flatpak update removed; and a file of a close name beside the registry. When it names one,
// sandboxed applications' registries that name another.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "case_name.h"
#include "discovery_fixture.h"

namespace {

struct OtherRegistriesCase {
  const char* name;
  // Below {home}, or absolute with {root}: path, contents.
  std::vector<std::pair<std::string, std::string>> registries;
  std::optional<std::string> registered;  // the registry read, when there is one
  std::vector<std::string> parts;         // what the trace must say
  std::vector<std::string> absent = {};   // what it must not say
};

void PrintTo(const OtherRegistriesCase& row, std::ostream* out) { PrintCaseName(row, out); }

class OtherRegistriesTest : public DiscoveryFixture,
                            public testing::TestWithParam<OtherRegistriesCase> {};

TEST_P(OtherRegistriesTest, AreNamedOnTheTrace) {
  for (const auto& [path, contents] : GetParam().registries) {
    WriteFile(home() / Expand(path), Expand(contents));
  }
  if (GetParam().registered) {
    WriteRegistry(config_home(), Expand(*GetParam().registered));
  }
  const Answer answer = Ask();
  for (const std::string& part : GetParam().parts) {
    ExpectContains(answer.trace, Expand(part));
  }
  for (const std::string& words : GetParam().absent) {
    ExpectLacks(answer.trace, words);
  }
}

const std::string kFlatpak = ".var/app/org.example.Launcher/config/openvr/openvrpaths.vrpath";
// The registry of a Flatpak application that keeps its home folder under .var/app.
const std::string kFlatpakHome = ".var/app/org.example.Launcher/.config/openvr/openvrpaths.vrpath";
const std::string kSnap = "snap/example-launcher/current/.config/openvr/openvrpaths.vrpath";
// The configuration that a snap keeps for all its versions.
const std::string kSnapCommon = "snap/example-launcher/common/.config/openvr/openvrpaths.vrpath";
const std::string kNamingTheRuntime = R"({"runtime": ["{runtime}"]})";
const std::string kRegistryRead = "\"{root}/config/openvr/openvrpaths.vrpath\"";

const std::string kNamingAnother = R"({"runtime": ["{root}/other"]})";
// A user's installation of a Flatpak application: the folder of one version (a commit), and the
// link to the active one, with a runtime's folder inside.
const std::string kDeployment = ".local/share/flatpak/app/org.example.Launcher/x86_64/stable/";
const std::string kInOldVersion = kDeployment + "0123abcd/files/vr/runtime";
const std::string kInActiveVersion = kDeployment + "active/files/vr/runtime";
const std::string kNamingTheOldVersion = R"({"runtime": ["{home}/)" + kInOldVersion + R"("]})";

// Ten Flatpak applications with registries naming a runtime, in order.
std::vector<std::pair<std::string, std::string>> TenApplications(
    const std::string& contents = kNamingTheRuntime) {
  std::vector<std::pair<std::string, std::string>> registries;
  for (char letter = 'j'; letter >= 'a'; --letter) {
    registries.emplace_back(
        ".var/app/org.example." + std::string(1, letter) + "/config/openvr/openvrpaths.vrpath",
        contents);
  }
  return registries;
}

INSTANTIATE_TEST_SUITE_P(
    SandboxedApplications, OtherRegistriesTest,
    testing::Values(
        OtherRegistriesCase{
            "FlatpakApplication",
            {{kFlatpak, kNamingTheRuntime}},
            std::nullopt,
            {"openvr_api: the registry file does not exist: No such file or directory\n"
             "openvr_api: the Flatpak application org.example.Launcher has its own registry, "
             "\"{home}/" +
             kFlatpak +
             "\", which names the runtime \"{runtime}\" (an existing folder, as seen from "
             "here)\n"
             "openvr_api: programs outside that sandbox do not read its registry: register "
             "the runtime for this user in " +
             kRegistryRead +
             ", or name it for one program with VR_OVERRIDE=<folder>\n"
             "openvr_api: no runtime found\n"}},
        OtherRegistriesCase{
            "SnapWhoseRuntimeIsGone",
            {{kSnap, R"({"runtime": ["{root}/gone"]})"}},
            R"({"runtime": []})",
            {"openvr_api: the snap example-launcher has its own registry, \"{home}/" + kSnap +
             "\", which names the runtime \"{root}/gone\" (no existing folder, "
             "as seen from here)\n"}},
        OtherRegistriesCase{
            "SnapsCommonFolder",
            {{kSnapCommon, kNamingTheRuntime}},
            std::nullopt,
            {"openvr_api: the snap example-launcher has its own registry, \"{home}/" + kSnapCommon +
             "\", which names the runtime \"{runtime}\" (an existing folder, as seen from "
             "here)\n"
             "openvr_api: programs outside that sandbox do not read its registry: "}},
        OtherRegistriesCase{
            "BrokenRegistryOfAnApplication",
            {{kFlatpak, "{"}},
            std::nullopt,
            {"has its own registry, \"{home}/" + kFlatpak + "\", which names no runtime\n"}},
        OtherRegistriesCase{"ManyApplications",
                            TenApplications(),
                            std::nullopt,
                            {"openvr_api: the Flatpak application org.example.a has its own",
                             "openvr_api: the Flatpak application org.example.h has its own",
                             "openvr_api: and 2 more sandboxed applications have registries of "
                             "their own\nopenvr_api: programs outside those sandboxes do not read "
                             "their registries: "},
                            {"org.example.i"}},
        OtherRegistriesCase{"ApplicationsWithoutRegistries",
                            {{".var/app/org.example.Launcher/data/file", ""},
                             {"snap/example-launcher/current/file", ""}},
                            std::nullopt,
                            {"openvr_api: no runtime found\n"},
                            {"sandbox", "Flatpak", "snap"}},
        OtherRegistriesCase{
            "NearMissNames",
            {{"{root}/config/openvr/openvrpaths.vrpath.txt", kNamingTheRuntime},
             {"{root}/config/openvr/openvrpaths.json", kNamingTheRuntime},
             {"{root}/config/openvr/OpenVRPaths.vrpath", kNamingTheRuntime},
             {"{root}/config/openvr/openvrpaths.vrpath.bak", kNamingTheRuntime}},
            std::nullopt,
            {"openvr_api: the registry file does not exist: No such file or "
             "directory\n"
             "openvr_api: the registry's folder holds \"OpenVRPaths.vrpath\" "
             "instead, in other letter case: rename it \"openvrpaths.vrpath\"\n"
             "openvr_api: the registry's folder holds \"openvrpaths.json\" instead: "
             "rename it \"openvrpaths.vrpath\"\n"
             "openvr_api: the registry's folder holds \"openvrpaths.vrpath.txt\" "
             "instead: rename it \"openvrpaths.vrpath\"\n"
             "openvr_api: no runtime found\n"},
            {".bak"}},
        OtherRegistriesCase{"NoNearMissBesideTheRegistry",
                            {{"{root}/config/openvr/openvrpaths.json", kNamingTheRuntime}},
                            R"({"runtime": []})",
                            {"openvr_api: no runtime found\n"},
                            {"openvrpaths.json"}},
        OtherRegistriesCase{"NothingSaidWhenTheRegistryReadIsUsable",
                            {{kFlatpak, kNamingTheRuntime}},
                            kNamingTheRuntime,
                            {"openvr_api: runtime found"},
                            {"sandbox", "Flatpak"}},
        // A Flatpak application that persists its home folder writes its registry there.
        OtherRegistriesCase{
            "FlatpakApplicationsOwnHome",
            {{kFlatpakHome, kNamingTheRuntime}},
            std::nullopt,
            {"openvr_api: the registry file does not exist: No such file or directory\n"
             "openvr_api: the Flatpak application org.example.Launcher has its own registry, "
             "\"{home}/" +
             kFlatpakHome +
             "\", which names the runtime \"{runtime}\" (an existing folder, as seen from "
             "here)\n"
             "openvr_api: programs outside that sandbox do not read its registry: register "
             "the runtime for this user in " +
             kRegistryRead + ", or name it for one program with VR_OVERRIDE=<folder>\n"}},
        OtherRegistriesCase{
            "FlatpakApplicationWithBothRegistries",
            {{kFlatpak, R"({"runtime": ["{root}/gone"]})"}, {kFlatpakHome, kNamingTheRuntime}},
            std::nullopt,
            {"openvr_api: the Flatpak application org.example.Launcher has its own registry, "
             "\"{home}/" +
             kFlatpak +
             "\", which names the runtime \"{root}/gone\" (no existing folder, as seen from "
             "here)\n"
             "openvr_api: the Flatpak application org.example.Launcher has its own registry, "
             "\"{home}/" +
             kFlatpakHome +
             "\", which names the runtime \"{runtime}\" (an existing folder, as seen from "
             "here)\n"
             "openvr_api: programs outside that sandbox do not read its registries: "}},
        OtherRegistriesCase{
            "ApplicationNamingARuntimeThatAnUpdateRemoved",
            {{kFlatpakHome, kNamingTheOldVersion}, {kInActiveVersion + "/bin/launcher", ""}},
            std::nullopt,
            {"(no existing folder, as seen from here)\n"
             "openvr_api: the runtime path \"{home}/" +
             kInOldVersion +
             "\" was in a Flatpak deployment that an update removed; the deployment now active "
             "has it at \"{home}/" +
             kInActiveVersion +
             "\": register that path, which survives updates\n"
             "openvr_api: programs outside that sandbox do not read its registry: "}},
        // The application's version is still there; the registry read names a version of
        // another application that has no active one.
        OtherRegistriesCase{"ApplicationNamingARuntimeInAVersionStillThere",
                            {{kFlatpakHome, kNamingTheOldVersion},
                             {kInOldVersion + "/bin/launcher", ""},
                             {kInActiveVersion + "/bin/launcher", ""}},
                            R"({"runtime": ["{home}/.local/share/flatpak/app/org.example.Other/)"
                            R"(x86_64/stable/4567/files/vr/runtime"]})",
                            {"(an existing folder, as seen from here)\n"},
                            {"removed"}}),
    CaseName());

// Registries the user kept or meant to be read: where registries were kept before, the home
// folder's when XDG_CONFIG_HOME names another folder, a runtime in a Flatpak application's
// version that an update removed. The fixture's XDG_CONFIG_HOME names {root}/config.
INSTANTIATE_TEST_SUITE_P(
    RegistriesNotRead, OtherRegistriesTest,
    testing::Values(
        OtherRegistriesCase{
            "OldLocation",
            {{".openvr/openvrpaths.vrpath", kNamingTheRuntime},
             {".config/openvr/openvrpaths.vrpath", kNamingTheRuntime}},
            R"({"runtime": []})",
            {"openvr_api: the old registry file \"{home}/.openvr/openvrpaths.vrpath\", which "
             "names the runtime \"{runtime}\" (an existing folder, as seen from here), is not "
             "read, as registries are kept in the configuration folder now: starting the runtime "
             "once registers it in " +
             kRegistryRead + ", or move the file there\nopenvr_api: no runtime found\n"},
            // XDG_CONFIG_HOME names a registry of its own, which was read.
            {"XDG_CONFIG_HOME points elsewhere"}},
        OtherRegistriesCase{
            "ConfigHomePointingElsewhere",
            {{".config/openvr/openvrpaths.vrpath", kNamingTheRuntime}},
            std::nullopt,
            {"openvr_api: the registry file does not exist: No such file or directory\n"
             "openvr_api: the registry file \"{home}/.config/openvr/openvrpaths.vrpath\", which "
             "names the runtime \"{runtime}\" (an existing folder, as seen from here), is not "
             "read, as XDG_CONFIG_HOME points elsewhere: unset XDG_CONFIG_HOME if it was meant "
             "for one program, or copy the file to " +
             kRegistryRead + "\nopenvr_api: no runtime found\n"}},
        OtherRegistriesCase{
            "RuntimeThatAnUpdateRemoved",
            {{kInActiveVersion + "/bin/launcher", ""}},
            kNamingTheOldVersion,
            {"openvr_api: the runtime path \"{home}/" + kInOldVersion +
             "\" is not an existing directory: No such file or directory: \"{home}/" +
             kDeployment.substr(0, kDeployment.size() - 1) + "\" exists, but not \"{home}/" +
             kDeployment +
             "0123abcd\"; the runtime may have moved or been uninstalled since it "
             "registered: register it again, or name its folder with VR_OVERRIDE=<folder>\n"
             "openvr_api: the runtime path \"{home}/" +
             kInOldVersion +
             "\" was in a Flatpak deployment that an update removed; the deployment now active "
             "has it at \"{home}/" +
             kInActiveVersion +
             "\": register that path, which survives updates\nopenvr_api: no runtime found\n"}}),
    CaseName());

// With no registry anywhere, and the registry's folder or the configuration folder missing too: no
// runtime has registered for this user. Not where another registry explains it.
INSTANTIATE_TEST_SUITE_P(
    NothingRegistered, OtherRegistriesTest,
    testing::Values(
        OtherRegistriesCase{
            "NoRegistryFolder",
            {{"{root}/config/settings", ""}},
            std::nullopt,
            {"openvr_api: the registry file does not exist: No such file or directory\n"
             "openvr_api: the registry's folder \"{root}/config/openvr\" does not exist either, "
             "so no runtime has registered for this user: starting the runtime once registers "
             "it, and meanwhile VR_OVERRIDE=<folder> names one\nopenvr_api: no runtime found\n"}},
        OtherRegistriesCase{"NoConfigurationFolder",
                            {},
                            std::nullopt,
                            {"openvr_api: the configuration folder \"{root}/config\" does not "
                             "exist either, so no runtime has registered for this user: "}},
        OtherRegistriesCase{"RegistryFolderWithoutRegistry",
                            {{"{root}/config/openvr/settings", ""}},
                            std::nullopt,
                            {"openvr_api: no runtime found\n"},
                            {"has registered"}},
        OtherRegistriesCase{"AnotherRegistryExplainsIt",
                            {{kFlatpak, kNamingTheRuntime}},
                            std::nullopt,
                            {"has its own registry"},
                            {"has registered"}}),
    CaseName());

// With a runtime found, a sandboxed launcher whose registry names another runtime: programs
// started in that launcher get the other one.
INSTANTIATE_TEST_SUITE_P(
    TwoLaunchers, OtherRegistriesTest,
    testing::Values(
        OtherRegistriesCase{
            "FlatpakLauncherWithAnotherRuntime",
            {{kFlatpakHome, kNamingAnother},
             {kSnap, R"({"runtime": ["{runtime}/"]})"},
             {".openvr/openvrpaths.vrpath", kNamingAnother},
             {".config/openvr/openvrpaths.vrpath", kNamingAnother}},
            kNamingTheRuntime,
            {"openvr_api: the Flatpak application org.example.Launcher has its own registry, "
             "\"{home}/" +
             kFlatpakHome +
             "\", which names the runtime \"{root}/other\" (no existing folder, as seen from "
             "here): programs inside that sandbox start that runtime, not the one found here\n"
             "openvr_api: runtime found"},
            // The snap names the runtime found, with a separator at the end; the registries that
            // are not read are named only when the one read names no runtime.
            {"snap", "is not read"}},
        OtherRegistriesCase{
            "ManyLaunchersWithOtherRuntimes",
            TenApplications(kNamingAnother),
            kNamingTheRuntime,
            {"openvr_api: the Flatpak application org.example.a has its own",
             "openvr_api: the Flatpak application org.example.h has its own",
             "openvr_api: and 2 more sandboxed applications have registries that name other "
             "runtimes\nopenvr_api: runtime found"},
            {"org.example.i"}}),
    CaseName());

class InsideASnapTest : public DiscoveryFixture, public testing::Test {};

// A snap sets HOME to its own folder of the user's data, where it keeps its configuration.
TEST_F(InsideASnapTest, TheSnapsOwnRegistryIsRead) {
  const std::filesystem::path snap_home = home() / "snap" / "example-launcher" / "12";
  std::filesystem::create_directories(snap_home);
  environment_.Unset("XDG_CONFIG_HOME");
  environment_.Set("HOME", snap_home.string());
  environment_.Set("SNAP_NAME", "example-launcher");
  environment_.Set("SNAP_USER_DATA", snap_home.string());
  const Answer inside = Ask();
  ExpectContains(inside.trace, "openvr_api: configuration folder: \"" + snap_home.string() +
                                   "/.config\" (from HOME): the sandbox's own, of the snap "
                                   "example-launcher\n");
  ExpectContains(inside.trace,
                 "openvr_api: inside the snap example-launcher, only the snap's own registry is "
                 "read: register the runtime inside the snap, or name it with VR_OVERRIDE\n");

  // A classic snap passes its variables on to the programs it starts, outside it.
  environment_.Set("HOME", home().string());
  const Answer outside = Ask();
  ExpectLacks(outside.trace, "snap");
}

class StartedThroughSudoTest : public DiscoveryFixture, public testing::Test {};

// The user who ran sudo is named only when sudo made root's own registry the one read; here the
// configuration folder is the test's, as with sudo -E.
TEST_F(StartedThroughSudoTest, NothingIsSaidWhenRootsRegistryWasNotRead) {
  const passwd* const nobody = ::getpwnam("nobody");
  if (::getuid() != 0 || nobody == nullptr) {
    GTEST_SKIP() << "needs to run as root, with a user \"nobody\" in the password database";
  }
  environment_.Set("SUDO_UID", std::to_string(nobody->pw_uid));
  const Answer answer = Ask();
  ExpectLacks(answer.trace, "sudo");
}

}  // namespace
