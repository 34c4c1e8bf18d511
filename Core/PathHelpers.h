// Path helpers every loader uses. The destination may be the source. The
// optional last argument is the size of the destination buffer: a result that
// would not fit is cut (and always NUL-terminated); left out, the caller
// guarantees the room.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t PATH_UNBOUNDED = SIZE_MAX;

// Copies szSrc to szDst, writing a backslash for every '/'.
void ConvertSlashes(char* szDst, const char* szSrc, size_t nDstSize = PATH_UNBOUNDED);

// Note the order: source first. Copies szSrc up to, not including, the first
// '.' followed by neither '.', '/' nor '\'.
void StripExtension(const char* szSrc, char* szDst, size_t nDstSize = PATH_UNBOUNDED);

// StripExtension of the path's file name only (the text after its last '/'
// or '\'): the folders keep their dots, as in "Game.v2/Data/robot.zmd".
void StripFileExtension(const char* szSrc, char* szDst, size_t nDstSize = PATH_UNBOUNDED);

// Appends szExt (with its dot, as ".ofs") unless the last component holds a
// '.'; only '/' separates components here. An extension that would not fit
// into nPathSize is not appended.
void AddDefaultExtension(char* szPath, const char* szExt, size_t nPathSize = PATH_UNBOUNDED);
