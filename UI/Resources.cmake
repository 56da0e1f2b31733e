# Qt resources built into the program. Each group is one qt_add_resources call with a name of
# its own; add new groups (icons, …) below the existing ones. The resources of harkel_viewmodels
# reach every program and test that links it (their initialisers come along with the library).

# The bundled themes, under the names the theme manager lists: ":/Harkel/Styles/Harkel.UI.Styles.<Name>.axaml".
set(HARKEL_THEME_FILES Dark Light SolarizedDark SolarizedLight)
list(TRANSFORM HARKEL_THEME_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/Styles/)
list(TRANSFORM HARKEL_THEME_FILES APPEND .axaml)
foreach(file IN LISTS HARKEL_THEME_FILES)
    get_filename_component(theme ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS Harkel.UI.Styles.${theme})
endforeach()
qt_add_resources(harkel_viewmodels harkel_themes
    PREFIX /Harkel/Styles
    FILES ${HARKEL_THEME_FILES})

# The Inter font, taken from the Debian package fonts-inter at build time: ":/Harkel/Fonts/Inter-<Weight>.otf".
set(HARKEL_INTER_FILES)
foreach(weight Regular Medium SemiBold Bold)
    find_file(HARKEL_INTER_${weight} Inter-${weight}.otf
        PATHS /usr/share/fonts/opentype/inter NO_DEFAULT_PATH REQUIRED)
    set_source_files_properties(${HARKEL_INTER_${weight}} PROPERTIES QT_RESOURCE_ALIAS Inter-${weight}.otf)
    list(APPEND HARKEL_INTER_FILES ${HARKEL_INTER_${weight}})
endforeach()
qt_add_resources(harkel_viewmodels harkel_fonts
    PREFIX /Harkel/Fonts
    FILES ${HARKEL_INTER_FILES})
