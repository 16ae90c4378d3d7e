// Release of blocks that the runtime hands to its callers (interface lists and the like).
#pragma once

// Frees a block made by the runtime; a null block is ignored.
void aud_free(void* block);
