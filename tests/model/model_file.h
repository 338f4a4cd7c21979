// A file of its own for each model test, made as the main window's creation makes it: no test
// reads another's lines, queue, list, report or diagnostics.
#pragma once

#include "model/loadedfile.h"

struct ModelFile : LoadedFile {
    ModelFile() {
        fnCreateLineStore(this);
        fnCreateFunctionsList(this);
        fnAllocWorkBuffers(this);
    }
};

// What the queue asks the allocator for when it needs nodes: a block of 1024 of them.
constexpr size_t NODE_BLOCK_BYTES = sizeof(void *) + 1024 * sizeof(FunctionNode);
