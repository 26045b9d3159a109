# The MIDI file writer: score bytes in, a file that the player's own timing reader and FluidSynth's
# file loader accept. The timing reader lives in the multimedia layer, so that layer and what it
# stands on come along.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
find_package(PkgConfig REQUIRED)
foreach(lib fluidsynth sndfile libmpg123 samplerate portaudio-2.0 glib-2.0)
  string(MAKE_C_IDENTIFIER ${lib} var)
  pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${lib})
  list(APPEND midi_writer_libs PkgConfig::${var})
endforeach()
add_executable(fuzz_midi_writer fuzz_midi_writer.cpp
  ${top}/core/MidiFileWriter.cpp ${top}/core/ScoreFile.cpp ${top}/core/Module1.cpp ${top}/core/modGeneral.cpp
  ${top}/platform/Mci.cpp ${top}/platform/Audio.cpp ${top}/platform/Synth.cpp ${top}/platform/SoundLibs.cpp
  ${top}/platform/Settings.cpp ${top}/platform/SettingKeys.cpp ${top}/platform/Clock.cpp ${top}/platform/Prompts.cpp
  ${top}/platform/ProgramFolder.cpp)
target_include_directories(fuzz_midi_writer PRIVATE ${top})
target_compile_definitions(fuzz_midi_writer PRIVATE QT_NO_KEYWORDS)
target_compile_options(fuzz_midi_writer PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra -Werror)
target_link_options(fuzz_midi_writer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_midi_writer PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets ${midi_writer_libs} ${CMAKE_DL_LIBS})
