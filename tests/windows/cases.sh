#!/usr/bin/env bash
# One case of the Windows tests, run under Wine: cases.sh <case>
#
# Environment: EMULATOR (runs a Windows program), WINE_DIR (the prefix's folder, made by
# wine_prefix.sh), TOOL (the built executable, our openvr_api.dll beside it), STAND_IN_TOOL
# (a copy of it beside the scriptable stand-in DLL), FALLBACK_PROGRAM (asks our DLL with
# LOCALAPPDATA taken away), WRITERS_PROGRAM (asks it while a thread rewrites the registry) and
# FILE_TRUST_PROGRAM (the trust rule on a table of security descriptors), PATH_WALK_PROGRAM (the
# walk of the registry's path) and REPARSE_DATA_PROGRAM (the library's reading of links' reparse
# data).
set -euo pipefail
case_name=$1
: "${EMULATOR:?}" "${TOOL:?}" "${STAND_IN_TOOL:?}" "${FALLBACK_PROGRAM:?}" "${WRITERS_PROGRAM:?}"
: "${FILE_TRUST_PROGRAM:?}" "${PATH_WALK_PROGRAM:?}" "${REPARSE_DATA_PROGRAM:?}"
# shellcheck source=wine_environment.sh
source "$(dirname "$0")/wine_environment.sh"

# Windows looks for DLLs in the working folder too: run where there are none.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The prefix's user profile: the one folder under drive_c/users that is not Public.
profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
[[ -n "$profile" ]] || fail "no user profile in $WINEPREFIX"
registry="$profile/AppData/Local/openvr/openvrpaths.vrpath"

# A runtime folder whose name holds characters outside ASCII, as Linux and Windows see it.
runtime_unix="$WINEPREFIX/drive_c/VR Runtimes/Rüntime ✓"
runtime_windows='C:\VR Runtimes\Rüntime ✓'
mkdir -p "$runtime_unix"

# An hour old, the registry and its folder show no program at work on them: the library
# answers at once, without reading them again.
make_registry_old() {
  touch -h -d '1 hour ago' "$registry" "$(dirname "$registry")"
}
write_registry() { # JSON strings escape the backslashes of a Windows path
  mkdir -p "$(dirname "$registry")"
  printf '{ "runtime": [ "%s" ], "config": [ "C:\\\\nowhere" ], "version": 1 }' \
    "${1//\\/\\\\}" >"$registry"
  make_registry_old
}
# write_registry_naming_windows <Unix path>: a registry there that names C:\windows, a folder
# that exists.
write_registry_naming_windows() {
  mkdir -p "$(dirname "$1")"
  printf '{ "runtime": [ "C:\\\\windows" ] }' >"$1"
}
# Every case starts without a registry; the profile is shared by all cases.
rm -f "$registry"

# run <program> [arguments...]: standard output and error to files, status in $status.
run() {
  status=0
  "$EMULATOR" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
}

expect_stdout() {
  if ! printf '%s' "$1" | cmp -s - "$work/stdout"; then
    fail "standard output: expected $(printf '%s' "$1" | od -An -c), got $(od -An -c "$work/stdout")"
  fi
}

expect_stderr() {
  if ! printf '%s' "$1" | cmp -s - "$work/stderr"; then
    fail "standard error: expected '$1', got '$(cat "$work/stderr")'"
  fi
}

expect_not_in_stderr() {
  ! grep -qF -- "$1" "$work/stderr" || fail "did not expect '$1' on standard error: $(cat "$work/stderr")"
}

expect_status() {
  [[ "$status" == "$1" ]] || fail "exit status: expected $1, got $status"
}

expect_in_stderr() {
  grep -qF -- "$1" "$work/stderr" || fail "expected '$1' on standard error: $(cat "$work/stderr")"
}

