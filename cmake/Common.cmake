# Compiler settings shared by every target of both builds.

add_compile_options(
    -msse2 -mfpmath=sse
    -fcheck-new
    -fno-strict-aliasing
    -fvisibility=hidden
    -Wall -Wextra -Wno-unused-parameter
    "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/="
)

if(RD_FUZZ)
    # Coverage for libFuzzer and the sanitizers on every object; the fuzz
    # targets link libFuzzer itself (fuzz/CMakeLists.txt). The drivers'
    # operator new gives null when the host has no memory (-fcheck-new in
    # the gcc builds), which is no fault to report here.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -fno-sanitize=returns-nonnull-attribute)
    add_link_options(-fsanitize=address,undefined)
endif()

if(RD_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# rd_glob_sources(OUT dir...): every .cpp/.c below the given folders.
function(rd_glob_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# rd_add_test(NAME LABEL sources...): a GoogleTest program run by CTest. Its
# global new and delete go through the test host's allocator, as a driver's do,
# and only its own code reaches them, as in a driver library: on linux32 the
# C++ run-time is linked in and the program exports neither (test-program.map),
# so a library it loads (Mesa, its compiler, the shared run-time they bring)
# keeps its own allocator. The unwinder stays shared, one for the process.
function(rd_add_test name label)
    rd_add_test_program(${name} ${label} ${ARGN} $<TARGET_OBJECTS:rd_hostnew>)
    if(TARGET ${name} AND NOT WIN32)
        set(map ${CMAKE_SOURCE_DIR}/cmake/test-program.map)
        target_link_options(${name} PRIVATE -static-libstdc++ -Wl,--version-script=${map})
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    endif()
endfunction()

# rd_add_host_test(NAME LABEL sources...): a GoogleTest program that keeps the
# C heap's new and delete, as a host engine does; it reaches the drivers only
# through their libraries.
function(rd_add_host_test name label)
    rd_add_test_program(${name} ${label} ${ARGN})
endfunction()

function(rd_add_test_program name label)
    # The areas of the Linux stand-ins are built on linux32 only, the wine area
    # (the Windows DLLs against Wine's DirectDraw, Direct3D and opengl32) on
    # win32 only.
    if(WIN32 AND label IN_LIST RD_WIN32_STANDIN_AREAS)
        return()
    elseif(NOT WIN32 AND label STREQUAL "wine")
        return()
    endif()
    add_executable(${name} ${ARGN})
    # The test backend's hooks and the common code refer to each other.
    target_link_libraries(${name} PRIVATE "$<LINK_GROUP:RESCAN,rd_testsupport,rd_common>")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${label}")
    rd_set_test_environment(${name})
    if(WIN32)
        rd_win32_test(${name} ${label})
    endif()
endfunction()

# Each test run keeps the caches of the platform's libraries (Mesa's compiled
# shaders, font lists) in a folder of its own below RD_TEST_CACHES, which the
# rd_fresh_caches test (rd_add_fresh_caches_test) makes anew, empty, before the
# others of a ctest run: a run starts as the first one on a fresh machine,
# whatever ran before. (Mesa quietly keeps no cache at all when the folder's
# parent is missing.)
set(RD_TEST_CACHES ${CMAKE_BINARY_DIR}/test-caches)

# rd_set_test_environment(TEST [VAR=VALUE...]): the environment of a test run:
# its cache folder, the leak checker's suppressions in the sanitizer build, and
# the given variables.
function(rd_set_test_environment test)
    set(environment "XDG_CACHE_HOME=${RD_TEST_CACHES}/${test}" ${ARGN})
    if(RD_SANITIZE)
        list(APPEND environment "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan-suppressions.txt")
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED rd_fresh_caches)
    set_property(GLOBAL APPEND PROPERTY RD_TEST_CACHE_NAMES ${test})
endfunction()

# rd_add_fresh_caches_test(): the rd_fresh_caches test, for the cache folders
# of every test run set up so far.
function(rd_add_fresh_caches_test)
    get_property(names GLOBAL PROPERTY RD_TEST_CACHE_NAMES)
    list(JOIN names "," names)
    add_test(NAME rd_fresh_caches
             COMMAND ${CMAKE_COMMAND} -DROOT=${RD_TEST_CACHES} -DNAMES=${names}
                     -P ${CMAKE_SOURCE_DIR}/cmake/FreshFolders.cmake)
    set_tests_properties(rd_fresh_caches PROPERTIES FIXTURES_SETUP rd_fresh_caches)
endfunction()

# rd_add_driver(NAME sources...): a render driver, a shared library whose only
# export is PackageRenderConstructor under its plain name: lib<NAME>.so on
# linux32 (the driver's own operator new and delete bind inside it), <NAME>.dll
# linked statically on win32. The sources declare the export as
#   extern "C" RD_DRIVER_EXPORT CRender3D* PackageRenderConstructor(int, int, SRenderHostTable*)
function(rd_add_driver name)
    add_library(${name} SHARED ${ARGN} $<TARGET_OBJECTS:rd_hostnew>)
    target_link_libraries(${name} PRIVATE rd_common rd_platform rd_deps)
    if(WIN32)
        target_compile_definitions(${name} PRIVATE "RD_DRIVER_EXPORT=__declspec(dllexport)")
        set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "")
        target_link_options(${name} PRIVATE -Wl,--kill-at)
        rd_win32_check_binary(${name} PackageRenderConstructor)
    else()
        target_compile_definitions(${name} PRIVATE "RD_DRIVER_EXPORT=__attribute__((visibility(\"default\")))")
        set(map ${CMAKE_SOURCE_DIR}/cmake/driver.map)
        target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,-Bsymbolic)
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
        # The shared C++ run-time stays (linked in, its emergency exception
        # pool would be left on the C heap at every unload): the driver may
        # call none of its allocating functions.
        add_test(NAME ${name}_imports
                 COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DFILE=$<TARGET_FILE:${name}>
                         -P ${CMAKE_SOURCE_DIR}/cmake/CheckDriverImports.cmake)
        set_tests_properties(${name}_imports PROPERTIES LABELS binary)
    endif()
endfunction()

# --- win32 -------------------------------------------------------------------
if(WIN32)
    # Strict C++17 hides M_PI and friends in mingw's math.h; glibc shows them.
    add_compile_definitions(_USE_MATH_DEFINES)
endif()

# Areas whose tests drive the Linux stand-ins of Win32, DirectDraw and WGL.
set(RD_WIN32_STANDIN_AREAS corvane miraxel)
# Areas whose tests open windows or devices: Wine's processes share one
# desktop, so these run one at a time.
set(RD_WIN32_SERIAL_AREAS wine drivers)

# rd_win32_check_binary(TARGET [EXPORT]): a test that the target imports only
# system DLLs and, for a DLL, that EXPORT is its only export.
function(rd_win32_check_binary target)
    set(export)
    if(ARGN)
        set(export -DEXPORTS=${ARGN})
    endif()
    add_test(NAME ${target}_binary
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                     -DFILE=$<TARGET_FILE:${target}> ${export}
                     -P ${CMAKE_SOURCE_DIR}/cmake/CheckBinary.cmake)
    set_tests_properties(${target}_binary PROPERTIES LABELS binary)
endfunction()

function(rd_win32_test name label)
    rd_win32_check_binary(${name})
    if(label IN_LIST RD_WIN32_SERIAL_AREAS)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
    endif()
endfunction()
