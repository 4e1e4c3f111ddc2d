cmake_minimum_required(VERSION 3.25)
# Fails when a file includes a header of a layer it may not depend on.
# The layers, bottom first: report, files, text, instruments, music, then driver and bvxdis beside
# each other on top. A layer may include its own headers and those of the layers
# below it; nothing includes driver/ or bvxdis/ but their own files. midi (a MIDI file
# read into note events) sits beside report at the bottom, takes nothing from it but
# report/expected.h, and no layer of the compiler includes it. bvxmidi (the MIDI
# importer) stands on top beside driver and bvxdis: it may use midi and the compiler's
# layers, and nothing includes it. bvxlsp (the language server) stands on top too and
# builds songs through driver's run; nothing includes it.
# bvxplay (the preview) stands there too, on the music layer and midi, and nothing
# includes it.
# Run as: cmake -DROOT=<project root> -P check_layers.cmake
set(allowed_report report)
set(allowed_midi report midi)
set(allowed_files report files)
set(allowed_text report files text)
set(allowed_instruments report files text instruments)
set(allowed_music report files text instruments music)
set(allowed_driver report files text instruments music driver)
set(allowed_bvxdis report files text instruments music bvxdis)
set(allowed_bvxmidi report midi files text instruments music bvxmidi)
set(allowed_bvxplay report midi files text instruments music bvxplay)
set(allowed_bvxlsp report files text instruments music driver bvxlsp)
set(project_folders report midi files text instruments music driver bvxdis bvxmidi bvxplay
                    bvxlsp fuzz bench tests)

set(failures "")
foreach(layer report midi files text instruments music driver bvxdis bvxmidi bvxplay bvxlsp)
  file(GLOB files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" folder "${header}")
      if(NOT header MATCHES "/")
        list(APPEND failures "${file}: \"${header}\" names no layer folder")
      elseif((folder IN_LIST project_folders AND NOT folder IN_LIST allowed_${layer}) OR
             (layer STREQUAL "midi" AND folder STREQUAL "report" AND
              NOT header STREQUAL "report/expected.h"))
        file(RELATIVE_PATH where ${ROOT} ${file})
        list(APPEND failures "${where}: ${layer}/ may not include ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "Includes against the direction of the layers:\n${report}")
endif()
message(STATUS "Every include follows the direction of the layers")
