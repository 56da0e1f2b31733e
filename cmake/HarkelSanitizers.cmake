# Sanitizers apply to the whole build so that libraries and tests agree.
if(HARKEL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(HARKEL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT HARKEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "HARKEL_SANITIZE must be empty, 'address' or 'thread'")
endif()
