"""Checks the winget and Scoop manifests of a release: run by check_manifests.sh, which says how.

Every file is validated against its package manager's published JSON schema
(packaging/schemas/), and then against what a schema cannot say: the hashes are those of the
released files, the installer's codes are the built MSI's, Scoop's program is inside the zip's
extract_dir with the DLL beside it, each winget file's header names the schema of the version
it declares, and Scoop's autoupdate finds the zip's line in the release's SHA256SUMS.
"""
import hashlib
import json
import posixpath
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

try:
    import jsonschema
    import yaml
except ImportError as error:
    print(f"skipped: {error.name} is not installed (Debian's python3-jsonschema and python3-yaml)",
          file=sys.stderr)
    sys.exit(77)
if shutil.which("msiinfo") is None:
    print("skipped: msiinfo is not installed (Debian's msitools)", file=sys.stderr)
    sys.exit(77)

SCHEMAS = Path(__file__).resolve().parents[2] / "packaging" / "schemas"
WINGET_KINDS = ("version", "installer", "defaultLocale")
HEADER = "# yaml-language-server: $schema="
# The DLL that the program needs beside it.
LIBRARY = "openvr_api.dll"

faults = []


def fault(where, what):
    faults.append(f"{where}: {what}")


class WingetLoader(yaml.SafeLoader):
    """YAML as winget reads it: without floats and time stamps, so that 1.10 and dates stay
    the strings they are written as."""


WingetLoader.yaml_implicit_resolvers = {
    first: [(tag, pattern) for tag, pattern in resolvers
            if tag not in ("tag:yaml.org,2002:float", "tag:yaml.org,2002:timestamp")]
    for first, resolvers in yaml.SafeLoader.yaml_implicit_resolvers.items()
}


def validate(where, document, schema_path):
    """Every way the document breaks the schema, formats (dates, addresses) included."""
    schema = json.loads(schema_path.read_text(encoding="utf-8"))
    validator_class = jsonschema.validators.validator_for(schema)
    validator = validator_class(schema, format_checker=validator_class.FORMAT_CHECKER)
    for error in sorted(validator.iter_errors(document), key=lambda e: list(map(str, e.path))):
        location = "/".join(map(str, error.absolute_path)) or "the manifest"
        fault(where, f"{location}: {error.message} (schema {schema_path.relative_to(SCHEMAS)})")


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class Release:
    """The released files: those of the dist folder, by name."""

    def __init__(self, folder):
        self.folder = folder
        self.files = {path.name: path for path in folder.iterdir() if path.is_file()}

    def file(self, where, url):
        name = url.rsplit("/", 1)[-1] if isinstance(url, str) else None
        if name not in self.files:
            fault(where, f"{url!r} names no file of {self.folder}")
            return None
        return self.files[name]


