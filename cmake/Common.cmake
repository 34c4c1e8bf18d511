# Compiler settings shared by every target of both builds.

add_compile_options(
    -msse2 -mfpmath=sse
    -fcheck-new
    -fno-strict-aliasing
    -fvisibility=hidden
    -Wall -Wextra -Wno-unused-parameter
    "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/="
)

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

# rd_add_test(NAME LABEL sources...): a GoogleTest program run by CTest.
function(rd_add_test name label)
    add_executable(${name} ${ARGN} $<TARGET_OBJECTS:rd_hostnew>)
    target_link_libraries(${name} PRIVATE rd_testsupport)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${label}")
endfunction()
