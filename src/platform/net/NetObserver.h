#pragma once

#include "platform/net/NetStream.h"

namespace pl {

// Where a received state came from.
struct NetMessageInfo {
  int senderActor = 0;
  double timestamp = 0.0;  // the receiver's real time when it arrived, seconds
  // The sender's clock when it sent the state, seconds, on a timeline of its own that only
  // moves forward; not known (false) for states that came as the plain stream.
  bool stamped = false;
  double sentTime = 0.0;
};

// A behaviour of a networked object whose state travels with it. On the owner's copy the room
// client calls it with a writing stream at its serialisation rate; on every other copy with a
// reading stream for each state that arrives.
class NetObserver {
 public:
  virtual ~NetObserver() = default;
  virtual void OnSerializeView(NetStream& stream, const NetMessageInfo& info) = 0;
};

}  // namespace pl
