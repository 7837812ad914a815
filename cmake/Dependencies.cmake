# The build machine's include folder must not reach the cross compiler, so each header-only
# library is linked into a folder of the build tree that holds nothing else.
function(add_header_library name header)
  find_path(${name}_PARENT_DIR ${name}/${header} PATHS /usr/include REQUIRED)
  set(folder ${PROJECT_BINARY_DIR}/external/${name})
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${${name}_PARENT_DIR}/${name} ${folder}/${name} SYMBOLIC)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${folder})
endfunction()

add_header_library(nlohmann json.hpp)
add_header_library(valijson validator.hpp)
target_compile_definitions(valijson INTERFACE VALIJSON_USE_EXCEPTIONS=1)

find_package(Threads REQUIRED)

# GoogleTest is built from source, with the compiler and the sanitizers of each build.
find_path(GOOGLETEST_SOURCE_DIR googletest/src/gtest-all.cc PATHS /usr/src/googletest REQUIRED)
set(INSTALL_GTEST OFF CACHE BOOL "")
add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
