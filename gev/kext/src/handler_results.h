// The results that the filter engine's and the user client's handlers return.
#pragma once

enum HandlerResult : int {
    kDone = 0,
    kFailed = -1, // a bad argument, a missing object or the wrong camera state
    kShmWrongState = -2, // the shared memory is not in the state the request needs
    kNoRoom = -3, // the client's buffer limits or the memory are exhausted
    kTaken = -4, // another client's context receives that host port
    kNotOwner = -5, // the client did not prove that the host port is its own
    kBusy = -16, // the engine still writes into the buffer
};
