# ZOLV's own sources, compiled once into the shared-code library.
set(ZOLV_SOURCES
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/ParameterLayout.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/ParameterText.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/TailSplit.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/TuningValues.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/LookAheadDelay.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/ModeEqualiser.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/SidechainConditioner.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/GateChunkValues.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/GateDetector.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/GateEnvelope.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/ZOLVAPAudioProcessor.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/editor/ZOLVAPAudioProcessorEditor.cpp")
