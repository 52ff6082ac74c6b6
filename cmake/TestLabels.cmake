# velq_discover_tests(<target> LABELS <label>... [other gtest_discover_tests arguments]):
# gtest_discover_tests with more than one label. gtest_discover_tests flattens list-valued
# test properties, so the labels are set afterwards, by a file that CTest reads right after
# the discovered tests.
function(velq_discover_tests target)
  cmake_parse_arguments(arg "" "" "LABELS" ${ARGN})
  gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS})
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${labels_file}"
       "foreach(test IN LISTS ${target}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${arg_LABELS}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()
