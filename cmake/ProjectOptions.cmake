# Warning and sanitizer flags shared by every target of the project.

add_library(velq_options INTERFACE)
target_compile_options(velq_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(VELQ_WERROR)
  target_compile_options(velq_options INTERFACE -Werror)
endif()

if(VELQ_SANITIZE STREQUAL "address")
  # Without UBSan's check of dynamic types: the program's copies of the standard library's
  # inline functions also serve the web engine (whose libraries export theirs too, and the
  # program's come first), and there the check meets the engine's objects, built without the
  # type information it reads, and ends the program when the engine lets go of a script context.
  set(_velq_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
                -fno-omit-frame-pointer)
elseif(VELQ_SANITIZE STREQUAL "thread")
  set(_velq_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VELQ_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VELQ_SANITIZE must be empty, 'address' or 'thread', not '${VELQ_SANITIZE}'")
endif()
if(_velq_san)
  target_compile_options(velq_options INTERFACE ${_velq_san})
  target_link_options(velq_options INTERFACE ${_velq_san})
  # GCC's "may be used uninitialized" analysis misfires on instrumented code (std::regex's
  # own members, for one); the plain build keeps the warning as an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(velq_options INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

# velq_target(<target>): apply the project's warnings and sanitizers.
function(velq_target target)
  target_link_libraries(${target} PRIVATE velq_options)
endfunction()

# Fuzz builds (clang only): every library is instrumented for coverage, and each fuzz
# target is linked with libFuzzer, ASan and UBSan into <build>/fuzz/.
if(VELQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELQ_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  target_compile_options(velq_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(velq_options INTERFACE -fsanitize=address,undefined)
  # Builds every fuzz target and only what they need.
  add_custom_target(velq-fuzz-targets)
endif()

# velq_fuzz_target(<name> <sources>...): a libFuzzer target; nothing unless VELQ_FUZZ.
function(velq_fuzz_target name)
  if(NOT VELQ_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  velq_target(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  add_dependencies(velq-fuzz-targets ${name})
endfunction()
