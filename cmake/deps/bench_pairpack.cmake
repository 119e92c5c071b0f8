# zlib's deflate and inflate run beside the pair packer for comparison.
target_link_libraries(${target} PRIVATE z)
