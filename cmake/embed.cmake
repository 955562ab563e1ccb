# Compiles documents into a target as byte arrays, so the program needs no data files at run time.
# tal_embed(<target> <header-name> <file>...) generates <header-name>.hpp with one accessor per file:
# data/model_pack.json becomes `std::string_view embedded::model_pack_json()`.
function(tal_embed target header)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded_${target}")
  set(header_path "${out_dir}/${header}.hpp")
  set(source_path "${out_dir}/${header}.cpp")
  set(files)
  foreach(f IN LISTS ARGN)
    get_filename_component(abs "${f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND files "${abs}")
  endforeach()
  add_custom_command(
    OUTPUT "${header_path}" "${source_path}"
    COMMAND tal_embed_tool "${header_path}" "${source_path}" ${files}
    DEPENDS tal_embed_tool ${files}
    COMMENT "Embedding documents for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source_path}" "${header_path}")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
