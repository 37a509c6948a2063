# The test programs in the browser build: each tests/ folder's program compiled to WebAssembly
# and run under node on the real file system (tests/web/unit.mjs runs them all; ctest in the
# browser build folder runs them one by one). Included by tests/CMakeLists.txt.

# googletest from Debian's source package, compiled with emscripten.
set(GR_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "googletest's sources (Debian package googletest)")
if(NOT EXISTS ${GR_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "googletest's sources are missing (${GR_GOOGLETEST_SOURCE_DIR}); run scripts/setup --web")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# The programs are single-threaded wasm: no pthreads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${GR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_program(GR_NODE node REQUIRED)
set(GR_WEB_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests/web)
# Builds every test program: cmake --build build-web --target gr_web_tests
add_custom_target(gr_web_tests)
# The main of every program, compiled once.
add_library(gr_node_test_main OBJECT ${GR_WEB_TESTS_DIR}/NodeTestMain.cpp)
target_link_libraries(gr_node_test_main PUBLIC GTest::gtest)
gr_warnings(gr_node_test_main)

# Turns a test program into one for node: its main (NodeTestMain.cpp, which leaves out what
# node cannot do and says why), node's environment visible to getenv, and a ctest entry.
# Extra arguments are further link options.
function(gr_web_test name)
  target_link_libraries(${name} PRIVATE gr_node_test_main)
  set(pre_js ${GR_WEB_TESTS_DIR}/node-env.js)
  target_link_options(${name} PRIVATE -O0 -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                      "SHELL:--pre-js ${pre_js}" ${ARGN})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${pre_js})
  add_dependencies(gr_web_tests ${name})
  add_test(NAME ${name} COMMAND ${GR_NODE} --no-experimental-fetch $<TARGET_FILE:${name}> --gtest_color=no)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${GR_TEST_ENV}" LABELS web)
endfunction()

# The key-value store on the page's local storage: node has none, so the program brings an
# in-memory one (tests/web/store/local-storage.js) that stands in for the browser's.
function(gr_web_store_test)
  file(GLOB srcs CONFIGURE_DEPENDS ${GR_WEB_TESTS_DIR}/store/*.cpp)
  set(name test_web_store)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  gr_link_whole(${name} ${GR_ENGINE_LIBS})
  gr_warnings(${name})
  set(shim ${GR_WEB_TESTS_DIR}/store/local-storage.js)
  gr_web_test(${name} "SHELL:--pre-js ${shim}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${shim})
endfunction()
