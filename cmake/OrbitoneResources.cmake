# Embedded resources: the fonts, copied at build time from the Debian font packages under the
# resource names the interface uses, and our own SVG icons from resources/icons.
# orbitone_add_resources(<target>) links the BinaryData library into <target>.

# Only the interpreter is needed: FindPython's checks of a development setup took seconds of every
# configure.
find_program(ORBITONE_PYTHON NAMES python3 REQUIRED)
execute_process(COMMAND ${ORBITONE_PYTHON} -c "import fontTools"
    RESULT_VARIABLE orbitone_fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(orbitone_fonttools_missing)
    # Debian's python3-fonttools lives beside the system interpreter.
    find_program(ORBITONE_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
    set(ORBITONE_PYTHON ${ORBITONE_SYSTEM_PYTHON})
endif()

set(ORBITONE_FONT_SOURCE_DIR /usr/share/fonts CACHE PATH "Where the Debian font packages install their fonts")
set(orbitone_font_dir ${CMAKE_BINARY_DIR}/resources/fonts)
file(MAKE_DIRECTORY ${orbitone_font_dir})

# resource file name -> Debian font file
set(orbitone_font_copies
    "Shapiro95SuperExtd.ttf|${ORBITONE_FONT_SOURCE_DIR}/opentype/league-mono/LeagueMono-WideBold.otf"
    "MPLUSRounded1cMedium.ttf|${ORBITONE_FONT_SOURCE_DIR}/truetype/dejavu/DejaVuSans.ttf"
    "A2RGMONOMedium.otf|${ORBITONE_FONT_SOURCE_DIR}/opentype/league-mono/LeagueMono-Medium.otf")

# The copies are made while the build is configured (juce_add_binary_data wants its files to
# exist then); a change of a Debian font or of the glyph script configures again.
set(orbitone_font_outputs)
foreach(entry ${orbitone_font_copies})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 resource_name)
    list(GET entry 1 debian_file)
    configure_file(${debian_file} ${orbitone_font_dir}/${resource_name} COPYONLY)
    list(APPEND orbitone_font_outputs ${orbitone_font_dir}/${resource_name})
endforeach()

# Inter SemiBold gains our own warning sign at U+E131; the Debian file stays untouched.
set(orbitone_inter_source ${ORBITONE_FONT_SOURCE_DIR}/opentype/inter/Inter-SemiBold.otf)
set(orbitone_glyph_script ${CMAKE_CURRENT_SOURCE_DIR}/tools/fonts/add-warning-glyph.py)
set(orbitone_inter_output ${orbitone_font_dir}/InterSemiBoldslnt0.ttf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orbitone_inter_source} ${orbitone_glyph_script})
if(NOT EXISTS ${orbitone_inter_output}
   OR ${orbitone_inter_source} IS_NEWER_THAN ${orbitone_inter_output}
   OR ${orbitone_glyph_script} IS_NEWER_THAN ${orbitone_inter_output})
    execute_process(COMMAND ${ORBITONE_PYTHON} ${orbitone_glyph_script} ${orbitone_inter_source} ${orbitone_inter_output}
        RESULT_VARIABLE orbitone_glyph_result)
    if(orbitone_glyph_result)
        file(REMOVE ${orbitone_inter_output})
        message(FATAL_ERROR "Adding the warning sign to Inter SemiBold failed")
    endif()
endif()
list(APPEND orbitone_font_outputs ${orbitone_inter_output})

file(GLOB orbitone_icons CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/*.svg)
file(GLOB orbitone_images CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/images/*.png)
# The factory sub-presets, with the list that puts each into its category folder.
file(GLOB orbitone_sub_presets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/subpresets/FactoryBank.txt
     ${CMAKE_CURRENT_SOURCE_DIR}/resources/subpresets/*/*.xml)
# JUCE's binary data is made again only when its list of files changes; a changed preset, icon or
# image configures again, which writes that list anew.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orbitone_sub_presets} ${orbitone_icons} ${orbitone_images})

juce_add_binary_data(OrbitoneBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${orbitone_font_outputs} ${orbitone_icons} ${orbitone_images} ${orbitone_sub_presets})
set_target_properties(OrbitoneBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The fonts' licence texts travel beside the plug-in.
set(orbitone_font_licences
    "Inter|/usr/share/doc/fonts-inter/copyright"
    "LeagueMono|/usr/share/doc/fonts-league-mono/copyright"
    "DejaVu|/usr/share/doc/fonts-dejavu-core/copyright")

function(orbitone_add_resources target)
    target_link_libraries(${target} PUBLIC OrbitoneBinaryData)
endfunction()

function(orbitone_ship_font_licences plugin_target)
    foreach(entry ${orbitone_font_licences})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 font_name)
        list(GET entry 1 licence_file)
        add_custom_command(TARGET ${plugin_target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${plugin_target}>/Orbitone-licences"
            COMMAND ${CMAKE_COMMAND} -E copy ${licence_file} "$<TARGET_FILE_DIR:${plugin_target}>/Orbitone-licences/${font_name}.txt"
            VERBATIM)
    endforeach()
endfunction()
