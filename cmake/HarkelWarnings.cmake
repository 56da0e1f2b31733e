# Every project target links this: warnings on, and clean.
add_library(harkel_warnings INTERFACE)
target_compile_options(harkel_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
