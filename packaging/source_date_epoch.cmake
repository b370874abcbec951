# SOURCE_DATE_EPOCH, the time that every package and manifest is dated at: the caller's, else the
# time of the source tree's last commit, else (a tree without git, such as one unpacked from a
# source archive) the modification time of the top-level CMakeLists.txt, which in an archive made
# by git archive is that commit's time. Included with source_dir set to the source tree; sets the
# environment variable, which string(TIMESTAMP) then follows, and epoch.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  execute_process(
    COMMAND git -C ${source_dir} rev-parse --show-toplevel
    OUTPUT_VARIABLE git_top_level
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_failed
    ERROR_QUIET)
  if(NOT git_failed AND git_top_level STREQUAL source_dir)
    execute_process(
      COMMAND git -C ${source_dir} log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(TIMESTAMP ${source_dir}/CMakeLists.txt epoch %s UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})
