# The deliverables: VST3 always, AAX only when its SDK is given.
set(TAVRO_FORMATS VST3)
if(TAVRO_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${TAVRO_AAX_SDK_PATH}")
    list(APPEND TAVRO_FORMATS AAX)
endif()

juce_add_plugin(Tavro
    PRODUCT_NAME "Tavro"
    COMPANY_NAME "Orvane Labs"
    BUNDLE_ID com.OrvaneLabs.Tavro
    PLUGIN_MANUFACTURER_CODE Orvn
    PLUGIN_CODE Rbwq
    VERSION 1.0.8
    FORMATS ${TAVRO_FORMATS}
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Instrument Synth
    AAX_CATEGORY AAX_ePlugInCategory_SWGenerators)

# Our subsystems compile into the plug-in's own shared-code archive, next to
# its copy of JUCE: linked as separate archives after it, their references
# into JUCE would find nothing left to pull.
target_sources(Tavro PRIVATE plugin/PluginEntry.cpp)
foreach(lib tavro_platform tavro_dsp tavro_engine tavro_processor
            tavro_gui_widgets tavro_gui_presets tavro_gui_displays tavro_gui_matrix tavro_gui_editor)
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${lib} SOURCES)
        target_sources(Tavro PRIVATE ${sources})
    endif()
endforeach()
target_include_directories(Tavro PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(Tavro PUBLIC ${TAVRO_JUCE_DEFINES} JUCE_VST3_CAN_REPLACE_VST2=0)
# The editor's pictures and font: plain byte arrays with no references into
# JUCE, so they link as an archive of their own.
target_link_libraries(Tavro
    PRIVATE
        ${TAVRO_JUCE_MODULES}
        tavro_resources
    PUBLIC
        juce::juce_recommended_config_flags)

# Where the built bundle lands, for the host tool and the integration tests:
# JUCE puts it in Tavro_artefacts/<config>/VST3. (The VST3 target's own output
# directory is a generator expression for the .so inside the bundle.)
if(CMAKE_CONFIGURATION_TYPES)
    set(TAVRO_VST3_CONFIG "$<CONFIG>")
else()
    set(TAVRO_VST3_CONFIG "${CMAKE_BUILD_TYPE}")
endif()
set(TAVRO_VST3_BUNDLE "${CMAKE_CURRENT_BINARY_DIR}/Tavro_artefacts/${TAVRO_VST3_CONFIG}/VST3/Tavro.vst3"
    CACHE INTERNAL "")

# The factory is ours too. The rest of the plug-in's sources are our libraries'
# (warned there) and JUCE's.
set_source_files_properties(plugin/PluginEntry.cpp PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:tavro_warnings,INTERFACE_COMPILE_OPTIONS>")
