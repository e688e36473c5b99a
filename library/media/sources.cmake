# Sound, music and movies.

# ---- GIF decoder and movies ----
# The GIF decoder and the movie pacing arithmetic are platform-free; movies themselves (AVIFile,
# DrawDib, images) are Windows-only.
ardelix_core_sources(gif_decoder.cpp gif_lzw.cpp movie_pacing.cpp)
ardelix_windows_sources(movie_avi.cpp movie_gif.cpp movie_list.cpp movie_picture.cpp)
# ---- end of GIF decoder and movies ----
