# LZ4 and zlib pack the same frame differences beside the replay's own packer.
target_link_libraries(${target} PRIVATE lz4 z)
