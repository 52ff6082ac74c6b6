# velq_embed(<output header> MODE raw|brotli|png-rgba SYMBOL <name> NAMESPACE <ns> INPUT <file>)
#
# Turns a file into a header holding a constexpr byte array, at build time.
# brotli compresses the file first; png-rgba decodes a PNG into 8-bit RGBA rows.
function(velq_embed out)
  cmake_parse_arguments(ARG "" "MODE;SYMBOL;NAMESPACE;INPUT" "" ${ARGN})
  add_custom_command(
    OUTPUT "${out}"
    COMMAND velq-embed --mode ${ARG_MODE} --symbol ${ARG_SYMBOL} --namespace ${ARG_NAMESPACE}
            "${ARG_INPUT}" "${out}"
    DEPENDS velq-embed "${ARG_INPUT}"
    COMMENT "Embedding ${ARG_INPUT} (${ARG_MODE})"
    VERBATIM)
endfunction()
