# The Windows installer, made from the staged tree: included by make_packages.cmake, whose
# stage, top, epoch, run() and package it uses. wixl builds it from
# packaging/windows/vr-runtime-path.wxs, and msibuild adds what wixl cannot express.
#
# Its bytes depend on the sources alone. wixl would pick two codes at random and record the
# time of the build; instead:
# - the product code, which names one version of the product, is a name-based UUID of the
#   version, so that each version has its own and every build of it the same;
# - the package code, which names one package's exact contents, is a name-based UUID of the
#   package's bytes with a package code of zeros;
# - wixl runs at SOURCE_DATE_EPOCH, through faketime, and the files it packs have that time.
find_program(wixl_program wixl REQUIRED)
find_program(msibuild_program msibuild REQUIRED)
find_program(faketime_program faketime REQUIRED)
set(wxs ${source_dir}/packaging/windows/vr-runtime-path.wxs)
file(STRINGS ${wxs} upgrade_code REGEX "UpgradeCode=\"[0-9A-F-]+\"")
string(REGEX REPLACE ".*UpgradeCode=\"([0-9A-F-]+)\".*" "\\1" upgrade_code "${upgrade_code}")
set(manufacturer ${CPACK_VR_RUNTIME_PATH_PUBLISHER})
# The summary information's platform and language, as wixl writes them for --arch x64 and the
# product's Language.
set(template "x64;1033")

# What the installer puts into the folder, under the names it gets there. The licence becomes
# LICENSE.txt with CR LF line ends: a text file that any Windows program opens.
set(payload ${top}/msi)
file(REMOVE_RECURSE ${payload})
file(MAKE_DIRECTORY ${payload})
file(COPY ${stage}/vr-runtime-path.exe ${stage}/openvr_api.dll DESTINATION ${payload})
file(READ ${stage}/LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${payload}/LICENSE.txt "${licence}")
run(find ${payload} -exec touch -h -d @${epoch} {} +)

string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${CPACK_PACKAGE_VERSION}"
                         TYPE SHA1 UPPER)
# string(TIMESTAMP) takes its time from SOURCE_DATE_EPOCH; faketime holds the clock still there
# (both in UTC).
string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
# wixl takes the files' Source paths relative to its working folder.
execute_process(
  COMMAND
    ${CMAKE_COMMAND} -E env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
    ${faketime_program} -f ${build_time}
    ${wixl_program} --arch x64 -D ProductName=${CPACK_PACKAGE_NAME}
    -D Version=${CPACK_PACKAGE_VERSION} -D Manufacturer=${manufacturer}
    -D Description=${CPACK_PACKAGE_DESCRIPTION_SUMMARY} -D ProductCode=${product_code}
    -o ${package} ${wxs}
  WORKING_DIRECTORY ${payload} COMMAND_ERROR_IS_FATAL ANY)

# The installation folder on the system PATH: appended on install ("=" sets, "[~];" appends),
# removed on uninstall ("-"), in the machine's environment ("*"). The standard actions that
# apply the Environment table run at their usual places in the sequence.
# (execute_process rather than run(), whose arguments pass through a list, which would split
# the value at its semicolon.)
execute_process(
  COMMAND
    ${msibuild_program} ${package}
    -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'Tool')"
    -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
    -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
  COMMAND_ERROR_IS_FATAL ANY)

# set_package_code(<uuid>): msibuild sets the summary's subject, author and template with it, so
# they are given again as wixl wrote them.
function(set_package_code code)
  execute_process(
    COMMAND ${msibuild_program} ${package} -s ${CPACK_PACKAGE_NAME} ${manufacturer}
            "${template}" {${code}} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
set_package_code(00000000-0000-0000-0000-000000000000)
file(SHA256 ${package} contents)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${contents}" TYPE SHA1 UPPER)
set_package_code(${package_code})
