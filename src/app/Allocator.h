#pragma once
// The allocator's settings for a long session.

namespace morvanes {

// Blocks of a megabyte and more are mapped from the system for themselves and returned to it when
// freed. The C library otherwise raises that threshold each time such a block is freed (up to
// 32 MB): after a megabyte of pasted text or a poster's rows, blocks of every size come from its
// heaps, whose freed pages it keeps, and a day of drawing, pasting and clearing left the program
// two or three times the memory it uses. Call once, first thing in main().
void SetUpAllocator();

} // namespace morvanes
