# Networking: the batch format and the session module are platform-free (tested and fuzzed
# natively); the peers behind them, peer_<kind> (DirectPlay 8, the own Winsock transport, the
# platform's choice between them, none), are Windows code but for the last.
ardelix_core_sources(net_batch.cpp net_frames.cpp net_player_ids.cpp net_search_replies.cpp
  net_session.cpp net_api.cpp)
if(WIN32)
  ardelix_windows_sources(peer_platform.cpp peer_dplay.cpp)
  ardelix_windows_sources(peer_own_transport.cpp peer_own_transport_join.cpp
    peer_own_transport_search.cpp peer_own_transport_sockets.cpp peer_own_transport_worker.cpp)
else()
  ardelix_core_sources(peer_none.cpp)
endif()
