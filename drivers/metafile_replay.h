// Replay of a metafile into a stream, on top of the reader of
// data/metafile.h.
#ifndef VX_DRIVERS_METAFILE_REPLAY_H
#define VX_DRIVERS_METAFILE_REPLAY_H

#include <cstddef>
#include <string>

// Replays a metafile into the current stream, which must not be initialised
// yet and has its device and output chosen: the file's device extent becomes
// the stream's device map, its colour maps the stream's maps, and CMD_INIT
// starts the stream. The caller ends the stream (vxend1). The whole file is
// checked first, so a bad file draws nothing.
[[nodiscard]] bool vxmeta_replay(const unsigned char* data, size_t size, std::string* error);

#endif  // VX_DRIVERS_METAFILE_REPLAY_H
