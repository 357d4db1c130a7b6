# A type library compiled from an IDL file with widl and carried as resource 1 of an executable,
# where the engine looks for the type information of its objects.
find_program(QUARROW_WIDL NAMES ${QUARROW_TRIPLE}-widl i686-w64-mingw32-widl widl REQUIRED)

# quarrow_type_library(<out-var> <idl file> <comment>): sets <out-var> to a resource script that
# carries the compiled library; add it to the executable's sources.
function(quarrow_type_library out_var idl comment)
  get_filename_component(name ${idl} NAME_WE)
  set(tlb ${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb)
  add_custom_command(OUTPUT ${tlb}
    COMMAND ${QUARROW_WIDL} --win32 -t -o ${tlb} ${idl}
    DEPENDS ${idl}
    COMMENT "${comment}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_tlb.rc)
  file(WRITE ${rc} "1 TYPELIB \"${tlb}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${tlb})
  set(${out_var} ${rc} PARENT_SCOPE)
endfunction()
