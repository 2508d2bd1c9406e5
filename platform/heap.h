// How the C library's heap treats memory freed by the program.
#pragma once

// Keeps memory freed at the top of the heap for the next allocation instead of handing it back to
// the system at once. The software renderer allocates and frees vertex buffers of a few hundred
// kilobytes on every draw; given back each time, every frame faults thousands of fresh pages in.
// Call once at the start of main, before any thread starts.
void keepFreedHeapForReuse();
