# Networking: the batch format and the session module are platform-free (tested and fuzzed
# natively); the peers behind them (DirectPlay 8 and the own Winsock transport) are Windows code.
ardelix_core_sources(net_batch.cpp net_frames.cpp net_player_ids.cpp net_search_replies.cpp net_session.cpp
  net_api.cpp)
if(WIN32)
  ardelix_windows_sources(net_platform_peer.cpp dplay_peer.cpp)
  ardelix_windows_sources(own_transport.cpp own_transport_join.cpp own_transport_search.cpp
    own_transport_sockets.cpp own_transport_worker.cpp)
else()
  ardelix_core_sources(net_peer_none.cpp)
endif()
