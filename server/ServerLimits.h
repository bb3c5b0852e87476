#pragma once

#include <cstddef>

namespace pl {

// What one client may ask of the server. Past these a message is refused (and counted), a
// flood is dropped, and a client that keeps sending garbage is disconnected.
struct ServerLimits {
  size_t maxPeers = 512;
  size_t maxRooms = 1024;
  int maxRoomPlayers = 32;  // a room asked for with more seats (or 0) gets this many
  int maxObjectsPerPlayer = 16;
  size_t maxPacketBytes = 4096;  // from a client; ENet drops longer ones before assembling them
  int messagesPerSecond = 200;  // per client, with a burst of as many
  // Snapshot ticks a second. Tick n is sent at n / ticksPerSecond seconds of the steady clock,
  // so a client on the same machine can tell when a tick left.
  int ticksPerSecond = 20;
  // Rooms are spread over this many slots of the tick period, so the datagrams of a tick do
  // not all leave in one burst (every room's last receiver would wait for all of them).
  int tickSlots = 25;
  // A slot takes rooms until their seats reach this many, then the next one does (about 0.2 ms
  // of sends on this machine): a server with few players wakes for a few slots of the tick.
  int seatsPerTickSlot = 40;
  int maxMalformedPerPeer = 16;  // undecodable packets before the client is disconnected
  int maxRefusedPerPeer = 200;  // refused messages before the client is disconnected
  int loggedRefusalsPerPeer = 8;  // log lines about one client's refused messages
  double greetingSeconds = 5.0;  // a link that has not greeted by then is dropped
  // A greeted link that sits in the lobby this long without a request (it never joins a room)
  // is dropped.
  double lobbyIdleSeconds = 30.0;
  // Car states a second past which a client is sent away: twice the fastest a game sends.
  int maxStatesPerSecond = 120;
  // Seats held on other servers for the players of one address at once (each link holds at
  // most one; a new request gives its last one back).
  size_t maxHoldsPerAddress = 4;
  double holdSeconds = 10.0;  // how long the directory holds a seat (the lobby's --hold-seconds)
  size_t maxLinksPerAddress = 32;  // links one network address may hold at once; 0: no bound
  // Links of one address that have asked to connect and not yet answered the server's reply;
  // further requests from it are turned away before they take a slot. 0: no bound.
  size_t maxHalfOpenPerAddress = 8;
  double halfOpenSeconds = 3.0;  // how long such a link keeps its slot
  int loggedLinksPerMinute = 20;  // log lines about refused or dropped links; the rest are counted
};

}  // namespace pl
