# `format` rewrites every C++ source of the project with clang-format and the
# repository's .clang-format; `format-check` fails, naming the files, when one
# is not formatted. Both exist only when clang-format is installed.
find_program(TOWLINE_CLANG_FORMAT clang-format)
if(NOT TOWLINE_CLANG_FORMAT)
  return()
endif()
set(format_globs)
foreach(dir engine game apps tests bench tools)
  list(APPEND format_globs ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
endforeach()
file(GLOB_RECURSE format_sources CONFIGURE_DEPENDS ${format_globs})
list(SORT format_sources)
add_custom_target(format
  COMMAND ${TOWLINE_CLANG_FORMAT} -i ${format_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "clang-format over the sources"
  VERBATIM)
add_custom_target(format-check
  COMMAND ${TOWLINE_CLANG_FORMAT} --dry-run --Werror ${format_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the sources' format"
  VERBATIM)
