# JUCE's modules are interface libraries whose sources compile into every target
# that links them. We compile them once into tavro_juce; our libraries only see
# the headers and defines (tavro_juce_headers), and executables link tavro_juce.
# The plug-in compiles its own copy, because its client code needs the plug-in's
# identity defines.

set(TAVRO_JUCE_DEFINES
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1)

set(TAVRO_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_dsp)

add_library(tavro_juce STATIC)
target_link_libraries(tavro_juce
    PRIVATE ${TAVRO_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags)
target_compile_definitions(tavro_juce PUBLIC
    ${TAVRO_JUCE_DEFINES}
    JUCE_PLUGINHOST_VST3=1)
target_compile_options(tavro_juce PRIVATE -w)

# Re-export what the module targets give their consumers, so that linking
# tavro_juce is enough to include and use JUCE.
target_include_directories(tavro_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:tavro_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tavro_juce INTERFACE
    $<TARGET_PROPERTY:tavro_juce,COMPILE_DEFINITIONS>)

# The system libraries the modules need (pkg-config targets, -ldl and so on),
# without the module targets themselves, whose sources would compile again
# into every consumer.
function(_tavro_collect_link_deps item out)
    set(found ${${out}})
    if(TARGET ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        get_target_property(libs ${item} INTERFACE_LINK_LIBRARIES)
        if(libs)
            foreach(lib IN LISTS libs)
                if(lib MATCHES "^juce::juce_" OR lib MATCHES "^juce_" OR lib MATCHES "^\\$<")
                    if(TARGET ${lib} AND NOT lib IN_LIST found)
                        list(APPEND found ${lib}_visited)
                        _tavro_collect_link_deps(${lib} found)
                    endif()
                elseif(NOT lib IN_LIST found)
                    list(APPEND found ${lib})
                endif()
            endforeach()
        endif()
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(TAVRO_JUCE_LINK_DEPS "")
foreach(module IN LISTS TAVRO_JUCE_MODULES)
    _tavro_collect_link_deps(${module} TAVRO_JUCE_LINK_DEPS)
endforeach()
list(FILTER TAVRO_JUCE_LINK_DEPS EXCLUDE REGEX "_visited$")
target_link_libraries(tavro_juce INTERFACE ${TAVRO_JUCE_LINK_DEPS})
target_link_libraries(tavro_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# Headers and defines only, for our subsystem libraries.
add_library(tavro_juce_headers INTERFACE)
target_include_directories(tavro_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:tavro_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tavro_juce_headers INTERFACE
    $<TARGET_PROPERTY:tavro_juce,COMPILE_DEFINITIONS>)

# Warnings for our own code, as errors unless TAVRO_WERROR is off (for a
# compiler newer than the ones the code was cleaned with). JUCE's sources and
# headers are compiled without them (-w above, SYSTEM includes).
option(TAVRO_WERROR "Treat warnings in our own code as errors" ON)
add_library(tavro_warnings INTERFACE)
target_compile_options(tavro_warnings INTERFACE -Wall -Wextra)
if(TAVRO_WERROR)
    target_compile_options(tavro_warnings INTERFACE -Werror)
endif()

# A subsystem library: every .cpp under DIR, public include root at the project
# root so that code includes "dsp/...", "engine/...". Further arguments are the
# libraries it builds on.
function(tavro_add_library name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    # A subfolder with a CMakeLists.txt of its own builds a target of its own.
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
    foreach(list_file IN LISTS own_lists)
        get_filename_component(own_dir "${list_file}" DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
    endforeach()
    if(NOT sources)
        # A subsystem that has no code yet still has a target to link.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE tavro_juce_headers ${ARGN})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC tavro_juce_headers ${ARGN} PRIVATE tavro_warnings)
endfunction()
