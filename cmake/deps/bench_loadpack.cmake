# zlib inflate runs beside the packed-data decoders for comparison.
target_link_libraries(${target} PRIVATE z)
