# orva_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#               [ENV <VAR=value...>] [TIMEOUT <seconds>])
# One Qt Test executable per test file, registered with CTest. Widget tests run on the
# offscreen platform unless ENV overrides QT_QPA_PLATFORM (tests that need a real X server
# or OpenGL get DISPLAY from the test script's Xvfb).
function(orva_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(ORVA_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")   # instrumented code runs two to three times slower
  endif()
  if(ORVA_TSAN)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")   # and under ThreadSanitizer five to fifteen times
  endif()
  # Every main window asks the course server for updates and sends stored reports when it
  # starts: tests point the course server at a closed local port, so nothing leaves the machine
  # unless a test starts its own server and points the player there.
  set(env QT_QPA_PLATFORM=offscreen ORVA_COURSE_HOST=127.0.0.1:1 ${T_ENV})
  if(ORVA_TSAN)
    list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tsan.supp halt_on_error=0 second_deadlock_stack=1")
  endif()
  if(ORVA_SANITIZE AND "QT_QPA_PLATFORM=xcb" IN_LIST T_ENV)
    # Mesa unloads its software driver before the leak check runs, and the blocks that the
    # driver's globals still point to then look leaked. Loaded up front, the driver stays.
    # The sanitizer's runtime must come first in that list.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_file(ORVA_MESA_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri NO_DEFAULT_PATH)
    if(ORVA_MESA_DRIVER)
      list(APPEND env "LD_PRELOAD=${asan_runtime}:${ORVA_MESA_DRIVER}")
    endif()
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
