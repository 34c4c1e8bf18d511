# cmake -DNM=... -DFILE=... -P CheckDriverImports.cmake
# Fails when a linux32 driver library imports from the shared C++ run-time
# anything but its exception, type-information and static-guard interface.
# The driver's operator new and delete are its own (local, to the host
# allocator), so an out-of-line run-time function that allocates (a string
# constructor, a locale, a stream) would take its memory from the C heap and
# leave the driver's inline code to free it through the host.
cmake_minimum_required(VERSION 3.25)
set(allowed
    "^__cxa_"                          # exceptions, static guards, pure virtuals
    "^__gxx_personality_v0$"
    "^__dynamic_cast$"
    "^_ZT[ISV]"                        # type information and its vtables
    "^_ZSt9terminatev$"
    "^_ZSt[0-9]+__throw_[a-z_]+"       # the library's own throw helpers
    "^_ZNSt[0-9]+bad_[a-z_]+D[0-2]Ev$" # destructors of its bad_alloc and kin
)

execute_process(COMMAND ${NM} -D --undefined-only ${FILE}
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} -D --undefined-only ${FILE} failed")
endif()

string(REGEX MATCHALL "[^ \n]+@(GLIBCXX|CXXABI)_[0-9.]+" imports "${dump}")
set(refused)
foreach(import IN LISTS imports)
    string(REGEX REPLACE "@.*$" "" symbol "${import}")
    set(ok FALSE)
    foreach(pattern IN LISTS allowed)
        if(symbol MATCHES "${pattern}")
            set(ok TRUE)
            break()
        endif()
    endforeach()
    if(NOT ok)
        list(APPEND refused ${import})
    endif()
endforeach()
if(refused)
    list(JOIN refused "\n  " text)
    message(FATAL_ERROR "${FILE} calls the shared C++ run-time where it may allocate:\n  ${text}")
endif()
