# The build's identity: the project's version and the source revision it was built from, which
# duvore-ensemble writes into run.json and its part files, so that the work of another build is
# never taken for this one's. The revision is the commit (git rev-parse HEAD), with "-modified"
# when tracked files differ from it, found at configure time; outside a git checkout it is
# "unknown". CMake configures again when HEAD moves (a commit, a checkout), so the revision
# follows the sources without a manual reconfigure.
set(duvore_revision "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE duvore_git_head OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE duvore_git_status ERROR_QUIET)
  if(duvore_git_status EQUAL 0 AND duvore_git_head)
    set(duvore_revision ${duvore_git_head})
    execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE duvore_git_changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(duvore_git_changes)
      string(APPEND duvore_revision "-modified")
    endif()
    # Configure again when HEAD or the branch it names moves.
    foreach(ref HEAD logs/HEAD)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${ref}
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE duvore_git_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(duvore_git_file AND NOT IS_ABSOLUTE ${duvore_git_file})
        set(duvore_git_file ${PROJECT_SOURCE_DIR}/${duvore_git_file})
      endif()
      if(duvore_git_file AND EXISTS ${duvore_git_file})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${duvore_git_file})
      endif()
    endforeach()
  endif()
endif()
message(STATUS "duvore: version ${PROJECT_VERSION}, source revision ${duvore_revision}")
