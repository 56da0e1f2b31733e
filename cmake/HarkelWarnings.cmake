# Every project target links this: warnings on, and clean. CI turns them into errors
# (HARKEL_WERROR); a developer's build only shows them.
# Left out: -Wnull-dereference (at -O2 and above it flags dozens of paths inside Qt's, the
# standard library's and GoogleTest's headers) and -Wuseless-cast (it flags casts from st_blocks,
# f_frsize, st_dev or qHash to fixed-width types, needed where those types differ, e.g. on
# Windows or 32-bit systems).
option(HARKEL_WERROR "Treat warnings as errors" OFF)
add_library(harkel_warnings INTERFACE)
target_compile_options(harkel_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wsuggest-override
    $<$<BOOL:${HARKEL_WERROR}>:-Werror>)
# GCC at -O2 and above flags string concatenation (-Wrestrict) and std::variant moves
# (-Wmaybe-uninitialized) inside the standard library's and Qt's headers, where nothing is wrong.
# The Debug builds (-O1, the sanitizer builds) keep both warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(harkel_warnings INTERFACE
        $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-maybe-uninitialized>)
endif()
