# Writes the winget and Scoop manifests of a release's Windows files, each in the layout of its
# package manager's repository:
#   cmake -D CPACK_CONFIG=<Windows build tree>/CPackConfig.cmake -D PACKAGES=<folder>
#         -D OUTPUT=<folder> -P packaging/manifests.cmake
# PACKAGES holds that tree's .msi and .zip as they are released (dist/, or the folder of the
# tree's package tests). OUTPUT is made anew, with
#   winget/manifests/<letter>/<publisher>/<package>/<version>/   the multi-file set, for winget-pkgs
#   scoop/bucket/<name>.json                                     for a Scoop bucket
# Names and descriptions are the packages' own (CMakeLists.txt, packaging/description.txt), the
# download addresses VR_RUNTIME_PATH_DOWNLOAD_URL's; the hashes, and the installer's product and
# upgrade codes, are read from the files. tests/release/check_manifests.sh checks the result.
cmake_minimum_required(VERSION 3.25)
foreach(variable CPACK_CONFIG PACKAGES OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manifests.cmake: -D ${variable}=... is missing")
  endif()
endforeach()
include(${CPACK_CONFIG})
cmake_path(ABSOLUTE_PATH PACKAGES NORMALIZE)
cmake_path(ABSOLUTE_PATH OUTPUT NORMALIZE)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(source_dir ${CPACK_VR_RUNTIME_PATH_SOURCE_DIR})
include(${here}/source_date_epoch.cmake)

# The identity both package managers know the tool by, permanent once published. The project
# has no organisation: its name is the publisher's part of the identifier too.
set(name ${CPACK_PACKAGE_NAME})
set(identifier ${name}.${name})
set(version ${CPACK_PACKAGE_VERSION})
set(publisher ${CPACK_VR_RUNTIME_PATH_PUBLISHER})
set(homepage ${CPACK_PACKAGE_HOMEPAGE_URL})
set(summary ${CPACK_PACKAGE_DESCRIPTION_SUMMARY})
set(program ${name}.exe)
set(locale en-US)
# The winget manifest version that recent manifests accepted into the community repository
# declare; packaging/schemas/ holds its schemas.
set(manifest_version 1.12.0)

# The released files, by format.
foreach(format file IN ZIP_LISTS CPACK_VR_RUNTIME_PATH_FORMATS CPACK_VR_RUNTIME_PATH_FILES)
  set(${format}_file ${file})
endforeach()
foreach(format msi zip)
  if(NOT DEFINED ${format}_file OR NOT EXISTS ${PACKAGES}/${${format}_file})
    message(FATAL_ERROR "manifests.cmake: no ${format} package of ${CPACK_CONFIG} in ${PACKAGES}")
  endif()
endforeach()

# Each winget file's header names the schema of its kind at the declared version, by its $id.
foreach(kind version installer defaultLocale)
  set(schema ${here}/schemas/winget/v${manifest_version}/manifest.${kind}.${manifest_version}.json)
  file(READ ${schema} schema_text)
  string(JSON ${kind}_id GET "${schema_text}" "$id")
endforeach()
set(version_schema ${version_id})
set(installer_schema ${installer_id})
set(default_locale_schema ${defaultLocale_id})

# The installer's codes, as Windows records them once it is installed.
find_program(msiinfo_program msiinfo REQUIRED)
execute_process(COMMAND ${msiinfo_program} export ${PACKAGES}/${msi_file} Property
                OUTPUT_VARIABLE properties COMMAND_ERROR_IS_FATAL ANY)
foreach(property ProductCode UpgradeCode)
  if(NOT properties MATCHES "\n${property}\t({[0-9A-F-]+})\r?\n")
    message(FATAL_ERROR "manifests.cmake: ${msi_file} has no ${property}")
  endif()
  set(${property} ${CMAKE_MATCH_1})
endforeach()
set(product_code ${ProductCode})
set(upgrade_code ${UpgradeCode})

file(SHA256 ${PACKAGES}/${msi_file} msi_sha256)
string(TOUPPER ${msi_sha256} msi_sha256)
file(SHA256 ${PACKAGES}/${zip_file} zip_sha256)
string(TIMESTAMP release_date "%Y-%m-%d" UTC)

# The download addresses; Scoop's autoupdate writes the next version's with $version.
string(REPLACE "{version}" "${version}" release_url "${CPACK_VR_RUNTIME_PATH_DOWNLOAD_URL}")
string(REPLACE "{version}" "$version" release_url_template "${CPACK_VR_RUNTIME_PATH_DOWNLOAD_URL}")
set(msi_url ${release_url}/${msi_file})
set(zip_url ${release_url}/${zip_file})
# The zip holds one top folder, the package's file name.
set(extract_dir ${CPACK_PACKAGE_FILE_NAME})
string(REPLACE "${version}" "$version" extract_dir_template "${extract_dir}")
string(REPLACE "${version}" "$version" zip_file_template "${zip_file}")
set(zip_url_template ${release_url_template}/${zip_file_template})
# Scoop's checkver finds the newest version in the zip's name on the homepage. Written as JSON
# text: a regular expression's backslash is two there.
string(REPLACE "." "\\\\." checkver_regex "${zip_file_template}")
string(REPLACE "$version" "([\\\\d.]+)" checkver_regex "${checkver_regex}")

# The long description as a YAML block: every line indented, empty lines left empty.
file(READ ${CPACK_PACKAGE_DESCRIPTION_FILE} description)
string(STRIP "${description}" description)
string(REGEX REPLACE "\n([^\n])" "\n  \\1" description "  ${description}")
file(STRINGS ${source_dir}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)

file(REMOVE_RECURSE ${OUTPUT})
string(SUBSTRING ${identifier} 0 1 letter)
string(TOLOWER ${letter} letter)
set(winget_dir ${OUTPUT}/winget/manifests/${letter}/${name}/${name}/${version})
configure_file(${here}/winget/version.yaml.in ${winget_dir}/${identifier}.yaml @ONLY)
configure_file(${here}/winget/installer.yaml.in ${winget_dir}/${identifier}.installer.yaml @ONLY)
configure_file(${here}/winget/defaultLocale.yaml.in
               ${winget_dir}/${identifier}.locale.${locale}.yaml @ONLY)
configure_file(${here}/scoop/${name}.json.in ${OUTPUT}/scoop/bucket/${name}.json @ONLY)
message(STATUS "Manifests of ${name} ${version} in ${OUTPUT}")
