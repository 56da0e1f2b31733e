# Sanitizers apply to the whole build so that libraries and tests agree.
if(HARKEL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(HARKEL_SANITIZE STREQUAL "thread")
    # GCC warns of every std::atomic_thread_fence TSan cannot model; Qt's Q_GLOBAL_STATIC has one
    # in its header, so each file using one would warn. Its instrumentation also makes GCC 12 see
    # uninitialised reads in Qt's containers inside a std::optional that are not there; the other
    # builds still check for those.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer
                        "$<$<CXX_COMPILER_ID:GNU>:-Wno-tsan;-Wno-maybe-uninitialized>")
    add_link_options(-fsanitize=thread)
elseif(NOT HARKEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "HARKEL_SANITIZE must be empty, 'address' or 'thread'")
endif()
