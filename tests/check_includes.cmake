# cmake -DSOURCE_DIR=... -P check_includes.cmake: fails when a file under src/
# includes with a path that climbs out of its folder (#include "../x.h"). Such
# an include would slip past the layer libraries, whose include directories
# only hold the folders a layer may see.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(found "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  foreach(line ${lines})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    string(APPEND found "  ${rel}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb with \"..\" (include by layer root instead):\n${found}")
endif()
