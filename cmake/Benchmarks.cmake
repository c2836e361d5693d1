# Speed figures of the audio path and of the waveform display (Google Benchmark).
find_package(benchmark REQUIRED)

add_executable(zolv-bench tools/bench/ProcessBlockBench.cpp tools/bench/WaveformBench.cpp)
target_link_libraries(zolv-bench PRIVATE zolv_tooling benchmark::benchmark)
