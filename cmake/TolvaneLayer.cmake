# One static library per layer of the application. Sources are collected from the layer's folder so
# that adding a file never means editing a shared list.
#   tolvane_layer(<target> DIRS <folders...> [ONLY <regex>] [EXCLUDE <regex>] [LIBS <libs...>]
#                 [PRIVATE <libs...>] [UNITY])
# LIBS are what the layer's headers expose (PUBLIC); PRIVATE ones serve its sources only, so the
# layers and tests above do not compile against them.
function(tolvane_layer target)
  cmake_parse_arguments(L "UNITY" "ONLY;EXCLUDE" "DIRS;LIBS;PRIVATE" ${ARGN})
  set(_src)
  foreach(_d IN LISTS L_DIRS)
    file(GLOB_RECURSE _s CONFIGURE_DEPENDS "${_d}/*.cpp" "${_d}/*.h" "${_d}/*.qrc")
    list(APPEND _src ${_s})
  endforeach()
  if(L_ONLY)
    list(FILTER _src INCLUDE REGEX "${L_ONLY}")
  endif()
  if(L_EXCLUDE)
    list(FILTER _src EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  list(FILTER _src INCLUDE REGEX "\\.(cpp|h|qrc)$")
  if(NOT _src)
    # A layer that has no code yet still links.
    set(_vide "${CMAKE_CURRENT_BINARY_DIR}/${target}_vide.cpp")
    file(WRITE "${_vide}" "")
    set(_src "${_vide}")
  endif()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/app")
  target_link_libraries(${target} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE})
  if(L_UNITY AND TOLVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# A test program of one layer: every *.cpp under <folder>, linked with the layer and the test main.
#   tolvane_test(<name> DIR <folder> LIBS <libs...> [LABELS <labels>] [DATABASE] [WIDGETS])
# DATABASE tests share one server; each process takes a database of its own (the test fixture), so
# they run beside each other.
# WIDGETS tests get a QApplication; the others a QGuiApplication (offscreen). WIDGETS tests also map the
# PDF preview's pages (data/apercu.so) as the program does beside app.so, unless SANS_APERCU.
set(CMAKE_LINK_LIBRARY_USING_TOUJOURS_LIEE "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_TOUJOURS_LIEE_SUPPORTED TRUE)
function(tolvane_test name)
  cmake_parse_arguments(T "DATABASE;UNITY;WIDGETS;SANS_APERCU;TROUSSEAU" "DIR" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${T_DIR}/*.cpp" "${T_DIR}/*.h")
  add_executable(${name} ${_src})
  if(T_WIDGETS)
    set(_main tv_testmain_widgets)
  else()
    set(_main tv_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tv_testsupport ${_main} GTest::gtest GTest::gmock)
  if(T_WIDGETS AND NOT T_SANS_APERCU)
    # Nothing in the test names it: linked all the same, so that the preview finds it already mapped.
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:TOUJOURS_LIEE,tolvane_apercu>")
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(T_UNITY AND TOLVANE_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  if(T_TROUSSEAU)
    # Each run gets a Secret Service of its own, whatever session it is started from.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/trousseau_de_test")
  endif()
  set(_props LABELS "${T_LABELS}")
  # Parameterised cases are named by their name generators; the printed values (byte dumps with
  # addresses, for structs) would change the test names from run to run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests" PROPERTIES ${_props})
endfunction()