def msi_properties(path):
    """The installer's Property table, as msiinfo exports it (three lines of header)."""
    result = subprocess.run(["msiinfo", "export", str(path), "Property"],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        return None
    rows = (line.rstrip("\r").split("\t", 1) for line in result.stdout.splitlines()[3:])
    return {row[0]: row[1] for row in rows if len(row) == 2}


def same_code(first, second):
    return isinstance(first, str) and isinstance(second, str) and first.upper() == second.upper()


def check_winget(root, release):
    folders = sorted({path.parent for path in root.rglob("*.yaml")})
    if not folders:
        fault(root, "no winget manifest")
    for folder in folders:
        check_winget_set(root, folder, release)


def read_winget_file(path, where):
    """The manifest's kind and contents once it has passed its schema and its header check."""
    text = path.read_text(encoding="utf-8")
    try:
        document = yaml.load(text, Loader=WingetLoader)
    except yaml.YAMLError as error:
        fault(where, f"not YAML: {error}")
        return None, None
    if not isinstance(document, dict):
        fault(where, "not a YAML mapping")
        return None, None
    kind, version = document.get("ManifestType"), document.get("ManifestVersion")
    schema = SCHEMAS / "winget" / f"v{version}" / f"manifest.{kind}.{version}.json"
    if kind not in WINGET_KINDS or not isinstance(version, str) or not schema.is_file():
        fault(where, f"no schema in packaging/schemas/ for ManifestType {kind!r} at "
                     f"ManifestVersion {version!r}")
        return None, None
    validate(where, document, schema)
    header = HEADER + json.loads(schema.read_text(encoding="utf-8"))["$id"]
    first_line = text.split("\n", 1)[0]
    if first_line != header:
        fault(where, f"the first line is {first_line!r}, not the header of the schema that "
                     f"ManifestVersion {version} declares, {header!r}")
    return kind, document


def check_winget_set(root, folder, release):
    documents = {}
    for path in sorted(folder.glob("*.yaml")):
        where = path.relative_to(root.parent)
        kind, document = read_winget_file(path, where)
        if kind in documents:
            fault(where, f"a second {kind} manifest, beside {documents[kind][0].name}")
        elif kind:
            documents[kind] = (path, document)
    missing = [kind for kind in WINGET_KINDS if kind not in documents]
    if missing:
        fault(folder.relative_to(root.parent), f"no {' and no '.join(missing)} manifest")
        return

    # One package version, in the files and the folder the community repository expects.
    version_file = documents["version"][1]
    identifier = str(version_file.get("PackageIdentifier"))
    package_version = str(version_file.get("PackageVersion"))
    for path, document in documents.values():
        for key in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
            if document.get(key) != version_file.get(key):
                fault(path.relative_to(root.parent),
                      f"{key} is {document.get(key)!r}, the version manifest's is "
                      f"{version_file.get(key)!r}")
    locale = version_file.get("DefaultLocale")
    default_locale = documents["defaultLocale"][1]
    if default_locale.get("PackageLocale") != locale:
        fault(documents["defaultLocale"][0].relative_to(root.parent),
              f"PackageLocale is {default_locale.get('PackageLocale')!r}, the DefaultLocale "
              f"{locale!r}")
    names = {"version": f"{identifier}.yaml", "installer": f"{identifier}.installer.yaml",
             "defaultLocale": f"{identifier}.locale.{locale}.yaml"}
    for kind, name in names.items():
        if documents[kind][0].name != name:
            fault(documents[kind][0].relative_to(root.parent),
                  f"the {kind} manifest is named {name}")
    segments = identifier.split(".")
    expected = Path("manifests", segments[0][:1].lower(), *segments, package_version)
    if folder.relative_to(root) != expected:
        fault(folder.relative_to(root.parent),
              f"the set of {identifier} {package_version} belongs in {expected}")

    installer_path, installer_file = documents["installer"]
    shared = {key: value for key, value in installer_file.items() if key != "Installers"}
    installers = installer_file.get("Installers")
    for index, entry in enumerate(installers if isinstance(installers, list) else []):
        if not isinstance(entry, dict):
            continue
        where = f"{installer_path.relative_to(root.parent)}: Installers/{index}"
        check_msi(where, {**shared, **entry}, package_version, default_locale, release)


def check_msi(where, installer, package_version, default_locale, release):
    """One installer (its own keys over the file's shared ones): the released MSI."""
    package = release.file(where, installer.get("InstallerUrl"))
    if package is None:
        return
    if str(installer.get("InstallerSha256", "")).lower() != sha256(package):
        fault(where, f"InstallerSha256 is not the SHA-256 of {package.name}, "
                     f"{sha256(package).upper()}")
    if installer.get("InstallerType") != "msi":
        fault(where, f"InstallerType is {installer.get('InstallerType')!r}: the release's "
                     "installer is an MSI")
    properties = msi_properties(package)
    if properties is None:
        fault(where, f"msiinfo cannot read {package.name} as an installer")
        return
    if not same_code(installer.get("ProductCode"), properties.get("ProductCode")):
        fault(where, f"ProductCode is {installer.get('ProductCode')!r}, {package.name}'s is "
                     f"{properties.get('ProductCode')!r}")
    entries = installer.get("AppsAndFeaturesEntries")
    if not isinstance(entries, list):
        entries = []
    entries = [entry for entry in entries if isinstance(entry, dict)]
    if not any(same_code(entry.get("UpgradeCode"), properties.get("UpgradeCode"))
               for entry in entries):
        fault(where, f"AppsAndFeaturesEntries names not {package.name}'s UpgradeCode, "
                     f"{properties.get('UpgradeCode')!r}")
    for entry in entries:
        for code in ("ProductCode", "UpgradeCode"):
            if code in entry and not same_code(entry[code], properties.get(code)):
                fault(where, f"AppsAndFeaturesEntries names the {code} {entry[code]!r}, "
                             f"{package.name}'s is {properties.get(code)!r}")
    # Windows lists the installed program with the MSI's version and manufacturer, by which
    # winget finds it again.
    shown = {key: value for entry in entries for key, value in entry.items()}
    for key, declared, property_name in (
            ("DisplayVersion", package_version, "ProductVersion"),
            ("Publisher", default_locale.get("Publisher"), "Manufacturer")):
        declared = shown.get(key, declared)
        if declared != properties.get(property_name):
            fault(where, f"{key} would be {declared!r}, {package.name}'s {property_name} is "
                         f"{properties.get(property_name)!r}")
    scope = {"1": "machine", None: "user"}.get(properties.get("ALLUSERS"))
    if scope and installer.get("Scope") != scope:
        fault(where, f"Scope is {installer.get('Scope')!r}, {package.name} installs per {scope}")


def check_scoop(root, release):
    manifests = sorted((root / "bucket").glob("*.json"))
    if not manifests:
        fault(root, "no Scoop manifest in bucket/")
    for path in manifests:
        where = path.relative_to(root.parent)
        try:
            manifest = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as error:
            fault(where, f"not JSON: {error}")
            continue
        validate(where, manifest, SCHEMAS / "scoop" / "schema.json")
        if isinstance(manifest, dict):
            check_scoop_manifest(where, manifest, release)


def bin_paths(bins):
    """The programs that bin names: a path, or a list of paths or of [path, alias, arguments]."""
    for item in bins if isinstance(bins, list) else [bins]:
        program = item[0] if isinstance(item, list) and item else item
        if isinstance(program, str):
            yield program


def check_scoop_manifest(where, manifest, release):
    version = manifest.get("version")
    settings = (manifest.get("architecture") or {}).get("64bit")
    if not isinstance(settings, dict):
        fault(where, "no architecture/64bit")
        return
    url = settings.get("url")
    extract_dir = settings.get("extract_dir", manifest.get("extract_dir"))
    package = release.file(f"{where}: architecture/64bit/url", url)
    if package is None:
        return
    given = settings.get("hash")
    if not isinstance(given, str) or given.lower().removeprefix("sha256:") != sha256(package):
        fault(where, f"architecture/64bit/hash is not the SHA-256 of {package.name}, "
                     f"{sha256(package)}")
    check_zip(where, package, extract_dir, settings.get("bin", manifest.get("bin")))
    check_autoupdate(where, manifest.get("autoupdate"), version, url, extract_dir, package,
                     release)
    check_checkver(where, manifest.get("checkver"), version, package)


def check_zip(where, package, extract_dir, bins):
    try:
        with zipfile.ZipFile(package) as archive:
            names = set(archive.namelist())
    except zipfile.BadZipFile:
        fault(where, f"{package.name} is not a zip archive")
        return
    if not isinstance(extract_dir, str) or not any(n.startswith(extract_dir + "/") for n in names):
        fault(where, f"extract_dir {extract_dir!r} is no folder of {package.name}")
        return
    programs = list(bin_paths(bins))
    if not programs:
        fault(where, "bin names no program")
    for program in programs:
        inside = posixpath.normpath(posixpath.join(extract_dir, program.replace("\\", "/")))
        if not inside.startswith(extract_dir + "/") or inside not in names:
            fault(where, f"bin {program!r} is no file in {extract_dir}/ of {package.name}")
            continue
        library = posixpath.join(posixpath.dirname(inside), LIBRARY)
        if library not in names:
            fault(where, f"{package.name} has no {LIBRARY} beside {inside}, where the program "
                         "looks for it")


def substitute(template, variables):
    """A Scoop autoupdate value with its $variables replaced, longest names first."""
    for name in sorted(variables, key=len, reverse=True):
        template = template.replace("$" + name, variables[name])
    return template


def check_autoupdate(where, autoupdate, version, url, extract_dir, package, release):
    """The next release, as Scoop's autoupdate would make it for this version, must be this
    one: the same address and folder, and the zip's hash found in the release's SHA256SUMS."""
    if not isinstance(autoupdate, dict):
        fault(where, "no autoupdate")
        return
    settings = (autoupdate.get("architecture") or {}).get("64bit") or {}

    def value(key):
        return settings.get(key, autoupdate.get(key))

    versions = {"version": str(version)}
    template = value("url")
    if not isinstance(template, str) or substitute(template, versions) != url:
        fault(where, f"autoupdate's url, {template!r}, does not give {url!r} for version {version}")
        return
    template_dir = value("extract_dir")
    if template_dir is not None and substitute(template_dir, versions) != extract_dir:
        fault(where, f"autoupdate's extract_dir, {template_dir!r}, does not give "
                     f"{extract_dir!r} for version {version}")
    rule = value("hash")
    if not isinstance(rule, dict) or not isinstance(rule.get("url"), str):
        fault(where, "autoupdate's hash is not read from a file beside the zip")
        return
    base_url, basename = url.rsplit("/", 1)
    hash_url = substitute(rule["url"], {**versions, "url": url, "baseurl": base_url,
                                        "basename": basename})
    if hash_url != f"{base_url}/SHA256SUMS":
        fault(where, f"autoupdate's hash is read from {hash_url!r}, not from the release's "
                     "SHA256SUMS beside the zip")
        return
    sums = release.files.get("SHA256SUMS")
    if sums is None:
        fault(where, f"{release.folder} has no SHA256SUMS")
        return
    found = scoop_hash_in_text(sums.read_text(encoding="utf-8"), rule, basename, versions)
    if found != sha256(package):
        fault(where, f"autoupdate finds {found!r} for {basename} in SHA256SUMS, not its "
                     f"SHA-256 {sha256(package)}")


def scoop_hash_in_text(text, rule, basename, versions):
    """The hash that Scoop's autoupdate takes from a text file: its regex with Scoop's hash
    patterns; without one, a file that is only a hash, else the hash on the file name's line."""
    if rule.get("mode", "extract") != "extract":
        return None
    patterns = {"sha256": "([a-fA-F0-9]{64})", "sha512": "([a-fA-F0-9]{128})",
                "sha1": "([a-fA-F0-9]{40})", "md5": "([a-fA-F0-9]{32})",
                "checksum": "([a-fA-F0-9]{32,128})"}
    escaped = {name: re.escape(value) for name, value in {**versions, "basename": basename}.items()}
    regex = rule.get("regex") or rule.get("find")
    if regex:
        match = re.search(substitute(substitute(regex, patterns), escaped), text)
        return match.group(1).lower() if match else None
    match = re.fullmatch(r"\s*([a-fA-F0-9]+)\s*", text)
    if not match:
        match = re.search(r"([a-fA-F0-9]{32,128})[\x20\t]+.*" + re.escape(basename)
                          + r"(?:[\x20\t]+\d+)?", text)
    return match.group(1).lower() if match else None


def check_checkver(where, checkver, version, package):
    """checkver's regular expression finds this version in the zip's name."""
    regex = checkver if isinstance(checkver, str) else (checkver or {}).get(
        "regex", (checkver or {}).get("re"))
    if not isinstance(regex, str):
        fault(where, "checkver has no regular expression to find the version with")
        return
    try:
        match = re.search(regex, package.name)
    except re.error as error:
        fault(where, f"checkver's regex {regex!r} does not compile: {error}")
        return
    found = match and (match.groupdict().get("version") or match.group(1))
    if found != version:
        fault(where, f"checkver's regex finds {found!r} in {package.name}, not version {version}")


def main():
    if len(sys.argv) != 3:
        print("usage: check_manifests.sh <manifests folder> <dist folder>", file=sys.stderr)
        return 2
    manifests, dist = Path(sys.argv[1]), Path(sys.argv[2])
    release = Release(dist)
    check_winget(manifests / "winget", release)
    check_scoop(manifests / "scoop", release)
    for line in faults:
        print(f"FAIL: {line}", file=sys.stderr)
    if faults:
        print(f"check_manifests: {len(faults)} faults in {manifests}", file=sys.stderr)
        return 1
    print(f"check_manifests: the manifests in {manifests} match {dist}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
