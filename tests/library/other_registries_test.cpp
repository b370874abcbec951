// When the registry read names no runtime, the trace names the registries the user may have
// meant: those of sandboxed applications under the home folder, a snap's own inside one, for
// root started through sudo, the registry of the user who ran sudo, and a file of a close name
// beside the registry.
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

class OtherRegistriesTest : public DiscoveryFixture,
                            public testing::TestWithParam<OtherRegistriesCase> {};

TEST_P(OtherRegistriesTest, AreNamedWhenTheRegistryReadNamesNoRuntime) {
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
const std::string kSnap = "snap/example-launcher/current/.config/openvr/openvrpaths.vrpath";
const std::string kNamingTheRuntime = R"({"runtime": ["{runtime}"]})";
const std::string kRegistryRead = "\"{root}/config/openvr/openvrpaths.vrpath\"";

// Ten Flatpak applications with registries, named in order.
std::vector<std::pair<std::string, std::string>> TenApplications() {
  std::vector<std::pair<std::string, std::string>> registries;
  for (char letter = 'j'; letter >= 'a'; --letter) {
    registries.emplace_back(
        ".var/app/org.example." + std::string(1, letter) + "/config/openvr/openvrpaths.vrpath",
        kNamingTheRuntime);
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
             "instead, whose .txt an editor adds while file extensions are hidden: "
             "rename it \"openvrpaths.vrpath\" with file extensions shown\n"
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
                            {"sandbox", "Flatpak"}}),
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
