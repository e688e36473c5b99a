# Sound, music and movies.

# Sound: kind choice, volume table, WAV chunk walk, Ogg decoding, the ID3 tag measure and the MP3
# request table are platform-free; the device, the three kinds and the functions programs call are Windows code.
ardelix_core_sources(id3_tag.cpp mp3_state.cpp ogg_decode.cpp sound_kind.cpp sound_volume.cpp wav_chunks.cpp)
ardelix_windows_sources(
  mp3_sound.cpp
  ogg_sound.cpp
  sound_buffer.cpp
  sound_functions.cpp
  sound_system.cpp
  wav_sound.cpp
)

# The GIF decoder, the AVI header check and the movie pacing arithmetic are platform-free; movies
# themselves (AVIFile, DrawDib, images) are Windows-only.
ardelix_core_sources(avi_layout.cpp gif_decoder.cpp gif_lzw.cpp movie_pacing.cpp)
ardelix_windows_sources(movie_avi.cpp movie_gif.cpp movie_list.cpp movie_picture.cpp)

# The loaders' failure trace lines: a reader's reason or a Win32 call's last error.
ardelix_windows_sources(media_trace.cpp)
