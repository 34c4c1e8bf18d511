# cmake -DOBJDUMP=... -DFILE=... [-DEXPORTS=a;b] -P CheckBinary.cmake
# Fails when a Windows executable or DLL imports a DLL that is not part of the
# system (a compiler run-time such as libstdc++-6.dll or libgcc_s_*.dll), or
# when a DLL's export names differ from EXPORTS.
cmake_minimum_required(VERSION 3.25)
set(system_dlls
    kernel32 user32 gdi32 msvcrt ole32 oleaut32 advapi32 shell32 shlwapi
    winmm version imm32 comctl32 comdlg32 ws2_32 ddraw opengl32 glu32 dinput)

execute_process(COMMAND ${OBJDUMP} -p ${FILE}
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${FILE} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(foreign)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    if(NOT base IN_LIST system_dlls)
        list(APPEND foreign ${dll})
    endif()
endforeach()
if(foreign)
    message(FATAL_ERROR "${FILE} imports non-system DLLs: ${foreign}")
endif()

if(DEFINED EXPORTS)
    # The name table follows "[Ordinal/Name Pointer] Table", one
    # "[   0] Name" line per export, and ends at a blank line.
    set(names)
    string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
    if(at GREATER_EQUAL 0)
        string(SUBSTRING "${dump}" ${at} -1 table)
        string(REGEX MATCH "^[^\n]*\n(\t\[ *[0-9]+\] [^\n]+\n)*" table "${table}")
        string(REGEX MATCHALL "\[ *[0-9]+\] [^\n]+" rows "${table}")
        foreach(row IN LISTS rows)
            string(REGEX REPLACE "^\[ *[0-9]+\] " "" name "${row}")
            list(APPEND names ${name})
        endforeach()
    endif()
    if(NOT "${names}" STREQUAL "${EXPORTS}")
        message(FATAL_ERROR "${FILE} exports '${names}', expected '${EXPORTS}'")
    endif()
endif()