# at_terminal <program> [arguments...]: runs the program with a terminal as its standard output
# and error (a console, for Wine), status in $status, and puts what the terminal shows in
# $work/terminal: Wine moves the cursor between characters and over spaces, so cursor movements
# become the spaces they skip, other escape sequences go, and so do carriage returns.
at_terminal() {
  status=0
  script -qec "$(printf '%q ' "$EMULATOR" "$@")" /dev/null </dev/null >"$work/terminal.raw" ||
    status=$?
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[\d;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r//g' \
    "$work/terminal.raw" >"$work/terminal"
}

# A value as the trace quotes it: backslashes doubled.
quoted() {
  printf '%s' "${1//\\/\\\\}"
}

# run_in_cmd <line>...: runs the lines as a batch file in Wine's cmd, as run does a program.
run_in_cmd() {
  printf '@%s\r\n' "$@" >"$work/case.bat"
  run cmd /c "$(windows_path "$work/case.bat")"
}

no_runtime_message=$'vr-runtime-path: no OpenVR runtime found (with OPENVR_API_DEBUG=1 the library says where it looked)\r\n'

case "$case_name" in
  registry)
    [[ "$(basename "$profile")" == "$USER" ]] || fail "the profile is not named after $USER"
    write_registry "$runtime_windows"
    run "$TOOL"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_stderr ""
    expect_status 0
    ;;
  arguments)
    write_registry "$runtime_windows"
    run "$TOOL" --help /? "two words" ""
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    ;;
  override)
    write_registry 'C:\windows'
    VR_OVERRIDE="$runtime_windows" run "$TOOL"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    ;;
  no-runtime)
    run "$TOOL"
    expect_stdout ""
    expect_stderr "$no_runtime_message"
    expect_status 1
    ;;
  output-not-written)
    write_registry "$runtime_windows"
    status=0
    "$EMULATOR" "$TOOL" >/dev/full 2>"$work/stderr" || status=$?
    expect_status 1
    grep -q '^vr-runtime-path: cannot write to standard output' "$work/stderr" ||
      fail "standard error: $(cat "$work/stderr")"
    ;;
  long-path)
    # Longer than MAX_PATH (260 characters), which plain Windows paths may not exceed.
    long_name=$(printf 'l%.0s' {1..120})
    mkdir -p "$runtime_unix/$long_name/$long_name/$long_name"
    long_path="$runtime_windows\\$long_name\\$long_name\\$long_name"
    write_registry "$long_path"
    run "$TOOL"
    expect_stdout "$long_path"$'\r\n'
    expect_status 0
    ;;
  forward-slashes)
    write_registry "${runtime_windows//\\//}"
    run "$TOOL"
    expect_stdout "${runtime_windows//\\//}"$'\r\n'
    expect_status 0
    ;;
  device-paths)
    # Device (\\.\) and verbatim (\\?\) paths, with either kind of slash, are not a server's share.
    for path in '\\.\C:\windows' '//./C:/windows' '\\?\C:\windows' '//?/C:/windows'; do
      write_registry "$path"
      run "$TOOL"
      expect_stdout "$path"$'\r\n'
      expect_status 0
    done
    ;;
  local-app-data-fallback)
    write_registry "$runtime_windows"
    OPENVR_API_DEBUG=1 run "$FALLBACK_PROGRAM"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    grep -q $'^openvr_api: LOCALAPPDATA is not set\r$' "$work/stderr" &&
      grep -q '^openvr_api: configuration folder: ".*" (from the known folder for local application data)' \
        "$work/stderr" || fail "the trace does not show the known folder: $(cat "$work/stderr")"
    ;;
  missing-library)
    mkdir "$work/alone"
    cp "$TOOL" "$work/alone/"
    run "$work/alone/$(basename "$TOOL")"
    expect_stdout ""
    # STATUS_DLL_NOT_FOUND (0xC0000135, -1073741515 in cmd), of which Wine's Unix parent sees
    # the low byte.
    expect_status 53
    ;;
  stand-in-library)
    STAND_IN_RESULT=1 STAND_IN_TEXT_HEX=443a5c5374616e642d496e00 STAND_IN_REQUIRED_SIZE=12 \
      STAND_IN_CALL_LOG="Z:$work/calls.log" run "$STAND_IN_TOOL"
    expect_stdout $'D:\\Stand-In\r\n'
    expect_status 0
    printf 'buffer_size=1024 zero_filled=1\r\n' | cmp -s - "$work/calls.log" ||
      fail "calls: $(od -An -c "$work/calls.log")"
    ;;
  stand-in-no-path)
    STAND_IN_RESULT=1 STAND_IN_TEXT_HEX=443a5c00 STAND_IN_REQUIRED_SIZE=1024 run "$STAND_IN_TOOL"
    expect_stdout ""
    expect_stderr "$no_runtime_message"
    expect_status 1
    ;;
  trace)
    write_registry "$runtime_windows"
    OPENVR_API_DEBUG=1 run "$TOOL"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    # Values are quoted as in JSON, so the paths' backslashes are doubled.
    quoted_folder="C:\\\\users\\\\$USER\\\\AppData\\\\Local"
    quoted_runtime="${runtime_windows//\\/\\\\}"
    size=$(($(printf '%s' "$runtime_windows" | wc -c) + 1))
    expect_stderr "$(printf '%s\r\n' \
      "openvr_api: VR_OVERRIDE is not set, so the registry is read" \
      "openvr_api: configuration folder: \"$quoted_folder\" (from LOCALAPPDATA)" \
      "openvr_api: registry file: \"$quoted_folder\\\\openvr\\\\openvrpaths.vrpath\"" \
      "openvr_api: the registry file names the runtime \"$quoted_runtime\" first" \
      "openvr_api: runtime found: \"$quoted_runtime\" ($size bytes with the NUL, for a buffer of 1024)")"$'\n'
    ;;
  console)
    # The console shows the path's characters, not its UTF-8 bytes read in the console's code
    # page; a file gets the bytes (the registry case).
    write_registry "$runtime_windows"
    at_terminal "$TOOL"
    expect_status 0
    [[ "$(cat "$work/terminal")" == "$runtime_windows" ]] ||
      fail "the terminal shows $(od -An -c "$work/terminal")"
    # Bytes that are not UTF-8 go as they are, shown in the console's code page rather than
    # replaced by U+FFFD.
    STAND_IN_RESULT=1 STAND_IN_TEXT_HEX=443a5c78ff7800 STAND_IN_REQUIRED_SIZE=7 \
      at_terminal "$STAND_IN_TOOL"
    expect_status 0
    shown=$(cat "$work/terminal")
    [[ "$shown" == 'D:\x'?*'x' && "$shown" != *$'\xef\xbf\xbd'* ]] ||
      fail "the terminal shows $(od -An -c "$work/terminal")"
    ;;
  refused-paths)
    # Windows finds a folder without the spaces and dots that end its name, but nothing under the
    # path as written: such a path is refused, from the registry and from VR_OVERRIDE.
    for ending in ' ' '.' '. '; do
      write_registry "$runtime_windows$ending"
      OPENVR_API_DEBUG=1 run "$TOOL"
      expect_stdout ""
      expect_status 1
      reason="ends in a dot"
      [[ "$ending" != *' ' ]] || reason="ends in a space"
      expect_in_stderr "$reason, so it is refused: Windows would find the folder without it"
    done
    rm -f "$registry"
    OPENVR_API_DEBUG=1 VR_OVERRIDE="$runtime_windows " run "$TOOL"
    expect_status 1
    expect_in_stderr 'keeps the space before &)'
    # Taken as written: a final separator, . and .., and a verbatim path, which is never trimmed.
    for path in "$runtime_windows\\" 'C:\windows\.' 'C:\windows\..' '\\?\C:\windows'; do
      write_registry "$path"
      run "$TOOL"
      expect_stdout "$path"$'\r\n'
      expect_status 0
    done
    # Nothing expands environment variables in VR_OVERRIDE either.
    OPENVR_API_DEBUG=1 VR_OVERRIDE='%ProgramFiles%\VR\Runtime' run "$TOOL"
    expect_status 1
    expect_in_stderr '%ProgramFiles% is not expanded, as nothing expands environment variables in VR_OVERRIDE: write the folder itself'
    # cmd's set VR_OVERRIDE="..." keeps the quotes.
    OPENVR_API_DEBUG=1 VR_OVERRIDE="\"$runtime_windows\"" run "$TOOL"
    expect_status 1
    expect_in_stderr 'it is wrapped in quotes, which are part of the value: remove them (in cmd,'
    rm -f "$registry"
    ;;
  trace-reasons)
    # trace_reason <registry contents, or "folder"> <what the trace must say>
    trace_reason() {
      rm -rf "$registry"
      if [[ "$1" == folder ]]; then
        mkdir -p "$registry"
      else
        mkdir -p "$(dirname "$registry")"
        printf '%s' "$1" >"$registry"
      fi
      make_registry_old
      OPENVR_API_DEBUG=1 run "$TOOL"
      expect_status 1
      expect_in_stderr "openvr_api: $2"
    }
    trace_reason folder "the registry file is a directory, not a regular file"
    trace_reason '{ "runtime": [ "C:\\gone" ' "the registry file is not valid JSON: line 1, column 27: the file ends before its JSON value does: it was cut short, or a closing quote, ']' or '}' is missing (syntax error while parsing array - unexpected end of input"
    trace_reason '{ "runtime": [ 7 ] }' \
      'the first element of the registry file'"'"'s "runtime" array is a number, not a string'
    trace_reason '{ "runtime": [ "C:\\gone" ] }' \
      'the runtime path "C:\\gone" is not an existing directory: File not found'
    trace_reason '{ "runtime": [ "gone" ] }' 'the runtime path "gone" is not an absolute path'
    trace_reason '{ "runtime": [ "C:\vr\gone" ] }' \
      'the registry file is not valid JSON: line 1, column 20: a backslash in JSON starts an escape: a Windows path needs \\ between its folders, as in C:\\vr\\runtime'
    trace_reason '{ "runtime": [ "C:\runtime" ] }' \
      'the runtime path "C:\runtime" holds a line break at byte 2, so it is refused: the answer must be one line; in JSON, \r is a carriage return: a Windows path needs \\ between its folders'
    trace_reason '{ "runtime": [ "C:\\gone", "C:\\windows" ] }' \
      'entry 2 "C:\\windows" exists: remove the entries before it, or register that runtime again'
    # The last words of hand edits, as on Linux.
    trace_reason $'{ "runtime": [ "C:\\\\vr\tx" ] }' \
      'the registry file is not valid JSON: line 1, column 23: a tab inside a string must be written \t ('
    trace_reason '{ "runtime": [ "C:\\windows" ] } }' \
      'the registry file is not valid JSON: line 1, column 34: the file goes on after its JSON object ends at line 1, column 32: remove what follows ('
    trace_reason '{ "Runtime": [ "C:\\windows" ] }' \
      'the registry file has no "runtime" key, but a key "Runtime": rename it "runtime"'
    trace_reason '{ "runtime": "C:\\windows" }' \
      'the registry file'"'"'s "runtime" is a string, not an array: write the path in brackets, "runtime": ["C:\\windows"]'
    trace_reason '{ "runtime": [ " C:\\windows" ] }' \
      'the runtime path " C:\\windows" begins with a space, so it is refused: without spaces at its ends it would be "C:\\windows", an existing folder: remove the spaces'
    trace_reason '{ "runtime": [ "/opt/vr\nruntime" ] }' \
      'the runtime path "/opt/vr\nruntime" holds a line break at byte 7, so it is refused: the answer must be one line'$'\r'
    trace_reason '' 'the registry file is empty: register the runtime again, or delete the file'
    # Windows-1252, as Windows PowerShell 5.1's Set-Content writes it: Windows' advice.
    trace_reason $'{ "runtime": [ "C:\\\\J\xfcrgen" ] }' \
      'the registry file is not valid JSON: line 1, column 22 (offset 21): the file is not UTF-8: byte 0xfc is not part of a UTF-8 character; a legacy code page may have written it (Windows PowerShell 5.1'"'"'s Set-Content writes one): save the file again as UTF-8'$'\r'
    # A drive that is not there, and a share that may not be connected, which is not looked at.
    trace_reason '{ "runtime": [ "Q:\\VR\\Runtime" ] }' \
      'the runtime path "Q:\\VR\\Runtime" is not an existing directory: Path not found: the drive "Q:\\" does not exist; the drive may not be mounted: mount it, or register the runtime again where it is now, or name its folder with VR_OVERRIDE=<folder>'$'\r'
    trace_reason '{ "runtime": [ "\\\\nowhere\\share\\VR" ] }' \
      'the runtime path "\\\\nowhere\\share\\VR" is not an existing directory: Path not found; the share may not be connected: connect it, or register the runtime again where it is now, or name its folder with VR_OVERRIDE=<folder>'$'\r'
    # Nothing expands environment variables in the registry.
    trace_reason '{ "runtime": [ "%ProgramFiles%\\VR\\Runtime" ] }' \
      'the runtime path "%ProgramFiles%\\VR\\Runtime" is not an absolute path, so it is refused: %ProgramFiles% is not expanded, as nothing expands environment variables in the registry: write the folder itself'$'\r'
    trace_reason '{ "runtime": [ "C:\\users\\%USERNAME%\\VR" ] }' \
      'the runtime path "C:\\users\\%USERNAME%\\VR" is not an existing directory: Path not found; %USERNAME% is not expanded, as nothing expands environment variables in the registry: write the folder itself'$'\r'
    # UTF-16 with a byte-order mark, as Windows PowerShell 5.1's Out-File writes it: the command
    # that saves it again as UTF-8 names the registry as PowerShell reads a path in single quotes,
    # backslashes single and quotes doubled.
    write_utf16() { # write_utf16 <file> <byte order: LE or BE> <ASCII text>
      mkdir -p "$(dirname "$1")"
      {
        if [[ "$2" == LE ]]; then printf '\xff\xfe'; else printf '\xfe\xff'; fi
        printf '%s\r\n' "$3" | iconv -f UTF-8 -t "UTF-16$2"
      } >"$1"
      touch -h -d '1 hour ago' "$1" "$(dirname "$1")"
    }
    powershell_registry="C:\\users\\$USER\\AppData\\Local\\openvr\\openvrpaths.vrpath"
    write_utf16 "$registry" LE '{ "runtime": [ "C:\\windows" ] }'
    OPENVR_API_DEBUG=1 run "$TOOL"
    expect_status 1
    expect_in_stderr "openvr_api: the registry file is encoded in UTF-16 (little endian), but it must be UTF-8: Windows PowerShell 5.1's Out-File and > write UTF-16, PowerShell 7's write UTF-8; in either, (Get-Content -Encoding Unicode -LiteralPath '$powershell_registry') | Set-Content -Encoding UTF8 -LiteralPath '$powershell_registry' saves it again as UTF-8"$'\r'
    quotes_folder="$WINEPREFIX/drive_c/VR data/it's ‘quoted’"
    write_utf16 "$quotes_folder/openvr/openvrpaths.vrpath" BE '{ "runtime": [ "C:\\windows" ] }'
    # Wine sets LOCALAPPDATA itself, and cmd reads a batch file in a code page: the folder comes in
    # a variable that Wine passes on.
    QUOTES_FOLDER="C:\\VR data\\it's ‘quoted’" OPENVR_API_DEBUG=1 \
      run_in_cmd 'set LOCALAPPDATA=%QUOTES_FOLDER%' "\"$(windows_path "$TOOL")\""
    rm -rf "$WINEPREFIX/drive_c/VR data"
    expect_status 1
    expect_in_stderr "in PowerShell, 5.1 or 7, (Get-Content -Encoding BigEndianUnicode -LiteralPath 'C:\\VR data\\it''s ‘‘quoted’’\\openvr\\openvrpaths.vrpath') | Set-Content"
    rm -rf "$registry"
    # The runtime's bin folder, or a platform folder in it, in any letter case, is used, with a
    # word on the folder that holds bin. used_bin_folder <below the runtime> <what it may be>
    used_bin_folder() {
      write_registry "$runtime_windows$1"
      OPENVR_API_DEBUG=1 run "$TOOL"
      expect_status 0
      expect_stdout "$runtime_windows$1"$'\r\n'
      expect_in_stderr "openvr_api: if \"$(quoted "$runtime_windows$1")\" is $2 too deep: a runtime registers its own folder, the one that holds bin, \"$(quoted "$runtime_windows")\""$'\r'
    }
    mkdir -p "$runtime_unix/Bin/Win64"
    used_bin_folder '\Bin\Win64\' "a platform folder in the runtime's bin folder, it is two levels"
    used_bin_folder '\BIN' "the runtime's bin folder, it is one level"
    # A drive that ignores letter case finds a path that differs only in it: no word on it.
    write_registry "${runtime_windows/VR Runtimes/vr runtimes}"
    OPENVR_API_DEBUG=1 run "$TOOL"
    expect_status 0
    expect_stdout "${runtime_windows/VR Runtimes/vr runtimes}"$'\r\n'
    expect_not_in_stderr "letter case"
    rm -rf "$registry" "$runtime_unix/Bin"
    ;;
  local-app-data-variable)
    # LOCALAPPDATA as a batch file sets it: cmd's set keeps quotes, and a folder may end with a
    # separator, or be written with slashes.
    tool_windows=$(windows_path "$TOOL")
    OPENVR_API_DEBUG=1 run_in_cmd 'set LOCALAPPDATA="C:\VR data"' "\"$tool_windows\""
    expect_in_stderr 'openvr_api: LOCALAPPDATA is "\"C:\\VR data\"", not an absolute path, so it is ignored: it is wrapped in quotes, which are part of the value: remove them (in cmd, set "LOCALAPPDATA=<folder>" keeps no quotes)'$'\r'
    OPENVR_API_DEBUG=1 run_in_cmd 'set LOCALAPPDATA=C:\VR data\' "\"$tool_windows\""
    expect_in_stderr 'openvr_api: registry file: "C:\\VR data\\openvr\\openvrpaths.vrpath"'$'\r'
    OPENVR_API_DEBUG=1 run_in_cmd 'set LOCALAPPDATA=C:/VR data/' "\"$tool_windows\""
    expect_in_stderr 'openvr_api: registry file: "C:/VR data/openvr\\openvrpaths.vrpath"'$'\r'
    expect_in_stderr 'openvr_api: the configuration folder "C:/VR data" does not exist either, so no runtime has registered for this user: starting the runtime once registers it, and meanwhile VR_OVERRIDE=<folder> names one'$'\r'
    ;;
  app-container)
    # A packaged program in an app container has local application data of its own, under its
    # package's folder, where the user's registry is not.
    tool_windows=$(windows_path "$TOOL")
    # (Not below the profile, whose name a batch file would read in another code page.)
    container='C:\Data\Packages\Example.Launcher_1a2b3c4d5e6f7\AC'
    quoted_container=$(quoted "$container")
    OPENVR_API_DEBUG=1 run_in_cmd "set LOCALAPPDATA=$container" "\"$tool_windows\""
    expect_status 1
    expect_in_stderr "openvr_api: the program runs in an app container, whose local application data is its own, of the package Example.Launcher_1a2b3c4d5e6f7: the user's registry is not read there; put a registry in \"$quoted_container\\\\openvr\\\\openvrpaths.vrpath\", or name the runtime with VR_OVERRIDE=<folder>"$'\r'
    expect_not_in_stderr "has registered"
    # Nothing registered, and no other registry to name.
    rm -rf "$(dirname "$registry")"
    OPENVR_API_DEBUG=1 run "$TOOL"
    expect_in_stderr "openvr_api: the registry's folder \"C:\\\\users\\\\$USER\\\\AppData\\\\Local\\\\openvr\" does not exist either, so no runtime has registered for this user: starting the runtime once registers it, and meanwhile VR_OVERRIDE=<folder> names one"$'\r'
    ;;
  other-registries)
    # other_registry <registry to make, or ""> <what the trace must say>...: with the prefix's
    # own registry missing, the trace names the one that was probably meant. Words that begin
    # with "!" must not be said.
    other_registry() {
      local made=$1 words
      shift
      [[ -z "$made" ]] || write_registry_naming_windows "$made"
      if [[ -d "$(dirname "$registry")" ]]; then
        touch -d '1 hour ago' "$(dirname "$registry")"
      fi
      OPENVR_API_DEBUG=1 run "$TOOL"
      expect_status 1
      for words in "$@"; do
        if [[ "$words" == '!'* ]]; then
          expect_not_in_stderr "${words#!}"
        else
          expect_in_stderr "openvr_api: $words"
        fi
      done
      [[ -z "$made" ]] || rm -f "$made"
    }
    local_app_data="$profile/AppData/Local"
    quoted_local_app_data="C:\\\\users\\\\$USER\\\\AppData\\\\Local"
    quoted_registry="$quoted_local_app_data\\\\openvr\\\\openvrpaths.vrpath"
    names_windows='which names the runtime "C:\\windows" (an existing folder, as seen from here)'
    package="Example.Launcher_1a2b3c4d5e6f7"
    other_registry "$local_app_data/Packages/$package/LocalCache/Local/openvr/openvrpaths.vrpath" \
      "the packaged application $package has its own registry, \"$quoted_local_app_data\\\\Packages\\\\$package\\\\LocalCache\\\\Local\\\\openvr\\\\openvrpaths.vrpath\", $names_windows"$'\r' \
      "programs outside that package do not read its registry: register the runtime for this user outside the package, in \"$quoted_registry\", or name it for one program with VR_OVERRIDE=<folder>"$'\r'
    # Profiles of no account are passed over.
    users="$WINEPREFIX/drive_c/users"
    for no_account in Public Default; do
      write_registry_naming_windows "$users/$no_account/AppData/Local/openvr/openvrpaths.vrpath"
    done
    other_registry "$users/other/AppData/Local/openvr/openvrpaths.vrpath" \
      "the account other has its own registry, \"C:\\\\Users\\\\other\\\\AppData\\\\Local\\\\openvr\\\\openvrpaths.vrpath\", $names_windows"$'\r' \
      "a program reads the registry of the account it runs as: run it as the account whose runtime is meant, or name the runtime with VR_OVERRIDE=<folder>"$'\r' \
      '!account Public' '!account Default' "!account $USER"
    rm -rf "$users/other" "$users/Default" "$users/Public/AppData/Local/openvr"
    other_registry "$profile/AppData/Roaming/openvr/openvrpaths.vrpath" \
      "the roaming application data holds a registry, \"C:\\\\users\\\\$USER\\\\AppData\\\\Roaming\\\\openvr\\\\openvrpaths.vrpath\", $names_windows, but it is not read: only the one in local application data is, \"$quoted_registry\""$'\r'
    other_registry "$(dirname "$registry")/openvrpaths.vrpath.txt" \
      "the registry's folder holds \"openvrpaths.vrpath.txt\" instead, whose .txt an editor adds while file extensions are hidden: rename it \"openvrpaths.vrpath\" with file extensions shown"$'\r'
    other_registry "$(dirname "$registry")/openvrpaths.json" \
      "the registry's folder holds \"openvrpaths.json\" instead: rename it \"openvrpaths.vrpath\""$'\r'
    # Under Wine, the Linux user's registry: in XDG_CONFIG_HOME, which Wine passes on as a Unix
    # path, else in .config in the home folder, which Wine names in WINEHOMEDIR.
    linux_registry="$work/Linux config/openvr/openvrpaths.vrpath"
    linux_runtime="$work/VR Runtimes/Rüntime ✓"
    mkdir -p "$(dirname "$linux_registry")" "$linux_runtime"
    printf '{ "runtime": [ "%s" ] }' "$linux_runtime" >"$linux_registry"
    under_wine="the program runs under Wine, which reads the prefix's registry; the Linux user's registry is"
    XDG_CONFIG_HOME="$work/Linux config" other_registry "" \
      "$under_wine \"$(quoted "$(windows_path "$linux_registry")")\", which names the runtime \"$linux_runtime\" (an existing folder, \"$(quoted "$(windows_path "$linux_runtime")")\" as seen from here): programs in the prefix do not read it; the launcher that starts them prepares the prefix's own"$'\r'
    mkdir -p "$HOME/.config"
    mv "$work/Linux config/openvr" "$HOME/.config/"
    XDG_CONFIG_HOME='' other_registry "" \
      "$under_wine \"$(quoted "$(windows_path "$HOME/.config/openvr/openvrpaths.vrpath")")\", which names"
    # A prefix that holds a registry has what its launcher prepared.
    write_registry 'C:\gone'
    other_registry "$profile/AppData/Roaming/openvr/openvrpaths.vrpath" \
      'the roaming application data holds a registry' '!under Wine'
    rm -rf "$registry" "$HOME/.config/openvr"
    ;;
  other-registries-untraced)
    # The registries a user may have meant are looked for only with the trace on and no runtime
    # found. Wine's file log shows every file the library opens and every folder it lists.
    users="$WINEPREFIX/drive_c/users"
    looked_for=(
      "$profile/AppData/Local/Packages/Example.Launcher_1a2b3c4d5e6f7/LocalCache/Local/openvr/openvrpaths.vrpath"
      "$users/other/AppData/Local/openvr/openvrpaths.vrpath"
      "$profile/AppData/Roaming/openvr/openvrpaths.vrpath"
      "$HOME/.config/openvr/openvrpaths.vrpath"
      "$(dirname "$registry")/openvrpaths.vrpath.txt"
    )
    for made in "${looked_for[@]}"; do
      write_registry_naming_windows "$made"
    done
    # What the log shows of each: the files opened, the profiles and the registry's folder listed.
    # Wine's log doubles backslashes.
    logged=('\\Packages\\' 'other\\AppData' 'Roaming\\openvr' '.config\\openvr' 'Users\\*'
      'openvr\\*')
    # files_looked_at <trace setting>: runs the tool with the file log, whose lines go to $work/log.
    files_looked_at() {
      touch -d '1 hour ago' "$(dirname "$registry")"
      OPENVR_API_DEBUG=$1 WINEDEBUG=trace+file run "$TOOL"
      grep ':trace:file:' "$work/stderr" >"$work/log" || true
    }
    files_looked_at 1
    expect_status 1
    for words in "${logged[@]}"; do
      grep -qF -- "$words" "$work/log" || fail "with the trace on, $words is not in the file log"
    done
    files_looked_at 0
    expect_status 1
    for words in "${logged[@]}"; do
      ! grep -qF -- "$words" "$work/log" || fail "with the trace off: $(grep -F -- "$words" "$work/log")"
    done
    write_registry 'C:\windows'
    files_looked_at 1
    expect_status 0
    for words in "${logged[@]}"; do
      ! grep -qF -- "$words" "$work/log" || fail "with a runtime found: $(grep -F -- "$words" "$work/log")"
    done
    rm -rf "$registry" "${looked_for[@]}" "$users/other" "$HOME/.config/openvr"
    ;;
  trace-to-debugger)
    # Wine logs what a program sends to the debugger on these channels.
    OPENVR_API_DEBUG=1 WINEDEBUG=warn+seh,warn+debugstr run "$TOOL"
    expect_stdout ""
    expect_status 1
    grep -q $'^openvr_api: no runtime found\r$' "$work/stderr" ||
      fail "no trace on standard error: $(cat "$work/stderr")"
    grep -q 'OutputDebugString.*"openvr_api: no runtime found\\n"' "$work/stderr" ||
      fail "no trace for the debugger: $(cat "$work/stderr")"
    OPENVR_API_DEBUG=0 WINEDEBUG=warn+seh,warn+debugstr run "$TOOL"
    ! grep -q 'openvr_api' "$work/stderr" || fail "traced although off: $(cat "$work/stderr")"
    ;;
  trace-unwritable)
    write_registry "$runtime_windows"
    for standard_error in closed full; do
      status=0
      if [[ "$standard_error" == closed ]]; then
        OPENVR_API_DEBUG=1 "$EMULATOR" "$TOOL" >"$work/stdout" 2>&- || status=$?
      else
        OPENVR_API_DEBUG=1 "$EMULATOR" "$TOOL" >"$work/stdout" 2>/dev/full || status=$?
      fi
      expect_stdout "$runtime_windows"$'\r\n'
      expect_status 0
    done
    ;;
  file-trust)
    run "$FILE_TRUST_PROGRAM"
    [[ "$status" == 0 ]] || fail "$(cat "$work/stdout" "$work/stderr")"
    ;;
  path-walk)
    run "$PATH_WALK_PROGRAM"
    [[ "$status" == 0 ]] || fail "$(cat "$work/stdout" "$work/stderr")"
    ;;
  untrusted-registry)
    # Wine shows a Unix mode that lets others write as an entry that lets Everyone, and a file of
    # another Unix user as owned by ANONYMOUS LOGON: both refuse the registry, in the file or in a
    # folder up to the profile folder. It shows a mode that lets the file's group write as nothing
    # at all, so no case here can try a group's write. The prefix's own user is
    # S-1-5-21-0-0-0-1000.
    quoted_local="C:\\\\users\\\\$USER\\\\AppData\\\\Local"
    quoted_registry="$quoted_local\\\\openvr\\\\openvrpaths.vrpath"
    quoted_openvr="$quoted_local\\\\openvr"
    quoted_profile="C:\\\\users\\\\$USER"
    others_may_write="may be changed by Everyone (delete entries, delete), which an entry of its own allows"
    write_registry "$runtime_windows"
    # refused <change> <Unix path> <what the trace must say>: the change (o+w, or owner) is
    # undone before anything is checked, as the profile is every case's.
    refused() {
      if [[ "$1" == owner ]]; then
        chown 4242 "$2"
        OPENVR_API_DEBUG=1 run "$TOOL"
        chown "$(id -u)" "$2"
      else
        chmod o+w "$2"
        OPENVR_API_DEBUG=1 run "$TOOL"
        chmod o-w "$2"
      fi
      expect_stdout ""
      expect_status 1
      expect_in_stderr "openvr_api: the registry file is not trusted: $3"
    }
    refused o+w "$registry" "it may be changed by Everyone (write, append, delete), which an entry of its own allows: icacls \"$quoted_registry\" /remove:g *S-1-1-0 mends that"$'\r'
    refused o+w "$(dirname "$registry")" "the folder \"$quoted_openvr\" on its path $others_may_write: icacls \"$quoted_openvr\" /remove:g *S-1-1-0 mends that"$'\r'
    refused o+w "$profile" "the folder \"$quoted_profile\" on its path $others_may_write: icacls \"$quoted_profile\" /remove:g *S-1-1-0 mends that"$'\r'
    if [[ "$(id -u)" == 0 ]]; then
      refused owner "$registry" "it is owned by ANONYMOUS LOGON: icacls \"$quoted_registry\" /setowner *S-1-5-21-0-0-0-1000 mends that"$'\r'
    else
      echo "the registry of another owner is not tried: only root may give a file away" >&2
    fi
    # The answer does not depend on the trace.
    chmod o+w "$registry"
    run "$TOOL"
    chmod o-w "$registry"
    expect_stdout ""
    expect_stderr "$no_runtime_message"
    expect_status 1
    # The folders above the profile folder are not checked.
    chmod o+w "$WINEPREFIX/drive_c/users"
    run "$TOOL"
    chmod o-w "$WINEPREFIX/drive_c/users"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    ;;
  untrusted-link)
    # The folders of the registry's path as written are judged, not those of where a link on it
    # leads: in a local application data folder that others may change, a registry reached
    # through a link is refused as one in a plain folder is. Wine shows a Unix symbolic link as
    # the folder it leads to, and a Unix mode that lets others write as an entry for Everyone.
    local_app_data="$profile/AppData/Local"
    link=$(dirname "$registry")
    # Elsewhere than /tmp, where Wine shows no sticky bit, which would refuse the registry.
    elsewhere="$WINE_DIR/elsewhere"
    trap 'chmod o-w "$local_app_data"; rm -f "$link"; rm -rf "$elsewhere" "$work"' EXIT
    quoted_local="C:\\\\users\\\\$USER\\\\AppData\\\\Local"
    refusal="openvr_api: the registry file is not trusted: the folder \"$quoted_local\" on its path may be changed by Everyone (delete entries, delete), which an entry of its own allows: icacls \"$quoted_local\" /remove:g *S-1-1-0 mends that"$'\r'
    # ask_with_local_open: asks with the trace on and off while others may change the folder,
    # which is undone before anything is checked, as the profile is every case's.
    ask_with_local_open() {
      chmod o+w "$local_app_data"
      OPENVR_API_DEBUG=1 run "$TOOL"
      mv "$work/stderr" "$work/traced"
      local traced_status=$status
      run "$TOOL"
      chmod o-w "$local_app_data"
      expect_stdout ""
      expect_stderr "$no_runtime_message"
      expect_status 1
      mv "$work/traced" "$work/stderr"
      status=$traced_status
      expect_in_stderr "$refusal"
    }
    write_registry "$runtime_windows"
    ask_with_local_open
    rm -rf "$link"
    mkdir -p "$elsewhere/openvr"
    ln -s "$elsewhere/openvr" "$link"
    write_registry "$runtime_windows"
    run "$TOOL"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    ask_with_local_open
    ;;
  runtime-folder-others)
    # A runtime folder that Everyone may change is the runtime's own: it is used, with a warning
    # when the registry names it, and without one when VR_OVERRIDE does.
    write_registry "$runtime_windows"
    chmod o+w "$runtime_unix"
    OPENVR_API_DEBUG=1 run "$TOOL"
    expect_status 0
    cp "$work/stderr" "$work/registry_stderr"
    OPENVR_API_DEBUG=1 VR_OVERRIDE="$runtime_windows" run "$TOOL"
    chmod o-w "$runtime_unix"
    expect_stdout "$runtime_windows"$'\r\n'
    expect_status 0
    warning="openvr_api: the runtime folder may be changed by any user; it is used all the same"
    ! grep -qF "$warning" "$work/stderr" || fail "VR_OVERRIDE's folder is warned of: $(cat "$work/stderr")"
    mv "$work/registry_stderr" "$work/stderr"
    expect_in_stderr "$warning"
    ;;
  reparse-data)
    # A registry that is a symbolic link to nothing names the link's target on the trace. Wine
    # makes no symbolic links, so the reading of their reparse data is tried on data alone.
    run "$REPARSE_DATA_PROGRAM"
    [[ "$status" == 0 ]] || fail "$(cat "$work/stdout" "$work/stderr")"
    ;;
  writer-*)
    # Every one of the program's asks meets the writer at work, and must get the runtime.
    run "$WRITERS_PROGRAM" "${case_name#writer-}"
    [[ "$status" == 0 ]] || fail "$(cat "$work/stdout" "$work/stderr")"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
