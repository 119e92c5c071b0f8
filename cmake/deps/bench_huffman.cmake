# zlib's deflate and inflate run beside the block codec for comparison.
target_link_libraries(${target} PRIVATE z)
