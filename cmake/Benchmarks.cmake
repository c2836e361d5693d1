# Speed figures of the audio path and of the waveform display (Google Benchmark).
find_package(benchmark REQUIRED)

add_executable(zolv-bench tools/bench/ProcessBlockBench.cpp tools/bench/WaveformBench.cpp)
target_link_libraries(zolv-bench PRIVATE zolv_tooling benchmark::benchmark)

# Resident memory per instance next to a bare JUCE processor of the same shape.
add_executable(zolv-instance-memory tools/bench/InstanceMemory.cpp)
target_link_libraries(zolv-instance-memory PRIVATE zolv_tooling)
