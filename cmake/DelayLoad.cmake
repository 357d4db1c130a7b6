# Delayed loading of system DLLs for an executable: the DLL is loaded at the first call into it,
# so a run that never calls it (the update program's run that finds no update) never loads it.
# MSVC's linker does this with /DELAYLOAD; for GNU ld, a delay-import library is built from the
# ordinary import library (cmake/delay_import_library.py) and found first on the link line, and
# the link runs through cmake/delay_import_link.py, which keeps the code the library's entries
# point into.

# quarrow_delay_load(<target> <library>...): library names as linked ("gdiplus" for gdiplus.dll).
function(quarrow_delay_load target)
  if(MSVC)
    foreach(library ${ARGN})
      target_link_options(${target} PRIVATE /DELAYLOAD:${library}.dll)
    endforeach()
    target_link_libraries(${target} PRIVATE delayimp)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_delayed)
  # The link finds every library in the folder: one no longer named must not stay there.
  file(GLOB present ${folder}/lib*.a)
  foreach(library_file ${present})
    get_filename_component(name ${library_file} NAME_WE)
    string(REGEX REPLACE "^lib" "" name ${name})
    if(NOT name IN_LIST ARGN)
      file(REMOVE ${library_file})
    endif()
  endforeach()
  set(outputs)
  foreach(library ${ARGN})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${library}.a
                    OUTPUT_VARIABLE import_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${import_lib}" OR NOT EXISTS "${import_lib}")
      message(FATAL_ERROR "no import library lib${library}.a for delayed loading")
    endif()
    set(output ${folder}/lib${library}.a)
    add_custom_command(OUTPUT ${output}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/delay_import_library.py
              --dll ${library}.dll --import-lib ${import_lib} --out ${output}
              --nm ${CMAKE_NM} --ar ${CMAKE_AR} --dlltool ${CMAKE_DLLTOOL}
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/delay_import_library.py ${import_lib}
      COMMENT "Delay-import library for ${library}.dll"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${outputs})
  add_dependencies(${target} ${target}_delay_imports)
  # "-lgdiplus" from any library the target links then finds the delayed one first.
  target_link_directories(${target} BEFORE PRIVATE ${folder})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
    "${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/delay_import_link.py --nm ${CMAKE_NM} --delayed-dir ${folder} --")
endfunction()
