# Speed figures of the audio path (Google Benchmark).
find_package(benchmark REQUIRED)

add_executable(zolv-bench tools/bench/ProcessBlockBench.cpp)
target_link_libraries(zolv-bench PRIVATE zolv_tooling benchmark::benchmark)
